// The chart's mouse on the screen with real input events: the cross cursor and the tooltip
// follow the pointer; in the drawing mode a line is drawn, saved into the database, moved and
// deleted, and a text is placed through the text dialog and moved. Every press comes after a
// move to its point, as a user's does (a press away from the cross is ignored). The drawing
// tools show their own pointers; the cross goes when the window goes to the back.
#include "board/BordWindow.h"
#include "board/InModal.h"
#include "board/XDisplay.h"
#include "chart/ChartCursorArt.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "chart/DlgCombo.h"
#include "chart/DlgSetDrawText.h"
#include "chart/MyDialogBar.h"
#include "chart/SpareChartFrame.h"
#include "chart/ChartFixture.h"
#include "chart/ChartScreen.h"
#include "chart/draw/ChartDrawCommands.h"
#include "db/hist/HistDB.h"
#include "platform/ui/TipWindow.h"
#include "res/ChartCommandIds.h"
#include "res/CommandIds.h"
#include "support/StateWait.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

void Pump(int nMs = 60)
{
    for (int n = 0; n < nMs / 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
}

// Lets events run until `done` holds, at most the state wait.
template <class Done>
void PumpUntil(Done done)
{
    for (const auto start = std::chrono::steady_clock::now(); !done() && zbtest::WithinStateWait(start);)
        Pump(10);
}

void XDo(const std::string& strArgs)
{
    ASSERT_EQ(std::system(("xdotool " + strArgs).c_str()), 0) << strArgs;
}

class ChartMouseWindowTest : public ::testing::Test {
protected:
    ChartMouseWindowTest()
        : m_home(true), m_board(60, [this](CZembraxAppCore& core) {
              std::filesystem::create_directories(core.m_strHistDir);
              m_pHist = std::make_unique<CHistDB>();
              m_pHist->MakeHistDBJ();
              core.m_pHistDB = m_pHist.get();
              zbtest::AddHistBars(*m_pHist, "1000", 200, [](int i) {
                  const double c = 1000.0 + 2 * i + (i % 5) * 3;
                  return zbtest::SFixtureBar{c - 4, c + 8, c - 8, c, 1000LL * (i % 10 + 1)};
              });
          })
    {
        m_board.ShowStocks();
        const int nSlot = m_board.m_pView->OpenChart(0, 0, "1000", false);
        CChartDocData* pDoc = nSlot < 0 ? nullptr : m_board.m_pView->ChartSlots().GetDoc(nSlot);
        m_pFrame = pDoc ? dynamic_cast<CChartFrame2*>(pDoc->m_pFrame) : nullptr;
        if (!m_pFrame)
            return;
        m_pFrame->SetSize(0, 0, 900, 600);
        m_pFrame->Raise();
        Pump(200);
        GiveXFocus(m_pFrame);
        m_pView = m_pFrame->GetView(0);
        m_pView->ScrollToLatest();
        Pump(100);
    }
    ~ChartMouseWindowTest() override
    {
        XDo("mousemove 1000 1000");
        delete m_pFrame;
        m_board.m_pCore->m_pHistDB = nullptr;
    }

    CChartDocData& Doc() { return m_pView->Doc(); }
    CChartViewData& Data() { return m_pView->Data(); }
    // The client point of a bar's centre at a price.
    wxPoint At(int bar, double price)
    {
        return {static_cast<int>(Data().BarCenterX(bar) - m_pView->GetScrollPos()), Data().ValueToY(4, price)};
    }
    void MoveTo(const wxPoint& pt)
    {
        const wxPoint s = m_pView->ClientToScreen(pt);
        XDo("mousemove " + std::to_string(s.x) + " " + std::to_string(s.y));
        Pump();
    }
    // A drag in small steps, as a hand moves.
    void DragTo(const wxPoint& from, const wxPoint& to)
    {
        MoveTo(from);
        XDo("mousedown 1");
        Pump();
        for (int k = 1; k <= 4; ++k)
            MoveTo(from + (to - from) * k / 4);
        XDo("mouseup 1");
        Pump();
    }
    void Command(int nNumber)
    {
        wxCommandEvent e(wxEVT_MENU, cmd::Command(nNumber));
        m_pFrame->ProcessWindowEvent(e);
        Pump();
    }
    bool Enabled(int nNumber)
    {
        wxUpdateUIEvent e(cmd::Command(nNumber));
        m_pFrame->ProcessWindowEvent(e);
        return !e.GetSetEnabled() || e.GetEnabled();
    }
    wxImage Screen()
    {
        Pump(100);
        return ScreenImage(wxRect(m_pView->ClientToScreen(wxPoint(0, 0)), m_pView->GetClientSize()));
    }
    int Last() const { return static_cast<int>(m_pView->Doc().m_quotes.m_dqQuote.size()) - 1; }
    std::string StoredLines()
    {
        CDaoDatabase db;
        db.Open(m_board.m_pCore->m_strMdbPath);
        return db.QueryValue("SELECT data FROM drawdata WHERE symbol = '1000' AND daymode = 0 AND type = 1").AsString();
    }

    zbtest::CTempDir m_home;
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_board;
    CChartFrame2* m_pFrame = nullptr;
    CChartView2* m_pView = nullptr;
};

bool Inverted(const wxImage& a, const wxImage& b, int x, int y)
{
    return a.GetRed(x, y) == 255 - b.GetRed(x, y) && a.GetGreen(x, y) == 255 - b.GetGreen(x, y) &&
           a.GetBlue(x, y) == 255 - b.GetBlue(x, y);
}

bool Same(const wxImage& a, const wxImage& b, int x, int y)
{
    return a.GetRed(x, y) == b.GetRed(x, y) && a.GetGreen(x, y) == b.GetGreen(x, y) && a.GetBlue(x, y) == b.GetBlue(x, y);
}

TEST_F(ChartMouseWindowTest, CrossCursorAndTooltipFollowTheMouse)
{
    ASSERT_NE(m_pView, nullptr);
    const wxPoint away = m_pView->ScreenToClient(m_pFrame->GetScreenRect().GetBottomRight() + wxPoint(40, 40));
    MoveTo(away);
    const wxImage before = Screen();
    const wxPoint a = At(Last() - 10, 1300), b = At(Last() - 30, 1250);
    MoveTo(a);
    const wxImage first = Screen();
    EXPECT_EQ((CChartMouse::SPoint{a.x, a.y}), m_pView->Mouse().m_ptCross);
    // The horizontal line inverts the row left of the pointer (the tooltip stands right of it).
    for (int x = Data().m_rcPlot.left + 5; x < a.x - 20; x += 37)
        EXPECT_TRUE(Inverted(first, before, x, a.y)) << x;
    ASSERT_NE(m_pView->GetTip(), nullptr);
    EXPECT_TRUE(m_pView->GetTip()->IsShown());
    EXPECT_EQ(m_pView->GetTip()->GetLines().size(), 8u);
    EXPECT_EQ(m_pView->GetTip()->GetLines()[1].utf8_string().rfind("株  価：", 0), 0u);

    MoveTo(b);
    const wxImage second = Screen();
    for (int x = Data().m_rcPlot.left + 5; x < b.x - 20; x += 37) {
        EXPECT_TRUE(Same(second, before, x, a.y)) << x;
        EXPECT_TRUE(Inverted(second, before, x, b.y)) << x;
    }
    // The vertical lines are drawn straight onto the window apart from the rows: the old one
    // leaves no trace, the new one stands (rows under the tooltip or a horizontal line skipped).
    const wxRect tip(m_pView->ScreenToClient(m_pView->GetTip()->GetScreenPosition()), m_pView->GetTip()->GetSize());
    for (int y = Data().m_rcPlot.top + 3; y < Data().m_rcPlot.bottom - 3; y += 17) {
        if (std::abs(y - a.y) < 3 || std::abs(y - b.y) < 3)
            continue;
        EXPECT_TRUE(Inverted(first, before, a.x, y)) << y;
        EXPECT_TRUE(tip.Contains(a.x, y) || Same(second, before, a.x, y)) << y;
        EXPECT_TRUE(tip.Contains(b.x, y) || Inverted(second, before, b.x, y)) << y;
    }
    // Out of the plot the cross and the tooltip go.
    MoveTo(wxPoint(a.x, Data().m_rcPlot.bottom + 3));
    const wxImage out = Screen();
    for (int x = Data().m_rcPlot.left + 5; x < b.x - 20; x += 37)
        EXPECT_TRUE(Same(out, before, x, b.y)) << x;
    EXPECT_FALSE(m_pView->GetTip()->IsShown());
}

// A window that opens over the desktop and takes the focus takes the chart's tooltip away.
TEST_F(ChartMouseWindowTest, TooltipGoesWhenAnotherWindowTakesTheFocus)
{
    ASSERT_NE(m_pView, nullptr);
    MoveTo(At(Last() - 10, 1300));
    ASSERT_TRUE(m_pView->GetTip()->IsShown());
    wxFrame other(nullptr, wxID_ANY, "other", wxPoint(1200, 900), wxSize(200, 100));
    other.Show();
    GiveXFocus(&other);
    PumpUntil([&] { return !m_pView->GetTip()->IsShown(); });
    EXPECT_FALSE(m_pView->GetTip()->IsShown());
}

// A scale drag shows a box from the press point to the pointer and measures it in the tooltip.
// When the drag ends, by the release or by the pointer leaving the window, neither stays: the
// view's picture is then what a whole repaint of the chart draws.
TEST_F(ChartMouseWindowTest, MeasuringBoxGoesWhenTheDragEndsOrThePointerLeaves)
{
    ASSERT_NE(m_pView, nullptr);
    const CTipWindow* pTip = m_pView->GetTip();
    const wxPoint outside = m_pView->ScreenToClient(m_pFrame->GetScreenRect().GetBottomRight() + wxPoint(40, 40));
    for (const bool bLeave : {false, true}) {
        SCOPED_TRACE(bLeave ? "the pointer leaves" : "released");
        // Upwards, so that the tooltips below the pointer stay off the box's top edge.
        const wxPoint from = At(Last() - 40, 1240), to = At(Last() - 15, 1300);
        MoveTo(from);
        const wxImage before = Screen();
        XDo("mousedown 1");
        Pump();
        for (int k = 1; k <= 4; ++k)
            MoveTo(from + (to - from) * k / 4);
        const wxImage during = Screen();
        // The box's top edge runs from the press bar to the pointer's bar.
        for (int x = from.x + 4; x < to.x - 4; x += 7)
            EXPECT_TRUE(Inverted(during, before, x, to.y)) << x;
        ASSERT_TRUE(pTip->IsShown());
        EXPECT_EQ(pTip->GetLines().size(), 3u);

        if (bLeave)
            MoveTo(outside);
        XDo("mouseup 1");
        Pump();
        EXPECT_FALSE(Doc().m_bMouseDown);
        EXPECT_FALSE(pTip->IsShown());
        // The picture as the drag left it, shown whole, and the chart drawn anew.
        const wxImage after = zbtest::ViewOnScreen(m_pView);
        m_pView->OnUpdate(3);
        const wxImage repainted = zbtest::ViewOnScreen(m_pView);
        // The toolkit's overlay scroll bar fades in and out over the bottom edge once the
        // pointer has crossed it, so that strip is left out.
        constexpr int kScrollBarStrip = 16;
        int nDiffer = 0;
        for (int y = 0; y < after.GetHeight() - kScrollBarStrip; ++y)
            for (int x = 0; x < after.GetWidth(); ++x)
                nDiffer += !Same(after, repainted, x, y);
        EXPECT_EQ(nDiffer, 0);
        wxCommandEvent autoScale(wxEVT_MENU, cmd::ID_AUTO_SCALE);   // the next drag on the same scale
        m_pFrame->ProcessWindowEvent(autoScale);
        Pump();
    }
}

TEST_F(ChartMouseWindowTest, TooltipDrawnInPlaceEqualsAWholePaintAndFollowsAMovedFrame)
{
    ASSERT_NE(m_pView, nullptr);
    const CTipWindow* pTip = m_pView->GetTip();
    ASSERT_NE(pTip, nullptr);
    // Along one bar only the value line changes, to another bar most lines do: the lines drawn
    // again in place leave the tip as a whole paint of the same lines shows it.
    const wxPoint a = At(Last() - 12, 1300);
    MoveTo(a);
    for (const wxPoint& pt : {a + wxPoint(0, 9), At(Last() - 13, 1290), At(Last() - 40, 1250)}) {
        const std::vector<wxString> shown = pTip->GetLines();
        MoveTo(pt);
        ASSERT_TRUE(pTip->IsShown());
        EXPECT_NE(pTip->GetLines(), shown);
        const wxImage inPlace = ScreenImage(pTip->GetScreenRect());
        const int nPaints = pTip->m_nPaints;
        const_cast<CTipWindow*>(pTip)->Refresh();
        PumpUntil([&] { return pTip->m_nPaints != nPaints; });
        const wxImage painted = ScreenImage(pTip->GetScreenRect());
        ASSERT_EQ(inPlace.GetSize(), painted.GetSize());
        int nDiffer = 0;
        for (int y = 0; y < painted.GetHeight(); ++y)
            for (int x = 0; x < painted.GetWidth(); ++x)
                nDiffer += !Same(inPlace, painted, x, y);
        EXPECT_EQ(nDiffer, 0) << pt.x << "," << pt.y;
    }
    // The frame moves under the resting pointer: the next move still puts the tip beside it.
    const wxPoint ptMoved = m_pFrame->GetPosition() + wxPoint(40, 30);
    m_pFrame->Move(ptMoved);
    ASSERT_TRUE(WaitUntilFramedAt(m_pFrame, ptMoved)) << "the window manager did not move the frame";
    const wxPoint there = At(Last() - 25, 1270);
    MoveTo(there);
    ASSERT_TRUE(pTip->IsShown());
    EXPECT_EQ(pTip->GetScreenPosition(), m_pView->ClientToScreen(there) + wxPoint(14, 20));
}

TEST_F(ChartMouseWindowTest, LineIsDrawnSavedMovedAndDeleted)
{
    ASSERT_NE(m_pView, nullptr);
    // The drawing menu of the frame holds the commands used here.
    for (int nNumber : {CChartDrawCommands::MODE_LINE, CChartDrawCommands::SAVE_DRAWINGS, CChartDrawCommands::MODE_TEXT,
                        CChartDrawCommands::DELETE_ALL})
        EXPECT_NE(m_pFrame->GetMenuBar()->FindItem(cmd::Command(nNumber)), nullptr) << nNumber;
    EXPECT_FALSE(Enabled(CChartDrawCommands::SAVE_DRAWINGS));
    EXPECT_TRUE(Enabled(CChartDrawCommands::MODE_LINE));
    Command(CChartDrawCommands::MODE_LINE);
    ASSERT_TRUE(Doc().m_bDrawMode);
    const int last = Last();
    DragTo(At(last - 30, 1200), At(last - 10, 1350));
    ASSERT_EQ(Doc().m_lines.size(), 1u);
    const CDrawLineData drawn = Doc().m_lines.front();
    EXPECT_EQ(std::pair(drawn.m_nStartBar, drawn.m_nEndBar), std::pair(last - 30, last - 10));
    EXPECT_NEAR(drawn.m_dStartValue, 1200, 2 * (Doc().m_dScaleMax - Doc().m_dScaleMin) / Data().m_rcPrice.Height());
    // On the screen in the line colour, halfway along (within a pixel or two of the row's point:
    // the line is steep).
    const wxImage img = Screen();
    const wxPoint mid = At(last - 20, (drawn.m_dStartValue + drawn.m_dEndValue) / 2);
    const unsigned cr = Doc().m_param.m_crDrawLine;
    int nOnLine = 0;
    for (int x = mid.x - 2; x <= mid.x + 2; ++x)
        nOnLine += img.GetRed(x, mid.y) == (cr & 0xFF) && img.GetGreen(x, mid.y) == ((cr >> 8) & 0xFF) &&
                   img.GetBlue(x, mid.y) == ((cr >> 16) & 0xFF);
    EXPECT_GT(nOnLine, 0);

    // Saved through the drawing menu's command: the memo holds the line.
    ASSERT_TRUE(Enabled(CChartDrawCommands::SAVE_DRAWINGS));
    Command(CChartDrawCommands::SAVE_DRAWINGS);
    EXPECT_FALSE(Doc().m_bDrawModified);
    std::list<CDrawLineData> stored;
    ASSERT_TRUE(CDrawLineData::ReadMemo(StoredLines(), stored));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(std::pair(stored.front().m_nStartBar, stored.front().m_nEndBar), std::pair(last - 30, last - 10));

    // Picked up by its body and moved three bars right.
    const wxPoint body = At(last - 20, (drawn.m_dStartValue + drawn.m_dEndValue) / 2);
    MoveTo(body);
    EXPECT_EQ(Doc().m_nHitKind, 1);
    DragTo(body, body + wxPoint(3 * Data().CandleWidth(), 0));
    ASSERT_EQ(Doc().m_lines.size(), 1u);
    EXPECT_EQ(std::pair(Doc().m_lines.front().m_nStartBar, Doc().m_lines.front().m_nEndBar),
              std::pair(last - 27, last - 7));
    EXPECT_TRUE(Doc().m_bDrawModified);

    // Deleted with the command of the object under the mouse.
    MoveTo(body + wxPoint(3 * Data().CandleWidth(), 0));
    ASSERT_TRUE(Enabled(CChartDrawCommands::DELETE_SELECTED));
    Command(CChartDrawCommands::DELETE_SELECTED);
    EXPECT_TRUE(Doc().m_lines.empty());
}

TEST_F(ChartMouseWindowTest, TextIsPlacedThroughTheDialogAndMoved)
{
    ASSERT_NE(m_pView, nullptr);
    Command(CChartDrawCommands::MODE_TEXT);
    const int last = Last();
    const wxPoint pt = At(last - 25, 1250);
    MoveTo(pt);
    // Inside the dialog, one step a tick: give it the focus, type the text, press OK (after 10
    // seconds it is cancelled, so a failure cannot hang the test).
    int nTick = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CDlgSetDrawText* pDlg = nullptr;
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (auto* p = dynamic_cast<CDlgSetDrawText*>(pWindow); p && p->IsModal() && p->IsShownOnScreen())
                pDlg = p;
        if (!pDlg)
            return;
        ++nTick;
        if (nTick == 3) {
            AnswerModal(*pDlg, [pDlg] { pDlg->GetEdit()->SetFocus(); });
        } else if (nTick == 5) {
            std::system("xdotool type --delay 30 Memo");
        } else if (nTick >= 8 && pDlg->GetEdit()->GetValue() == "Memo") {
            wxWindow* pOk = pDlg->FindWindow(wxID_OK);
            const wxPoint ok = pOk->ClientToScreen(wxPoint(pOk->GetSize().x / 2, pOk->GetSize().y / 2));
            std::system(("xdotool mousemove " + std::to_string(ok.x) + " " + std::to_string(ok.y) + " click 1").c_str());
        } else if (nTick > 100) {
            pDlg->EndModal(wxID_CANCEL);
        }
    });
    timer.Start(100);
    XDo("click 1");
    PumpUntil([&] { return !Doc().m_texts.empty(); });
    timer.Stop();
    ASSERT_EQ(Doc().m_texts.size(), 1u);
    const CDrawTextData text = Doc().m_texts.front();
    EXPECT_EQ(text.m_strText, "Memo");
    EXPECT_EQ(text.m_nBar, last - 25);
    EXPECT_GT(text.m_nWidth, 10);
    EXPECT_TRUE(Doc().m_bDrawModified);

    // Picked up inside its box and moved two bars left.
    const wxPoint inside = At(text.m_nBar, text.m_dValue) + wxPoint(3, 3);
    MoveTo(inside);
    EXPECT_EQ(Doc().m_nHitKind, 4);
    DragTo(inside, inside - wxPoint(2 * Data().CandleWidth(), 0));
    EXPECT_EQ(Doc().m_texts.front().m_nBar, last - 27);
    Command(CChartDrawCommands::DELETE_ALL);
    EXPECT_TRUE(Doc().m_texts.empty());
}

}  // namespace

