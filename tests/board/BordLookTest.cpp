// How the board looks and prints: antialiased tile text, numbers too wide for a tile shrunk to
// fit, the picture at the window's scale factor, the printed board inside the page margins at
// the printer's resolution, and the page keys back on the board after the basis list closes.
#include "board/BordPainter.h"
#include "board/BordPrintout.h"
#include "board/BordWindow.h"
#include "board/XDisplay.h"
#include "platform/ui/GtkInput.h"
#include "res/CommandIds.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>

#include <chrono>
#include <set>

namespace {

unsigned long Rgb(const wxImage& img, int x, int y)
{
    return (static_cast<unsigned long>(img.GetRed(x, y)) << 16) | (img.GetGreen(x, y) << 8) | img.GetBlue(x, y);
}

unsigned long Rgb(const wxColour& c) { return (static_cast<unsigned long>(c.Red()) << 16) | (c.Green() << 8) | c.Blue(); }

// The colours inside a rectangle of the picture, in device pixels.
std::set<unsigned long> Colours(const wxImage& img, const wxRect& rc)
{
    std::set<unsigned long> colours;
    for (int y = rc.GetTop(); y <= rc.GetBottom(); ++y)
        for (int x = rc.GetLeft(); x <= rc.GetRight(); ++x)
            colours.insert(Rgb(img, x, y));
    return colours;
}

wxRect ToRect(const SBordRect& rc, double dScale = 1.0)
{
    return wxRect(static_cast<int>(rc.left * dScale), static_cast<int>(rc.top * dScale),
                  static_cast<int>(rc.Width() * dScale), static_cast<int>(rc.Height() * dScale));
}

STileFace TextFace(const std::string& strText, int nPoint)
{
    STileFace face;
    face.crBack = 0xC0C0C0;
    face.bFilled = true;
    face.crText = 0x0000FF;  // red
    face.lines[0] = {strText, nPoint, STileLine::ALIGN_TOP};
    return face;
}

class BordLookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_pHome = new zbtest::CTempDir(true); }
    static void TearDownTestSuite()
    {
        delete s_pHome;
        s_pHome = nullptr;
    }
    BordLookTest() : m_board(120) {}

    static zbtest::CTempDir* s_pHome;
    zbtest::CBordWindow m_board;
};

zbtest::CTempDir* BordLookTest::s_pHome = nullptr;

} // namespace

TEST_F(BordLookTest, TileTextIsAntialiased)
{
    m_board.ShowStocks();
    const wxImage img = m_board.Screenshot();
    const wxColour back = CBordPainter::ToColour(m_board.m_pCore->m_settings.m_crBordBackCol);
    // Beside the background and the letters' own colour, the letters' edges blend the two.
    const std::set<unsigned long> colours = Colours(img, ToRect(CBordLayout::LineRect(0, 1)));
    EXPECT_TRUE(colours.count(Rgb(back)));
    EXPECT_GT(colours.size(), 4u);
}

TEST_F(BordLookTest, NumberWiderThanItsTileIsShrunkNotCut)
{
    m_board.ShowStocks();
    CDownData& entry = m_board.m_pDoc->m_BordData[3];
    entry.m_diff = 1234567;  // line 3 shows the change in the large text size
    m_board.m_pDoc->UpdateAllViews();
    m_board.Settle();
    CBordPainter& painter = m_board.m_pView->GetPainter();
    const int nPoint = m_board.m_pView->m_nTextPoint;
    const int nFitting = painter.FittingPoint("1,234,567", nPoint);
    EXPECT_LT(nFitting, nPoint);
    EXPECT_LE(painter.MeasureText("1,234,567", nFitting).GetWidth(), CBordLayout::InnerRect(0).Width());
    // Both ends of the line stay background: nothing is cut off.
    const wxImage img = m_board.Screenshot();
    const SBordRect rc = CBordLayout::LineRect(3, 2);
    const wxColour back = CBordPainter::ToColour(m_board.m_pCore->m_settings.m_crBordBackCol);
    for (const int x : {rc.left, rc.right - 1})
        EXPECT_EQ(Colours(img, wxRect(x, rc.top, 1, rc.Height())), std::set<unsigned long>{Rgb(back)}) << x;
    EXPECT_GT(Colours(img, ToRect(rc)).size(), 2u);
}

