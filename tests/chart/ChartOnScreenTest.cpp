// What the X server shows of a chart opened from the board, read back after every step a user
// takes: each paint of the view must reach the window, whatever way the toolkit hands pixels to
// the server (the test's own server has the shared-memory extension), and a menu or a tooltip
// that goes leaves nothing of itself behind. The keys also keep the window's title on the stock
// shown, and a chart opened after one was closed shows in the window the closed one left ready;
// after every open and every close one such window is made once the program is idle, a few
// controls an idle step.
// The suite runs a second time under XIM, the input method of a Japanese X desktop, which gives
// the focused view an X window of its own.
#include "board/XDisplay.h"
#include "chart/BoardChartsTest.h"
#include "chart/ChartFixture.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartScreen.h"
#include "chart/ChartView2.h"
#include "chart/DlgCombo.h"
#include "chart/MyDialogBar.h"
#include "chart/SpareChartFrame.h"
#include "db/hist/HistDB.h"
#include "platform/ui/EntryCombo.h"
#include "platform/ui/TipWindow.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using zbtest::PointerAt;
using zbtest::PumpEvents;
using zbtest::WaitFor;
using zbtest::XStep;

class ChartOnScreenTest : public zbtest::BoardChartsTest {
protected:
    ChartOnScreenTest()
        : BoardChartsTest(60, [](CHistDB& hist) {
              // Two stocks of different shapes: stepping from one to the other changes the picture.
              zbtest::AddHistBars(hist, "1000", 400, [](int i) {
                  const double c = 1000.0 + 3 * i + (i % 7) * 4;
                  return zbtest::SFixtureBar{c - 6, c + 12, c - 12, c, 1000LL * (i % 10 + 1)};
              });
              zbtest::AddHistBars(hist, "1001", 400, [](int i) {
                  const double c = 1000.0 * (1 + 0.4 * std::sin(i / 9.0));
                  return zbtest::SFixtureBar{c + 5, c + 15, c - 15, c, 500LL * (i % 5 + 1)};
              });
          })
    {
    }

    // Waits until the view has painted since `nPaints` and nothing more is pending. The test
    // asks for no paint of its own: what the screen shows must come from the program's paints.
    static bool PaintedSince(CChartView2* pView, int nPaints)
    {
        const bool bPainted = WaitFor([&] { return pView->m_nPaints > nPaints; });
        PumpEvents(150);
        return bPainted;
    }

    static wxRect ScreenRect(CChartView2* pView)
    {
        return wxRect(pView->ClientToScreen(wxPoint(0, 0)), pView->GetClientSize());
    }

    // The view's client area as the X server shows it once the toolkit's own fades over it
    // (the scroll bar's indicator, the glow at a scrolled-to edge) have ended: two reads in a
    // row alike.
    static wxImage OnScreen(CChartView2* pView)
    {
        wxImage last = ServerImage(ScreenRect(pView));
        for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
            PumpEvents(100);
            wxImage now = ServerImage(ScreenRect(pView));
            if (Changed(last, now) == 0)
                break;
            last = now;
        }
        return last;
    }

    // The view's pixels that the server shows otherwise than its picture, once none do or the
    // wait is over: on a busy machine what the program sends reaches the screen late. pShown:
    // what the screen showed last. bTipMayShow: the pointer rests on the plot, so the view's tip
    // may come up during the wait; what it covers is left out as it stands after each read (a
    // tip shown before the read is shown still, or gone and read again).
    static zbtest::SOffPicture OffOnceShown(CChartView2* pView, wxImage* pShown = nullptr, bool bTipMayShow = false)
    {
        wxImage now;
        zbtest::SOffPicture off;
        WaitFor([&] {
            now = OnScreen(pView);
            off = zbtest::OffPicture(pView->Picture(), now, bTipMayShow ? zbtest::TipRect(pView) : wxRect());
            return off.nCount == 0;
        });
        if (pShown)
            *pShown = now;
        return off;
    }

    // The same once the pointer has left the chart.
    static zbtest::SOffPicture OffWithPointerAway(CChartView2* pView)
    {
        PointerAt(wxPoint(1590, 5));
        return OffOnceShown(pView);
    }

    CChartFrame2* OpenWithNoneWaiting();

    static int Changed(const wxImage& before, const wxImage& after)
    {
        if (before.GetSize() != after.GetSize())
            return after.GetWidth() * after.GetHeight();
        int nChanged = 0;
        const unsigned char* a = before.GetData();
        const unsigned char* b = after.GetData();
        for (size_t i = 0; i < size_t(after.GetWidth()) * after.GetHeight(); ++i)
            nChanged += a[3 * i] != b[3 * i] || a[3 * i + 1] != b[3 * i + 1] || a[3 * i + 2] != b[3 * i + 2];
        return nChanged;
    }
};

