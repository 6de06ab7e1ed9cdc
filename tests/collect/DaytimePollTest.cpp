// The headline window's polling without the window: a cycle over the selected sources
// against the fake news sites, the tolerance of failed sources, the stop that reaches a
// waiting fetch, the countdown between cycles, the profile values and the page with its
// escaping and link policy, the start page, and where the window opens and what it keeps of
// its place.
#include "collect/model/DaytimePoll.h"
#include "collect/model/DaytimePlacement.h"

#include "core/ErrorReporter.h"
#include "core/VornHttpSettings.h"
#include "platform/ProfileStore.h"
#include "platform/ScriptedUserServices.h"
#include "support/StateWait.h"
#include "support/TempDir.h"
#include "tools/fakeweb/FakeWebServer.h"
#include "web/ExtraDataBuf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// User services whose event pump runs a hook: what a stop button does while a fetch waits.
class CHookedServices : public CScriptedUserServices {
public:
    void PumpEvents() override
    {
        CScriptedUserServices::PumpEvents();
        if (m_hook) m_hook();
    }
    std::function<void()> m_hook;
};

class DaytimePollTest : public ::testing::Test {
protected:
    DaytimePollTest() : m_saved(CVornHttpSettings::Current())
    {
        CVornHttpSettings& settings = CVornHttpSettings::Current();
        for (std::string* origin : {&settings.strNewsAsahiOrigin, &settings.strNewsMainichiOrigin,
                                    &settings.strNewsNikkeiOrigin, &settings.strNewsSankeiOrigin,
                                    &settings.strNewsYahooOrigin, &settings.strNewsYomiuriOrigin})
            *origin = m_web.Origin();
        m_web.AddPage("/news/", Html("<ul class=\"List\"><li><a href=\"/a1\">円高<span class=\"Time\">(9:00)"
                                     "</span></a></li></ul>"),
                      "text/html; charset=utf-8");
        m_web.AddPage("/flash/1", Html("<ul class=\"list-typeA typeA-date\"><li><span class=\"date\">9:05</span>"
                                       "<a href=\"/m1\"><span></span>株高</a></li></ul>"),
                      "text/html; charset=utf-8");
    }
    ~DaytimePollTest() override { CVornHttpSettings::Current() = m_saved; }

    static std::string Html(const std::string& body) { return "<html><body>" + body + "</body></html>"; }

    CVornHttpSettings m_saved;
    CHookedServices m_ui;
    CErrorReporter m_reporter;
    CFakeWebServer m_web;
    CDaytimePoll m_poll{&m_reporter, nullptr};
};

}  // namespace

TEST_F(DaytimePollTest, ToleranceOfFailedSources)
{
    const struct {
        int tried, failed;
        bool done;
    } kCases[] = {{0, 0, true}, {1, 0, true},  {1, 1, false}, {2, 1, true},  {3, 1, true},  {3, 2, false},
                  {4, 2, true}, {4, 3, false}, {7, 2, true},  {7, 3, false}};
    for (const auto& c : kCases)
        EXPECT_EQ(CDaytimePoll::Tolerated(c.tried, c.failed), c.done) << c.tried << " " << c.failed;
}

TEST_F(DaytimePollTest, ACycleFetchesTheSelectedSites)
{
    // Asahi and Mainichi answer, Yomiuri has no list: three tried, one failed.
    m_poll.m_nMask = CDaytimePage::kAsahi | CDaytimePage::kMainichi | CDaytimePage::kYomiuri | CDaytimePage::kJiji;
    EXPECT_TRUE(m_poll.RunCycle());
    EXPECT_EQ(m_poll.List(2).GetData(2, 0), "円高");
    EXPECT_EQ(m_poll.List(2).GetData(3, 0), "");
    EXPECT_EQ(m_poll.List(1).GetData(1, 0), m_web.Origin() + "/m1");
    EXPECT_EQ(m_web.CountOf("/latestnews/"), 1u);
    EXPECT_EQ(m_web.CountOf("/news/category/"), 0u);

    // The second cycle marks what the first listed; two failures of three stop the polling.
    m_poll.m_nMask = CDaytimePage::kAsahi | CDaytimePage::kYomiuri | CDaytimePage::kSankei;
    EXPECT_FALSE(m_poll.RunCycle());
    EXPECT_EQ(m_poll.List(2).GetData(3, 0), "1");
    const std::string page = m_poll.Page();
    EXPECT_THAT(page, HasSubstr("<div class=\"item1\"><a class=\"item1\" target=\"_top\" href=\"" + m_web.Origin() +
                                "/a1\"> 9:00 - 円高</a></div>"));
    EXPECT_THAT(page, HasSubstr("◎産経ニュース"));
    EXPECT_THAT(page, Not(HasSubstr("◎日経新聞")));

    // Without a source every cycle succeeds; the quotes alone must not fail.
    m_poll.m_nMask = CDaytimePage::kJiji | CDaytimePage::kMsn;
    EXPECT_TRUE(m_poll.RunCycle());
    m_poll.m_nMask = CDaytimePage::kQuotes;
    m_poll.m_fnRefreshQuotes = [] { return false; };
    EXPECT_FALSE(m_poll.RunCycle());
}

