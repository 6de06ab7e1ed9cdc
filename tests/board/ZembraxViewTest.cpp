// The board on the screen: tiles of 3,800 stocks with their frames, backgrounds, change
// colours and candles, the page indicator and the paging wrap rules, the inverted selected
// tile, and the print preview. Checked by pixel probes at computed positions in screenshots.
#include "board/BordWindow.h"
#include "board/XDisplay.h"
#include "support/TempDir.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/print.h>

namespace {

// The defaulted comparison serves both the pixel counts and the EXPECT_EQ checks.
struct SRgb {
    int r, g, b;
    bool operator==(const SRgb&) const = default;
};

// With this operator GoogleTest prints the colours of a failed comparison as numbers instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const SRgb& c)
{
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

SRgb At(const wxImage& img, int x, int y)
{
    return {img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)};
}

// Red sits in the lowest byte: 0x0000FF gives {255, 0, 0} and 0xFF0000 gives {0, 0, 255}.
SRgb FromColorRef(unsigned cr)
{
    return {static_cast<int>(cr & 0xFF), static_cast<int>((cr >> 8) & 0xFF), static_cast<int>((cr >> 16) & 0xFF)};
}

SRgb Inverted(SRgb c) { return {255 - c.r, 255 - c.g, 255 - c.b}; }

// Right and bottom are exclusive, so a rectangle filled with one colour counts exactly Width() *
// Height().
int CountColour(const wxImage& img, const SBordRect& rc, SRgb colour)
{
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            n += At(img, x, y) == colour;
    return n;
}

class ZembraxViewTest : public ::testing::Test {
protected:
    // One program folder for the suite: the settings' first load writes every entry once.
    static void SetUpTestSuite() { s_pHome = new zbtest::CTempDir(true); }
    static void TearDownTestSuite()
    {
        delete s_pHome;
        s_pHome = nullptr;
    }
    ZembraxViewTest() : m_board(3800) {}

    const CZembraxSettings& Settings() const { return m_board.m_pCore->m_settings; }

    // Frame, background, text colour and candle of tile t showing fixture stock i.
    void ExpectStockTile(const wxImage& img, int t, int i, bool bSelected = false)
    {
        const zbtest::SFixtureStock s = zbtest::FixtureStock(i);
        const SBordRect cell = CBordLayout::CellRect(t);
        // Selection inverts what lies inside the frame only: the three frame probes below compare
        // with fixed colours, the others go through this lambda.
        const auto maybeInverted = [&](SRgb c) { return bSelected ? Inverted(c) : c; };
        EXPECT_EQ(At(img, cell.left, cell.top), (SRgb{134, 134, 134})) << "tile " << t;
        EXPECT_EQ(At(img, cell.left + 1, cell.top + 1), (SRgb{4, 4, 4})) << "tile " << t;
        EXPECT_EQ(At(img, cell.right - 2, cell.bottom - 2), (SRgb{255, 255, 255})) << "tile " << t;
        EXPECT_EQ(At(img, cell.left + 4, cell.top + 68), maybeInverted(FromColorRef(Settings().m_crBordBackCol)))
            << "tile " << t;
        // The glyphs' exact pixels depend on the font, so it is enough that more than three pixels
        // of the code line have the exact text colour.
        const SRgb text = maybeInverted(FromColorRef(Settings().GetChangeColor(s.ratio)));
        EXPECT_GT(CountColour(img, CBordLayout::LineRect(t, 0), text), 3) << "code of tile " << t;

        const SBordCandle candle = CBordLayout::Candle(t, s.open, s.close, s.high, s.low);
        ASSERT_TRUE(candle.bShown);
        // The candle is coloured by the move from open to close, not by the stock's ratio as the
        // text is: open 100 and close 105 give +5 percent.
        const SRgb body = maybeInverted(FromColorRef(Settings().GetChangeColor((s.close - s.open) / s.open * 100)));
        // Probes one pixel inside the left edge, on each row of the body; nBodyBottom itself is no
        // longer part of it.
        for (int y = candle.nBodyTop; y < candle.nBodyBottom; ++y)
            EXPECT_EQ(At(img, candle.nBodyLeft + 1, y), body) << "candle of tile " << t << " y " << y;
        EXPECT_EQ(At(img, candle.x, candle.nTop), body) << "wick of tile " << t;
    }

