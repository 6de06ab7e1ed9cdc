#pragma once
// A small web server on 127.0.0.1 for tests: routes answered from fixture bodies, files or
// handlers, and canned misbehaviour (gzip variants, stalls, connection resets, error statuses,
// redirect loops, cookies). It records every request with its header lines in arrival order
// and the time it arrived, and replaces "{{ORIGIN}}" in bodies by its own origin.
//
//   CFakeWebServer web;                 // started on a free port
//   web.AddPage("/a.html", "<html>...</html>");
//   web.AddFixture("/list.csv", "codes.csv", "text/csv; charset=Shift_JIS");
//   std::string url = web.Url("/a.html");
//
// Routes match the path exactly (the query is ignored) and may be added or replaced while
// the server runs. A server made with CFakeWebServer(true) speaks HTTPS with the test
// certificate of fixtures/tls (127.0.0.1, signed by fixtures/tls/ca.pem); it records header
// lines in name order instead of arrival order, and cpp-httplib may compress its text answers
// and give a Content-Type to answers that have none.

#include "tools/fakeweb/GzipFixture.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

using FakeHeaders = std::vector<std::pair<std::string, std::string>>;

struct CFakeRequest {
    std::string method;
    std::string target;    // path and query as sent
    std::string path;
    std::string query;
    FakeHeaders headers;   // in the order they arrived
    std::string rawHead;   // request line and header lines as received
    std::string body;
    std::chrono::steady_clock::time_point arrived;

    // Value of the first header of that name (case-insensitive); empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

struct CFakeResponse {
    int status = 200;
    std::string contentType;   // empty: no Content-Type header at all
    std::string body;          // "{{ORIGIN}}" is replaced by the server's origin
    FakeHeaders headers;       // further header lines
    bool chunked = false;      // chunked transfer encoding
    size_t stallAfter = std::string::npos;   // send this many body bytes, then pause
    int stallMs = 0;           // the pause; the rest of the body follows unless stallThenClose
    bool stallThenClose = false;
    int trickleMs = 0;         // send the body one byte at a time, pausing this long before each
    bool reset = false;        // answer nothing and reset the connection
};

using FakeHandler = std::function<CFakeResponse(const CFakeRequest&)>;

class CFakeWebServer {
public:
    // Starts at once on a free port of 127.0.0.1.
    explicit CFakeWebServer(bool tls = false);
    ~CFakeWebServer();
    CFakeWebServer(const CFakeWebServer&) = delete;
    CFakeWebServer& operator=(const CFakeWebServer&) = delete;

    int Port() const { return m_nPort; }
    std::string Origin() const;                       // "http://127.0.0.1:<port>" (or https)
    std::string Url(const std::string& target) const; // origin + target
    std::string Expand(const std::string& text) const;

    // The folder of the fixture files kept in the source tree (tools/fakeweb/fixtures/).
    static std::string FixtureDir();
    // The certificate that an HTTPS client must trust to reach a TLS server.
    static std::string TestCaFile();

    void Route(const std::string& path, FakeHandler handler);
    void AddPage(const std::string& path, const std::string& body,
                 const std::string& contentType = "text/html", int status = 200);
    // A file of FixtureDir() (or an absolute path), read when requested.
    void AddFixture(const std::string& path, const std::string& file, const std::string& contentType);
    void AddGzipPage(const std::string& path, const std::string& body, const std::string& contentType,
                     CGzipFixture::EVariant variant, bool chunked = false);
    // Sends `afterBytes` of the body, then nothing more for `stallMs`, then closes.
    void AddStall(const std::string& path, const std::string& body, const std::string& contentType,
                  size_t afterBytes, int stallMs);
    void AddStatus(const std::string& path, int status, const std::string& body = "error");
    void AddReset(const std::string& path);
    void AddRedirect(const std::string& path, const std::string& location, int status = 302);
    void AddRedirectLoop(const std::string& path);
    void AddSetCookie(const std::string& path, const std::string& cookie, const std::string& body);

    std::vector<CFakeRequest> Requests() const;
    std::vector<CFakeRequest> RequestsTo(const std::string& path) const;
    size_t CountOf(const std::string& path) const;
    void ClearRequests();

    // Pauses of stalled answers end at once (used when stopping).
    void WakeStalls();

private:
    class CServer;
    CFakeResponse Dispatch(const CFakeRequest& request);
    void Log(const CFakeRequest& request);
    bool Sleep(int ms);

    std::unique_ptr<httplib::Server> m_server;
    bool m_fTls = false;
    std::thread m_thread;
    int m_nPort = 0;
    mutable std::mutex m_lock;
    std::map<std::string, FakeHandler> m_routes;
    std::vector<CFakeRequest> m_requests;
    std::condition_variable m_stallWake;
    bool m_fStopping = false;
};
