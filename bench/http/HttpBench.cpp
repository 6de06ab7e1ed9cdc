// Download engine throughput against the local fake web server: 4,000 small pages with 1, 3
// and 8 sessions, pages per second, and the CPU time the interface thread spends in the
// engine's waits (also while it only waits for one slow page). Beside them what a page costs
// the whole process (the engine's workers and the fake server run in it, and every request is
// a thread, a connection and a server task of its own) in processor time and in involuntary
// context switches, with the processors this process may use and the load average. More
// sessions only pay while their threads and the server's find free processors: on a machine
// shared with other work, 8 sessions can fetch fewer pages a second than 3, and the switches
// per page then rise with the sessions. Compare session counts only within one run.

#include "bench/LoadAverage.h"
#include "core/VornHttp.h"
#include "tools/fakeweb/FakeWebServer.h"
#include "tests/support/TempDir.h"

#include <sched.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class CCountingOwner : public IBrowseOwner {
public:
    int OnBrowseSuccess(CParamHttp* param) override
    {
        ++m_count;
        m_bytes += param->m_loadedSize;
        return 0;
    }
    int m_count = 0;
    size_t m_bytes = 0;
};

double ProcessCpuSeconds(long& involuntary)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    involuntary = usage.ru_nivcsw;
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figures {
    double seconds;
    double cpu;
    int pages;
    double processCpu;
    long involuntary;
};

Figures Run(CFakeWebServer& web, const std::string& target, int sessions, int pages)
{
    CCountingOwner owner;
    CVornHttp engine(&owner, sessions, nullptr, nullptr);
    CParamHttp request;
    const zbtest::CTempDir dir;
    request.m_strFile = dir.File("page");
    request.m_strUrl = web.Url(target);
    const double cpu0 = ThreadCpuSeconds();
    long invol0 = 0;
    const double process0 = ProcessCpuSeconds(invol0);
    const auto start = Clock::now();
    bool ok = true;
    for (int i = 0; i < pages && ok; ++i) {
        request.workNum = i;
        ok = engine.Browsing(request);
    }
    ok = engine.BrowseEndWait(ok);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ok) std::printf("  (the batch ended early)\n");
    long invol1 = 0;
    const double process1 = ProcessCpuSeconds(invol1);
    return {seconds, ThreadCpuSeconds() - cpu0, owner.m_count, process1 - process0, invol1 - invol0};
}

}  // namespace

int main()
{
    CFakeWebServer web;
    const std::string page = "<html><body>" + std::string(2000, 'q') + "</body></html>";
    web.AddPage("/page.html", page);
    web.AddGzipPage("/page.gz", page, "text/html", CGzipFixture::GZ_PLAIN);
    web.Route("/slow.html", [&](const CFakeRequest&) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        CFakeResponse answer;
        answer.contentType = "text/html";
        answer.body = page;
        return answer;
    });

    constexpr int kPages = 4000;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    std::printf("%d pages of %zu bytes from 127.0.0.1; %d processors for this process, load average %.2f\n", kPages,
                page.size(), CPU_COUNT(&cpus), zbbench::LoadAverage());
    std::printf("%-10s %-8s %10s %12s %16s %16s %14s\n", "body", "sessions", "seconds", "pages/s", "UI CPU s (%)",
                "process us/page", "preempts/page");
    for (const char* target : {"/page.html", "/page.gz"}) {
        for (int sessions : {1, 3, 8}) {
            const Figures f = Run(web, target, sessions, kPages);
            std::printf("%-10s %-8d %10.2f %12.0f %9.2f (%4.1f%%) %16.0f %14.2f\n", target + 1, sessions, f.seconds,
                        f.pages / f.seconds, f.cpu, 100.0 * f.cpu / f.seconds, 1e6 * f.processCpu / f.pages,
                        double(f.involuntary) / f.pages);
        }
    }
    const Figures idle = Run(web, "/slow.html", 1, 1);
    std::printf("waiting 1 page of 2 s: %.2f s wall, UI thread CPU %.3f s (%.1f%% of a core)\n", idle.seconds,
                idle.cpu, 100.0 * idle.cpu / idle.seconds);
    return 0;
}