// Open, W, M, D, Space, a candle width, a context menu, a tooltip and a resize: after each the
// server shows a changed view, pixel for pixel the picture the view drew.
TEST_F(ChartOnScreenTest, EveryStepOfAChartOpenedFromTheBoardReachesTheScreen)
{
    SCOPED_TRACE(ServerHasShm() ? "X server with MIT-SHM" : "X server without MIT-SHM");
    const wxRect rcBefore(wxPoint(0, 0), wxSize(900, 600));
    const wxImage desktop = ServerImage(rcBefore);
    CChartFrame2* pFrame = OpenByDoubleClick();
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    CChartDocData& doc = pView->Doc();
    // Small enough to leave a corner of the screen free for the pointer, out of the chart.
    pFrame->SetSize(0, 0, 900, 600);
    ASSERT_TRUE(PaintedSince(pView, 0));
    // The window manager answers the new size in its own time: the view has drawn for it.
    ASSERT_TRUE(WaitFor([pView] { return pView->Picture().Width() == pView->GetClientSize().x &&
                                         pView->Picture().Height() == pView->GetClientSize().y; }));
    PumpEvents(150);
    // The view has its X window before it takes the focus: nothing is drawn again when it does.
    EXPECT_TRUE(HasOwnXWindow(pView)) << "the view has no X window of its own";
    // Counted once the window manager's answers to the new size (each with a paint, on a busy
    // machine late) are over.
    for (int n = 0, nPaints = -1; n < 20 && nPaints != pView->m_nPaints; ++n) {
        nPaints = pView->m_nPaints;
        PumpEvents(300);
    }
    const int nPaintsBeforeFocus = pView->m_nPaints;
    const wxPoint ptAway(1590, 5);
    PointerAt(ptAway);
    GiveXFocus(pFrame);
    PumpEvents(100);
    EXPECT_EQ(pView->m_nPaints, nPaintsBeforeFocus) << "the focus drew the view again";
    wxImage last;
    const zbtest::SOffPicture opened = OffOnceShown(pView, &last);
    EXPECT_EQ(opened.nCount, 0) << "open: " << opened;
    EXPECT_GT(Changed(desktop.GetSubImage(wxRect(ScreenRect(pView).GetSize())), last), 1000) << "open";

    // Checks the screen after a step that repaints the view.
    const auto expectShown = [&](const std::string& strStep, int nPaints) {
        EXPECT_TRUE(PaintedSince(pView, nPaints)) << strStep << ": no paint";
        wxImage now;
        const zbtest::SOffPicture m = OffOnceShown(pView, &now);
        EXPECT_EQ(m.nCount, 0) << strStep << ": " << m;
        EXPECT_GT(Changed(last, now), 1000) << strStep << ": the screen did not change";
        last = now;
    };
    const struct {
        const char* key;
        bool (*done)(const CChartDocData&);
    } kKeys[] = {
        {"w", [](const CChartDocData& d) { return d.m_param.GetPeriod() == 1; }},
        {"m", [](const CChartDocData& d) { return d.m_param.GetPeriod() == 2; }},
        {"d", [](const CChartDocData& d) { return d.m_param.GetPeriod() == 0; }},
        {"space", [](const CChartDocData& d) { return d.m_strCode == "1001"; }},
    };
    for (const auto& step : kKeys) {
        const int nPaints = pView->m_nPaints;
        XStep(std::string("key ") + step.key);
        EXPECT_TRUE(WaitFor([&] { return step.done(doc); })) << step.key;
        expectShown(step.key, nPaints);
    }

    // A new candle width chosen in the dialog bar.
    {
        wxChoice* pWidth = pFrame->GetDialogBar()->GetCombo()->WidthCombo();
        const int nPaints = pView->m_nPaints;
        const int nEntry = doc.m_param.m_nCandleWidth == 10 ? 2 : 7;
        pWidth->SetSelection(nEntry);
        wxCommandEvent select(wxEVT_CHOICE, CDlgCombo::IDC_WIDTH_COMBO);
        select.SetInt(nEntry);
        select.SetEventObject(pWidth);
        pWidth->GetEventHandler()->ProcessEvent(select);
        ASSERT_EQ(doc.m_param.m_nCandleWidth, nEntry + 3);
        expectShown("candle width", nPaints);
    }

    // The stock menu opened over the view and closed with Escape: it covers the view while open
    // and leaves nothing of itself.
    const CChartViewData& data = pView->Data();
    const wxPoint ptMenu(data.m_rcPlot.left + 200, (data.m_rcPlot.top + data.m_rcPlot.bottom) / 2);
    PointerAt(pView->ClientToScreen(ptMenu));
    PumpEvents(100);
    bool bMenuSeen = false;
    wxTimer timer;
    // Escape goes again while the menu still shows: one pressed before the menu has taken the
    // keyboard reaches the view, and the menu would stay open for good.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const wxRect rcMenu(ptMenu, wxSize(100, 60));
        const wxImage now = OnScreen(pView);
        if (Changed(last.GetSubImage(rcMenu), now.GetSubImage(rcMenu)) > 1000) {
            bMenuSeen = true;
            std::system("xdotool key Escape");
        }
    });
    timer.Start(150);
    XStep("click 3");
    EXPECT_TRUE(WaitFor([&] { return bMenuSeen; })) << "the menu never showed over the view";
    timer.Stop();
    {
        const zbtest::SOffPicture m = OffOnceShown(pView, nullptr, true);
        EXPECT_EQ(m.nCount, 0) << "menu closed: " << m;
    }

    // A tooltip over the plot, then the pointer out of the window: the tip and the cross go.
    PointerAt(pView->ClientToScreen(ptMenu + wxPoint(60, 30)));
    EXPECT_TRUE(WaitFor([&] { return zbtest::TipRect(pView).GetWidth() > 0; })) << "no tooltip";
    const wxRect rcTip = zbtest::TipRect(pView);
    PointerAt(ptAway);
    EXPECT_TRUE(WaitFor([&] { return zbtest::TipRect(pView).IsEmpty(); })) << "the tooltip stays";
    {
        wxImage now;
        const zbtest::SOffPicture m = OffOnceShown(pView, &now);
        EXPECT_EQ(m.nCount, 0) << "tooltip gone: " << m;
        EXPECT_FALSE(rcTip.Intersect(wxRect(now.GetSize())).IsEmpty()) << "the tooltip was not over the view";
        last = now;
    }

    // A resize.
    {
        const int nPaints = pView->m_nPaints;
        pFrame->SetSize(0, 0, 1100, 700);
        expectShown("resize", nPaints);
    }
}

