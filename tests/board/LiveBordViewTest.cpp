// The live board on the screen: the "RSS(&R)" command advises the page's stocks at the fake
// feed bridge, and pushed prices turn tiles green or red for a moment (pixel probes).
#include "board/BordWindow.h"
#include "board/XDisplay.h"
#include "res/CommandIds.h"
#include "support/FeedFixture.h"
#include "support/TempDir.h"
#include "tools/fakefeed/FakeFeedServer.h"

#include <gtest/gtest.h>

namespace {

unsigned Background(const wxImage& img, int t)
{
    const SBordRect cell = CBordLayout::CellRect(t);
    const int x = cell.left + 4, y = cell.top + 68;
    return static_cast<unsigned>(img.GetRed(x, y)) | img.GetGreen(x, y) << 8 | img.GetBlue(x, y) << 16;
}

// Lets queued feed values and the repaints they cause happen.
void Wait(zbtest::CBordWindow& board, int ms)
{
    for (int n = 0; n < ms / 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
    board.Settle();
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
    EXPECT_EQ(feed.AdvisedCount(), 800u);
    wxUpdateUIEvent check(cmd::ID_RSS);
    board.m_pView->ProcessEvent(check);
    EXPECT_TRUE(check.GetChecked());

    const unsigned crBack = board.m_pCore->m_settings.m_crBordBackCol;
    EXPECT_EQ(Background(board.Screenshot(), 3), crBack);
    feed.Push("1003.T", "現在値", "1234");    // up from the cleared price: green
    feed.Push("1004.T", "現在値", "1234");
    Wait(board, 50);
    feed.Push("1004.T", "現在値", "1200");    // then down: red
    Wait(board, 50);
    const wxImage flashing = board.Screenshot();
    EXPECT_EQ(Background(flashing, 3), CTileFace::kTickUp);
    EXPECT_EQ(Background(flashing, 4), CTileFace::kTickDown);
    EXPECT_EQ(Background(flashing, 5), crBack);
    EXPECT_EQ(board.m_pDoc->m_BordData[3].m_valend, 1234);

    Wait(board, 700);   // the flash lasts 500 ms
    EXPECT_EQ(Background(board.Screenshot(), 3), crBack);

    board.Command(cmd::ID_NEXT_PAGE);   // the next page's ten stocks are advised instead
    EXPECT_TRUE(feed.WaitForAdvised(160));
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
    feed.Shutdown();
    for (int n = 0; n < 200 && board.m_pDoc->m_pRSS; ++n)
        Wait(board, 10);
    EXPECT_EQ(board.m_pDoc->m_pRSS, nullptr);
    EXPECT_EQ(board.m_ui.Messages(), std::vector<std::string>{"RSSが切断されました"});
}
