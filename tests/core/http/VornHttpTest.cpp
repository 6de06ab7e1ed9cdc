/*
 * Runs the download engine against web servers on this machine and checks what reaches the server,
 * the owner, the status window and the reports. A request usually goes from Req through RunOne or
 * RunAll to Browsing, which hands it to a session, and then to BrowseEndWait, which finishes the
 * run. Browsing can return while the answer is still on its way, so results are judged only after
 * the end wait. The engine settings are one object for the whole process; tests change it freely
 * and the fixture restores it.
 */
#include "core/VornHttp.h"

#include "core/ErrorReporter.h"
#include "core/VornHttpSession.h"
#include "platform/ProfileStore.h"
#include "platform/ScriptedUserServices.h"
#include "platform/inet/CookieJar.h"
#include "platform/inet/InetRequest.h"
#include "support/TempDir.h"
#include "tests/core/http/HttpTestSupport.h"
#include "tools/fakeweb/FakeWebServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using ::testing::HasSubstr;
using ::testing::Not;
using namespace zbtest;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kPage = "<html><head><title>t</title></head><body>" + std::string(3000, 'p') + "</body></html>";

// A file that cannot be opened gives an empty string, so a missing output file shows up as a
// failed comparison.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A server's pause that only a fault waits out, and the bound that tells such a wait from a stop
// however busy the machine is.
constexpr int kEndlessMs = 600000;
// The pause lasts 600 s and the bound is 120 s: a run that sat the pause out would miss the bound
// by a factor of five, while a stopped one has ample room.
constexpr double kFarBelowEndlessSec = 120.0;

// Members are destroyed in reverse order, so m_waits, declared first, restores the settings last,
// when the server and the doubles are gone. Engines hold pointers to the doubles and are locals of
// a test or of RunOne, so they end before the fixture does.
class VornHttpTest : public ::testing::Test {
protected:
    // The cookie jar is shared by the process; without this a cookie stored by one test could
    // travel with a request of the next.
    VornHttpTest() { zb::CCookieJar::Instance().Clear(); }

    CParamHttp Req(const std::string& target, int workNum = 0)
    {
        CParamHttp param;
        // Every request gets the same base name in the test's own folder. The engine adds the
        // extension, so requests that write files can overwrite each other's output unless their
        // types or folders differ.
        param.m_strFile = m_temp.File("page");
        param.m_strUrl = m_web.Url(target);
        param.workNum = workNum;
        return param;
    }
    // Browsing for every request, then the end wait with the last result.
    static bool RunAll(CVornHttp& engine, std::vector<CParamHttp> requests)
    {
        bool ok = true;
        for (CParamHttp& request : requests)
            if (!(ok = engine.Browsing(request))) break;
        // The end wait is called even when Browsing refused a request. It then receives false,
        // which aborts what is still running instead of delivering it.
        return engine.BrowseEndWait(ok);
    }
    bool RunOne(CParamHttp request)
    {
        // The engine is gone when this returns. A test that needs a slot, a session state or the
        // skip count afterwards has to build its own engine and use RunAll.
        CVornHttp engine(&m_owner, &m_status, &m_reporter);
        return RunAll(engine, {std::move(request)});
    }
    std::string AllReports() const
    {
        std::string all;
        for (const std::string& report : m_reporter.m_arrReport) all += report;
        return all;
    }

    CShortWaits m_waits;
    CScriptedUserServices m_ui;
    CErrorReporter m_reporter;
    CTempDir m_temp;
    CFakeWebServer m_web;
    CScriptedOwner m_owner;
    CRecordingStatusWindow m_status;
};

}  // namespace

TEST_F(VornHttpTest, SendsTheHeaderBlockInOrder)
{
    m_web.AddPage("/page.html", kPage);
    CParamHttp request = Req("/page.html");
    request.m_strReferer = "http://referer.example/";
    request.m_strAgent = "TestAgent/1.0";
    request.m_strHeaders = "X-First: 1\r\nX-Second: 2";
    ASSERT_TRUE(RunOne(request));
    const auto requests = m_web.RequestsTo("/page.html");
    ASSERT_EQ(requests.size(), 1u);
    std::vector<std::string> names;
    // Host is not part of the block that BuildHeaders makes, so its place among the names is left
    // out of the comparison.
    for (const auto& header : requests[0].headers)
        if (header.first != "Host") names.push_back(header.first);
    EXPECT_THAT(names, ::testing::ElementsAre("Accept", "Accept-Encoding", "Referer", "User-Agent", "X-First",
                                              "X-Second"));
    EXPECT_EQ(requests[0].Header("Accept"), "*/*");
    EXPECT_EQ(requests[0].Header("Accept-Encoding"), "gzip");
    EXPECT_EQ(requests[0].Header("User-Agent"), "TestAgent/1.0");
    EXPECT_EQ(requests[0].method, "GET");
}

TEST_F(VornHttpTest, DeliversTheBodyToTheOwner)
{
    m_web.AddPage("/page.html", kPage, "text/html; charset=UTF-8");
    CParamHttp request = Req("/page.html", 12);
    request.workKind = 3;
    ASSERT_TRUE(RunOne(request));
    ASSERT_EQ(m_owner.m_deliveries.size(), 1u);
    const CDelivery& got = m_owner.m_deliveries[0];
    EXPECT_EQ(got.workNum, 12);
    EXPECT_EQ(got.body, kPage);
    EXPECT_EQ(got.loaded, kPage.size());
    EXPECT_EQ(got.conType, "text/html; charset=UTF-8");
    EXPECT_EQ(got.status, 200);
    // The window text carries the work number with three digits, so 12 appears as 012.
    EXPECT_TRUE(m_status.Saw("012:読込完了"));
}

// A finished body goes to the owner only if there is one and workKind is not 0. In both other
// cases the run still succeeds and the body stays in the slot, which can be read only while the
// engine lives.
TEST_F(VornHttpTest, WithoutOwnerOrWorkKindTheSlotHoldsTheResult)
{
    m_web.AddPage("/plain.txt", "just text", "");
    CParamHttp request = Req("/plain.txt");
    request.workKind = 0;
    CVornHttp engine(&m_owner, nullptr, &m_reporter);
    ASSERT_TRUE(RunAll(engine, {request}));
    EXPECT_TRUE(m_owner.m_deliveries.empty());
    EXPECT_EQ(engine.GetSlot(0).m_downBuff, "just text");
    EXPECT_EQ(engine.GetSlot(0).m_strConType, "");

    CVornHttp ownerless(nullptr, nullptr, &m_reporter);
    ASSERT_TRUE(RunAll(ownerless, {Req("/plain.txt")}));
    EXPECT_EQ(ownerless.GetSlot(0).m_downBuff, "just text");
}

