// The headline window on the main window's board, against the fake news sites: opened from
// its command in the 日中モード submenu, two polling cycles with the merged list on the page,
// closing refused while it polls, its menu's 中断 during a fetch, the settings dialog's source
// mask and wait, the link policy of the page, and the quote refresh reaching an open chart of
// the intraday board.
#include "collect/DaytimeDoc.h"
#include "collect/DaytimeFrame.h"
#include "collect/DaytimeHtmlView.h"
#include "collect/DlgOptDayTime.h"

#include "board/BordWindow.h"
#include "board/InModal.h"
#include "board/XDisplay.h"
#include "chart/ChartFixture.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "chart/model/ChartSlots.h"
#include "db/hist/HistDB.h"
#include "core/VornHttpSettings.h"
#include "platform/ProfileStore.h"
#include "platform/ui/WxUserServices.h"
#include "platform/ui/IconArt.h"
#include "platform/ui/ScreenMetrics.h"
#include "res/CommandIds.h"
#include "support/ActInRun.h"
#include "support/TempDir.h"
#include "tools/fakeweb/FakeWebServer.h"
#include "web/DetailPages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/webview.h>

#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

bool WaitFor(const std::function<bool()>& done, int nMs = zbtest::kStateWaitMs)
{
    for (const auto start = std::chrono::steady_clock::now();
         !done() && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(nMs);) {
        wxYield();
        wxMilliSleep(10);
    }
    return done();
}

// The window was given one icon, drawn at the system's small-icon size.
bool HasSmallIcon(const wxTopLevelWindow* pWindow)
{
    const wxIconBundle& icons = pWindow->GetIcons();
    return icons.GetIconCount() == 1 && icons.GetIcon(CIconArt::SmallSize(), wxIconBundle::FALLBACK_NONE).IsOk();
}

std::string AsahiPage(const std::string& items)
{
    return "<html><head><meta charset=\"utf-8\"></head><body><ul class=\"List\">" + items + "</ul></body></html>";
}

std::string Item(const std::string& link, const std::string& headline, const std::string& time)
{
    return "<li><a href=\"" + link + "\">" + headline + "<span class=\"Time\">(" + time + ")</span></a></li>";
}

class DaytimeWindowTest : public ::testing::Test {
protected:
    DaytimeWindowTest() : m_saved(CVornHttpSettings::Current())
    {
        CVornHttpSettings& settings = CVornHttpSettings::Current();
        for (std::string* origin : {&settings.strNewsAsahiOrigin, &settings.strNewsMainichiOrigin,
                                    &settings.strNewsNikkeiOrigin, &settings.strNewsSankeiOrigin,
                                    &settings.strNewsYahooOrigin, &settings.strNewsYomiuriOrigin})
            *origin = m_web.Origin();
        settings.nAbortGraceSec = 0;
        m_web.AddPage("/news/", AsahiPage(Item("/a1", "円高進む", "9:00")), "text/html; charset=utf-8");
        // A headline with a script in it, and an item whose link is a script address.
        m_web.AddPage("/flash/newslist/flash-n1.html",
                      "<section class=\"indexText clearfix\"><ul><li><a href=\"/s1\"><script>alert(1)</script></a>"
                      "<time>8:50 更新</time></li></ul><div class=\"pagenator\">",
                      "text/html; charset=utf-8");
        m_web.AddPage("/flash", "<ul class=\"listFeed\"><li><a href=\"javascript:alert(2)\"><dt class=\"titl\">罠</dt>"
                                "<span class=\"separate\">x</span><span>8:40</span></a></li></ul>",
                      "text/html; charset=utf-8");
        CDaytimeDoc::RegisterTemplate(&m_window.m_manager);
        CProfileStore profile;
        profile.WriteInt("Config", "News-Selected",
                        static_cast<int>(CDaytimePage::kAsahi | CDaytimePage::kSankei | CDaytimePage::kYahoo));
        profile.WriteInt("Config", "News-Wait", 20);
    }
    ~DaytimeWindowTest() override
    {
        if (CDaytimeDoc* pDoc = CDaytimeDoc::Find(&m_window.m_manager)) {
            if (View()->IsRunning()) View()->OnStop();
            m_window.m_manager.CloseDocument(pDoc, true);
        }
        WaitFor([] { return false; }, 100);
        CVornHttpSettings::Current() = m_saved;
    }