// The site answers only once the cycle has ended: the cycle can end only by the stop, never by
// waiting the fetch out.
TEST_F(DaytimePollTest, TheStopReachesAWaitingFetch)
{
    CVornHttpSettings::Current().nAbortGraceSec = 0;
    // The server's thread still wakes and unlocks after the test body has returned: what it
    // waits on lives as long as the route does.
    struct SGate {
        std::mutex mutex;
        std::condition_variable answer;
        bool bMayAnswer = false;
        std::atomic<bool> bAsked{false};
    };
    const auto gate = std::make_shared<SGate>();
    m_web.Route("/flash/1", [gate](const CFakeRequest&) {
        gate->bAsked = true;
        std::unique_lock lock(gate->mutex);
        // Bounded, so that a stop that never comes fails the test instead of hanging it.
        gate->answer.wait_for(lock, std::chrono::milliseconds(zbtest::kStateWaitMs), [&] { return gate->bMayAnswer; });
        CFakeResponse response;
        response.contentType = "text/html";
        response.body = Html("<ul class=\"List\"></ul>");
        return response;
    });
    m_poll.m_nMask = CDaytimePage::kAsahi | CDaytimePage::kMainichi;
    bool bStopped = false;
    m_ui.m_hook = [&] {
        if (bStopped || !gate->bAsked || !m_poll.IsFetching()) return;
        bStopped = true;
        m_poll.Stop();
    };
    EXPECT_FALSE(m_poll.RunCycle());
    {
        std::lock_guard lock(gate->mutex);
        gate->bMayAnswer = true;
    }
    gate->answer.notify_all();
    EXPECT_TRUE(bStopped);
    EXPECT_EQ(m_web.CountOf("/news/"), 0u);   // nothing after the stop
}

TEST_F(DaytimePollTest, Countdown)
{
    m_poll.m_nWait = 20;
    m_poll.StartCountdown(1000);
    std::vector<int> shown;
    int remaining = 0;
    uint32_t now = 1000;
    CDaytimePoll::ETick tick = CDaytimePoll::ETick::kNothing;
    for (; now < 1000 + 30000; now += 500) {
        tick = m_poll.Tick(now, remaining);
        if (tick == CDaytimePoll::ETick::kNothing) continue;
        shown.push_back(remaining);
        if (tick == CDaytimePoll::ETick::kCycle) break;
    }
    std::vector<int> expected;
    for (int s = 19; s >= -1; --s) expected.push_back(s);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(tick, CDaytimePoll::ETick::kCycle);
    EXPECT_EQ(now, 1000u + 21000u);
    // The tick count wraps around without a wrong countdown.
    m_poll.StartCountdown(0xFFFFFC18u);
    EXPECT_EQ(m_poll.Tick(0x000003E8u, remaining), CDaytimePoll::ETick::kShow);
    EXPECT_EQ(remaining, 18);
}

TEST_F(DaytimePollTest, SettingsInTheProfile)
{
    zbtest::CTempDir temp;
    CProfileStore profile(temp.File("profile.ini"));
    m_poll.LoadSettings(profile);
    EXPECT_EQ(m_poll.m_nMask, 511u);
    EXPECT_EQ(m_poll.m_nWait, 180);
    profile.WriteString("Config", "News-Wait", "60");   // not a number value
    m_poll.m_nMask = 0x0A3;
    ASSERT_TRUE(profile.WriteInt("Config", "News-Selected", 0x0A3));
    m_poll.LoadSettings(profile);
    EXPECT_EQ(m_poll.m_nMask, 0x0A3u);
    EXPECT_EQ(m_poll.m_nWait, 180);
    m_poll.m_nWait = 45;
    EXPECT_TRUE(m_poll.SaveSettings(profile));
    EXPECT_EQ(profile.GetInt("Config", "News-Wait", 0), 45);
}

TEST(DaytimePage, EscapingAndLinks)
{
    CErrorReporter reporter;
    CExtraDataBuf list(4, 10, 10, &reporter);
    const char* const rows[][4] = {
        {"<b>9:00</b>", "javascript:alert(1)", "<script>alert('x')</script>", ""},
        {"9:10", "https://n.test/a?b=1&c=\"2\"", "A & B", "1"},
        {"9:20", "/relative", "相対", ""},
    };
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 4; ++c) list.SetData(c, r, rows[r][c]);
    EXPECT_EQ(CDaytimePage::ListHtml(list),
              "<div class=\"item0\"><span class=\"item0\"> &lt;b&gt;9:00&lt;/b&gt; - &lt;script&gt;alert('x')"
              "&lt;/script&gt;</span></div>\n"
              "<div class=\"item1\"><a class=\"item1\" target=\"_top\" href=\"https://n.test/a?b=1&amp;c=&quot;2&quot;\"> "
              "9:10 - A &amp; B</a></div>\n"
              "<div class=\"item0\"><span class=\"item0\"> 9:20 - 相対</span></div>\n");
    for (const char* link : {"http://a.test/", "HTTPS://a.test/x"}) EXPECT_TRUE(CDaytimePage::IsWebLink(link)) << link;
    for (const char* link : {"javascript:x", "file:///etc/passwd", "http://", "//a.test", "http://a b", "http://a\n"})
        EXPECT_FALSE(CDaytimePage::IsWebLink(link)) << link;

    CDaytimePage::Lists lists{};
    const std::string page = CDaytimePage::BuildPage(0, lists);
    EXPECT_EQ(page.rfind("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"http://www.w3.org/TR/"
                         "xhtml1/DTD/xhtml1-transitional.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\" ><head>"
                         "<title>Head Lines</title>",
                         0),
              0u);
    EXPECT_THAT(page, HasSubstr("<body style=\"margin:0 0 0 0\">\n</body></html>\n"));
}

