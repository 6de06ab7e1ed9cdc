// The live board on the screen: the "RSS(&R)" command advises the page's stocks at the fake
// feed bridge, pushed prices turn tiles green or red for a moment (pixel probes) and reach the
// charts opened from the live board.
#include "board/BoardModelFixture.h"
#include "board/BordWindow.h"
#include "board/XDisplay.h"
#include "chart/ChartFixture.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "chart/model/ChartSlots.h"
#include "db/hist/HistDB.h"
#include "res/CommandIds.h"
#include "support/FeedFixture.h"
#include "support/TempDir.h"
#include "tools/fakefeed/FakeFeedServer.h"

#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include <filesystem>
#include <set>

namespace {

unsigned Background(const wxImage& img, int t)
{
    const SBordRect cell = CBordLayout::CellRect(t);
    const int x = cell.left + 4, y = cell.top + 68;
    return static_cast<unsigned>(img.GetRed(x, y)) | img.GetGreen(x, y) << 8 | img.GetBlue(x, y) << 16;
}

// Lets queued feed values and the repaints they cause happen until pred holds; whether it does.
template <class Pred>
bool WaitUntil(zbtest::CBordWindow& board, Pred pred)
{
    const bool bHolds = zbtest::CBordWindow::WaitUntil(pred);
    board.Settle();
    return bHolds;
}

// Lets the interface thread take the bridge's answers until it has n items advised.
bool WaitAdvised(zbtest::CBordWindow& board, const CFakeFeedServer& feed, size_t n)
{
    return WaitUntil(board, [&] { return feed.AdvisedCount() == n; });
}

// Long enough for the test to read a flash from the screen however busy the machine is.
constexpr int kHeldFlashMs = 10 * 60 * 1000;

// The topics advised at the bridge now, each with how many of its items.
std::map<std::string, int> AdvisedTopics(const CFakeFeedServer& feed)
{
    std::set<std::pair<std::string, std::string>> live;
    for (const CFakeFeedServer::SAdvise& a : feed.AdviseLog()) {
        if (a.bStart)
            live.insert({a.topic, a.item});
        else
            live.erase({a.topic, a.item});
    }
    std::map<std::string, int> topics;
    for (const auto& [topic, item] : live)
        ++topics[topic];
    return topics;
}

} // namespace

TEST(LiveBordView, TheRssCommandAdvisesThePageAndTilesFlashOnPriceChanges)
{
    zbtest::CTempDir home(true);
    zbtest::CRuntimeDir runtime;
    CFakeFeedServer feed;
    zbtest::CBordWindow board(60);
    ASSERT_GE(board.m_nStatus, 0);
    board.ShowStocks();

    board.Command(cmd::ID_RSS);
    ASSERT_NE(board.m_pDoc->m_pRSS, nullptr);
    EXPECT_EQ(board.m_pFrame->GetStatusTextUtf8(1), "日中モード(RSS)");
    EXPECT_TRUE(WaitAdvised(board, feed, 800));
    wxUpdateUIEvent check(cmd::ID_RSS);
    board.m_pView->ProcessEvent(check);
    EXPECT_TRUE(check.GetChecked());

    const unsigned crBack = board.m_pCore->m_settings.m_crBordBackCol;
    EXPECT_EQ(Background(board.Screenshot(), 3), crBack);
    const auto price = [&](int t) { return board.m_pDoc->m_BordData[static_cast<size_t>(t)].m_valend; };
    // The flashes stay until the test has seen them.
    board.m_pView->SetTickMs(kHeldFlashMs);
    feed.Push("1003.T", "現在値", "1234");    // up from the cleared price: green
    feed.Push("1004.T", "現在値", "1234");
    EXPECT_TRUE(WaitUntil(board, [&] { return price(4) == 1234; }));
    feed.Push("1004.T", "現在値", "1200");    // then down: red
    EXPECT_TRUE(WaitUntil(board, [&] { return price(4) == 1200; }));
    const wxImage flashing = board.ScreenshotWhen([](const wxImage& img) {
        return Background(img, 3) == CTileFace::kTickUp && Background(img, 4) == CTileFace::kTickDown;
    });
    EXPECT_EQ(Background(flashing, 3), CTileFace::kTickUp);
    EXPECT_EQ(Background(flashing, 4), CTileFace::kTickDown);
    EXPECT_EQ(Background(flashing, 5), crBack);
    EXPECT_EQ(board.m_pDoc->m_BordData[3].m_valend, 1234);

    // A flash ends by its own tile's timer: tile 3 rises again with a short flash, which ends
    // while tile 4's long one goes on.
    board.m_pView->SetTickMs(CRssBord::kTickMs);
    feed.Push("1003.T", "現在値", "1300");
    const wxImage after = board.ScreenshotWhen([&](const wxImage& img) { return Background(img, 3) == crBack; });
    EXPECT_EQ(Background(after, 3), crBack);
    EXPECT_EQ(Background(after, 4), CTileFace::kTickDown);
    EXPECT_EQ(price(3), 1300);

    board.Command(cmd::ID_NEXT_PAGE);   // the next page's ten stocks are advised instead
    EXPECT_TRUE(WaitAdvised(board, feed, 160));
    board.Command(cmd::ID_RSS);
    EXPECT_EQ(board.m_pDoc->m_pRSS, nullptr);
    EXPECT_EQ(board.m_pFrame->GetStatusTextUtf8(1), "");
    EXPECT_TRUE(feed.WaitForAdvised(0));
}