TEST_F(ChartMouseWindowTest, DrawingToolsShowTheirOwnPointersAndTheCrossGoesWithTheWindow)
{
    ASSERT_NE(m_pView, nullptr);
    struct Case {
        int nShape;
        int nMode;  // the drawing command that shows it in the plot; 0 none
        wxPoint hot;
    };
    const Case cases[] = {
        {IChartMouseWindow::CURSOR_LINE, CChartDrawCommands::MODE_LINE, {7, 7}},
        {IChartMouseWindow::CURSOR_TEXT, CChartDrawCommands::MODE_TEXT, {7, 13}},
        {IChartMouseWindow::CURSOR_MOVE, 0, {16, 16}},
    };
    std::vector<wxImage> pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nShape);
        const wxImage img = CChartCursorArt::Image(c.nShape);
        ASSERT_TRUE(img.IsOk());
        ASSERT_EQ(img.GetSize(), wxSize(CChartCursorArt::kSize, CChartCursorArt::kSize));
        ASSERT_TRUE(img.HasAlpha());
        EXPECT_EQ(wxPoint(img.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X), img.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_Y)),
                  c.hot);
        // The hot spot lies on the picture's black, and the corner stays see-through.
        EXPECT_GT(img.GetAlpha(c.hot.x, c.hot.y), 200);
        EXPECT_LT(img.GetRed(c.hot.x, c.hot.y), 60);
        EXPECT_EQ(img.GetAlpha(0, CChartCursorArt::kSize - 1), 0);
        for (const wxImage& other : pictures)
            EXPECT_NE(std::memcmp(img.GetData(), other.GetData(), 3 * CChartCursorArt::kSize * CChartCursorArt::kSize), 0);
        pictures.push_back(img);
        if (c.nMode) {
            Command(c.nMode);
            MoveTo(At(Last() - 20, 1250));
            EXPECT_EQ(m_pView->GetCursor().GetCursor(), CChartCursorArt::Cursor(c.nShape).GetCursor());
        }
    }
    EXPECT_FALSE(CChartCursorArt::Image(IChartMouseWindow::CURSOR_ARROW).IsOk());
    Command(CChartDrawCommands::MODE_OFF);

    MoveTo(At(Last() - 10, 1300));
    ASSERT_NE(m_pView->Mouse().m_ptCross, (CChartMouse::SPoint{}));
    wxActivateEvent back(wxEVT_ACTIVATE, false, m_pFrame->GetId());
    back.SetEventObject(m_pFrame);
    m_pFrame->ProcessWindowEvent(back);
    EXPECT_EQ(m_pView->Mouse().m_ptCross, (CChartMouse::SPoint{}));
}