// Space and BackSpace step through the board's stocks; the window's title names the stock shown.
TEST_F(ChartOnScreenTest, TheTitleFollowsTheStockSteppedTo)
{
    CChartFrame2* pFrame = OpenByDoubleClick();
    ASSERT_NE(pFrame, nullptr);
    pFrame->SetSize(0, 0, 700, 500);
    GiveXFocus(pFrame);
    ASSERT_TRUE(WaitFor([&] { return pFrame->IsActive(); }));
    CChartDocData& doc = pFrame->GetView(0)->Doc();
    const auto title = [&] { return std::string(pFrame->GetTitle().utf8_str()); };
    EXPECT_EQ(title().rfind("1000 ", 0), 0u) << title();
    const struct {
        const char* key;
        const char* code;
    } kSteps[] = {{"space", "1001"}, {"BackSpace", "1000"}};
    for (const auto& step : kSteps) {
        XStep(std::string("key ") + step.key);
        ASSERT_TRUE(WaitFor([&] { return doc.m_strCode == step.code; })) << step.key;
        WaitFor([&] { return title().rfind(std::string(step.code) + " ", 0) == 0; });
        EXPECT_EQ(title().rfind(std::string(step.code) + " ", 0), 0u) << step.key << ": " << title();
        EXPECT_EQ(title(), doc.GetTitle()) << step.key;
    }
}

