// The fake web server for manual checks: serves the fixture folder and the canned routes on
// 127.0.0.1 until interrupted, printing every request.
//
//   build/tools/fakeweb_server [port-file]

#include "tools/fakeweb/FakeWebServer.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// The handler does nothing but set this flag, since little else is allowed inside a signal
// handler; main polls it.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

void AddCannedRoutes(CFakeWebServer& web)
{
    const std::string page = "<html><body><a href=\"{{ORIGIN}}/page.html\">self</a></body></html>";
    web.AddPage("/page.html", page);
    web.AddGzipPage("/gzip.html", page, "text/html", CGzipFixture::GZ_PLAIN);
    web.AddGzipPage("/gzip-chunked.html", page, "text/html", CGzipFixture::GZ_PLAIN, true);
    web.AddStall("/stall.html", page, "text/html", 20, 30000);
    web.AddStatus("/404", 404);
    web.AddStatus("/500", 500);
    web.AddStatus("/503", 503);
    web.AddStatus("/999", 999);
    web.AddReset("/reset");
    web.AddRedirectLoop("/loop");
    web.AddSetCookie("/cookie", "session=fake; Path=/", page);
    // Each entry of the fixture folder gets a route by its bare name; the iterator does not
    // descend, and a missing folder throws before the address is printed.
    for (const auto& entry : std::filesystem::directory_iterator(CFakeWebServer::FixtureDir()))
        web.AddFixture("/fixtures/" + entry.path().filename().string(), entry.path().string(), "text/html");
}

}  // namespace

int main(int argc, char** argv)
{
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    CFakeWebServer web;
    AddCannedRoutes(web);
    std::printf("fake web server at %s (Ctrl+C ends)\n", web.Origin().c_str());
    // Written after the routes are added, so a script that waits for this file finds them in
    // place; the temporary stream is closed at the end of the statement.
    if (argc > 1) std::ofstream(argv[1]) << web.Port() << "\n";
    std::fflush(stdout);
    size_t shown = 0;
    while (!g_stop) {
        const auto requests = web.Requests();
        // The list is taken to grow at its end: with 3 shown and 5 present, entries 3 and 4 are
        // printed.
        for (; shown < requests.size(); ++shown)
            std::printf("%s %s\n", requests[shown].method.c_str(), requests[shown].target.c_str());
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return 0;
}