// A chart that takes the window a closed one left ready, made before a dialog that opened since,
// answers the mouse where it stands above that dialog: the window that is uppermost on the
// screen is the one under the pointer, whatever order the windows were made in.
TEST_F(ChartMouseWindowTest, AChartInTheWindowMadeAheadAnswersTheMouseAboveALaterDialog)
{
    ASSERT_NE(m_pFrame, nullptr);
    m_pFrame->Close(true);
    PumpUntil([&] { return m_board.m_pView->ChartSlots().GetOpenCount() == 0; });
    m_pFrame = nullptr;
    PumpUntil([] { return CSpareChartFrame::IsReady(); });   // made while the program idles
    wxDialog later(m_board.m_pFrame, wxID_ANY, "later", wxPoint(0, 0), wxSize(1000, 700));
    later.Show();
    PumpUntil([&] { return IsMappedOnScreen(&later); });
    const int nSlot = m_board.m_pView->OpenChart(0, 0, "1000", false);
    CChartDocData* pDoc = m_board.m_pView->ChartSlots().GetDoc(nSlot);
    m_pFrame = pDoc ? dynamic_cast<CChartFrame2*>(pDoc->m_pFrame) : nullptr;
    ASSERT_NE(m_pFrame, nullptr);
    m_pFrame->SetSize(0, 0, 900, 600);
    m_pFrame->Raise();
    PumpUntil([&] { return IsStackedAbove(m_pFrame, &later); });
    GiveXFocus(m_pFrame);
    m_pView = m_pFrame->GetView(0);
    m_pView->ScrollToLatest();
    Pump(100);
    ASSERT_LT(wxTopLevelWindows.IndexOf(m_pFrame), wxTopLevelWindows.IndexOf(&later)) << "the chart's window came first";

    const wxPoint away = m_pView->ScreenToClient(m_pFrame->GetScreenRect().GetBottomRight() + wxPoint(40, 40));
    MoveTo(away);
    const wxImage before = Screen();
    const wxPoint a = At(Last() - 10, 1300);
    MoveTo(a);
    const wxImage hovered = Screen();
    EXPECT_EQ((CChartMouse::SPoint{a.x, a.y}), m_pView->Mouse().m_ptCross);
    for (int x = Data().m_rcPlot.left + 5; x < a.x - 20; x += 37)
        EXPECT_TRUE(Inverted(hovered, before, x, a.y)) << "no cross at " << x;

    // A drag in the price pane draws the measuring box.
    const wxPoint from = At(Last() - 40, 1240), to = At(Last() - 15, 1300);
    MoveTo(from);
    const wxImage pressed = Screen();
    XDo("mousedown 1");
    Pump();
    for (int k = 1; k <= 4; ++k)
        MoveTo(from + (to - from) * k / 4);
    const wxImage during = Screen();
    XDo("mouseup 1");
    Pump();
    for (int x = from.x + 4; x < to.x - 4; x += 7)
        EXPECT_TRUE(Inverted(during, pressed, x, to.y)) << "no box edge at " << x;
    later.Destroy();
}