// A chart closed by its user leaves a window without a chart, hidden; the next chart opens in
// it and shows as the first did: same place and size, its title, its pictures on the screen,
// the view in an X window of its own.
TEST_F(ChartOnScreenTest, TheNextChartOpensInTheWindowTheClosedOneLeftReady)
{
    CChartFrame2* pFirst = OpenByDoubleClick();
    ASSERT_NE(pFirst, nullptr);
    ASSERT_TRUE(PaintedSince(pFirst->GetView(0), 0));
    const wxRect rcFirst = pFirst->GetRect();
    const wxSize viewFirst = pFirst->GetView(0)->GetClientSize();
    const std::string strTitle(pFirst->GetTitle().utf8_str());
    // The pointer goes to the window's close box, away from the view.
    PointerAt(wxPoint(1590, 5));
    PumpEvents(100);
    SendCloseRequest(pFirst);
    ASSERT_TRUE(WaitFor([&] { return Slots().GetOpenCount() == 0; }));
    WaitFor([&] { return !HiddenChartWindows().empty(); });
    const std::vector<CChartFrame2*> ready = HiddenChartWindows();
    ASSERT_EQ(ready.size(), 1u) << "no window waits for the next chart";

    CChartFrame2* pNext = OpenByDoubleClick();
    ASSERT_NE(pNext, nullptr);
    EXPECT_EQ(pNext, ready[0]) << "the chart was given a window made anew";
    CChartView2* pView = pNext->GetView(0);
    ASSERT_TRUE(PaintedSince(pView, 0));
    EXPECT_TRUE(pNext->IsShown());
    EXPECT_EQ(pNext->GetRect(), rcFirst);
    EXPECT_EQ(pView->GetClientSize(), viewFirst);
    EXPECT_EQ(std::string(pNext->GetTitle().utf8_str()), strTitle);
    EXPECT_EQ(pNext->GetDialogBar()->GetCombo()->CodeCombo()->GetValue().utf8_string().rfind("1000:", 0), 0u);
    EXPECT_TRUE(HasOwnXWindow(pView)) << "the view has no X window of its own";
    const zbtest::SOffPicture off = OffWithPointerAway(pView);
    EXPECT_EQ(off.nCount, 0) << off;
}

// Closes a chart window through its command "チャートを閉じる(&X)", as its menu does.
void CloseThroughCommand(CChartFrame2* pFrame)
{
    wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
    close.SetEventObject(pFrame);
    pFrame->GetEventHandler()->ProcessEvent(close);
}

// Opens a chart by double click and, once the window made after it is whole, throws that
// window away, as when a second chart took it before the program was idle again: none waits.
// Null when the chart did not open or paint, or a window waits still.
CChartFrame2* ChartOnScreenTest::OpenWithNoneWaiting()
{
    CChartFrame2* pFrame = OpenByDoubleClick();
    if (!pFrame || !WaitFor([pFrame] { return pFrame->GetView(0)->m_nPaints > 0; }) ||
        !WaitFor(&CSpareChartFrame::IsReady))
        return nullptr;
    for (CChartFrame2* pWaiting : HiddenChartWindows())
        pWaiting->Destroy();
    PumpEvents(100);
    return HiddenChartWindows().empty() ? pFrame : nullptr;
}