TEST_F(BordLookTest, PictureFollowsTheScaleFactor)
{
    CBordPainter painter(2.0);
    std::array<STileFace, CBordLayout::kTiles> faces;
    for (STileFace& face : faces)
        face.crBack = 0xC0C0C0;
    faces[0] = TextFace("7203", 9);
    EXPECT_EQ(painter.Update(faces), 50);
    const wxImage img = painter.GetImage();
    ASSERT_EQ(img.GetSize(), wxSize(1300, 720));
    // The frame's one-pixel lines are two device pixels wide.
    EXPECT_EQ(Rgb(img, 0, 10), 0x868686ul);
    EXPECT_EQ(Rgb(img, 1, 10), 0x868686ul);
    EXPECT_EQ(Rgb(img, 2, 10), 0x040404ul);
    EXPECT_EQ(Rgb(img, 3, 10), 0x040404ul);
    EXPECT_EQ(Rgb(img, 4, 10), 0x868686ul);
    // The text is laid out at the doubled size, smoothly.
    const wxRect rcText = ToRect(CBordLayout::LineRect(0, 0), 2.0);
    const std::set<unsigned long> colours = Colours(img, rcText);
    EXPECT_TRUE(colours.count(0xFF0000ul));
    EXPECT_GT(colours.size(), 4u);
}

TEST_F(BordLookTest, PrintedBoardSitsInsideThePageMarginsAtThePrintersResolution)
{
    m_board.ShowStocks();
    // A page of A4 at 200 dots per inch.
    constexpr int kWidth = 1654;
    constexpr int kHeight = 2339;
    wxBitmap page(kWidth, kHeight, 24);
    wxMemoryDC dc(page);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    CBordPrintout printout(m_board.m_pView);
    printout.SetPPIScreen(96, 96);
    printout.SetPPIPrinter(200, 200);
    printout.SetPageSizePixels(kWidth, kHeight);
    printout.SetPageSizeMM(210, 297);
    printout.SetPaperRectPixels(wxRect(0, 0, kWidth, kHeight));
    printout.SetDC(&dc);
    ASSERT_TRUE(printout.OnPrintPage(1));
    dc.SelectObject(wxNullBitmap);
    const wxImage img = page.ConvertToImage();

    // 10 mm margins are 79 dots: nothing is printed there.
    const int nMargin = 79;
    EXPECT_EQ(Colours(img, wxRect(0, 0, kWidth, nMargin - 1)), std::set<unsigned long>{0xFFFFFFul});
    EXPECT_EQ(Colours(img, wxRect(0, 0, nMargin - 1, kHeight)), std::set<unsigned long>{0xFFFFFFul});
    // The grid fills the width inside the margins: the frame's dark line is several dots wide.
    const double dScale = (kWidth - 2.0 * nMargin) / CBordLayout::kGridWidth;
    const int y = nMargin + static_cast<int>(30 * dScale);
    int nDark = 0;
    for (int x = nMargin; x < nMargin + static_cast<int>(4 * dScale); ++x)
        nDark += img.GetRed(x, y) < 70;
    EXPECT_GE(nDark, 2);
    // Letters are drawn for the printer: smooth edges, no screen pixels blown up.
    const SBordRect line = CBordLayout::LineRect(0, 1);
    const wxRect rcLine(nMargin + static_cast<int>(line.left * dScale), nMargin + static_cast<int>(line.top * dScale),
                        static_cast<int>(line.Width() * dScale), static_cast<int>(line.Height() * dScale));
    EXPECT_GT(Colours(img, rcLine).size(), 6u);
}

TEST_F(BordLookTest, PageKeysBelongToTheBoardAgainWhenTheBasisListCloses)
{
    m_board.ShowStocks();
    GiveXFocus(m_board.m_pFrame);
    wxChoice* pBasis = m_board.m_pFrame->GetChangeBasisCombo();
    pBasis->SetFocus();
    m_board.Settle();
    ASSERT_EQ(wxWindow::FindFocus(), pBasis);
    ASSERT_TRUE(CGtkInput::ShowPopup(pBasis, true));
    m_board.Settle();
    ASSERT_TRUE(CGtkInput::ShowPopup(pBasis, false));  // closed without a change
    for (const auto tWait = std::chrono::steady_clock::now(); wxWindow::FindFocus() != m_board.m_pView->GetCanvas() && zbtest::WithinStateWait(tWait);)
        m_board.Settle();
    EXPECT_EQ(wxWindow::FindFocus(), m_board.m_pView->GetCanvas());
    EXPECT_EQ(pBasis->GetSelection(), 0);
}