    static zbtest::CTempDir* s_pHome;
    zbtest::CBordWindow m_board;
};

zbtest::CTempDir* ZembraxViewTest::s_pHome = nullptr;

} // namespace

TEST_F(ZembraxViewTest, FirstPageShowsFiftyStockTilesAndThePageIndicator)
{
    ASSERT_GE(m_board.m_nStatus, 0);
    m_board.ShowStocks();
    EXPECT_EQ(m_board.m_pView->GetCanvas()->GetClientSize(), wxSize(653, 363));
    // 3,800 stocks at 50 a page fill 76 pages, and the count adds one more: 3800 / 50 + 1 = 77.
    EXPECT_EQ(m_board.PagePane(), "[001/077]");
    const wxImage img = m_board.Screenshot();
    // On the first page tile t shows stock t, so one number serves as both arguments.
    for (int t : {0, 1, 9, 10, 23, 37, 49})
        ExpectStockTile(img, t, t);
    // The settings' colours run through the change classes: not all texts look alike.
    EXPECT_NE(Settings().GetChangeColor(zbtest::FixtureStock(0).ratio),
              Settings().GetChangeColor(zbtest::FixtureStock(40).ratio));
}

TEST_F(ZembraxViewTest, PagingWrapsAtBothEnds)
{
    m_board.ShowStocks();
    m_board.Command(cmd::ID_NEXT_PAGE);
    EXPECT_EQ(m_board.PagePane(), "[002/077]");
    // The second page starts at entry 50, so its tile 3 shows stock 53.
    ExpectStockTile(m_board.Screenshot(), 3, 53);

    m_board.Command(cmd::ID_PREV_PAGE);
    // The first step back leads from page 2 to page 1, the second wraps round to page 77.
    m_board.Command(cmd::ID_PREV_PAGE);
    EXPECT_EQ(m_board.PagePane(), "[077/077]");
    // The last page holds entries 3800 to 3849, all empty: frames and background only.
    const wxImage last = m_board.Screenshot();
    const SBordRect inner = CBordLayout::InnerRect(0);
    const SRgb back = FromColorRef(Settings().m_crBordBackCol);
    // No text, candle or leftover of the page shown before: each pixel inside the frame must have
    // the background colour.
    EXPECT_EQ(CountColour(last, inner, back), inner.Width() * inner.Height());

    m_board.Command(cmd::ID_NEXT_PAGE);
    EXPECT_EQ(m_board.PagePane(), "[001/077]");
    // SetPage counts from 0, so 0 to 76 are real pages; -1 wraps to the last one and 77 to the
    // first.
    m_board.m_pView->SetPage(-1);
    m_board.Settle();
    EXPECT_EQ(m_board.PagePane(), "[077/077]");
    m_board.m_pView->SetPage(77);
    m_board.Settle();
    EXPECT_EQ(m_board.PagePane(), "[001/077]");
}

TEST_F(ZembraxViewTest, PageKeysAreTheAcceleratorsOfThePagingCommands)
{
    // PageDown goes back a page and PageUp on, as the program always did.
    wxMenuBar* pMenu = m_board.m_pFrame->GetMenuBar();
    const auto accel = [&](int nId) {
        // GetAccel returns a new object that the caller must delete, or null when the item has no
        // accelerator; null becomes 0, which equals neither key.
        std::unique_ptr<wxAcceleratorEntry> pAccel(pMenu->FindItem(nId)->GetAccel());
        return pAccel ? pAccel->GetKeyCode() : 0;
    };
    EXPECT_EQ(accel(cmd::ID_PREV_PAGE), WXK_PAGEDOWN);
    EXPECT_EQ(accel(cmd::ID_NEXT_PAGE), WXK_PAGEUP);
    EXPECT_EQ(pMenu->FindItem(cmd::ID_PREV_PAGE)->GetItemLabelText().utf8_string(), "前のページ");
}