    void Command(wxWindow* pFrame, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(pFrame);
        pFrame->GetEventHandler()->ProcessEvent(event);
    }
    CDaytimeHtmlView* View()
    {
        CDaytimeDoc* pDoc = CDaytimeDoc::Find(&m_window.m_manager);
        return pDoc ? dynamic_cast<CDaytimeHtmlView*>(pDoc->GetFirstView()) : nullptr;
    }

    zbtest::CTempDir m_home{true};   // each test's own program folder and history files
    CVornHttpSettings m_saved;
    CFakeWebServer m_web;
    // Daily bars of stock 1001 for the charts.
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_window{3, [this](CZembraxAppCore& core) {
        std::filesystem::create_directories(core.m_strHistDir);
        m_pHist = std::make_unique<CHistDB>();
        m_pHist->MakeHistDBJ();
        core.m_pHistDB = m_pHist.get();
        zbtest::AddHistBars(*m_pHist, "1001", 30, [](int i) {
            const double c = 1000.0 + 5 * i;
            return zbtest::SFixtureBar{c, c + 10, c - 10, c, 1000LL * (i + 1)};
        });
    }};
};

}  // namespace

TEST_F(DaytimeWindowTest, OpensFromItsCommandPollsAndClosesWhenStopped)
{
    wxMenuBar* pBar = m_window.m_pFrame->GetMenuBar();
    m_window.m_pFrame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(pBar->IsEnabled(cmd::ID_HEADLINE_WINDOW));
    Command(m_window.m_pFrame, cmd::ID_HEADLINE_WINDOW);
    CDaytimeHtmlView* pView = View();
    ASSERT_NE(pView, nullptr);
    EXPECT_TRUE(m_window.m_pDoc->m_bBusy);
    EXPECT_EQ(pView->Poll().m_nMask, CDaytimePage::kAsahi | CDaytimePage::kSankei | CDaytimePage::kYahoo);
    EXPECT_EQ(pView->Poll().m_nWait, 20);
    EXPECT_TRUE(WaitFor([&] { return pView->Browser()->GetCurrentTitle() == "Head Lines"; }));
    EXPECT_TRUE(AsksMaximized(pView->Frame()));
    EXPECT_TRUE(HasSmallIcon(pView->Frame()));
    // A second opener while one is open does nothing.
    Command(m_window.m_pFrame, cmd::ID_HEADLINE_WINDOW);
    EXPECT_EQ(m_window.m_manager.GetDocuments().GetCount(), 2u);

    CDaytimeFrame* pFrame = pView->Frame();
    Command(pFrame, cmd::ID_DAYTIME_START);
    EXPECT_TRUE(pView->IsRunning());
    EXPECT_EQ(m_web.CountOf("/news/"), 1u);
    EXPECT_FALSE(pFrame->GetMenuBar()->IsEnabled(cmd::ID_DAYTIME_END));
    EXPECT_TRUE(pFrame->GetMenuBar()->IsEnabled(cmd::ID_DAYTIME_STOP));
    EXPECT_THAT(pView->PageHtml(), HasSubstr("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_THAT(pView->PageHtml(), Not(HasSubstr("<script>")));
    EXPECT_THAT(pView->PageHtml(), HasSubstr("<span class=\"item0\"> 8:40 - 罠</span>"));
    EXPECT_THAT(pView->PageHtml(), Not(HasSubstr("javascript:")));
    // Nor does the engine under the browser run any script of a page.
    auto* pEngine = static_cast<WebKitWebView*>(pView->Browser()->GetNativeBackend());
    ASSERT_TRUE(pEngine && WEBKIT_IS_WEB_VIEW(pEngine));
    EXPECT_FALSE(webkit_settings_get_enable_javascript(webkit_web_view_get_settings(pEngine)));

    // The second cycle after a short wait: one headline repeats, one is new.
    m_web.AddPage("/news/", AsahiPage(Item("/a3", "株価急騰", "9:10") + Item("/a1", "円高進む", "9:00")),
                  "text/html; charset=utf-8");
    pView->Poll().m_nWait = 1;
    EXPECT_TRUE(WaitFor([&] { return m_web.CountOf("/news/") == 2 && pView->PageHtml().find("株価急騰") != std::string::npos; }));
    EXPECT_THAT(pView->PageHtml(), HasSubstr("<div class=\"item0\"><a class=\"item0\" target=\"_top\" href=\"" +
                                             m_web.Origin() + "/a3\"> 9:10 - 株価急騰</a></div>\n<div class=\"item1\">"));

    // Closing while polling is refused; after the stop it works and the board is free again.
    pFrame->Close();
    WaitFor([] { return false; }, 200);
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(m_window.m_pDoc->m_bBusy);
    Command(pFrame, cmd::ID_DAYTIME_STOP);
    EXPECT_FALSE(pView->IsRunning());
    EXPECT_EQ(pFrame->GetStatusBar()->GetStatusText(0).utf8_string(), "[中断]");
    pFrame->Close();
    EXPECT_TRUE(WaitFor([&] { return View() == nullptr && !m_window.m_pDoc->m_bBusy; }));
    EXPECT_EQ(m_window.m_manager.GetDocuments().GetCount(), 1u);
}

// With bit 0x200 of WPos / Opt the frame restores to its stored place, and keeps its place
// again when it is closed: the window manager's maximising, and its withdrawing of the frame
// as it goes, leave the place unchanged through a close and a reopen.
TEST_F(DaytimeWindowTest, FrameOpensAtItsStoredPlaceAndKeepsIt)
{
    m_window.m_pCore->m_settings.m_nWPosOpt = 0x200;
    {
        CProfileStore profile;
        const std::pair<const char*, int> stored[] = {{"Headx", 40}, {"Heady", 50}, {"Headcx", 400}, {"Headcy", 300}};
        for (const auto& [name, value] : stored) profile.WriteInt("WPos", name, value);
    }
    const wxRect work = CScreenMetrics::WorkArea();
    const wxRect expected(std::max(40, work.GetLeft()), std::max(50, work.GetTop()), 400, 300);
    for (int nRound = 1; nRound <= 2; ++nRound) {
        SCOPED_TRACE(nRound);
        Command(m_window.m_pFrame, cmd::ID_HEADLINE_WINDOW);
        ASSERT_NE(View(), nullptr);
        CDaytimeFrame* pFrame = View()->Frame();
        EXPECT_EQ(pFrame->NormalRect(), expected);
        EXPECT_TRUE(WaitFor([&] { return AsksMaximized(pFrame); }));
        // The user's window is the one the window manager maximised.
        ASSERT_TRUE(WaitFor([&] { return pFrame->IsMaximized(); }));
        EXPECT_EQ(pFrame->NormalRect(), expected);

        {
            CProfileStore profile;
            profile.WriteInt("WPos", "Headcx", 0);
        }
        pFrame->Close();
        ASSERT_TRUE(WaitFor([&] { return View() == nullptr; }));
        WaitFor([] { return false; }, 100);
        CProfileStore profile;
        EXPECT_EQ(profile.GetInt("WPos", "Headx", -1), expected.GetLeft());
        EXPECT_EQ(profile.GetInt("WPos", "Heady", -1), expected.GetTop());
        EXPECT_EQ(profile.GetInt("WPos", "Headcx", -1), 400);
        EXPECT_EQ(profile.GetInt("WPos", "Headcy", -1), 300);
    }
}

TEST_F(DaytimeWindowTest, SettingsDialogMask)
{
    Command(m_window.m_pFrame, cmd::ID_HEADLINE_WINDOW);
    CDaytimeHtmlView* pView = View();
    ASSERT_NE(pView, nullptr);
    const struct {
        uint32_t in;
        uint32_t out;
    } kMasks[] = {{511, 511}, {0x200 | 0x0A3, 0x0A3}, {0x010 | 0x040, 0x050}};
    for (const auto& m : kMasks) {
        pView->Poll().m_nMask = m.in;
        InModal<CDlgOptDayTime>([&](CDlgOptDayTime& dlg) {
            for (const CDlgOptDayTime::SBox& box : CDlgOptDayTime::kBoxes) {
                EXPECT_EQ(dlg.Box(box.id)->GetValue(), (m.in & box.bit) != 0) << box.text;
                EXPECT_EQ(dlg.Box(box.id)->IsShown(), !box.hidden) << box.text;
            }
            EXPECT_EQ(dlg.Spin()->GetMin(), 20);
            EXPECT_EQ(dlg.Spin()->GetMax(), 999);
            dlg.Spin()->SetValue(5);   // held in range
            Click(dlg.FindWindow(wxID_OK));
        });
        Command(pView->Frame(), cmd::ID_DAYTIME_SETTINGS);
        EXPECT_EQ(pView->Poll().m_nMask, m.out) << m.in;
        EXPECT_EQ(pView->Poll().m_nWait, 20);
    }
    EXPECT_EQ(CProfileStore().GetInt("Config", "News-Selected", 0), 0x050);
    // Cancel keeps the values.
    InModal<CDlgOptDayTime>([&](CDlgOptDayTime& dlg) {
        dlg.Box(1951)->SetValue(true);
        Click(dlg.FindWindow(wxID_CANCEL));
    });
    Command(pView->Frame(), cmd::ID_DAYTIME_SETTINGS);
    EXPECT_EQ(pView->Poll().m_nMask, 0x050u);
}

TEST_F(DaytimeWindowTest, LinksOpenInTheBrowserWithoutAShell)
{
    // A recording stand-in for the desktop's opener, found first on the PATH.
    zbtest::CTempDir temp;
    const std::string record = temp.File("opened.txt");
    const std::string opener = temp.File("xdg-open");
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record << ".tmp' && mv '" << record
                          << ".tmp' '" << record << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (temp.Path() + ":" + savedPath).c_str(), 1);

    Command(m_window.m_pFrame, cmd::ID_HEADLINE_WINDOW);
    CDaytimeHtmlView* pView = View();
    ASSERT_NE(pView, nullptr);
    const auto navigate = [&](const std::string& url) {
        wxWebViewEvent event(wxEVT_WEBVIEW_NAVIGATING, pView->Browser()->GetId(), wxString::FromUTF8(url), "");
        event.SetEventObject(pView->Browser());
        pView->Browser()->GetEventHandler()->ProcessEvent(event);
        return event.IsAllowed();
    };
    EXPECT_FALSE(navigate("javascript:alert(1)"));
    EXPECT_FALSE(navigate("file:///etc/passwd"));
    EXPECT_FALSE(WaitFor([&] { return std::filesystem::exists(record); }, 500));
    const std::string url = "https://news.test/a?x=1&y=$(touch${IFS}/tmp/zb-shell);z=`id`";
    EXPECT_FALSE(navigate(url));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(record); }));
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1\n" + url + "\n");
    EXPECT_TRUE(navigate("about:blank"));
    setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(DaytimeWindowTest, QuoteRefreshReachesTheOpenIntradayChart)
{
    CVornHttpSettings::Current().strPortalOrigin = m_web.Origin();
    CVornHttpSettings::Current().strExchangeOrigin = m_web.Origin();
    for (const char* code : {"1000", "1001", "1002"}) {
        zbtest::SPage page;
        page.code = code;
        page.title = std::string("株【") + code + "】";
        page.price = code == std::string("1001") ? "1,555" : "900";
        page.high = "1,600";
        page.volume = "56,789";
        m_web.AddPage(std::string("/quote/") + code + ".T", zbtest::StockPage(page, m_web.Origin()),
                      "text/html; charset=utf-8");
    }
    m_window.ShowStocks();
    m_window.m_pDoc->m_strBordTitle = "日中モード";
    CChartSlots& slots = m_window.m_pView->ChartSlots();
    const int nSlot = m_window.m_pView->OpenChart(CChartDocData::READ_BOARD, 0, "1001", false);
    ASSERT_GE(nSlot, 0);
    CChartDocData* pChart = slots.GetDoc(nSlot);
    ASSERT_TRUE(pChart->m_bIntraday);
    auto* pChartFrame = dynamic_cast<CChartFrame2*>(pChart->m_pFrame);
    ASSERT_NE(pChartFrame, nullptr);
    EXPECT_TRUE(HasSmallIcon(pChartFrame));
    CChartView2* pChartView = pChartFrame->GetView(0);
    EXPECT_TRUE(WaitFor([&] { return pChartView->m_nPaints > 0; }));
    const size_t nBars = pChart->m_quotes.m_dqQuote.size();

    Command(m_window.m_pFrame, cmd::ID_HEADLINE_WINDOW);
    CDaytimeHtmlView* pView = View();
    ASSERT_NE(pView, nullptr);
    pView->Poll().m_nMask = CDaytimePage::kQuotes;
    const int nPaints = pChartView->m_nPaints;
    Command(pView->Frame(), cmd::ID_DAYTIME_START);
    ASSERT_TRUE(pView->IsRunning());
    EXPECT_EQ(m_web.CountOf("/quote/1001.T"), 1u);
    const CDownData& entry = m_window.m_pDoc->m_BordData[1];
    EXPECT_EQ(entry.m_valend, 1555.0);
    // The chart keeps its bars; the newest one shows the fresh price and volume, and is drawn.
    ASSERT_EQ(pChart->m_quotes.m_dqQuote.size(), nBars);
    const CQuoteRec& bar = pChart->m_quotes.m_dqQuote.back();
    EXPECT_EQ(bar.close, 1555.0);
    EXPECT_EQ(bar.high, std::max(1555.0, pChart->m_intradayQuote.high));
    EXPECT_EQ(bar.volume, entry.m_sell);
    EXPECT_GT(entry.m_sell, 0);
    EXPECT_TRUE(WaitFor([&] { return pChartView->m_nPaints > nPaints; }));

    Command(pView->Frame(), cmd::ID_DAYTIME_STOP);
    delete pChartFrame;
}