TEST_F(VornHttpTest, DecodesGzipAnswers)
{
    struct Case {
        const char* path;
        CGzipFixture::EVariant variant;
        bool chunked;
        std::string expected;
    } cases[] = {
        {"/plain.gz", CGzipFixture::GZ_PLAIN, false, kPage},
        {"/fields.gz", CGzipFixture::GZ_ALL_FIELDS, false, kPage},
        {"/chunked.gz", CGzipFixture::GZ_PLAIN, true, kPage},
        {"/two.gz", CGzipFixture::GZ_TWO_MEMBERS, false, kPage},
        {"/empty.gz", CGzipFixture::GZ_PLAIN, false, ""},
    };
    // The loaded size counts decoded bytes, not the bytes sent: the empty member still has a
    // header and a trailer on the wire but counts as 0. Of two members only the first is decoded,
    // so /two.gz also gives kPage once.
    for (const Case& c : cases) {
        m_web.AddGzipPage(c.path, c.expected, "text/html", c.variant, c.chunked);
        // The owner keeps its records across runs, so without this the size check would fail from
        // the second case on.
        m_owner.m_deliveries.clear();
        ASSERT_TRUE(RunOne(Req(c.path))) << c.path;
        ASSERT_EQ(m_owner.m_deliveries.size(), 1u) << c.path;
        EXPECT_EQ(m_owner.m_deliveries[0].body, c.expected) << c.path;
        EXPECT_EQ(m_owner.m_deliveries[0].loaded, c.expected.size()) << c.path;
    }
}

TEST_F(VornHttpTest, UndecodableGzipIsSentTwiceMoreThenGivenUp)
{
    m_web.AddGzipPage("/bad.gz", kPage, "text/html", CGzipFixture::GZ_BAD_METHOD);
    m_web.AddGzipPage("/cut.gz", kPage, "text/html", CGzipFixture::GZ_TRUNCATED);
    EXPECT_FALSE(RunOne(Req("/bad.gz")));
    EXPECT_FALSE(RunOne(Req("/cut.gz")));
    // One first request and two repeats make 3. The server counts by path, so the two broken pages
    // do not disturb each other's numbers.
    EXPECT_EQ(m_web.CountOf("/bad.gz"), 3u);
    EXPECT_EQ(m_web.CountOf("/cut.gz"), 3u);
    EXPECT_TRUE(m_owner.m_deliveries.empty());
}

TEST_F(VornHttpTest, Status500IsSentThreeTimesMoreThenStops)
{
    m_web.AddStatus("/500", 500);
    EXPECT_FALSE(RunOne(Req("/500")));
    // One first request plus three repeats make 4; CShortWaits cuts the pause after a status 500
    // to 20 ms.
    EXPECT_EQ(m_web.CountOf("/500"), 4u);
    EXPECT_TRUE(m_status.Saw("HTTPERR:500"));
    EXPECT_THAT(AllReports(), HasSubstr("RHTTP_HTTPCODE_ERROR:500, m_fECodeIgnore:0"));

    // Ignoring error statuses: asked once, dropped without a delivery, the batch goes on.
    m_web.ClearRequests();
    CParamHttp ignored = Req("/500");
    ignored.m_fECodeIgnore = true;
    // True means here that the batch may go on, not that a body arrived: nothing is delivered, and
    // the ignore flag also removes the three repeats.
    EXPECT_TRUE(RunOne(ignored));
    EXPECT_EQ(m_web.CountOf("/500"), 1u);
    EXPECT_TRUE(m_owner.m_deliveries.empty());
}

TEST_F(VornHttpTest, Status404IsDroppedOnlyWithTheIgnoreFlag)
{
    m_web.AddStatus("/404", 404);
    m_web.AddPage("/page.html", kPage);
    CParamHttp ignored = Req("/404");
    ignored.m_fECodeIgnore = true;
    {
        CVornHttp engine(&m_owner, &m_status, &m_reporter);
        // The page comes second so that its delivery proves the batch went on after the dropped
        // 404. Its work number 1 tells the two requests apart.
        EXPECT_TRUE(RunAll(engine, {ignored, Req("/page.html", 1)}));
    }
    ASSERT_EQ(m_owner.m_deliveries.size(), 1u);
    EXPECT_EQ(m_owner.m_deliveries[0].workNum, 1);
    EXPECT_FALSE(RunOne(Req("/404")));
}

TEST_F(VornHttpTest, Status999FromThePortalShowsTheRestrictionOnceAndStops)
{
    // The engine knows the portal only by this setting, so the fake server has to be entered as
    // the portal before the request is made.
    CVornHttpSettings::Current().strPortalOrigin = m_web.Origin();
    m_web.AddStatus("/yahoo/quote", 999);
    m_web.AddPage("/page.html", kPage);
    CParamHttp request = Req("/yahoo/quote");
    // Set to show that the flag, which lets other error statuses pass, does not cover a 999 from
    // the portal.
    request.m_fECodeIgnore = true;
    CVornHttp engine(&m_owner, &m_status, &m_reporter);
    EXPECT_TRUE(engine.Browsing(request));
    CParamHttp next = Req("/page.html");
    const bool browsing = engine.Browsing(next);
    // The 999 may be noticed by the second Browsing or only by the end wait, so either may answer
    // false. BrowseEndWait stands first in the condition so that it is called even if Browsing has
    // already refused.
    EXPECT_FALSE(engine.BrowseEndWait(browsing) && browsing);
    EXPECT_EQ(m_web.CountOf("/yahoo/quote"), 1u);
    const auto messages = m_ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], HasSubstr("Yahooのアクセス規制になった可能性があります。"));
    // The stop outlasts the run's end wait: a further wait still answers false, and it must not
    // show the message a second time.
    EXPECT_FALSE(engine.BrowseEndWait(true));
    EXPECT_EQ(m_ui.Messages().size(), 1u);
}

