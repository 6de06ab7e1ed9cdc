/*
 * Sends real HTTP requests to small web servers inside the test process and checks how the
 * exchange ends, what it delivers and where it may be redirected. Perform blocks until the
 * exchange is over and reports through two ways: the body, the progress and the polls go to the
 * events object while it runs, and the outcome, status and headers come back in the result. The
 * events object can end the exchange by refusing a piece of the body or by answering a poll with
 * false.
 */
#include "platform/inet/InetRequest.h"

#include "support/StateWait.h"
#include "tools/fakeweb/FakeWebServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// Collects one exchange and can end it in two ways: through the size cap or through the stop flag.
class CCollect : public zb::IInetEvents {
public:
    bool OnBody(const char* data, size_t size) override
    {
        // A piece that would exceed the cap is refused whole, so m_body stays within the cap.
        if (m_body.size() + size > m_cap) return false;
        m_body.append(data, size);
        m_received += size;
        return true;
    }
    bool KeepGoing() override
    {
        if (!m_stop.load()) return true;
        // Counted so that a test can tell whether polling went on after the stop had been
        // answered.
        ++m_stopsSeen;
        return false;
    }
    void OnPhase(zb::EInetPhase phase, const std::string&) override
    {
        if (phase == zb::EInetPhase::Connected) ++m_connected;
    }
    std::string m_body;
    size_t m_cap = 1 << 20;
    // Set by another thread while Perform runs, hence atomic.
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_received{0};   // read by the thread that stops the exchange
    int m_stopsSeen = 0;                 // polls that were answered with the stop
    int m_connected = 0;
};

zb::CInetRequestInfo Get(const std::string& url)
{
    zb::CInetRequestInfo info;
    info.url = url;
    // The request asks for gzip itself, so the body is expected to arrive still packed.
    info.headers = {"Accept: */*", "Accept-Encoding: gzip"};
    return info;
}

}  // namespace

TEST(InetRequest, SplitsHttpAndHttpsUrlsOnly)
{
    // The good cases cover a scheme in capitals, a host that keeps its case, the default ports 80
    // and 443, and a missing path that becomes "/".
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        uint16_t port;
        const char* object;
    } cases[] = {
        {"http://example.com/a/b.html?x=1&y=2", true, "example.com", 80, "/a/b.html?x=1&y=2"},
        {"HTTPS://Example.com:8443", true, "Example.com", 8443, "/"},
        {"https://127.0.0.1/", true, "127.0.0.1", 443, "/"},
        {"ftp://example.com/file", false, "", 0, ""},
        {"not a url", false, "", 0, ""},
        {"", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        zb::CUrlParts parts;
        ASSERT_EQ(zb::SplitHttpUrl(c.url, parts), c.ok) << c.url;
        // The parts are compared only for accepted URLs; a refused one promises nothing about
        // them.
        if (!c.ok) continue;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.object, c.object) << c.url;
    }
}

TEST(InetRequest, LeavesTheBodyAsTheServerSentIt)
{
    CFakeWebServer web;
    web.AddGzipPage("/page.gz", "<html>page</html>", "text/html; charset=EUC-JP", CGzipFixture::GZ_PLAIN);
    CCollect events;
    zb::CInetRequest request;
    const zb::CInetResult result = request.Perform(Get(web.Url("/page.gz")), events);
    EXPECT_EQ(result.outcome, zb::EInetOutcome::Ok);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.contentType, "text/html; charset=EUC-JP");
    EXPECT_EQ(result.contentEncoding, "gzip");
    // Compares with the packed bytes, not with the HTML: unpacking is left to the caller, who
    // learns the encoding from contentEncoding.
    EXPECT_EQ(events.m_body, CGzipFixture::Make("<html>page</html>", CGzipFixture::GZ_PLAIN));
    EXPECT_NE(result.rawHeaders.find("HTTP/1.1 200 OK\r\n"), std::string::npos);
    EXPECT_EQ(events.m_connected, 1);
}