// A candle width chosen from the dialog bar's 足幅 list with the mouse: the list closes over the
// chart and leaves the pointer resting on it (by the price labels). The chart draws its cross and
// tooltip only at the pointer's place, never where the list's own coordinates would put them, and
// follows the pointer into its price pane at once.
TEST_F(ChartMouseWindowTest, CrossAndTooltipStandAtThePointerAfterAWidthChosenFromItsList)
{
    ASSERT_NE(m_pView, nullptr);
    wxChoice* pWidth = m_pFrame->GetDialogBar()->GetCombo()->WidthCombo();
    const wxRect rcWidth = pWidth->GetScreenRect();
    const wxPoint ptWidth(rcWidth.x + rcWidth.width / 2, rcWidth.y + rcWidth.height / 2);
    for (int nTry = 0; nTry < 3; ++nTry) {
        SCOPED_TRACE("try " + std::to_string(nTry));
        const int nWidth = Doc().m_param.m_nCandleWidth;
        XDo("mousemove " + std::to_string(ptWidth.x) + " " + std::to_string(ptWidth.y) + " click 1");
        // The list opens over its control, the current entry under the pointer.
        PumpUntil([&] {
            for (const wxRect& rc : MappedPopupRects())
                if (rc.Contains(ptWidth))
                    return true;
            return false;
        });
        // The list stands with the chosen width under the pointer: two entries further down.
        XDo("mousemove_relative 0 " + std::to_string(2 * rcWidth.height) + " sleep 0.2 click 1");
        PumpUntil([&] { return Doc().m_param.m_nCandleWidth != nWidth; });
        ASSERT_NE(Doc().m_param.m_nCandleWidth, nWidth) << "no width chosen";
        Pump(300);
        ASSERT_TRUE(wxRect(m_pView->GetClientSize()).Contains(m_pView->ScreenToClient(wxGetMousePosition())));
        zbtest::ExpectCrossAndTipAtThePointer(*m_pView);
        const wxPoint a = At(Last() - 10, 1300);
        MoveTo(a);
        Pump(200);
        zbtest::ExpectCrossAndTipAtThePointer(*m_pView);
        EXPECT_EQ(m_pView->Mouse().m_ptCross, (CChartMouse::SPoint{a.x, a.y})) << "the chart ignores the mouse";
    }
}