// 中断 chosen from the window's menu while a fetch waits on a page that comes a byte at a time:
// the fetch ends at once (no grace for it to end by itself), the cycle fetches no further site,
// and polling stops with "[中断]".
TEST_F(DaytimeWindowTest, TheMenusStopEndsAFetchUnderWay)
{
    CWxUserServices programPump;   // not installed: only its pump is used
    m_window.m_ui.SetPump([&] { programPump.PumpEvents(); });
    CVornHttpSettings::Current().nAbortGraceSec = 3600;
    m_web.Route("/news/", [](const CFakeRequest&) {
        CFakeResponse answer;
        answer.contentType = "text/html; charset=utf-8";
        answer.body = AsahiPage(Item("/a1", "円高進む", "9:00")) + std::string(1 << 20, ' ');
        answer.trickleMs = 20;
        return answer;
    });
    Command(m_window.m_pFrame, cmd::ID_HEADLINE_WINDOW);
    CDaytimeHtmlView* pView = View();
    ASSERT_NE(pView, nullptr);
    CDaytimeFrame* pFrame = pView->Frame();
    const auto giveUp = [&] {
        m_web.WakeStalls();
        std::system("xdotool key Escape");
    };
    bool bMenuClicked = false;
    {
        // The user opens the menu bar's one menu while the page trickles in; the keyboard then
        // reaches the one item that is enabled while polling, 中断.
        zbtest::CActInRun open([&] { return m_web.CountOf("/news/") == 1; },
                               [&] {
                                   const wxRect rc = pFrame->GetMenuBar()->GetScreenRect();
                                   std::system(("xdotool mousemove " + std::to_string(rc.x + 20) + " " +
                                                std::to_string(rc.y + rc.height / 2) + " click 1").c_str());
                                   bMenuClicked = true;
                               },
                               giveUp);
        zbtest::CActInRun choose([&] { return bMenuClicked && MappedPopupCount() > 0; },
                                 [] { std::system("xdotool key Down Return"); }, giveUp);
        Command(pFrame, cmd::ID_DAYTIME_START);
    }
    m_window.m_ui.SetPump(nullptr);
    EXPECT_FALSE(pView->IsRunning());
    EXPECT_EQ(pFrame->GetStatusBar()->GetStatusText(0).utf8_string(), "[中断]");
    EXPECT_TRUE(pFrame->GetMenuBar()->IsEnabled(cmd::ID_DAYTIME_START));
    EXPECT_FALSE(pFrame->GetMenuBar()->IsEnabled(cmd::ID_DAYTIME_STOP));
    EXPECT_EQ(m_web.CountOf("/flash"), 0u);
    EXPECT_EQ(m_web.CountOf("/flash/newslist/flash-n1.html"), 0u);
}