TEST(InetRequest, ClassifiesFailures)
{
    CFakeWebServer web;
    web.AddReset("/reset");
    web.AddRedirectLoop("/loop");
    web.AddRedirect("/to-ftp", "ftp://127.0.0.1/file");
    web.AddPage("/big", std::string(5000, 'b'), "application/octet-stream");
    int closedPort = 0;
    {
        // A server that starts and ends at once leaves a port number on which nobody listens any
        // more, so connecting to it fails.
        CFakeWebServer gone;
        closedPort = gone.Port();
    }
    struct Case {
        std::string url;
        zb::EInetOutcome outcome;
    } cases[] = {
        {web.Url("/reset"), zb::EInetOutcome::Reset},
        {web.Url("/loop"), zb::EInetOutcome::RedirectFailed},
        {web.Url("/to-ftp"), zb::EInetOutcome::RedirectFailed},
        {web.Url("/big"), zb::EInetOutcome::BodyTooLarge},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", zb::EInetOutcome::SendFailed},
    };
    zb::CInetRequest request;
    for (const Case& c : cases) {
        CCollect events;
        // Below the 5000 bytes of /big, so OnBody refuses there and the outcome is BodyTooLarge.
        events.m_cap = 1000;
        const zb::CInetResult result = request.Perform(Get(c.url), events);
        EXPECT_EQ(result.outcome, c.outcome) << c.url << ": " << result.message;
        EXPECT_FALSE(result.message.empty()) << c.url;
    }
}

// A stop asked for while the server stalls ends the exchange at the first poll that sees it,
// long before the stall would end it.
TEST(InetRequest, StopsWhenAskedTo)
{
    CFakeWebServer web;
    // The server sends 100 of the 5000 bytes and then holds still, so the request can end early
    // only by being stopped.
    web.AddStall("/stall", std::string(5000, 's'), "text/plain", 100, 600000);
    CCollect events;
    // Waits until the 100 bytes are in, so that the stop falls into the stall. If they don't come
    // within the time limit the flag is set all the same, which keeps Perform from waiting on.
    std::thread stopper([&] {
        for (const auto start = std::chrono::steady_clock::now();
             events.m_received < 100 && zbtest::WithinStateWait(start);)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        events.m_stop = true;
    });
    zb::CInetRequest request;
    const zb::CInetResult result = request.Perform(Get(web.Url("/stall")), events);
    stopper.join();
    EXPECT_EQ(result.outcome, zb::EInetOutcome::Aborted);
    // The first false ends the exchange, and no further poll follows.
    EXPECT_EQ(events.m_stopsSeen, 1);
    EXPECT_EQ(events.m_body, std::string(100, 's'));
}

TEST(InetRequest, APageMayNotSendTheProgramToAnotherLocalService)
{
    CFakeWebServer page;
    // Both servers share the host and differ in the port, which is enough to count as another
    // service.
    CFakeWebServer local;   // another service on this machine
    local.AddPage("/secret", "secret", "text/plain");
    page.AddRedirect("/away", local.Url("/secret"));
    page.AddRedirect("/here", "{{ORIGIN}}/page");
    page.AddPage("/page", "page", "text/plain");
    zb::CInetRequest request;
    CCollect refused;
    const zb::CInetResult away = request.Perform(Get(page.Url("/away")), refused);
    EXPECT_EQ(away.outcome, zb::EInetOutcome::RedirectFailed) << away.message;
    // Refusing the result would not be enough: the request must not reach the other server at all.
    EXPECT_EQ(local.CountOf("/secret"), 0u);
    EXPECT_TRUE(refused.m_body.empty());

    CCollect own;
    EXPECT_EQ(request.Perform(Get(page.Url("/here")), own).outcome, zb::EInetOutcome::Ok);
    EXPECT_EQ(own.m_body, "page");

    // Not even a bare connection reaches a local port the page names.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    // The address was bound with port 0, so the system chose a port, and this call reads back
    // which one.
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    page.AddRedirect("/port", "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
    CCollect port;
    EXPECT_EQ(request.Perform(Get(page.Url("/port")), port).outcome, zb::EInetOutcome::RedirectFailed);
    EXPECT_LT(accept(listener, nullptr, nullptr), 0);
    // EAGAIN tells an empty queue of connections apart from an accept that failed for another
    // reason.
    EXPECT_EQ(errno, EAGAIN);
    close(listener);

    zb::CInetRequestInfo trusted = Get(page.Url("/away"));
    // The redirect refused above is followed once the request allows local targets.
    trusted.localRedirects = true;   // an origin configured as local
    CCollect allowed;
    EXPECT_EQ(request.Perform(trusted, allowed).outcome, zb::EInetOutcome::Ok);
    EXPECT_EQ(allowed.m_body, "secret");
}