// A tooltip over a chart whose window then shrinks away from under the resting pointer goes with
// the cross: nothing of the chart stays over what is now under the pointer.
TEST_F(ChartMouseWindowTest, TooltipGoesWhenTheChartShrinksAwayFromTheRestingPointer)
{
    ASSERT_NE(m_pView, nullptr);
    const wxPoint a = At(Last() - 10, 1300);
    MoveTo(a);
    Pump(200);
    ASSERT_TRUE(m_pView->GetTip()->IsShown());
    ASSERT_EQ(MappedPopupCount(), 1);
    const wxPoint ptScreen = m_pView->ClientToScreen(a);
    ResizeThroughServer(m_pFrame, (ptScreen.x - m_pFrame->GetScreenPosition().x) / 2, 400);
    PumpUntil([&] { return MappedPopupCount() == 0; });
    EXPECT_EQ(MappedPopupCount(), 0) << "the tooltip stayed on the screen";
    EXPECT_FALSE(m_pView->GetTip()->IsShown());
    zbtest::ExpectCrossAndTipAtThePointer(*m_pView);
}

// A move in one step into the tooltip's own place (a quick hand, or the pointer resting where a
// closing menu made the tooltip show beside it): the tooltip and the cross follow the pointer as
// over any other place of the chart, and both go when the pointer then leaves the window. Before,
// the tooltip took the pointer itself: the chart heard nothing more of it and the tooltip stayed
// on the screen.
TEST_F(ChartMouseWindowTest, TooltipFollowsThePointerMovedOntoItAndGoesWhenItLeaves)
{
    ASSERT_NE(m_pView, nullptr);
    const CTipWindow* pTip = m_pView->GetTip();
    const wxPoint away = m_pView->ScreenToClient(m_pFrame->GetScreenRect().GetBottomRight() + wxPoint(40, 40));
    const wxPoint a = At(Last() - 30, 1250);
    MoveTo(a);
    PumpUntil([&] { return pTip->IsShown(); });
    ASSERT_TRUE(pTip->IsShown());
    const wxRect rcTip = zbtest::TipRect(m_pView);
    const wxPoint b = rcTip.GetPosition() + rcTip.GetSize() / 2;
    ASSERT_TRUE(Data().m_rcPlot.Contains(b.x + m_pView->GetScrollPos(), b.y));
    MoveTo(b);
    PumpUntil([&] { return m_pView->Mouse().m_ptCross == CChartMouse::SPoint{b.x, b.y}; });
    EXPECT_EQ(m_pView->Mouse().m_ptCross, (CChartMouse::SPoint{b.x, b.y})) << "the cross stayed behind the tooltip";
    EXPECT_FALSE(zbtest::TipRect(m_pView).Contains(b)) << "the tooltip stayed under the pointer";
    zbtest::ExpectCrossAndTipAtThePointer(*m_pView);

    MoveTo(away);
    PumpUntil([&] { return MappedPopupCount() == 0; });
    EXPECT_EQ(MappedPopupCount(), 0) << "the tooltip stayed on the screen";
    EXPECT_FALSE(pTip->IsShown());
}