TEST(LiveBordView, TheBridgeGoingAwayEndsTheLiveModeWithAMessage)
{
    zbtest::CTempDir home(true);
    zbtest::CRuntimeDir runtime;
    CFakeFeedServer feed;
    zbtest::CBordWindow board(10);
    board.ShowStocks();
    board.Command(cmd::ID_RSS);
    ASSERT_NE(board.m_pDoc->m_pRSS, nullptr);
    ASSERT_TRUE(WaitAdvised(board, feed, 160));
    feed.Shutdown();
    WaitUntil(board, [&] { return !board.m_pDoc->m_pRSS; });
    EXPECT_EQ(board.m_pDoc->m_pRSS, nullptr);
    EXPECT_EQ(board.m_ui.Messages(), std::vector<std::string>{"RSSが切断されました"});
}

// A chart opened by a double click on a tile of the live board follows the feed: its newest
// daily bar becomes the day's quote as the feed delivers it, and the chart is drawn again.
TEST(LiveBordView, AnOpenLiveChartTakesTheFeedsQuoteAndRepaints)
{
    zbtest::CTempDir home(true);
    zbtest::CRuntimeDir runtime;
    CFakeFeedServer feed;
    std::unique_ptr<CHistDB> pHist;
    zbtest::CBordWindow board(10, [&pHist](CZembraxAppCore& core) {
        std::filesystem::create_directories(core.m_strHistDir);
        pHist = std::make_unique<CHistDB>();
        pHist->MakeHistDBJ();
        core.m_pHistDB = pHist.get();
        zbtest::AddHistBars(*pHist, "1003", 30, [](int i) {
            const double c = 1000.0 + 5 * i;
            return zbtest::SFixtureBar{c, c + 10, c - 10, c, 1000LL * (i + 1)};
        });
    });
    board.ShowStocks();
    board.Command(cmd::ID_RSS);
    ASSERT_NE(board.m_pDoc->m_pRSS, nullptr);
    ASSERT_TRUE(WaitAdvised(board, feed, 160));

    const SBordRect cell = CBordLayout::CellRect(3);
    wxMouseEvent dblClick(wxEVT_LEFT_DCLICK);
    dblClick.SetPosition(wxPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    board.m_pView->GetCanvas()->GetEventHandler()->ProcessEvent(dblClick);
    CChartDocData* pChart = board.m_pView->ChartSlots().GetDoc(0);
    ASSERT_NE(pChart, nullptr);
    ASSERT_TRUE(pChart->m_bIntraday);
    ASSERT_EQ(pChart->m_strCode, "1003");
    auto* pFrame = dynamic_cast<CChartFrame2*>(pChart->m_pFrame);
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pChartView = pFrame->GetView(0);
    WaitUntil(board, [&] { return pChartView->m_nPaints != 0; });
    const int nPaints = pChartView->m_nPaints;
    const size_t nBars = pChart->m_quotes.m_dqQuote.size();

    feed.Push("1003.T", "始値", "1180");
    feed.Push("1003.T", "高値", "1250");
    feed.Push("1003.T", "安値", "1170");
    feed.Push("1003.T", "出来高", "45600");
    feed.Push("1003.T", "現在値", "1234");
    feed.Push("1004.T", "現在値", "999");   // another stock's price leaves the chart alone
    WaitUntil(board, [&] { return board.m_pDoc->m_BordData[4].m_valend == 999; });
    ASSERT_EQ(pChart->m_quotes.m_dqQuote.size(), nBars);
    const CQuoteRec& bar = pChart->m_quotes.m_dqQuote.back();
    EXPECT_EQ(bar.close, 1234.0);
    EXPECT_EQ(bar.open, 1180.0);
    EXPECT_EQ(bar.high, 1250.0);
    EXPECT_EQ(bar.low, 1170.0);
    EXPECT_EQ(bar.volume, 45600);
    WaitUntil(board, [&] { return pChartView->m_nPaints != nPaints; });
    EXPECT_GT(pChartView->m_nPaints, nPaints);
    delete pFrame;
}

// Every filler that ends on the page on show hands the feed the codes it now shows: a price of a
// stock that left the page reaches no tile, and the board stays in the live mode.
TEST(LiveBordView, EveryRefillOfThePageOnShowAdvisesItsNewStocks)
{
    zbtest::CTempDir home(true);
    zbtest::CRuntimeDir runtime;
    CFakeFeedServer feed;
    zbtest::CFakeClipboard clip;
    SetClipboard(&clip);
    zbtest::CBordWindow board(60, [](CZembraxAppCore& core) {
        CDaoDatabase db;
        db.Open(core.m_strMdbPath);
        for (int i : {0, 1})
            db.Execute("INSERT INTO regist (code, notice, \"index\") VALUES (?, 3, ?)", {std::to_string(1041 + i), i});
    });
    board.ShowStocks();
    board.Command(cmd::ID_RSS);
    ASSERT_NE(board.m_pDoc->m_pRSS, nullptr);
    ASSERT_TRUE(WaitAdvised(board, feed, 800));

    struct Step {
        const char* what;
        std::function<void()> fill;
        std::vector<std::string> shown;   // the board's codes afterwards
        std::string strOld;               // a stock that was on show before and is gone now
    };
    const Step steps[] = {
        {"paste", [&] { clip.m_strText = "1030\r\n"; board.Command(cmd::ID_PASTE_NEW); }, {"1030"}, "1000"},
        {"code search",
         [&] {
             auto* pEdit = static_cast<wxTextCtrl*>(board.m_pFrame->GetDialogBar()->FindWindow(cmd::IDC_CODE_EDIT));
             pEdit->SetValue("1020");
             wxCommandEvent click(wxEVT_BUTTON, cmd::IDC_CODE_SEARCH);
             board.m_pFrame->GetDialogBar()->FindWindow(cmd::IDC_CODE_SEARCH)->GetEventHandler()->ProcessEvent(click);
             board.Settle();
         },
         {"1020"}, "1030"},
        {"group call", [&] { board.Command(cmd::GroupCall(3)); }, {"1041", "1042"}, "1020"},
        {"selection delete",
         [&] {
             board.m_pDoc->m_BordData[0].m_bSelected = true;
             board.Command(cmd::ID_SEL_BORD_DEL);
         },
         {"1042"}, "1041"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.fill();
        ASSERT_NE(board.m_pDoc->m_pRSS, nullptr);
        EXPECT_TRUE(WaitAdvised(board, feed, 16 * step.shown.size()));
        std::map<std::string, int> expected;
        for (size_t t = 0; t < step.shown.size(); ++t) {
            ASSERT_EQ(board.m_pDoc->m_BordData[t].m_code, step.shown[t]);
            expected[step.shown[t] + ".T"] = 16;
        }
        EXPECT_EQ(AdvisedTopics(feed), expected);
        EXPECT_EQ(board.m_pFrame->GetStatusTextUtf8(1), "日中モード(RSS)");

        const double before = board.m_pDoc->m_BordData[0].m_valend;
        EXPECT_EQ(feed.Push(step.strOld + ".T", "現在値", "4321"), 0);
        feed.Push(step.shown[0] + ".T", "高値", "777");   // one value of the new stock as a marker
        WaitUntil(board, [&] { return board.m_pDoc->m_BordData[0].m_valhight == 777; });
        EXPECT_EQ(board.m_pDoc->m_BordData[0].m_valhight, 777);
        EXPECT_EQ(board.m_pDoc->m_BordData[0].m_valend, before);
        EXPECT_EQ(board.m_pDoc->m_BordData[0].m_nTick, 0);
    }
    SetClipboard(nullptr);
}