// A user's close makes no window: the window for the next chart is made once the close is over
// and the program is idle.
TEST_F(ChartOnScreenTest, AUsersCloseReturnsBeforeTheNextChartsWindowIsMade)
{
    CChartFrame2* pFrame = OpenWithNoneWaiting();
    ASSERT_NE(pFrame, nullptr);

    CloseThroughCommand(pFrame);
    EXPECT_TRUE(HiddenChartWindows().empty()) << "a window was made inside the close";
    ASSERT_TRUE(WaitFor([&] { return Slots().GetOpenCount() == 0; })) << "the chart did not close";
    EXPECT_TRUE(WaitFor([&] { return HiddenChartWindows().size() == 1; }))
        << HiddenChartWindows().size() << " windows wait for the next chart";
}

// The widgets of a window as GTK holds them, the toolkit's own parts of its controls included.
int WidgetCount(GtkWidget* pWidget)
{
    int nCount = 1;
    if (GTK_IS_CONTAINER(pWidget))
        gtk_container_forall(
            GTK_CONTAINER(pWidget),
            [](GtkWidget* pChild, gpointer pCount) { *static_cast<int*>(pCount) += WidgetCount(pChild); }, &nCount);
    return nCount;
}

// The window for the next chart is made while the program is idle a few controls at a time,
// so that it answers its user in between: after a user's close no idle step adds more than a
// few widgets to it, and it ends as whole as a window made at once.
TEST_F(ChartOnScreenTest, TheNextChartsWindowGrowsByAFewWidgetsAnIdleStep)
{
    CChartFrame2* pFrame = OpenWithNoneWaiting();
    ASSERT_NE(pFrame, nullptr);

    CloseThroughCommand(pFrame);
    // The most a step may add: a few toolbar buttons, of some four widgets each.
    constexpr int kMostAStep = 32;
    int nSteps = 0, nWidgets = 0, nMost = 0, nMostAt = 0;
    for (const auto start = std::chrono::steady_clock::now();
         !CSpareChartFrame::IsReady() && zbtest::WithinStateWait(start); ++nSteps) {
        wxYield();
        const std::vector<CChartFrame2*> making = HiddenChartWindows();
        const int nNow = making.empty() ? 0 : WidgetCount(making[0]->GetHandle());
        if (nNow - nWidgets > nMost) {
            nMost = nNow - nWidgets;
            nMostAt = nSteps + 1;
        }
        nWidgets = nNow;
    }
    ASSERT_TRUE(CSpareChartFrame::IsReady()) << "no window was made after the close";
    EXPECT_LE(nMost, kMostAStep) << "idle step " << nMostAt << " of " << nSteps << " added " << nMost << " widgets";
    auto* pAtOnce = new CChartFrame2;
    EXPECT_EQ(nWidgets, WidgetCount(pAtOnce->GetHandle())) << "the window made in steps is not whole";
    pAtOnce->Destroy();
    EXPECT_TRUE(WaitFor([&] { return Slots().GetOpenCount() == 0; })) << "the chart did not close";
}