TEST_F(VornHttpTest, Status999FromAnotherOriginIsAnOrdinaryHttpError)
{
    // This origin has the same scheme and host as the fake server and differs only in its port,
    // which is enough to make it another origin.
    CVornHttpSettings::Current().strPortalOrigin = "http://127.0.0.1:1";
    m_web.AddStatus("/yahoo/quote", 999);
    CParamHttp request = Req("/yahoo/quote");
    request.m_fECodeIgnore = true;
    EXPECT_TRUE(RunOne(request));
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST(VornHttpSettings, AnAddressLiesUnderAnOriginOnlyAtAPathBoundary)
{
    const struct {
        const char* url;
        const char* base;
        bool under;
    } cases[] = {
        {"https://finance.example.jp/quote/7203", "https://finance.example.jp", true},
        {"HTTPS://Finance.Example.JP/quote", "https://finance.example.jp/", true},
        {"https://finance.example.jp", "https://finance.example.jp", true},
        {"https://finance.example.jp?x=1", "https://finance.example.jp", true},
        {"https://finance.example.jp.evil.test/quote", "https://finance.example.jp", false},
        {"https://finance.example.jp:8443/quote", "https://finance.example.jp", false},
        {"http://finance.example.jp/quote", "https://finance.example.jp", false},
        {"https://evil.test/?u=https://finance.example.jp", "https://finance.example.jp", false},
        {"https://www.google.com/finance/quote", "https://www.google.com/finance", true},
        {"https://www.google.com/financex", "https://www.google.com/finance", false},
        {"https://www.google.com/Finance", "https://www.google.com/finance", false},
        {"https://anything", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVornHttpSettings::IsUnder(c.url, c.base), c.under) << c.url << " under " << c.base;
}

TEST_F(VornHttpTest, Status503FromTheFinancePagesStopsEvenWhenIgnored)
{
    // Makes /finance/quote lie under the finance address while /other on the same server does not.
    // Status and ignore flag are the same for both requests, so only the address explains the
    // different outcomes.
    CVornHttpSettings::Current().strGoogleFinanceUrl = m_web.Url("/finance");
    m_web.AddStatus("/finance/quote", 503);
    m_web.AddStatus("/other", 503);
    CParamHttp finance = Req("/finance/quote");
    finance.m_fECodeIgnore = true;
    EXPECT_FALSE(RunOne(finance));
    CParamHttp other = Req("/other");
    other.m_fECodeIgnore = true;
    EXPECT_TRUE(RunOne(other));
}

TEST_F(VornHttpTest, ConnectionResetTwiceGivesUpTheRequest)
{
    m_web.AddReset("/reset");
    EXPECT_FALSE(RunOne(Req("/reset")));
    // One first request and a single repeat: the second reset ends the request.
    EXPECT_EQ(m_web.CountOf("/reset"), 2u);
    EXPECT_THAT(AllReports(), HasSubstr("RHTTP_SERVER_RESET_ERROR"));

    CParamHttp ignored = Req("/reset");
    ignored.m_fEServerRestIgnore = true;
    // With the flag the reset is still reported, with the flag's name added, but the run counts as
    // successful although nothing was delivered.
    EXPECT_TRUE(RunOne(ignored));
    EXPECT_THAT(AllReports(), HasSubstr("RHTTP_SERVER_RESET_ERROR:m_fEServerRestIgnore(true)"));
    EXPECT_TRUE(m_owner.m_deliveries.empty());
}

TEST_F(VornHttpTest, RedirectLoopFailsTheRequest)
{
    m_web.AddRedirectLoop("/loop");
    EXPECT_FALSE(RunOne(Req("/loop")));
    EXPECT_THAT(AllReports(), HasSubstr("RHTTP_REDIRECT_FAILED_ERROR"));

    CParamHttp ignored = Req("/loop");
    // The flag changes the outcome for the batch, not the reporting: the loop is still an error in
    // the log, now marked with the flag.
    ignored.m_fERedirectIgnore = true;
    EXPECT_TRUE(RunOne(ignored));
    EXPECT_THAT(AllReports(), HasSubstr("RHTTP_REDIRECT_FAILED_ERROR:m_fERedirectIgnore(true)"));
}

TEST_F(VornHttpTest, FollowsARedirect)
{
    m_web.AddPage("/target.html", kPage);
    // The placeholder stands for the address of the fake server itself, whose port is not fixed in
    // the test.
    m_web.AddRedirect("/moved", "{{ORIGIN}}/target.html");
    ASSERT_TRUE(RunOne(Req("/moved")));
    ASSERT_EQ(m_owner.m_deliveries.size(), 1u);
    EXPECT_EQ(m_owner.m_deliveries[0].body, kPage);
}

TEST_F(VornHttpTest, StalledHtmlEndingInHtmlTagIsAccepted)
{
    // The body is the page plus 500 blanks, and the server falls silent for 30 s once the page
    // part is sent. What has arrived ends in the closing html tag, so after the 2 s timeout it is
    // taken as complete, delivered without the blanks, and not asked for again.
    m_web.AddStall("/stall.html", kPage + std::string(500, ' '), "text/html", kPage.size(), 30000);
    CParamHttp request = Req("/stall.html");
    request.m_nTimeOut = 2;
    ASSERT_TRUE(RunOne(request));
    ASSERT_EQ(m_owner.m_deliveries.size(), 1u);
    EXPECT_EQ(m_owner.m_deliveries[0].body, kPage);
    EXPECT_TRUE(m_status.Saw("終了"));
    EXPECT_TRUE(m_status.Saw("(waiting:"));
    EXPECT_EQ(m_web.CountOf("/stall.html"), 1u);
}

TEST_F(VornHttpTest, StalledBinaryIsRestartedThenGivenUp)
{
    // Only 1000 of the 4000 bytes arrive before the pause. Binary data has no closing tag to show
    // that it is whole, so the stall can only lead to a restart.
    m_web.AddStall("/stall.bin", std::string(4000, '\x01'), "application/octet-stream", 1000, 30000);
    CParamHttp request = Req("/stall.bin");
    request.m_nTimeOut = 1;
    request.m_nTimeOutRetryMax = 2;
    EXPECT_FALSE(RunOne(request));
    // One first request and two restarts, as m_nTimeOutRetryMax permits, make 3.
    EXPECT_EQ(m_web.CountOf("/stall.bin"), 3u);
    EXPECT_TRUE(m_status.Saw("TimeOutRetryオーバー"));
    EXPECT_TRUE(m_owner.m_deliveries.empty());
}

TEST_F(VornHttpTest, ATricklingBodyEndsAtTheDeadlineAndIsRetriedAsAStall)
{
    CFakeResponse trickle;
    trickle.contentType = "application/octet-stream";
    // 600000 / 200 gives 3000 bytes, which at 200 ms each would take the full 600 s.
    trickle.body = std::string(kEndlessMs / 200, 't');
    trickle.trickleMs = 200;   // minutes for the whole body, never 5 s without a byte
    m_web.Route("/trickle.bin", [trickle](const CFakeRequest&) { return trickle; });
    CVornHttpSettings::Current().nRequestDeadlineSec = 2;
    CParamHttp request = Req("/trickle.bin");
    // The gaps of 200 ms never reach this 5 s stall limit, so only the 2 s request deadline set
    // above can end the transfer.
    request.m_nTimeOut = 5;
    request.m_nTimeOutRetryMax = 1;
    const auto start = Clock::now();
    EXPECT_FALSE(RunOne(request));
    EXPECT_LT(SecondsSince(start), kFarBelowEndlessSec);
    // The deadline uses up the same allowance as a stall: one request and one restart make 2.
    EXPECT_EQ(m_web.CountOf("/trickle.bin"), 2u);
    EXPECT_TRUE(m_status.Saw("(deadline:2sec)"));
    EXPECT_TRUE(m_status.Saw("TimeOutRetryオーバー"));
    EXPECT_TRUE(m_owner.m_deliveries.empty());
}

// A cancel "now" (a user's 中断 of a collection) and a run's deadline stop a trickling body
// at once: no grace count-down, no restart, and the engine's later waits end too.
TEST_F(VornHttpTest, ACancelNowOrTheRunDeadlineStopsATricklingBodyWithoutGrace)
{
    CFakeResponse trickle;
    trickle.contentType = "application/octet-stream";
    trickle.body = std::string(200, 't');
    trickle.trickleMs = 200;
    m_web.Route("/trickle.bin", [trickle](const CFakeRequest&) { return trickle; });
    for (const bool deadline : {false, true}) {
        SCOPED_TRACE(deadline ? "deadline" : "cancel now");
        m_web.ClearRequests();
        m_reporter.m_arrReport.clear();
        m_owner.m_deliveries.clear();
        CRecordingStatusWindow status;
        CVornHttp engine(&m_owner, &status, &m_reporter);
        // The deadline belongs to the engine and not to a request, and it has to be set before
        // Browsing to cover the whole run. It leaves 1.5 s, while the body would need 200 times
        // 200 ms, or 40 s.
        if (deadline) engine.SetDeadline(Clock::now() + std::chrono::milliseconds(1500));
        CParamHttp request = Req("/trickle.bin");
        ASSERT_TRUE(engine.Browsing(request));
        std::thread canceller;
        if (!deadline) {
            // The thread waits until the server has seen the request, so that the cancel meets a
            // transfer under way and not an idle engine.
            canceller = std::thread([&] {
                while (m_web.CountOf("/trickle.bin") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                engine.Cancel(true);
            });
        }
        EXPECT_FALSE(engine.BrowseEndWait(true));
        // The thread uses the engine and has to be joined before the engine goes out of scope; in
        // the deadline case no thread was started, hence the test.
        if (canceller.joinable()) canceller.join();
        EXPECT_EQ(engine.GetSessionState(0), CVornHttpSession::ST_GIVEN_UP);
        // The count-down text belongs to the grace period, so its absence shows that the period
        // was skipped.
        EXPECT_FALSE(status.Saw("終了処理中"));
        EXPECT_LE(m_web.CountOf("/trickle.bin"), 1u);   // never asked again
        EXPECT_TRUE(m_owner.m_deliveries.empty());
        if (deadline) {
            EXPECT_THAT(AllReports(), HasSubstr("deadline: the run's time is over"));
            CParamHttp again = Req("/trickle.bin");
            // A deadline that has passed stays with the engine, so a later request is refused
            // without reaching the server.
            EXPECT_FALSE(engine.Browsing(again));
            EXPECT_LE(m_web.CountOf("/trickle.bin"), 1u);
        }
    }
}

// A cancel from another thread holds for the rest of its run wherever it lands: the interface
// thread is held after Browsing handed a request over, before its wait or its next request,
// until the other thread's cancel is through. The wait (or the request) then ends cancelled at
// once: the trickling body (40 s) is neither waited for nor delivered, the next request never
// sent.
TEST_F(VornHttpTest, ACancelGivenBeforeTheWaitStandsForTheRestOfTheRun)
{
    CFakeResponse trickle;
    trickle.contentType = "application/octet-stream";
    trickle.body = std::string(200, 't');
    trickle.trickleMs = 200;
    m_web.Route("/trickle.bin", [trickle](const CFakeRequest&) { return trickle; });
    m_web.AddPage("/next.html", kPage);
    const struct {
        const char* where;
        bool nextRequest;   // the run hands over one more request after the cancel
        bool now;
    } cases[] = {
        {"before the wait", false, false},
        {"before the wait, at once", false, true},
        {"before the run's next request", true, false},
        {"before the run's next request, at once", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        m_web.ClearRequests();
        m_owner.m_deliveries.clear();
        // Two sessions leave one free for the second request. With a single session, Browsing
        // would first have to deal with the trickling body, and the refusal could not be told from
        // that.
        CVornHttp engine(&m_owner, 2, nullptr, &m_reporter);
        CParamHttp first = Req("/trickle.bin", 0);
        ASSERT_TRUE(engine.Browsing(first));
        // Starting and joining the thread in one statement fixes the order: the cancel is complete
        // before the next line, yet it came from a thread other than the one that runs the engine.
        std::thread([&] { engine.Cancel(c.now); }).join();
        bool last = true;
        if (c.nextRequest) {
            CParamHttp next = Req("/next.html", 1);
            last = engine.Browsing(next);
            EXPECT_FALSE(last);
        }
        // Gets the result of the last Browsing, as RunAll would pass it. In the cases without a
        // next request this is true, so the false answer comes from the cancel alone.
        EXPECT_FALSE(engine.BrowseEndWait(last));
        EXPECT_EQ(engine.GetSessionState(0), CVornHttpSession::ST_GIVEN_UP);
        EXPECT_TRUE(m_owner.m_deliveries.empty());
        EXPECT_EQ(m_web.CountOf("/next.html"), 0u);
    }
}

// A cancel that came after a run's wait ended belongs to no run: the engine's next run goes on.
TEST_F(VornHttpTest, ACancelBetweenRunsDoesNotStopTheNextRun)
{
    m_web.AddPage("/page.html", kPage);
    CVornHttp engine(&m_owner, &m_status, &m_reporter);
    // RunAll includes the end wait, so this run is closed before the cancel arrives. That is the
    // difference from the test above, where the cancel falls between Browsing and the wait and
    // holds.
    ASSERT_TRUE(RunAll(engine, {Req("/page.html", 0)}));
    std::thread([&] { engine.Cancel(true); }).join();
    EXPECT_TRUE(RunAll(engine, {Req("/page.html", 1)}));
    // Both runs went through the same engine and the same owner, so two deliveries prove that the
    // second run was really carried out.
    ASSERT_EQ(m_owner.m_deliveries.size(), 2u);
    EXPECT_EQ(m_owner.m_deliveries[1].body, kPage);
}

TEST_F(VornHttpTest, OnlyOriginsConfiguredAsLocalMayRedirectToLocalServices)
{
    // A second server on this machine plays the local service. It shares the host with m_web and
    // differs in the port.
    CFakeWebServer local;
    local.AddPage("/status.html", kPage);
    m_web.AddRedirect("/spoofed", local.Url("/status.html"));
    EXPECT_FALSE(RunOne(Req("/spoofed")));
    EXPECT_THAT(AllReports(), HasSubstr("RHTTP_REDIRECT_FAILED_ERROR"));
    // The redirect is refused before any connection to the target, not after its answer has been
    // read.
    EXPECT_EQ(local.CountOf("/status.html"), 0u);

    // The list names origins that may send a request on to local services, not the services
    // themselves. The redirecting server is entered here, and the target stays unlisted, as the
    // last check confirms.
    CVornHttpSettings::Current().localOrigins = {m_web.Url("/")};
    ASSERT_TRUE(RunOne(Req("/spoofed")));
    ASSERT_EQ(m_owner.m_deliveries.size(), 1u);
    EXPECT_EQ(m_owner.m_deliveries[0].body, kPage);
    EXPECT_TRUE(CVornHttpSettings::Current().IsLocalOrigin(m_web.Url("/any/path?q=1")));
    EXPECT_FALSE(CVornHttpSettings::Current().IsLocalOrigin(local.Url("/status.html")));
}

// Every report and session log line names its source by its path in the project, however the
// build tree or the compiler cache spelled the file to the compiler.
TEST_F(VornHttpTest, ReportsNameTheirSourceFromTheProjectRoot)
{
    m_web.AddRedirectLoop("/loop");
    m_web.AddStatus("/404", 404);
    CParamHttp refused = Req("/x");
    // Nothing is expected to listen on port 1, so the connection fails and the failure gets into
    // the log.
    refused.m_strUrl = "http://127.0.0.1:1/x";
    {
        CVornHttp engine(&m_owner, &m_status, &m_reporter);
        EXPECT_FALSE(RunAll(engine, {Req("/loop")}));
    }
    {
        CVornHttp engine(&m_owner, &m_status, &m_reporter);
        EXPECT_FALSE(RunAll(engine, {Req("/404"), refused}));
    }
    const std::string all = AllReports();
    EXPECT_THAT(all, HasSubstr("core/VornHttp.cpp("));
    EXPECT_THAT(all, HasSubstr("core/VornHttpSession.cpp("));
    EXPECT_EQ(all.find("../"), std::string::npos) << all;
    // Captures the text before ".cpp(digits)", without blanks or opening brackets. A position such
    // as core/VornHttp.cpp(120) yields core/VornHttp.
    const std::regex position(R"(([^\s(]+)\.cpp\(\d+\))");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), position); it != std::sregex_iterator(); ++it) {
        const std::string file = (*it)[1];
        // rfind with start position 0 can match only at the very beginning, so an absolute path
        // that merely contains core/ further on is caught as well.
        EXPECT_TRUE(file.rfind("core/", 0) == 0) << file;
    }
}

// The address under each report line is the one asked for, its port included: a 404 and a
// masked query of a server on a port of its own.
TEST_F(VornHttpTest, ReportLinesNameTheAddressWithItsPort)
{
    m_web.AddStatus("/ZBData/ZBCollect.txt", 404);
    m_web.AddStatus("/login", 404);
    CParamHttp login = Req("/login?user=me&token=hidden42");
    // Makes the report replace everything after the question mark with three stars; path and port
    // stay readable.
    login.m_fSensitive = true;
    EXPECT_FALSE(RunOne(Req("/ZBData/ZBCollect.txt")));
    EXPECT_FALSE(RunOne(login));
    // The reports write the scheme in capitals, so the expected text has to do the same.
    const std::string origin = "HTTP://127.0.0.1:" + std::to_string(m_web.Port());
    EXPECT_THAT(AllReports(), HasSubstr("] " + origin + "/ZBData/ZBCollect.txt\n"));
    EXPECT_THAT(AllReports(), HasSubstr("] " + origin + "/login?***\n"));
    // A slash straight after the host would mean that the port was lost somewhere, even if another
    // line names it correctly.
    EXPECT_THAT(AllReports(), Not(HasSubstr("HTTP://127.0.0.1/")));
}

// A redirect the program refuses names the refused target and the reason, not the page's own
// server as unreachable.
TEST_F(VornHttpTest, ARefusedRedirectNamesItsTargetAndWhy)
{
    CFakeWebServer local;
    local.AddPage("/status.html", kPage);
    m_web.AddRedirect("/spoofed", local.Url("/status.html"));
    // With no origin on the list, no redirect to a local address is permitted, which is what this
    // test needs.
    CVornHttpSettings::Current().localOrigins.clear();
    CVornHttp engine(&m_owner, &m_status, &m_reporter);
    EXPECT_FALSE(RunAll(engine, {Req("/spoofed")}));
    const std::string failure = engine.GetSlot(0).m_strFailure;
    const std::string target = local.Url("/status.html");
    // The failure text gives the refused address first and then the reason, that it belongs to
    // this computer or an internal network. The next check makes sure that the text for an
    // unreachable server is not used.
    EXPECT_EQ(failure, "転送先を拒否しました（" + target + "：このコンピュータか内部ネットワークのアドレスです）");
    EXPECT_EQ(failure.find("接続できません"), std::string::npos);
}

TEST_F(VornHttpTest, OwnerRetryCodes)
{
    m_web.AddPage("/page.html", kPage);
    m_owner.m_answer = [](CParamHttp&) { return BROWSE_RESULT_RETRY; };
    EXPECT_FALSE(RunOne(Req("/page.html")));
    // One delivery and three restarts make 4. The server count is the same, so each restart
    // fetches the page anew and does not hand the old body over again.
    EXPECT_EQ(m_owner.m_deliveries.size(), 4u);
    EXPECT_EQ(m_web.CountOf("/page.html"), 4u);
    EXPECT_TRUE(m_status.Saw("Retryオーバー"));

    // -101 with skipping permitted: three restarts, then the request is skipped.
    m_owner.m_deliveries.clear();
    m_owner.m_answer = [](CParamHttp&) { return BROWSE_RESULT_RETRY2; };
    CParamHttp skippable = Req("/page.html");
    skippable.m_fSkipRetryOver = true;
    // The permission to skip turns a used-up retry count into success for the batch, while the
    // number of deliveries stays at 4.
    EXPECT_TRUE(RunOne(skippable));
    EXPECT_EQ(m_owner.m_deliveries.size(), 4u);
    EXPECT_TRUE(m_status.Saw("skip:Retryオーバー"));

    // Without it, -101 gives up like -100.
    m_owner.m_deliveries.clear();
    EXPECT_FALSE(RunOne(Req("/page.html")));
    EXPECT_EQ(m_owner.m_deliveries.size(), 4u);
}

TEST_F(VornHttpTest, EleventhSkipStopsTheEngine)
{
    m_web.AddPage("/page.html", kPage);
    m_owner.m_answer = [](CParamHttp&) { return BROWSE_RESULT_RETRY2; };
    std::vector<CParamHttp> requests;
    for (int i = 0; i < 12; ++i) {
        requests.push_back(Req("/page.html", i));
        // With no restart allowed, the first BROWSE_RESULT_RETRY2 already exceeds the limit, so
        // each request costs exactly one delivery and one skip.
        requests.back().m_nRetry2Max = 0;
        requests.back().m_fSkipRetryOver = true;
    }
    CVornHttp engine(&m_owner, &m_status, &m_reporter);
    EXPECT_FALSE(RunAll(engine, requests));
    EXPECT_EQ(engine.GetSkipCount(), 11);
    // Ten skips are tolerated and the eleventh stops the engine, so the last of the 12 requests
    // never reaches the owner.
    EXPECT_EQ(m_owner.m_deliveries.size(), 11u);
    EXPECT_TRUE(m_status.Saw("SKIP_Retry_Over"));
}

TEST_F(VornHttpTest, OwnerStopAndRecordedCodes)
{
    m_web.AddPage("/page.html", kPage);
    {
        m_owner.m_answer = [](CParamHttp& p) {
            // The work number picks the code, so the requests below have to be numbered 0 to 2.
            static const int codes[] = {EXTRA_RESULT_ERR_THROUGH, EXTRA_RESULT_ERR_WARNING, 7};
            return codes[p.workNum];
        };
        CVornHttp engine(&m_owner, &m_status, &m_reporter);
        // None of the three codes ends the batch. They are only written to the reports, even the
        // 7, which the engine does not know.
        EXPECT_TRUE(RunAll(engine, {Req("/page.html", 0), Req("/page.html", 1), Req("/page.html", 2)}));
    }
    const std::string log = AllReports();
    EXPECT_THAT(log, HasSubstr("[TaskNo:0]"));
    EXPECT_THAT(log, HasSubstr("err:EXTRA_RESULT_ERR_THROUGH"));
    EXPECT_THAT(log, HasSubstr("err:EXTRA_RESULT_ERR_WARNING"));
    // The report itself spells the word this way, so the expected text has to follow it.
    EXPECT_THAT(log, HasSubstr("unkown retcode:7"));

    m_owner.m_deliveries.clear();
    m_owner.m_answer = [](CParamHttp&) { return BROWSE_RESULT_STOP; };
    CVornHttp engine(&m_owner, &m_status, &m_reporter);
    EXPECT_FALSE(RunAll(engine, {Req("/page.html", 0), Req("/page.html", 1), Req("/page.html", 2)}));
    // Three requests were offered, but the stop after the first delivery keeps the other two from
    // the owner.
    EXPECT_EQ(m_owner.m_deliveries.size(), 1u);
}

TEST_F(VornHttpTest, SessionsRunSideBySide)
{
    // The requests arrive in turns, one of every session a turn (a session sends its next one
    // when its last was answered). Each answer waits until its turn has arrived whole, so the
    // overlap shows however busy the machine is.
    std::atomic<int> running{0}, most{0}, expected{1}, arrived{0};
    m_web.Route("/slow.html", [&](const CFakeRequest&) {
        // Gives the number of arrivals that completes the caller's turn. With 3 sessions, arrivals
        // 0, 1 and 2 wait for 3, and arrivals 3, 4 and 5 wait for 6. The expected count starts at
        // 1 and is never set to 0, so the division holds.
        const int turnEnd = (arrived++ / expected.load() + 1) * expected.load();
        const int now = ++running;
        // Raises the peak to now unless another thread has already stored a higher value. A failed
        // exchange reloads seen, and the loop then decides again with the fresh number.
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        const auto until = Clock::now() + std::chrono::milliseconds(kEndlessMs);
        // The time bound keeps the handler from waiting forever if a session never sends its
        // request; the peak check then fails instead of the test hanging.
        while (arrived.load() < turnEnd && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --running;
        CFakeResponse answer;
        answer.contentType = "text/html";
        answer.body = kPage;
        return answer;
    });
    for (int sessions : {1, 3, 8}) {
        // The counters may be reset here because the previous RunAll has finished and all its
        // answers were given. A handler still waiting on the old numbers would otherwise get
        // stuck.
        most = 0;
        arrived = 0;
        expected = sessions;
        m_owner.m_deliveries.clear();
        // Created at its full size, because the handles below point into the vector and growing it
        // would leave them dangling.
        std::vector<CRecordingStatusWindow> windows(static_cast<size_t>(sessions));
        std::vector<IHttpStatusWindow*> handles;
        for (auto& window : windows) handles.push_back(&window);
        std::vector<CParamHttp> requests;
        // Two requests per session give two full turns, so the sessions must also overlap after
        // they have been used once.
        for (int i = 0; i < 2 * sessions; ++i) {
            requests.push_back(Req("/slow.html", i));
            requests.back().m_nTimeOut = kEndlessMs / 1000;   // an answer waiting for its turn is no stall
        }
        CVornHttp engine(&m_owner, sessions, handles.data(), &m_reporter);
        ASSERT_TRUE(RunAll(engine, requests)) << sessions;
        EXPECT_EQ(m_owner.m_deliveries.size(), requests.size()) << sessions;
        // Equality tests both directions: fewer means the sessions waited for each other, more
        // means that the engine ran more requests at once than it has sessions.
        EXPECT_EQ(most.load(), sessions);
        for (const auto& window : windows) EXPECT_TRUE(window.Saw("読込完了")) << sessions;
    }
}

// While a page is on its way the wait sleeps until the worker ends its run, waking only now and
// then for the interface's events: a few passes in the page's time, not one every millisecond.
TEST_F(VornHttpTest, WaitingForASlowPageSleepsBetweenPasses)
{
    m_web.Route("/slow.html", [&](const CFakeRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        CFakeResponse answer;
        answer.contentType = "text/html";
        answer.body = kPage;
        return answer;
    });
    CVornHttp engine(&m_owner, &m_status, &m_reporter);
    CParamHttp request = Req("/slow.html");
    const auto start = Clock::now();
    ASSERT_TRUE(engine.Browsing(request));
    // Counted from here so that events handled during Browsing do not add to the passes of the
    // wait.
    const int before = m_ui.PumpCount();
    ASSERT_TRUE(engine.BrowseEndWait(true));
    const int passes = m_ui.PumpCount() - before;
    const double ms = SecondsSince(start) * 1000;
    ASSERT_EQ(m_owner.m_deliveries.size(), 1u);
    EXPECT_GE(ms, 400);
    EXPECT_GE(passes, 1);             // the interface was kept alive
    // For 400 ms the bound is 43 passes. One pass every 20 ms would give about 20, so there is
    // room for a slow machine, while one every millisecond would give about 400.
    EXPECT_LE(passes, ms / 10 + 3);   // a pass every 20 ms at most, not every millisecond
}

TEST_F(VornHttpTest, AbortCountsDownThenStopsTheWorker)
{
    // The server sends 1000 of 100000 bytes and then pauses for kEndlessMs, so the transfer cannot
    // end by itself during the test.
    m_web.AddStall("/long.bin", std::string(100000, 'b'), "application/octet-stream", 1000, kEndlessMs);
    CVornHttp engine(&m_owner, &m_status, &m_reporter);
    CParamHttp request = Req("/long.bin");
    ASSERT_TRUE(engine.Browsing(request));
    const auto start = Clock::now();
    // Returns only when the worker has stopped. The grace period is the 2 s from CShortWaits,
    // which is why the texts for 1 s and 2 s must appear, the one for 3 s must not, and the call
    // takes more than 2 s.
    engine.AbortAll();
    const double took = SecondsSince(start);
    EXPECT_EQ(engine.GetSessionState(0), CVornHttpSession::ST_GIVEN_UP);
    EXPECT_TRUE(m_status.Saw("終了処理中(1s)"));
    EXPECT_TRUE(m_status.Saw("終了処理中(2s)"));
    EXPECT_FALSE(m_status.Saw("終了処理中(3s)"));
    EXPECT_GT(took, 2.0);
    EXPECT_LT(took, kFarBelowEndlessSec);   // the worker is stopped, not waited out
    // Even with true as the last result, the wait reports failure, since the aborted request was
    // given up.
    EXPECT_FALSE(engine.BrowseEndWait(true));
}

TEST_F(VornHttpTest, EndWaitFalseAbortsWithoutDelivering)
{
    m_web.AddPage("/page.html", kPage);
    // Without a grace period the worker is stopped straight away and the test does not sit through
    // a count-down.
    CVornHttpSettings::Current().nAbortGraceSec = 0;
    CVornHttp engine(&m_owner, &m_status, &m_reporter);
    CParamHttp request = Req("/page.html");
    ASSERT_TRUE(engine.Browsing(request));
    // The page is in order and may even have arrived by now. The false alone withholds it from the
    // owner and sets the session to given up.
    EXPECT_FALSE(engine.BrowseEndWait(false));
    EXPECT_TRUE(m_owner.m_deliveries.empty());
    EXPECT_EQ(engine.GetSessionState(0), CVornHttpSession::ST_GIVEN_UP);
}

TEST_F(VornHttpTest, CancelEndsTheWait)
{
    m_web.AddStall("/long.bin", std::string(100000, 'b'), "application/octet-stream", 1000, kEndlessMs);
    // This cancel does not ask for an immediate stop, so a grace period would apply; 0 removes it.
    CVornHttpSettings::Current().nAbortGraceSec = 0;
    CVornHttp engine(&m_owner, &m_status, &m_reporter);
    CParamHttp request = Req("/long.bin");
    ASSERT_TRUE(engine.Browsing(request));
    // The cancel comes from a second thread because the main one is blocked in the end wait. It
    // holds back until the server has counted the request, so a transfer is really running.
    std::thread canceller([&] {
        while (m_web.CountOf("/long.bin") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine.Cancel();
    });
    const auto start = Clock::now();
    EXPECT_FALSE(engine.BrowseEndWait(true));
    canceller.join();
    EXPECT_LT(SecondsSince(start), kFarBelowEndlessSec);
}

TEST_F(VornHttpTest, DestroyingAnEngineStopsAndJoinsLiveWorkers)
{
    m_web.AddStall("/long.bin", std::string(100000, 'b'), "application/octet-stream", 1000, kEndlessMs);
    const auto start = Clock::now();
    {
        // Three sessions and three requests give every session a live worker. No end wait follows,
        // so leaving the block makes the destructor alone responsible for stopping and joining
        // them.
        CVornHttp engine(&m_owner, 3, nullptr, &m_reporter);
        for (int i = 0; i < 3; ++i) {
            CParamHttp request = Req("/long.bin", i);
            ASSERT_TRUE(engine.Browsing(request));
        }
    }
    EXPECT_LT(SecondsSince(start), kFarBelowEndlessSec);
    EXPECT_TRUE(m_reporter.m_arrReport.empty());   // nothing logged: nothing added
}

TEST_F(VornHttpTest, CookiesTravelOnlyWithTheCookieFlag)
{
    m_web.AddSetCookie("/set", "sid=abc123; Path=/", kPage);
    m_web.AddPage("/echo", kPage);
    CParamHttp set = Req("/set");
    EXPECT_TRUE(RunOne(set));
    CParamHttp echo = Req("/echo");
    echo.m_fCookie = true;
    EXPECT_TRUE(RunOne(echo));
    // This request was allowed to send cookies, so the missing header shows that the earlier
    // answer's cookie was never stored.
    EXPECT_FALSE(m_web.RequestsTo("/echo").back().HasHeader("Cookie"));   // not stored without the flag

    set.m_fCookie = true;
    EXPECT_TRUE(RunOne(set));
    EXPECT_TRUE(RunOne(echo));
    EXPECT_EQ(m_web.RequestsTo("/echo").back().Header("Cookie"), "sid=abc123");
    // The jar still holds the cookie at this point; a request without the flag must not carry it.
    EXPECT_TRUE(RunOne(Req("/echo")));
    // The server keeps every request it received, so the latest one is at the back of the list.
    EXPECT_FALSE(m_web.RequestsTo("/echo").back().HasHeader("Cookie"));
}

TEST_F(VornHttpTest, PostSendsTheBodyAndNeverLogsIt)
{
    m_web.AddPage("/form", kPage);
    CParamHttp request = Req("/form");
    request.m_strPost = "pw=secret1";
    {
        CVornHttp engine(&m_owner, &m_status, &m_reporter);
        ASSERT_TRUE(RunAll(engine, {request}));
    }
    const auto got = m_web.RequestsTo("/form");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].body, "pw=secret1");
    EXPECT_EQ(got[0].Header("Content-Length"), "10");
    // The log gives the length of the posted text in place of its content: "pw=secret1" has 10
    // characters.
    EXPECT_THAT(AllReports(), HasSubstr("VERB_POST:\n(10 bytes)"));
    EXPECT_THAT(AllReports(), Not(HasSubstr("secret1")));
}

TEST_F(VornHttpTest, SensitiveQueryIsMaskedInTheLog)
{
    m_web.AddPage("/login", kPage);
    // A plain success might leave nothing in the log to examine. This code makes the engine record
    // the request with its address, and the masking can then be seen.
    m_owner.m_answer = [](CParamHttp&) { return EXTRA_RESULT_ERR_THROUGH; };
    CParamHttp request = Req("/login?user=me&token=hidden42");
    request.m_fSensitive = true;
    {
        CVornHttp engine(&m_owner, &m_status, &m_reporter);
        ASSERT_TRUE(RunAll(engine, {request}));
    }
    EXPECT_THAT(AllReports(), HasSubstr("/login?***"));
    EXPECT_THAT(AllReports(), Not(HasSubstr("hidden42")));
}

TEST_F(VornHttpTest, WritesTheOutputFileAndTheHeaderDump)
{
    m_web.AddPage("/page.html", kPage, "text/html; charset=Shift_JIS");
    CParamHttp request = Req("/page.html", 7);
    request.m_fOutputFile = true;
    request.m_fQueryHeaders = true;
    ASSERT_TRUE(RunOne(request));
    ASSERT_EQ(m_owner.m_deliveries.size(), 1u);
    // The engine appends the extension for the content type to the base name "page" and gives the
    // owner the completed path.
    EXPECT_EQ(m_owner.m_deliveries[0].file, m_temp.File("page.html"));
    EXPECT_EQ(ReadFile(m_temp.File("page.html")), kPage);
    // The dump's name holds the work number with three digits, so request 7 gives QI007.
    const std::string dump = ReadFile(m_temp.File("page_QI007_0.txt"));
    EXPECT_THAT(dump, HasSubstr("HTTP/1.1 200"));
    EXPECT_THAT(dump, HasSubstr("Content-Type: text/html; charset=Shift_JIS\r\n"));

    // Header mode 101 keeps the headers in the record instead.
    m_web.AddPage("/data", "1,2,3", "application/xml");
    CParamHttp kept = Req("/data", 8);
    kept.m_fQueryHeaders = true;
    kept.m_nHeaderMode = CParamHttp::kHeaderModeKeep;
    kept.m_fOutputFile = true;
    // Keeps the result out of the owner's hands, so headers and body can be read from the slot.
    kept.workKind = 0;
    // A link planted where a temporary file might be named is never written through.
    zbtest::CTempDir elsewhere;
    const std::string victim = elsewhere.Path() + "victim";
    // The unnamed stream closes at the end of the statement, so the content is on disk before the
    // links are made.
    std::ofstream(victim) << "victim";
    for (const char* suffix : {".part", ".tmp"})
        std::filesystem::create_symlink(victim, m_temp.File("page.dat") + suffix);
    CVornHttp engine(&m_owner, &m_status, &m_reporter);
    ASSERT_TRUE(RunAll(engine, {kept}));
    EXPECT_THAT(engine.GetSlot(0).m_strRawHeaders, HasSubstr("Content-Type: application/xml"));
    EXPECT_FALSE(std::filesystem::exists(m_temp.File("page_QI008_0.txt")));
    // The content type application/xml has no extension of its own and falls back to "dat".
    EXPECT_EQ(ReadFile(m_temp.File("page.dat")), "1,2,3");
    EXPECT_EQ(ReadFile(victim), "victim");
}

// The output file and the header dump are placed in the program's work folder, which may be a
// group's: a link planted at either name is replaced by the file, and what it points at stays.
TEST_F(VornHttpTest, LinksPlantedAtTheOutputFileAndTheHeaderDumpAreReplaced)
{
    m_web.AddPage("/page.html", kPage, "text/html; charset=Shift_JIS");
    CParamHttp request = Req("/page.html", 7);
    request.m_fOutputFile = true;
    request.m_fQueryHeaders = true;
    zbtest::CTempDir elsewhere;
    const std::string victim = elsewhere.Path() + "victim";
    std::ofstream(victim) << "victim";
    // Here the links have the final names themselves, where the test above used names that a
    // temporary file might have. Writing through one of them would overwrite the file in the other
    // folder.
    for (const char* name : {"page.html", "page_QI007_0.txt"})
        std::filesystem::create_symlink(victim, m_temp.File(name));
    ASSERT_TRUE(RunOne(request));
    // It is not enough that the content is right: read through a link that was left in place, it
    // would look the same. The name itself has to be a regular file now.
    for (const char* name : {"page.html", "page_QI007_0.txt"})
        EXPECT_FALSE(std::filesystem::is_symlink(m_temp.File(name))) << name;
    EXPECT_EQ(ReadFile(m_temp.File("page.html")), kPage);
    EXPECT_THAT(ReadFile(m_temp.File("page_QI007_0.txt")), HasSubstr("HTTP/1.1 200"));
    EXPECT_EQ(ReadFile(victim), "victim");
}

TEST_F(VornHttpTest, BodyOverTheCapFailsWithALogLine)
{
    CVornHttpSettings::Current().nMaxBodyBytes = 1000;
    m_web.AddPage("/big.html", kPage);
    // The 3000 equal letters shrink to far less than 1000 bytes, so this answer passes the limit
    // on the wire and exceeds it only while it is decoded.
    m_web.AddGzipPage("/big.gz", kPage, "text/html", CGzipFixture::GZ_PLAIN);
    EXPECT_FALSE(RunOne(Req("/big.html")));
    EXPECT_FALSE(RunOne(Req("/big.gz")));
    EXPECT_THAT(AllReports(), HasSubstr("body over the cap of 1000 bytes"));
    EXPECT_THAT(AllReports(), HasSubstr("decoded body over the cap of 1000 bytes"));
    EXPECT_TRUE(m_owner.m_deliveries.empty());
}

TEST_F(VornHttpTest, RefusesRequestsItCannotRun)
{
    CVornHttp engine(&m_owner, &m_status, &m_reporter);
    CParamHttp noFile = Req("/page.html");
    // An empty path makes the request unusable, as CopyFrom refuses a record without path or
    // address.
    noFile.m_strFile.clear();
    EXPECT_FALSE(engine.Browsing(noFile));
    CParamHttp ftp = Req("/x");
    ftp.m_strUrl = "ftp://127.0.0.1/x";
    EXPECT_FALSE(engine.Browsing(ftp));
    // A scheme the engine cannot run leaves the session marked as a failed start, and the end wait
    // below then answers false although it is given true.
    EXPECT_EQ(engine.GetSessionState(0), CVornHttpSession::ST_START_FAILED);
    EXPECT_FALSE(engine.BrowseEndWait(true));
}

TEST_F(VornHttpTest, HttpsVerifiesTheServerAgainstTheConfiguredCa)
{
    CFakeWebServer tls(true);
    tls.AddPage("/secure.html", kPage);
    CParamHttp request = Req("/secure.html");
    request.m_strUrl = tls.Url("/secure.html");
    EXPECT_FALSE(RunOne(request));   // the test CA is not trusted by default
    // The certificate check fails during the handshake, so no request, and with it no header or
    // cookie, reaches the server.
    EXPECT_EQ(tls.CountOf("/secure.html"), 0u);

    // Read when a request is made, so the change takes effect for the next engine without any
    // restart.
    CVornHttpSettings::Current().strCaFile = CFakeWebServer::TestCaFile();
    ASSERT_TRUE(RunOne(request));
    ASSERT_EQ(m_owner.m_deliveries.size(), 1u);
    EXPECT_EQ(m_owner.m_deliveries[0].body, kPage);
    EXPECT_EQ(tls.RequestsTo("/secure.html").at(0).Header("Accept"), "*/*");
}

// What failed reaches the status line in Japanese with the host, and the request keeps it for
// its owner; the library's own text goes only to the log.
TEST_F(VornHttpTest, ConnectionFailuresAreToldInJapaneseWithTheHost)
{
    CParamHttp refused = Req("/x");
    refused.m_strUrl = "http://127.0.0.1:1/x";
    {
        CVornHttp engine(&m_owner, &m_status, &m_reporter);
        EXPECT_FALSE(RunAll(engine, {refused}));
        EXPECT_EQ(engine.GetSlot(0).m_strFailure, "接続できません（拒否されたか到達できません）（127.0.0.1:1）");
    }
    EXPECT_TRUE(m_status.Saw("000:接続できません（拒否されたか到達できません）（127.0.0.1:1）"));
    // The first letter is left out so that the search finds the word with a capital or a small c.
    for (const std::string& text : m_status.m_texts)
        EXPECT_EQ(text.find("onnect"), std::string::npos) << text;   // libcurl's "Couldn't connect ..."
    EXPECT_THAT(AllReports(), HasSubstr("onnect"));

    m_web.AddStatus("/404", 404);
    {
        CVornHttp engine(&m_owner, &m_status, &m_reporter);
        EXPECT_FALSE(RunAll(engine, {Req("/404")}));
        EXPECT_EQ(engine.GetSlot(0).m_strFailure, "サーバーがエラーを返しました（HTTP 404: " + m_web.Origin().substr(7) + "）");
    }

    const struct {
        CURLcode code;
        const char* text;
    } kinds[] = {
        {CURLE_COULDNT_RESOLVE_HOST, "ホストが見つかりません（example.jp）"},
        {CURLE_OPERATION_TIMEDOUT, "時間内に応答がありません（example.jp）"},
        {CURLE_PEER_FAILED_VERIFICATION, "TLS（暗号化通信）の接続に失敗しました（example.jp）"},
        {CURLE_SSL_CONNECT_ERROR, "TLS（暗号化通信）の接続に失敗しました（example.jp）"},
        {CURLE_RECV_ERROR, "接続が途中で切れました（example.jp）"},
    };
    for (const auto& kind : kinds) {
        // Only the code is set, so the text has to follow from it and the host alone. The two TLS
        // codes share one text on purpose of the table: a bad certificate and a failed handshake
        // read the same to the user.
        zb::CInetResult result;
        result.code = kind.code;
        EXPECT_EQ(zb::InetFailureText(result, "example.jp"), kind.text) << kind.code;
    }
}

// A profile may point each service elsewhere; anything but an http(s) origin is refused with
// a report and the built-in origin stays.
TEST_F(VornHttpTest, ServiceOriginsComeFromTheProfileWhenNamed)
{
    // Kept to show at the end that ReadOrigins fills the object it is called on and leaves the
    // process-wide settings alone.
    const CVornHttpSettings saved = CVornHttpSettings::Current();
    CVornHttpSettings settings;
    const std::string builtInPortal = settings.strPortalOrigin;
    const std::string path = m_temp.File("Zembrax.ini");
    {
        CProfileStore store(path);
        store.WriteString("Services", "Maker", "http://127.0.0.1:8080/");
        store.WriteString("Services", "Exchange", "https://exchange.example:8443");
        store.WriteString("Services", "Portal", "ftp://portal.example");
        // An origin is scheme, host and optional port. This one is refused for its path, the next
        // for the user name in front of the host, and the other two for schemes that are not http
        // or https.
        store.WriteString("Services", "History", "http://history.example/path");
        store.WriteString("Services", "NewsYahoo", "http://user@news.example");
        store.WriteString("Services", "Stocks", "file:///etc/passwd");
        // Written out before the second store opens the same path, which would otherwise find no
        // entries.
        store.Flush();
    }
    CProfileStore store(path);
    settings.ReadOrigins(store, m_reporter);
    // The closing slash of the entry is removed, so that a path starting with a slash can be
    // appended.
    EXPECT_EQ(settings.strMakerOrigin, "http://127.0.0.1:8080");
    EXPECT_EQ(settings.strExchangeOrigin, "https://exchange.example:8443");
    EXPECT_EQ(settings.strPortalOrigin, builtInPortal);
    EXPECT_EQ(settings.strHistoryOrigin, CVornHttpSettings().strHistoryOrigin);
    EXPECT_EQ(settings.strNewsYahooOrigin, CVornHttpSettings().strNewsYahooOrigin);
    EXPECT_EQ(settings.strStocksOrigin, CVornHttpSettings().strStocksOrigin);
    // One report for each refused entry: Portal, History, NewsYahoo and Stocks. The two accepted
    // ones leave none.
    EXPECT_EQ(m_reporter.m_arrReport.size(), 4u);
    EXPECT_THAT(AllReports(), HasSubstr("[Services] Portal=ftp://portal.example"));
    EXPECT_EQ(CVornHttpSettings::Current().strMakerOrigin, saved.strMakerOrigin);   // only the object read
}