TEST(DaytimePage, StartPageIsEmptyAndTitled)
{
    const std::string page = CDaytimePage::StartPage();
    const auto between = [&](const std::string& open, const std::string& close) {
        const size_t from = page.find(open);
        const size_t to = page.find(close);
        EXPECT_NE(from, std::string::npos) << open;
        EXPECT_NE(to, std::string::npos) << close;
        return from == std::string::npos || to == std::string::npos ? std::string("?")
                                                                     : page.substr(from + open.size(), to - from - open.size());
    };
    EXPECT_EQ(between("<title>", "</title>"), "Head Lines");
    EXPECT_EQ(between("<body>", "</body>"), "");
}

// The frame's normal rectangle: stored values only with bit 0x200, each capped by the virtual
// screen; without them 68 per cent of the work area's width at its full height; a place left
// of or above the work area is pulled onto it, one beyond its right or bottom edge is kept.
TEST(DaytimePlacement, StartPlace)
{
    CWindowPos::SScreen screen;
    screen.rcWork = {100, 30, 1100, 730};
    screen.nVirtualWidth = 1920;
    screen.nVirtualHeight = 1080;
    screen.nCaptionHeight = 23;
    struct Case {
        const char* name;
        int opt;
        int x, y, cx, cy;   // stored, -1 none
        CWindowPos::SPlace place;
    };
    const Case cases[] = {
        {"bit clear", 0x1FF, 300, 200, 500, 400, {100, 30, 680, 700}},
        {"bit set, nothing stored", 0x200, -1, -1, -1, -1, {100, 30, 680, 700}},
        {"stored, smaller than the default", 0x200, 300, 200, 500, 400, {300, 200, 500, 400}},
        {"beyond the virtual screen", 0x200, 5000, 5000, 5000, 5000, {1920 - 46, 1080 - 46, 1920, 1080}},
        {"left of and above the work area", 0x200, -50, 10, 500, 400, {100, 30, 500, 400}},
        {"beyond the work area's right edge", 0x200, 1500, 10, 500, 400, {1500, 10, 500, 400}},
        {"Shift saving", static_cast<int>(0x80000200u), 300, 200, 500, 400, {300, 200, 500, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zbtest::CTempDir temp;
        CProfileStore store(temp.File("profile.ini"));
        const std::pair<const char*, int> values[] = {{"Headx", c.x}, {"Heady", c.y}, {"Headcx", c.cx}, {"Headcy", c.cy}};
        for (const auto& [name, value] : values)
            if (value != -1) store.WriteInt("WPos", name, value);
        const CWindowPos::SPlace place = CDaytimePlacement::StartPlace(store, c.opt, screen);
        EXPECT_EQ(place.x, c.place.x);
        EXPECT_EQ(place.y, c.place.y);
        EXPECT_EQ(place.cx, c.place.cx);
        EXPECT_EQ(place.cy, c.place.cy);
    }
}

// Saved unless Shift is held, or with WPos / Opt negative only while it is held; a maximised
// frame keeps its normal rectangle, any other its current one with a negative corner at 0.
TEST(DaytimePlacement, SavePos)
{
    const int shiftSave = static_cast<int>(0x80000000u);
    const CWindowPos::SRect normal{-10, 20, 490, 420}, current{-20, -5, 780, 595};
    struct Case {
        int opt;
        bool shift, zoomed;
        bool saved;
        int x, y, cx, cy;
    };
    const Case cases[] = {
        {0, false, false, true, 0, 0, 800, 600},
        {0x200, false, true, true, -10, 20, 500, 400},
        {0, true, false, false, 0, 0, 0, 0},
        {shiftSave, true, true, true, -10, 20, 500, 400},
        {shiftSave, false, false, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.opt << " shift " << c.shift << " zoomed " << c.zoomed);
        zbtest::CTempDir temp;
        CProfileStore store(temp.File("profile.ini"));
        EXPECT_EQ(CDaytimePlacement::SavePos(store, c.opt, c.shift, c.zoomed, normal, current), c.saved);
        EXPECT_EQ(store.GetInt("WPos", "Headx", 0), c.x);
        EXPECT_EQ(store.GetInt("WPos", "Heady", 0), c.y);
        EXPECT_EQ(store.GetInt("WPos", "Headcx", 0), c.cx);
        EXPECT_EQ(store.GetInt("WPos", "Headcy", 0), c.cy);
    }
}