// Every open leaves a window waiting as soon as its chart is on the screen, so that a chart opened
// while another is open opens in a window made ahead too; at most one waits, whatever opens and
// closes.
TEST_F(ChartOnScreenTest, AChartOpenedWhileAnotherIsOpenOpensInAWindowMadeAhead)
{
    CChartFrame2* pFirst = OpenByDoubleClick();
    ASSERT_NE(pFirst, nullptr);
    ASSERT_TRUE(PaintedSince(pFirst->GetView(0), 0));
    // Out of the way of the board in the bottom right corner, whose next tile is double-clicked.
    pFirst->SetSize(0, 0, 900, 600);
    ASSERT_TRUE(WaitFor([&] { return !HiddenChartWindows().empty(); })) << "no window waits after the first open";
    const std::vector<CChartFrame2*> ready = HiddenChartWindows();
    ASSERT_EQ(ready.size(), 1u);

    CChartFrame2* pSecond = OpenByDoubleClick(1);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond, ready[0]) << "the second chart was given a window made anew";
    CChartView2* pView = pSecond->GetView(0);
    ASSERT_TRUE(PaintedSince(pView, 0));
    EXPECT_EQ(pView->Doc().m_strCode, "1001");
    ASSERT_TRUE(WaitFor([&] { return !HiddenChartWindows().empty(); })) << "no window waits after the second open";
    const std::vector<CChartFrame2*> readyAgain = HiddenChartWindows();
    ASSERT_EQ(readyAgain.size(), 1u);
    EXPECT_NE(readyAgain[0], pSecond);
    const zbtest::SOffPicture off = OffWithPointerAway(pView);
    EXPECT_EQ(off.nCount, 0) << off;

    // Closing both leaves the one that waits, and no other.
    CloseThroughCommand(pSecond);
    CloseThroughCommand(pFirst);
    ASSERT_TRUE(WaitFor([&] { return Slots().GetOpenCount() == 0; })) << "the charts did not close";
    PumpEvents(300);
    EXPECT_EQ(HiddenChartWindows(), readyAgain);
}

// The window for the next chart is made a part an idle step at a time. A chart the user opens
// before the last part is made opens in that window, made whole: menus, toolbar, dialog bar
// with the stock, its picture on the screen.
TEST_F(ChartOnScreenTest, AChartOpenedWhileItsWindowIsInTheMakingOpensInItWhole)
{
    CChartFrame2* pFirst = OpenByDoubleClick();
    ASSERT_NE(pFirst, nullptr);
    pFirst->SetSize(0, 0, 900, 600);
    CChartFrame2* pMaking = nullptr;
    const auto inTheMaking = [&] {
        for (CChartFrame2* pFrame : HiddenChartWindows())
            if (!pFrame->GetDialogBar())
                pMaking = pFrame;
        return pMaking != nullptr;
    };
    ASSERT_TRUE(WaitFor(inTheMaking)) << "no window was seen in the making: it was made in one idle step";
    // The user's double click comes before the next idle step.
    CSpareChartFrame::Cancel();
    CChartFrame2* pSecond = OpenByDoubleClick(1);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond, pMaking) << "the second chart was given a window made anew";
    ASSERT_NE(pSecond->GetDialogBar(), nullptr);
    ASSERT_NE(pSecond->GetToolBar(), nullptr);
    EXPECT_EQ(pSecond->GetToolBar()->GetToolsCount(), pFirst->GetToolBar()->GetToolsCount());
    EXPECT_EQ(pSecond->GetMenuBar()->GetMenuCount(), pFirst->GetMenuBar()->GetMenuCount());
    EXPECT_EQ(pSecond->GetStatusBar()->GetFieldsCount(), pFirst->GetStatusBar()->GetFieldsCount());
    EXPECT_EQ(pSecond->GetDialogBar()->GetCombo()->CodeCombo()->GetValue().utf8_string().rfind("1001", 0), 0u);
    CChartView2* pView = pSecond->GetView(0);
    ASSERT_TRUE(PaintedSince(pView, 0));
    EXPECT_EQ(pView->Doc().m_strCode, "1001");
    const zbtest::SOffPicture off = OffWithPointerAway(pView);
    EXPECT_EQ(off.nCount, 0) << off;

    CloseThroughCommand(pSecond);
    CloseThroughCommand(pFirst);
    EXPECT_TRUE(WaitFor([&] { return Slots().GetOpenCount() == 0; })) << "the charts did not close";
}

}  // namespace