// The place of the pointer resting on the chart is asked of the X server now and then only while
// its cross or its tip shows (to notice it leaving onto another program's window): with both
// turned off by their commands, a resting pointer costs the X server nothing.
TEST_F(ChartMouseWindowTest, TheRestingPointerIsWatchedOnlyWhileItsCrossOrTipShows)
{
    ASSERT_NE(m_pView, nullptr);
    constexpr int kLong = 180000;   // far above what a loaded machine takes
    const struct {
        const char* what;
        bool bCross, bTip, bWatched;
    } kCases[] = {
        {"the cross and the tip", true, true, true},
        {"the cross only", true, false, true},
        {"the tip only", false, true, true},
        {"neither", false, false, false},
    };
    const wxPoint away = m_pView->ScreenToClient(m_pFrame->GetScreenRect().GetBottomRight() + wxPoint(40, 40));
    const wxPoint a = At(Last() - 10, 1300);
    const auto toggle = [this](int nId) {
        wxCommandEvent e(wxEVT_MENU, nId);
        m_pFrame->ProcessWindowEvent(e);
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        MoveTo(away);
        ASSERT_TRUE(zbtest::WaitFor([&] {
            return !m_pView->GetTip()->IsShown() && !m_pView->Mouse().FeedbackShown() && !m_pView->WatchesPointer();
        }, kLong));
        if ((Doc().m_param.m_nMouseCross != 0) != c.bCross)
            toggle(cmd::ID_SHOW_CROSS);
        if ((Doc().m_param.m_nMouseToolTip != 0) != c.bTip)
            toggle(cmd::ID_SHOW_TOOLTIP);
        ASSERT_EQ(Doc().m_param.m_nMouseCross != 0, c.bCross);
        ASSERT_EQ(Doc().m_param.m_nMouseToolTip != 0, c.bTip);
        MoveTo(a);
        ASSERT_TRUE(zbtest::WaitFor([&] { return m_pView->Mouse().m_ptMouse == CChartMouse::SPoint{a.x, a.y}; }, kLong));
        EXPECT_EQ(m_pView->Mouse().FeedbackShown(), c.bCross);
        EXPECT_EQ(m_pView->GetTip()->IsShown(), c.bTip);
        EXPECT_EQ(m_pView->WatchesPointer(), c.bWatched);
    }
}