TEST_F(ZembraxViewTest, FiftyEntriesMakeTwoPages)
{
    m_board.ShowStocks();
    // An exact multiple of 50 still gets an extra page: 50 / 50 + 1 = 2, the second one empty.
    m_board.m_pDoc->m_NameCount = 50;
    m_board.m_pView->SetPage(0);
    m_board.Settle();
    EXPECT_EQ(m_board.PagePane(), "[001/002]");
    m_board.Command(cmd::ID_NEXT_PAGE);
    EXPECT_EQ(m_board.PagePane(), "[002/002]");
    m_board.Command(cmd::ID_NEXT_PAGE);
    EXPECT_EQ(m_board.PagePane(), "[001/002]");
}

TEST_F(ZembraxViewTest, SelectedTileIsInvertedInsideItsFrame)
{
    m_board.ShowStocks();
    m_board.m_pDoc->m_BordData[5].m_bSelected = true;
    // The flag is written straight into the document, so the views have to be told before the
    // screenshot.
    m_board.m_pDoc->UpdateAllViews();
    m_board.Settle();
    const wxImage img = m_board.Screenshot();
    ExpectStockTile(img, 5, 5, true);
    // The neighbour must look normal, which shows that the inversion stops at the tile's edge.
    ExpectStockTile(img, 6, 6, false);
}

TEST_F(ZembraxViewTest, OnlyChangedTilesArePaintedAgain)
{
    m_board.ShowStocks();
    // UpdateBord returns the number of tiles it painted: none right after the board was shown, one
    // after a single price changed, and all 50 once another page is set.
    EXPECT_EQ(m_board.m_pView->UpdateBord(), 0);
    // The change is made without UpdateAllViews, so the call below has to find the altered tile by
    // itself.
    m_board.m_pDoc->m_BordData[7].m_valend += 10;
    EXPECT_EQ(m_board.m_pView->UpdateBord(), 1);
    m_board.m_pView->SetPage(1);
    EXPECT_EQ(m_board.m_pView->UpdateBord(), 50);
}

TEST_F(ZembraxViewTest, ChangeBasisRecoloursTheTiles)
{
    m_board.ShowStocks();
    wxChoice* pBasis = m_board.m_pFrame->GetChangeBasisCombo();
    ASSERT_EQ(pBasis->GetCount(), 4u);
    EXPECT_EQ(pBasis->GetString(1).utf8_string(), "当日始値");
    EXPECT_EQ(m_board.m_pFrame->GetTitle().utf8_string(), "Zembrax " + m_board.m_pCore->m_strVersion);
    // SetSelection sends no event, so the choice event is built by hand and given to the handler,
    // as if the user had picked the entry.
    pBasis->SetSelection(1);
    wxCommandEvent select(wxEVT_CHOICE, pBasis->GetId());
    select.SetEventObject(pBasis);
    select.SetInt(1);
    pBasis->GetEventHandler()->ProcessEvent(select);
    m_board.Settle();
    const zbtest::SFixtureStock s = zbtest::FixtureStock(2);
    // With this basis the text colour follows the change since the day's open: open 200 and close
    // 190 give -5 percent.
    const SRgb text = FromColorRef(Settings().GetChangeColor((s.close - s.open) / s.open * 100));
    EXPECT_GT(CountColour(m_board.Screenshot(), CBordLayout::LineRect(2, 0), text), 3);
}

TEST_F(ZembraxViewTest, PrintPreviewOpensWithoutAPrinter)
{
    m_board.ShowStocks();
    m_board.Command(wxID_PREVIEW);
    wxPreviewFrame* pPreview = nullptr;
    // The command hands back no window, so the preview is looked up by its type among the open
    // top-level windows.
    for (wxWindow* pWindow : wxTopLevelWindows) {
        if (auto* p = dynamic_cast<wxPreviewFrame*>(pWindow))
            pPreview = p;
    }
    ASSERT_NE(pPreview, nullptr);
    EXPECT_TRUE(pPreview->IsShown());
    // true forces the close: the frame may not veto it and stay open into the next test.
    pPreview->Close(true);
    m_board.Settle();
}
