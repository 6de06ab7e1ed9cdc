// Chart windows opened from the board on the screen: by double click, Enter and the stock
// popup; candles, volume, indicator areas and script pens checked by pixel probes at the
// positions the layout computes; scrolling, splitting, the dialog bar's stock combo and its
// "<<"/">>" buttons, and where windows open.
#include "board/BordWindow.h"
#include "board/InModal.h"
#include "board/XDisplay.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "chart/DlgAreaReset.h"
#include "chart/DlgCombo.h"
#include "chart/MyDialogBar.h"
#include "chart/MySplitterWnd.h"
#include "chart/ChartFixture.h"
#include "db/hist/HistDB.h"
#include "platform/ProfileStore.h"
#include "platform/ui/EntryCombo.h"
#include "platform/ui/TipWindow.h"
#include "res/ChartCommandIds.h"
#include "res/CommandIds.h"
#include "script/wizard/DlgScriptWz.h"
#include "support/OtherProgramWindow.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

void Pump(int nMs = 60)
{
    for (int n = 0; n < nMs / 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
}

void XDo(const std::string& strArgs)
{
    ASSERT_EQ(std::system(("xdotool " + strArgs).c_str()), 0) << strArgs;
}

template <class Pred>
bool WaitFor(Pred pred, int nMs = zbtest::kStateWaitMs)
{
    const auto start = std::chrono::steady_clock::now();
    while (!pred() && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(nMs))
        Pump(10);
    return pred();
}

struct SRgb {
    int r, g, b;
    bool operator==(const SRgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SRgb& c)
{
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

SRgb FromColorRef(unsigned cr)
{
    return {static_cast<int>(cr & 0xFF), static_cast<int>((cr >> 8) & 0xFF), static_cast<int>((cr >> 16) & 0xFF)};
}

class ChartWindowTest : public ::testing::Test {
protected:
    ChartWindowTest()
        : m_home(true), m_board(60, [this](CZembraxAppCore& core) {
              std::filesystem::create_directories(core.m_strHistDir);
              m_pHist = std::make_unique<CHistDB>();
              m_pHist->MakeHistDBJ();
              core.m_pHistDB = m_pHist.get();
              for (const char* code : {"1000", "1001", "1002"})
                  zbtest::AddHistBars(*m_pHist, code, 300, [](int i) {
                      const double c = 1000.0 + 3 * i + (i % 7) * 4;
                      return zbtest::SFixtureBar{c - 6, c + 12, c - 12, c, 1000LL * (i % 10 + 1)};
                  });
              // A low-priced, little-traded stock: its price and volume labels are narrower than
              // some indicators' labels.
              zbtest::AddHistBars(*m_pHist, "1003", 100, [](int i) {
                  const double c = 40.0 + i % 10;
                  return zbtest::SFixtureBar{c - 1, c + 2, c - 2, c, i % 10 + 1LL};
              });
              // Wide swings: its MACD leaves the default scale of the MACD area far behind.
              zbtest::AddHistBars(*m_pHist, "1004", 300, [](int i) {
                  const double c = 1000.0 * (1 + 0.5 * std::sin(i / 8.0));
                  return zbtest::SFixtureBar{c, c + 10, c - 10, c, 1000};
              });
          })
    {
        m_board.ShowStocks();
    }
    ~ChartWindowTest() override
    {
        for (int n = 0; n < CChartSlots::kSlotCount; ++n)
            if (CChartDocData* pDoc = Slots().GetDoc(n))
                if (auto* pFrame = dynamic_cast<CChartFrame2*>(pDoc->m_pFrame))
                    delete pFrame;
        m_board.m_pCore->m_pHistDB = nullptr;
    }

    CChartSlots& Slots() { return m_board.m_pView->ChartSlots(); }
    CChartFrame2* Frame(int nSlot)
    {
        CChartDocData* pDoc = Slots().GetDoc(nSlot);
        return pDoc ? dynamic_cast<CChartFrame2*>(pDoc->m_pFrame) : nullptr;
    }
    // Waits for the view's next paint to reach the screen.
    void Settle(CChartView2* pView)
    {
        const int nPaints = pView->m_nPaints;
        pView->Refresh(false);
        WaitFor([&] { return pView->m_nPaints != nPaints; });
        Pump(40);
    }
    wxImage Screen(CChartView2* pView)
    {
        pView->GetParent()->GetParent()->Raise();
        Settle(pView);
        return ScreenImage(wxRect(pView->ClientToScreen(wxPoint(0, 0)), pView->GetClientSize()));
    }
    static SRgb At(const wxImage& img, long long x, long long y)
    {
        return {img.GetRed(int(x), int(y)), img.GetGreen(int(x), int(y)), img.GetBlue(int(x), int(y))};
    }
    wxPoint TileCentre(int nTile)
    {
        const SBordRect rc = CBordLayout::InnerRect(nTile);
        return m_board.m_pView->GetCanvas()->ClientToScreen(wxPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
    }
    void MoveTo(int nTile)
    {
        const wxPoint pt = TileCentre(nTile);
        XDo("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y));
        Pump();
    }
    // Chart windows open over the work area; the board in the bottom right corner must stay
    // uncovered for the next input.
    void KeepOffBoard(int nSlot)
    {
        Frame(nSlot)->SetSize(0, 0, 320, 240);
        Pump(100);
    }
    // A size the window manager gives the window and the chart takes (the view laid out for
    // it) before the next one comes: no time of its own is left to it.
    static bool PassThrough(CChartFrame2* pFrame, int nWidth, int nHeight)
    {
        CChartView2* pView = pFrame->GetView(0);
        ResizeThroughServer(pFrame, nWidth, nHeight);
        for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
            wxYield();
            if (pFrame->GetSize() == wxSize(nWidth, nHeight) &&
                pView->Data().m_nClientHeight == std::max(pView->GetClientSize().y, 1))
                return true;
            wxMilliSleep(2);
        }
        return false;
    }
    // A chart of a board stock opened as the popup's daily item does, once the window manager
    // has put it on the screen and its size has come back: what a test reads of the chart then
    // belongs to the size it keeps.
    CChartFrame2* Open(const std::string& code)
    {
        const int nSlot = m_board.m_pView->OpenChart(0, 0, code, false);
        CChartFrame2* pFrame = nSlot < 0 ? nullptr : Frame(nSlot);
        if (pFrame && WaitFor([pFrame] { return IsMappedOnScreen(pFrame); }))
            for (wxSize last; last != pFrame->GetSize(); Pump(100))
                last = pFrame->GetSize();
        return pFrame;
    }

    zbtest::CTempDir m_home;
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_board;
};

TEST_F(ChartWindowTest, DoubleClickEnterAndPopupOpenChartsOfTheTile)
{
    GiveXFocus(m_board.m_pFrame);
    MoveTo(0);
    XDo("click --repeat 2 --delay 80 1");
    WaitFor([&] { return Slots().GetOpenCount() != 0; });
    ASSERT_EQ(Slots().GetOpenCount(), 1);
    EXPECT_EQ(Slots().GetDoc(0)->m_strCode, "1000");
    KeepOffBoard(0);
    EXPECT_EQ(Slots().GetDoc(0)->m_param.GetPeriod(), 0);

    GiveXFocus(m_board.m_pFrame);
    m_board.m_pView->GetCanvas()->SetFocus();
    MoveTo(1);
    XDo("key Return");
    WaitFor([&] { return Slots().GetOpenCount() != 1; });
    ASSERT_EQ(Slots().GetOpenCount(), 2);
    EXPECT_EQ(Slots().GetDoc(1)->m_strCode, "1001");
    KeepOffBoard(1);

    // The stock popup's weekly chart item, on the tile the popup opened on.
    GiveXFocus(m_board.m_pFrame);
    MoveTo(2);
    wxTimer timer;
    // The popup opens and closes inside one look of the wait: the timer tells that it showed.
    bool bMenuSeen = false;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (m_board.m_pView->GetOpenMenu()) {
            bMenuSeen = true;
            std::system("xdotool key Escape");
        }
    });
    timer.Start(100);
    XDo("click 3");
    EXPECT_TRUE(WaitFor([&] { return bMenuSeen && m_board.m_pView->GetOpenMenu() == nullptr; })) << "no popup";
    timer.Stop();
    m_board.Command(cmd::ID_WEEKLY_CHART);
    ASSERT_EQ(Slots().GetOpenCount(), 3);
    EXPECT_EQ(Slots().GetDoc(2)->m_strCode, "1002");
    EXPECT_EQ(Slots().GetDoc(2)->m_param.GetPeriod(), 1);
    // The popup's chart items are enabled.
    wxUpdateUIEvent update(cmd::ID_DAILY_CHART);
    m_board.m_pFrame->ProcessWindowEvent(update);
    EXPECT_FALSE(update.GetSetEnabled() && !update.GetEnabled());
}

// A chart opened from the board answers its keys at once: the window manager activates the new
// window (here: the X focus given to it, as a click on it would), and nothing else is focused.
// The tile's tooltip goes with the opening.
TEST_F(ChartWindowTest, AChartJustOpenedFromTheBoardTakesTheKeysAndNoTipStaysOverIt)
{
    GiveXFocus(m_board.m_pFrame);
    MoveTo(0);
    ASSERT_TRUE(WaitFor([&] { return m_board.m_pView->GetTip()->IsShown(); }));
    XDo("click --repeat 2 --delay 80 1");
    ASSERT_TRUE(WaitFor([&] { return Slots().GetOpenCount() == 1; }));
    EXPECT_FALSE(m_board.m_pView->GetTip()->IsShown());
    CChartFrame2* pFrame = Frame(0);
    pFrame->SetSize(0, 0, 700, 500);
    GiveXFocus(pFrame);
    ASSERT_TRUE(WaitFor([&] { return pFrame->IsActive(); }));
    CChartView2* pView = pFrame->GetView(0);
    CChartDocData& doc = pView->Doc();
    const auto key = [](const char* pszKey) { XDo(std::string("key ") + pszKey); };

    key("space");
    EXPECT_TRUE(WaitFor([&] { return doc.m_strCode == "1001"; })) << doc.m_strCode;
    const struct {
        const char* key;
        int nPeriod;
    } kPeriods[] = {{"w", 1}, {"m", 2}, {"d", 0}};
    for (const auto& p : kPeriods) {
        key(p.key);
        EXPECT_TRUE(WaitFor([&] { return doc.m_param.GetPeriod() == p.nPeriod; })) << p.key;
    }
    // Up and Down move the price axis by one step.
    const double top = doc.m_dScaleMax;
    key("Up");
    EXPECT_TRUE(WaitFor([&] { return doc.m_dScaleMax == top + doc.m_dScaleStep; }));
    key("Down");
    EXPECT_TRUE(WaitFor([&] { return doc.m_dScaleMax == top; }));
    // Left and Right scroll by one candle.
    Pump(100);
    const long long newest = pView->GetScrollPos();
    key("Left");
    EXPECT_TRUE(WaitFor([&] { return pView->GetScrollPos() == newest - pView->Data().CandleWidth(); }));
    key("Right");
    EXPECT_TRUE(WaitFor([&] { return pView->GetScrollPos() == newest; }));
    // Insert splits the view and joins it again.
    key("Insert");
    EXPECT_TRUE(WaitFor([&] { return pFrame->GetOtherView(pView) != nullptr; }));
    key("Insert");
    EXPECT_TRUE(WaitFor([&] { return pFrame->GetOtherView(pView) == nullptr; }));
}

// A chart opened by a double click on the board, 700 x 500 at the screen's corner, and what the
// tests of its tip and cross line read back from the X server through a connection of its own:
// the row of the cross through the plot's middle, probes along it left of the place the pointer
// rests on (the tip stands right of the pointer).
struct STipScene {
    CChartFrame2* pFrame = nullptr;
    CChartView2* pView = nullptr;
    CTipWindow* pTip = nullptr;
    wxRect rcView;
    SViewRect plot;
    int nRow = 0;
    wxPoint ptOn;
    std::vector<int> probes;

    wxImage Row() const { return ServerImage(wxRect(rcView.x, rcView.y + nRow, rcView.width, 1)); }
    bool TipOnServer() const { return IsMappedForOthers(pTip); }
    std::vector<std::string> TipLines() const
    {
        std::vector<std::string> lines;
        for (const wxString& line : pTip->GetLines())
            lines.push_back(line.utf8_string());
        return lines;
    }
};

bool Inverted(const wxImage& now, const wxImage& before, int x)
{
    return now.GetRed(x, 0) == 255 - before.GetRed(x, 0) && now.GetGreen(x, 0) == 255 - before.GetGreen(x, 0) &&
           now.GetBlue(x, 0) == 255 - before.GetBlue(x, 0);
}

bool Same(const wxImage& now, const wxImage& before, int x)
{
    return now.GetRed(x, 0) == before.GetRed(x, 0) && now.GetGreen(x, 0) == before.GetGreen(x, 0) &&
           now.GetBlue(x, 0) == before.GetBlue(x, 0);
}

void PointerTo(const wxPoint& pt)
{
    XDo("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y));
}

// How the pointer or the keys take the tip and the cross away.
struct SWay {
    const char* pszName;
    enum EKind { TO_BOARD, ONTO_BOARD_OVER, ONTO_OTHER_PROGRAM, KEYS } kind;
    std::vector<const char*> keys;   // KEYS: what the user types
    bool bMenu = false;              // the first key opens a menu of the main window
};

class ChartTipTest : public ChartWindowTest {
protected:
    void OpenScene(STipScene& s)
    {
        GiveXFocus(m_board.m_pFrame);
        MoveTo(0);
        XDo("click --repeat 2 --delay 80 1");
        ASSERT_TRUE(WaitFor([&] { return Slots().GetOpenCount() == 1; }));
        s.pFrame = Frame(0);
        ASSERT_TRUE(WaitFor([&] { return IsMappedOnScreen(s.pFrame); }));
        s.pFrame->SetSize(0, 0, 700, 500);
        s.pView = s.pFrame->GetView(0);
        ASSERT_TRUE(WaitFor([&] { return s.pView->GetClientSize().x > 600 && s.pView->GetScreenPosition().x < 100; }));
        s.pTip = const_cast<CTipWindow*>(s.pView->GetTip());
        s.rcView = wxRect(s.pView->GetScreenPosition(), s.pView->GetClientSize());
        s.plot = s.pView->Data().m_rcPlot;
        s.nRow = (s.plot.top + s.plot.bottom) / 2;
        s.ptOn = s.rcView.GetPosition() + wxPoint(s.rcView.width / 2, s.nRow);
        const int nFirst = std::max<int>(s.plot.left - int(s.pView->GetScrollPos()), 0) + 4;
        for (int x = nFirst; x < s.rcView.width / 2 - 20; x += 13)
            s.probes.push_back(x);
        m_rcBoard = m_board.m_pFrame->GetRect();
    }
    void PointerToBoard() { PointerTo(TileCentre(5)); }
    // The board where it stands, or over the chart's right quarter (the cross's probes and the
    // pointer's place stay in sight); the keys are the board's, the pointer on it, no tip shows.
    void PlaceBoard(const STipScene& s, bool bOver)
    {
        GiveXFocus(m_board.m_pFrame);
        PointerToBoard();
        const wxRect rcPlaced = bOver ? OverRightQuarter(s) : m_rcBoard;
        m_board.m_pFrame->SetSize(rcPlaced);
        ASSERT_TRUE(WaitFor([&] { return m_board.m_pFrame->GetScreenPosition().x == rcPlaced.x; }));
        ASSERT_TRUE(WaitFor([&] { return IsStackedAbove(m_board.m_pFrame, s.pFrame); }));
        ASSERT_TRUE(WaitFor([&] { return !s.TipOnServer(); }));
        Settle(s.pView);
    }
    static wxRect OverRightQuarter(const STipScene& s)
    {
        return wxRect(s.rcView.x + s.rcView.width * 3 / 4, s.rcView.y - 40, 600, s.rcView.height + 80);
    }
    // The pointer comes to rest on the chart: the tip and the cross show on the server.
    void RestOnChart(const STipScene& s, const wxImage& before)
    {
        PointerTo(s.ptOn);
        ASSERT_TRUE(WaitFor([&] { return s.TipOnServer(); })) << "no tip";
        ASSERT_TRUE(WaitFor([&] {
            const wxImage now = s.Row();
            return std::all_of(s.probes.begin(), s.probes.end(), [&](int x) { return Inverted(now, before, x); });
        })) << "no cross";
        ASSERT_TRUE(WaitFor([&] { return IsActiveWindow(m_board.m_pFrame); })) << "the keys are not the main window's";
    }
    // The tip and every pixel of the cross's row are gone, outside a window in front.
    static void ExpectGone(const STipScene& s, const wxImage& before, const wxRect& rcFront)
    {
        EXPECT_TRUE(WaitFor([&] { return !s.TipOnServer(); })) << "the tip stays on the screen";
        std::vector<int> stay;
        WaitFor([&] {
            const wxImage now = s.Row();
            stay.clear();
            for (int x : s.probes)
                if (!rcFront.Contains(s.rcView.x + x, s.rcView.y + s.nRow) && !Same(now, before, x))
                    stay.push_back(x);
            return stay.empty();
        });
        EXPECT_TRUE(stay.empty()) << stay.size() << " pixels of the cross stay, the first at x " << stay.front();
    }
    // The user's keys open a modal dialog with the pointer still on the chart; it is checked
    // while it is up and then cancelled.
    void OpenDialogByKeys(const STipScene& s, const SWay& way, const wxImage& before)
    {
        bool bChecked = false;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* pWindow : wxTopLevelWindows) {
                auto* pDlg = dynamic_cast<wxDialog*>(pWindow);
                if (bChecked || !pDlg || !pDlg->IsModal() || !IsActiveWindow(pDlg))
                    continue;
                bChecked = true;
                timer.Stop();
                EXPECT_TRUE(wxRect(s.rcView).Contains(wxGetMousePosition())) << "the pointer left the chart";
                ExpectGone(s, before, pDlg->GetScreenRect());
                pDlg->EndModal(wxID_CANCEL);
                return;
            }
        });
        timer.Start(50);
        XDo("key " + std::string(way.keys[0]));
        if (way.bMenu) {
            EXPECT_TRUE(WaitFor([&] { return MappedPopupCount() > (s.TipOnServer() ? 1 : 0); })) << "no menu";
        }
        for (size_t n = 1; n < way.keys.size(); ++n)
            XDo("key " + std::string(way.keys[n]));
        EXPECT_TRUE(WaitFor([&] { return bChecked; })) << "no dialog";
        timer.Stop();
        Pump(100);
    }
    // One way, from the board placed for it to the tip and the cross gone.
    void TakeAwayByWay(const STipScene& s, const SWay& way)
    {
        ASSERT_NO_FATAL_FAILURE(PlaceBoard(s, way.kind == SWay::ONTO_BOARD_OVER));
        zbtest::COtherProgramWindow other;
        wxRect rcOther;
        if (way.kind == SWay::ONTO_OTHER_PROGRAM) {
            rcOther = other.Show(OverRightQuarter(s));
            ASSERT_FALSE(rcOther.IsEmpty()) << "the other program's window did not show";
            ASSERT_TRUE(rcOther.Contains(s.rcView.x + s.rcView.width * 7 / 8, s.ptOn.y));
            ASSERT_FALSE(rcOther.Contains(s.ptOn));
            // The window manager gave the new window the keys: they go back to the main window.
            GiveXFocus(m_board.m_pFrame);
            ASSERT_TRUE(WaitFor([&] { return IsActiveWindow(m_board.m_pFrame); }));
            Settle(s.pView);
        }
        const wxImage before = s.Row();
        ASSERT_NO_FATAL_FAILURE(RestOnChart(s, before));
        switch (way.kind) {
        case SWay::TO_BOARD:
            PointerToBoard();
            ExpectGone(s, before, wxRect());
            break;
        case SWay::ONTO_BOARD_OVER:
        case SWay::ONTO_OTHER_PROGRAM:
            PointerTo(wxPoint(s.rcView.x + s.rcView.width * 7 / 8, s.ptOn.y));
            ExpectGone(s, before, way.kind == SWay::ONTO_BOARD_OVER ? m_board.m_pFrame->GetScreenRect() : rcOther);
            break;
        case SWay::KEYS:
            OpenDialogByKeys(s, way, before);
            break;
        }
    }

    // The chart has the keys and the pointer rests on it, over the oldest bars, which every period
    // draws from the left: W, M and D each show their own bar's tip, and the cross stands at the
    // pointer in the new picture (its row is read with the cross and once the pointer has gone).
    void ThePeriodKeysShowTheBarUnderIt(const STipScene& s)
    {
        const SViewRect& plot = s.pView->Data().m_rcPlot;   // each period's own
        const struct {
            const char* pszKey;
            int nPeriod;
        } kPeriods[] = {{"w", 1}, {"m", 2}, {"d", 0}};
        const wxPoint ptClient(int(plot.left) + 3, s.nRow);
        const wxPoint ptRest = s.rcView.GetPosition() + ptClient;
        const auto tipShows = [&](const std::vector<std::string>& lines) {
            return !lines.empty() && s.TipLines() == lines && s.TipOnServer();
        };
        CChartDocData& doc = s.pView->Doc();
        GiveXFocus(s.pFrame);
        ASSERT_TRUE(WaitFor([&] { return s.pFrame->IsActive(); }));
        PointerToBoard();
        ASSERT_TRUE(WaitFor([&] { return !s.TipOnServer(); }));
        PointerTo(ptRest);
        ASSERT_TRUE(WaitFor([&] { return s.TipOnServer(); })) << "no tip";
        for (const auto& period : kPeriods) {
            SCOPED_TRACE(period.pszKey);
            const std::vector<std::string> before = s.TipLines();
            XDo(std::string("key ") + period.pszKey);
            ASSERT_TRUE(WaitFor([&] { return doc.m_param.GetPeriod() == period.nPeriod; }));
            std::vector<std::string> want;
            EXPECT_TRUE(WaitFor([&] {
                want = s.pView->Data().MakeBarTip(ptClient.x, ptClient.y, s.pView->GetScrollPos());
                return tipShows(want);
            })) << "the tip reads " << (s.TipLines().empty() ? "nothing" : s.TipLines().front())
                << ", the bar under the pointer " << (want.empty() ? "nothing" : want.front());
            EXPECT_NE(want, before) << "the period's bar tells nothing new";
            const long long nRight = std::min<long long>(plot.right - s.pView->GetScrollPos(), s.rcView.width);
            std::vector<int> row;
            for (int x = ptClient.x + 10; x < nRight - 2; x += 5)
                row.push_back(x);
            ASSERT_GE(row.size(), 3u);
            Settle(s.pView);
            const wxImage crossed = s.Row();
            PointerToBoard();
            ASSERT_TRUE(WaitFor([&] { return !s.TipOnServer(); }));
            Settle(s.pView);
            const wxImage bare = s.Row();
            EXPECT_TRUE(std::all_of(row.begin(), row.end(), [&](int x) { return Inverted(crossed, bare, x); }))
                << "no cross at the pointer";
            PointerTo(ptRest);
            ASSERT_TRUE(WaitFor([&] { return tipShows(want); }));
        }
    }

    wxRect m_rcBoard;   // where the board stands once the chart has opened
};

// The chart's price tip and cross line belong to the pointer resting on the chart, whichever
// window has the keys (here the main window, as after a click on the board): they go when the
// pointer leaves the chart, for the board, for a window lying over the chart (the board, or
// another program's window, which the program knows nothing of), and when a dialog that the main
// window's keys open comes in front with the pointer still on the chart. While the pointer rests,
// W, M and D show the bar under it in the new period. The screen is read back from the X server
// through a connection of its own after every step.
TEST_F(ChartTipTest, TheTipAndTheCrossGoWhenThePointerLeavesOrADialogComesInFront)
{
    const SWay kWays[] = {
        {"the pointer leaves for the board", SWay::TO_BOARD, {}},
        {"the pointer moves onto the board lying over the chart", SWay::ONTO_BOARD_OVER, {}},
        {"the pointer moves onto another program's window lying over the chart", SWay::ONTO_OTHER_PROGRAM, {}},
        {"分割銘柄の検索 by Ctrl+B", SWay::KEYS, {"ctrl+b"}},
        {"ｽｸﾘｰﾆﾝｸﾞ[騰落率] from the 検索 menu", SWay::KEYS, {"alt+s", "t"}, true},
    };
    STipScene s;
    ASSERT_NO_FATAL_FAILURE(OpenScene(s));
    for (const SWay& way : kWays) {
        SCOPED_TRACE(way.pszName);
        TakeAwayByWay(s, way);
    }
    ThePeriodKeysShowTheBarUnderIt(s);
}

// A chart that opens under the resting pointer shows its first picture without the tip and the
// cross of that pointer; they come right after it. The chart is opened as the user opens it with
// the pointer resting on the board's tile, by Return, and events are let run one at a time until
// its first paint; the screen is read back through a connection of its own.
TEST_F(ChartTipTest, AChartOpeningUnderTheRestingPointerShowsItsPictureBeforeTheTip)
{
    GiveXFocus(m_board.m_pFrame);
    m_board.m_pView->GetCanvas()->SetFocus();
    MoveTo(0);
    XDo("key Return");
    wxEventLoopBase* pLoop = wxEventLoopBase::GetActive();
    ASSERT_NE(pLoop, nullptr);
    CChartView2* pView = nullptr;
    for (const auto start = std::chrono::steady_clock::now();
         !(pView && pView->m_nPaints > 0) && zbtest::WithinStateWait(start);) {
        pLoop->DispatchTimeout(10);
        if (!pView && Frame(0))
            pView = Frame(0)->GetView(0);
    }
    ASSERT_TRUE(pView && pView->m_nPaints > 0) << "the chart did not paint";
    SyncServer();
    auto* pTip = const_cast<CTipWindow*>(pView->GetTip());
    const wxPoint ptPointer = pView->ScreenToClient(wxGetMousePosition());
    const wxRect rcRow(pView->ClientToScreen(wxPoint(0, ptPointer.y)), wxSize(pView->GetClientSize().x, 1));
    const wxImage first = ServerImage(rcRow);
    EXPECT_FALSE(pTip->IsShown()) << "the tip came before the picture";
    EXPECT_FALSE(IsMappedForOthers(pTip)) << "the tip came before the picture";
    EXPECT_EQ(pView->Mouse().m_ptCross, CChartMouse::SPoint{}) << "the first picture holds the cross";

    const SViewRect& plot = pView->Data().m_rcPlot;
    ASSERT_TRUE(plot.Contains(ptPointer.x + pView->GetScrollPos(), ptPointer.y)) << "the chart opened away from the pointer";
    EXPECT_TRUE(WaitFor([&] { return IsMappedForOthers(pTip); })) << "no tip after the picture";
    std::vector<int> probes;
    for (int x = std::max<int>(plot.left - int(pView->GetScrollPos()), 0) + 4; x < ptPointer.x - 4; x += 13)
        probes.push_back(x);
    ASSERT_GE(probes.size(), 3u);
    EXPECT_TRUE(WaitFor([&] {
        const wxImage now = ServerImage(rcRow);
        return std::all_of(probes.begin(), probes.end(), [&](int x) { return Inverted(now, first, x); });
    })) << "no cross after the picture";
}

// A chart filling the screen (opened by a double click on the board, then maximised), the pointer
// resting at the four corners and on the four edges of its panes, and dragging to the bottom right
// corner: the tip, read back from the X server through a connection of its own, lies wholly on
// the screen and off the pointer. By the right and the bottom edge it stands left of or above
// the pointer (below and right of it, it ran past the screen's edge).
TEST_F(ChartTipTest, TheTipStaysOnTheScreenAtTheCornersAndEdgesOfAChartFillingIt)
{
    constexpr int kLong = 180000;   // far above what a loaded machine takes
    GiveXFocus(m_board.m_pFrame);
    MoveTo(0);
    XDo("click --repeat 2 --delay 80 1");
    ASSERT_TRUE(WaitFor([&] { return Slots().GetOpenCount() == 1; }, kLong));
    CChartFrame2* pFrame = Frame(0);
    ASSERT_TRUE(WaitFor([&] { return IsMappedOnScreen(pFrame); }, kLong));
    pFrame->Maximize();
    CChartView2* pView = pFrame->GetView(0);
    const wxSize screen = ServerScreenSize();
    const auto fills = [&] {
        const wxRect rc(pView->GetScreenPosition(), pView->GetClientSize());
        return rc.GetRight() >= screen.x - 40 && rc.GetBottom() >= screen.y - 80 && rc.x < 40 &&
               pView->Data().m_nClientHeight == pView->GetClientSize().y && pView->Picture().Width() == rc.width;
    };
    ASSERT_TRUE(WaitFor(fills, kLong)) << "the chart does not fill the screen";
    Settle(pView);
    CTipWindow* pTip = const_cast<CTipWindow*>(pView->GetTip());
    const long long scroll = pView->GetScrollPos();
    const SViewRect& plot = pView->Data().m_rcPlot;
    const wxSize client = pView->GetClientSize();
    const int l = int(std::max<long long>(plot.left - scroll, 0)) + 2;
    const int r = int(std::min<long long>(plot.right - scroll, client.x)) - 3;
    const int t = int(plot.top) + 2;
    const int b = std::min(int(plot.bottom), client.y) - 3;
    // The nearest point inward that has a tip (not on a gap between panes).
    const auto withTip = [&](wxPoint pt) {
        const int dy = pt.y > (t + b) / 2 ? -1 : 1;
        while (pView->Data().MakeBarTip(pt.x, pt.y, scroll).empty() && pt.y > t && pt.y < b)
            pt.y += dy;
        return pt;
    };
    const struct {
        const char* where;
        wxPoint pt;
    } kPlaces[] = {
        {"top left corner", {l, t}},        {"top right corner", {r, t}},
        {"bottom left corner", {l, b}},     {"bottom right corner", {r, b}},
        {"top edge", {(l + r) / 2, t}},     {"bottom edge", {(l + r) / 2, b}},
        {"left edge", {l, (t + b) / 2}},    {"right edge", {r, (t + b) / 2}},
    };
    const auto expectOnScreenOffPointer = [&](const wxPoint& ptPointer) {
        wxRect rcTip;
        ASSERT_TRUE(WaitFor([&] {
            rcTip = ServerRect(pTip);
            return pView->Mouse().m_ptMouse == CChartMouse::SPoint{ptPointer.x, ptPointer.y} && pTip->IsShown() &&
                   IsMappedForOthers(pTip) && rcTip == pTip->GetScreenRect();
        }, kLong)) << "no tip at the pointer";
        const wxPoint ptScreen = pView->ClientToScreen(ptPointer);
        EXPECT_TRUE(wxRect(screen).Contains(rcTip)) << "the tip at (" << rcTip.x << ", " << rcTip.y << ") "
                                                    << rcTip.width << "x" << rcTip.height << " leaves the screen";
        EXPECT_FALSE(rcTip.Contains(ptScreen)) << "the tip covers the pointer";
    };
    for (const auto& place : kPlaces) {
        SCOPED_TRACE(place.where);
        const wxPoint pt = withTip(place.pt);
        PointerTo(pView->ClientToScreen(pt));
        expectOnScreenOffPointer(pt);
    }
    SCOPED_TRACE("a drag from the middle to the bottom right corner");
    const wxPoint from = withTip(wxPoint((l + r) / 2, (t + b) / 2));
    const wxPoint to = withTip(wxPoint(r, b));
    PointerTo(pView->ClientToScreen(from));
    ASSERT_TRUE(WaitFor([&] { return pView->Mouse().m_ptMouse == CChartMouse::SPoint{from.x, from.y}; }, kLong));
    XDo("mousedown 1");
    ASSERT_TRUE(WaitFor([&] { return pView->Doc().m_bMouseDown; }, kLong));
    PointerTo(pView->ClientToScreen(to));
    expectOnScreenOffPointer(to);
    EXPECT_EQ(pTip->GetLines().size(), 3u) << "not the drag's tip";
    XDo("mouseup 1");
    EXPECT_TRUE(WaitFor([&] { return !pView->Doc().m_bMouseDown; }, kLong));
}

// The dialog bar's controls have the keys they use before the window does: Up and Down move the
// indicator and candle-width lists, not the price axis; the stock combo takes typed letters,
// Backspace and Return. A key that a focused list has no use for still acts on the chart. The
// lists are reached as a user reaches them: a click into the stock combo, then Tab.
TEST_F(ChartWindowTest, AFocusedDialogBarControlTakesTheKeysItUses)
{
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    pFrame->SetSize(0, 0, 1200, 500);
    GiveXFocus(pFrame);
    ASSERT_TRUE(WaitFor([&] { return pFrame->IsActive(); }));
    CChartView2* pView = pFrame->GetView(0);
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == pView; }));
    CChartDocData& doc = pView->Doc();
    CDlgCombo* pBar = pFrame->GetDialogBar()->GetCombo();
    const auto key = [](const std::string& keys) { XDo("key --delay 60 " + keys); };
    const auto click = [](const wxPoint& pt) {
        XDo("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y) + " click 1");
    };
    const auto inCode = [&] {
        wxWindow* pFocus = wxWindow::FindFocus();
        return pFocus && (pFocus == pBar->CodeCombo() || pFocus->GetParent() == pBar->CodeCombo());
    };
    // A click into the stock combo's edit, then Tab until the control has the focus.
    const auto tabTo = [&](wxWindow* pControl) {
        const wxRect rc = pBar->CodeCombo()->GetScreenRect();
        click(wxPoint(rc.x + 20, rc.y + rc.height / 2));
        ASSERT_TRUE(WaitFor(inCode)) << "the click left the stock combo without the focus";
        for (int n = 0; n < 12 && wxWindow::FindFocus() != pControl; ++n) {
            const wxWindow* pBefore = wxWindow::FindFocus();
            key("Tab");
            WaitFor([&] { return wxWindow::FindFocus() != pBefore; });
        }
        ASSERT_EQ(wxWindow::FindFocus(), pControl) << "Tab did not reach the control";
    };
    // The labels of the lists as the screen shows them.
    const auto labels = [&] {
        std::vector<wxImage> images;
        for (int id : {int(CDlgCombo::IDC_AREA_LABEL0), CDlgCombo::IDC_AREA_LABEL0 + 1, CDlgCombo::IDC_AREA_LABEL0 + 2,
                       CDlgCombo::IDC_AREA_LABEL0 + 3, int(CDlgCombo::IDC_WIDTH_LABEL)})
            images.push_back(ServerImage(pBar->FindWindow(id)->GetScreenRect()));
        return images;
    };

    doc.m_param.SetAreaKind(0, 2);
    pFrame->UpdateIndicatorCombos(doc);
    pFrame->UpdateViews(2);
    Settle(pView);
    const double top = doc.m_dScaleMax;
    const std::vector<wxImage> shown = labels();
    // Tab draws the labels once, as they were (not over themselves, bolder each time).
    ASSERT_NO_FATAL_FAILURE(tabTo(pBar->WidthCombo()));
    Pump(200);
    const std::vector<wxImage> after = labels();
    for (size_t n = 0; n < shown.size(); ++n) {
        ASSERT_TRUE(shown[n].IsOk() && after[n].IsOk());
        EXPECT_EQ(std::memcmp(shown[n].GetData(), after[n].GetData(), size_t(shown[n].GetWidth()) * shown[n].GetHeight() * 3), 0)
            << "label " << n << " changed after Tab";
    }
    // Up and Down keep the area (the price pane keeps its height and scale); the Page keys go to
    // the list's ends.
    const struct {
        const char* key;
        int nKind;
        bool bSameLayout;
    } kAreaKeys[] = {{"Down", 3, true}, {"Up", 2, true}, {"Page_Down", 8, true}, {"Page_Up", 0, false}};
    for (const auto& c : kAreaKeys) {
        SCOPED_TRACE(c.key);
        ASSERT_NO_FATAL_FAILURE(tabTo(pBar->AreaCombo(0)));
        key(c.key);
        EXPECT_TRUE(WaitFor([&] { return doc.m_param.GetAreaKind(0) == c.nKind; })) << doc.m_param.GetAreaKind(0);
        EXPECT_EQ(pBar->AreaCombo(0)->GetSelection(), c.nKind);
        // The choice made, the chart has the keys again.
        EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == pView; }));
        Pump(100);
        if (c.bSameLayout) {
            EXPECT_EQ(doc.m_dScaleMax, top);
        }
    }

    const int width = doc.m_param.m_nCandleWidth;
    ASSERT_NO_FATAL_FAILURE(tabTo(pBar->WidthCombo()));
    key("Down");
    EXPECT_TRUE(WaitFor([&] { return doc.m_param.m_nCandleWidth == width + 1; })) << doc.m_param.m_nCandleWidth;
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == pView; }));
    // Typing into the stock combo (Tab from the chart enters it): "w" and BackSpace are text
    // there, not the weekly chart and the previous chart; Return looks the typed code up.
    key("Tab");
    ASSERT_TRUE(WaitFor(inCode));
    key("w");
    EXPECT_TRUE(WaitFor([&] { return pBar->CodeCombo()->GetValue() == "w"; })) << pBar->CodeCombo()->GetValue();
    key("BackSpace 1 0 0 2");
    EXPECT_TRUE(WaitFor([&] { return pBar->CodeCombo()->GetValue() == "1002"; })) << pBar->CodeCombo()->GetValue();
    EXPECT_EQ(doc.m_param.GetPeriod(), 0);
    EXPECT_EQ(doc.m_strCode, "1000");
    key("Return");
    EXPECT_TRUE(WaitFor([&] { return doc.m_strCode == "1002"; })) << doc.m_strCode;
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == pView; }));

    // Insert means nothing to a list: it splits the chart as from the chart itself.
    ASSERT_NO_FATAL_FAILURE(tabTo(pBar->AreaCombo(0)));
    key("Insert");
    EXPECT_TRUE(WaitFor([&] { return pFrame->GetOtherView(pView) != nullptr; }));
    EXPECT_EQ(wxWindow::FindFocus(), pBar->AreaCombo(0));
    key("Insert");
    EXPECT_TRUE(WaitFor([&] { return pFrame->GetOtherView(pView) == nullptr; }));

    // A list opened by a click and closed by Escape has the keys as well: Down changes its
    // value, and the price pane, its axis among it, stays as the screen showed it.
    doc.m_param.SetAreaKind(0, 2);
    pFrame->UpdateIndicatorCombos(doc);
    pFrame->UpdateViews(2);
    Settle(pView);
    const auto pricePane = [&] {
        const CChartViewData& v = pView->Data();
        return ServerImage(wxRect(pView->ClientToScreen(wxPoint(0, int(v.m_rcPrice.top))),
                                  wxSize(pView->GetClientSize().x, int(v.m_rcPrice.Height()))));
    };
    // From the chart, which has the keys (Tab from the last list hands them back to it).
    const auto openAndEscape = [&](wxChoice* pList) {
        if (wxWindow::FindFocus() != pView) {
            ASSERT_NO_FATAL_FAILURE(tabTo(pBar->WidthCombo()));
            key("Tab");
        }
        ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == pView; }));
        const wxRect rc = pList->GetScreenRect();
        click(wxPoint(rc.x + rc.width / 2, rc.y + rc.height / 2));
        ASSERT_TRUE(WaitFor([] { return MappedPopupCount() > 0; })) << "the click opened no list";
        key("Escape");
        ASSERT_TRUE(WaitFor([] { return MappedPopupCount() == 0; })) << "Escape left the list open";
        Pump(200);
    };
    ASSERT_NO_FATAL_FAILURE(openAndEscape(pBar->AreaCombo(0)));
    const wxImage paneBefore = pricePane();
    const double topBefore = doc.m_dScaleMax;
    key("Down");
    EXPECT_TRUE(WaitFor([&] { return doc.m_param.GetAreaKind(0) == 3; })) << doc.m_param.GetAreaKind(0);
    EXPECT_EQ(pBar->AreaCombo(0)->GetSelection(), 3);
    Settle(pView);
    const wxImage paneAfter = pricePane();
    ASSERT_TRUE(paneBefore.IsOk() && paneAfter.IsOk() && paneBefore.GetSize() == paneAfter.GetSize());
    EXPECT_EQ(std::memcmp(paneBefore.GetData(), paneAfter.GetData(),
                          size_t(paneBefore.GetWidth()) * paneBefore.GetHeight() * 3), 0)
        << "the price pane changed on Down (scale top " << topBefore << " -> " << doc.m_dScaleMax << ")";
    const int nWidth = doc.m_param.m_nCandleWidth;
    ASSERT_NO_FATAL_FAILURE(openAndEscape(pBar->WidthCombo()));
    key("Down");
    EXPECT_TRUE(WaitFor([&] { return doc.m_param.m_nCandleWidth == nWidth + 1; })) << doc.m_param.m_nCandleWidth;
}

// A new candle width, the Ichimoku cloud and the volume pane keep the newest bar at the right.
TEST_F(ChartWindowTest, RelayoutKeepsTheNewestBarInView)
{
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    pFrame->SetSize(0, 0, 900, 600);
    CChartView2* pView = pFrame->GetView(0);
    Settle(pView);
    CChartDocData& doc = pView->Doc();
    const auto atNewest = [&] {
        return pView->GetScrollPos() == std::max<long long>(pView->Data().m_nScrollWidth - pView->GetClientSize().x, 0);
    };
    pView->ScrollToLatest();
    ASSERT_TRUE(atNewest());
    wxChoice* pWidth = pFrame->GetDialogBar()->GetCombo()->WidthCombo();
    for (int width : {10, 4}) {
        pWidth->SetSelection(width - 3);
        wxCommandEvent select(wxEVT_CHOICE, CDlgCombo::IDC_WIDTH_COMBO);
        select.SetInt(width - 3);
        select.SetEventObject(pWidth);
        pWidth->GetEventHandler()->ProcessEvent(select);
        ASSERT_EQ(doc.m_param.m_nCandleWidth, width);
        EXPECT_TRUE(atNewest()) << "width " << width;
    }
    for (int nId : {cmd::ID_SHOW_ICHIMOKU, cmd::ID_SHOW_VOLUME, cmd::ID_SHOW_VOLUME}) {
        wxCommandEvent command(wxEVT_MENU, nId);
        pFrame->GetEventHandler()->ProcessEvent(command);
        Settle(pView);
        EXPECT_TRUE(atNewest()) << nId;
    }
}

// Narrowing the window keeps the bars at its right edge (the newest bar, when the wide window
// showed the whole series), wherever the chart was scrolled to.
TEST_F(ChartWindowTest, NarrowingTheWindowKeepsTheBarsAtItsRightEdge)
{
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    const auto rightEdge = [pView] { return pView->GetScrollPos() + pView->GetClientSize().x; };
    pFrame->SetSize(0, 0, 1600, 600);
    Settle(pView);
    struct SStep { long long nScrollBack; int nWidth; };
    for (const SStep& step : {SStep{1000000, 640}, SStep{200, 500}}) {
        pView->ScrollTo(pView->GetScrollPos() - step.nScrollBack);
        const long long nEdge = std::min<long long>(rightEdge(), pView->Data().m_nScrollWidth);
        pFrame->SetSize(0, 0, step.nWidth, 600);
        Settle(pView);
        EXPECT_EQ(rightEdge(), nEdge) << step.nWidth;
    }
}

// A chart longer than its window shows the scroll bar along its bottom; the date labels under
// the plot are drawn whole above it. The pointer rests on the bar, where the bar shows at its
// full size: the server shows the labels' rows as the view drew them.
TEST_F(ChartWindowTest, TheDateLabelsShowWholeAboveTheScrollBar)
{
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    pFrame->SetSize(0, 0, 500, 400);
    CChartView2* pView = pFrame->GetView(0);
    Settle(pView);
    const CChartViewData& data = pView->Data();
    ASSERT_GT(data.m_nScrollWidth, pView->GetClientSize().x) << "no scroll bar to show";
    const wxRect window = pView->GetScreenRect();
    XDo("mousemove " + std::to_string(window.x + window.width / 2) + " " + std::to_string(window.GetBottom() - 1));
    Pump(500);
    Settle(pView);

    const wxSize client = pView->GetClientSize();
    ASSERT_EQ(data.m_nClientHeight, client.y) << "the layout is not of the view's size";
    // The labels' rows below the plot, down to the client area's end.
    const int nTop = data.m_rcPlot.bottom + 1, nHeight = std::min(data.m_nTextHeight, client.y - nTop);
    ASSERT_GT(nHeight, data.m_nTextHeight / 2);
    const wxImage band = ServerImage(wxRect(pView->ClientToScreen(wxPoint(0, nTop)), wxSize(client.x, nHeight)));
    const CPixelCanvas& picture = pView->Picture();
    ASSERT_EQ(picture.Height(), client.y);
    int nLabelPixels = 0, nCovered = 0, nFirstCoveredRow = -1;
    const std::uint32_t background = picture.Pixels()[static_cast<size_t>(nTop) * picture.Width()];
    for (int y = 0; y < nHeight; ++y)
        for (int x = 64; x < client.x - 64; ++x) {
            const std::uint32_t px = picture.Pixels()[static_cast<size_t>(nTop + y) * picture.Width() + x];
            nLabelPixels += px != background;
            if (At(band, x, y) != SRgb{int(px >> 16 & 0xFF), int(px >> 8 & 0xFF), int(px & 0xFF)} && nCovered++ == 0)
                nFirstCoveredRow = y;
        }
    EXPECT_GT(nLabelPixels, 0) << "no date label drawn";
    EXPECT_EQ(nCovered, 0) << "pixels of the date labels' " << nHeight << " rows not shown, the first in row "
                           << nFirstCoveredRow;
    XDo("mousemove 1599 1199");
}

// Counts the "表示領域の調整" boxes and answers each "この初期値は今回一時的に使用" unseen.
class CAreaResetCounter : public wxModalDialogHook {
public:
    CAreaResetCounter() { Register(); }
    int m_nShown = 0;

protected:
    int Enter(wxDialog* pDialog) override
    {
        if (!dynamic_cast<CDlgAreaReset*>(pDialog))
            return wxID_NONE;
        ++m_nShown;
        return wxID_CANCEL;
    }
};

// Made smaller through its window, as a window manager does it, passing through the sizes of its
// layout on the way, the chart lays itself out for the new size: what the server shows (read
// as another program reads it) is the view's picture of that size, with the price labels whole
// inside it and the newest bar at its right edge, and no box about the areas' room came. No
// paint is asked for by the test.
TEST_F(ChartWindowTest, AChartMadeSmallerThroughItsWindowShowsTheLayoutOfItsNewSize)
{
    CAreaResetCounter boxes;
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    pFrame->SetSize(0, 0, 1500, 1100);
    Settle(pView);
    const CChartViewData& data = pView->Data();
    ASSERT_EQ(pView->GetScrollPos() + pView->GetClientSize().x, data.m_nScrollWidth);
    XDo("mousemove 1599 1199");   // nothing hovers over the chart
    ASSERT_TRUE(PassThrough(pFrame, 1200, 120));
    ResizeThroughServer(pFrame, 1200, 800);
    // The screen without the bottom strip, where the toolkit's scroll bar fades in and out.
    const auto onScreen = [pView] {
        const wxSize size = pView->GetClientSize();
        return ServerImage(wxRect(pView->ClientToScreen(wxPoint(0, 0)), wxSize(size.x, size.y - 40)));
    };
    const auto differing = [pView](const wxImage& screen) {
        const CPixelCanvas& picture = pView->Picture();
        if (picture.Width() != pView->GetClientSize().x || picture.Height() != pView->GetClientSize().y)
            return -1;
        int n = 0;
        for (int y = 0; y < screen.GetHeight(); ++y)
            for (int x = 0; x < screen.GetWidth(); ++x) {
                const std::uint32_t px = picture.Pixels()[static_cast<size_t>(y) * picture.Width() + x];
                n += At(screen, x, y) != SRgb{int(px >> 16 & 0xFF), int(px >> 8 & 0xFF), int(px & 0xFF)};
            }
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return pFrame->GetSize() == wxSize(1200, 800); })) << pFrame->GetSize().x;
    Pump(300);
    int nDiffering = -1;
    WaitFor([&] { return (nDiffering = differing(onScreen())) == 0; });
    EXPECT_EQ(nDiffering, 0) << "the screen is not the view's picture of its size";
    const int cx = pView->GetClientSize().x;
    EXPECT_LE(cx, 1200);
    EXPECT_EQ(pView->GetScrollPos() + cx, data.m_nScrollWidth) << "the newest bar is not at the right edge";
    // The price labels stand right of the plot, inside the window.
    const long long labelsRight = data.m_rcPlot.right + data.m_nLabelWidth - pView->GetScrollPos();
    EXPECT_LE(labelsRight, cx);
    EXPECT_GT(data.m_rcPlot.right - pView->GetScrollPos(), cx / 2);
    EXPECT_EQ(boxes.m_nShown, 0) << "a box for a size the window passed through";
}

// The box "表示領域の調整" belongs to a final size that cannot hold the areas: a chart opening at
// an ordinary size, and a window that passes through a low height on its way to an ordinary one,
// keep their area heights and show no box; a window left at that low height shows it once.
TEST_F(ChartWindowTest, TheAreaResetBoxComesOnlyForAFinalSizeTooLowForTheAreas)
{
    CAreaResetCounter boxes;
    // Each opening at a size of its own (the window places kept per chart), and over the work area.
    m_board.m_pCore->m_settings.m_nWPosOpt = CChartFrame2::kWPosMask;
    CProfileStore store;
    for (const wxSize size : {wxSize(640, 480), wxSize(1200, 800), wxSize(900, 500), wxSize(-1, -1)}) {
        store.WriteInt("WPos", "C0cx", size.x);
        store.WriteInt("WPos", "C0cy", size.y);
        CChartFrame2* pFrame = Open("1001");
        ASSERT_NE(pFrame, nullptr);
        Pump(600);
        EXPECT_EQ(boxes.m_nShown, 0) << "opening at " << pFrame->GetSize().x << "x" << pFrame->GetSize().y;
        delete pFrame;
        Pump(100);
    }

    // Two indicator areas and the volume pane take 84 % of the height.
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    CChartParam& param = pView->Doc().m_param;
    for (int area = 0; area < 2; ++area) {
        param.SetAreaKind(area, CChartParam::KIND_RCI);
        param.SetAreaRatio(28, area);
    }
    param.SetVolRatio(28);
    ResizeThroughServer(pFrame, 900, 700);
    ASSERT_TRUE(WaitFor([&] { return pFrame->GetSize() == wxSize(900, 700); }));
    pFrame->UpdateViews(3);
    Pump(600);
    EXPECT_EQ(boxes.m_nShown, 0) << "room enough";
    // Through a low height, laid out, to an ordinary one, as one layout of the window.
    ASSERT_TRUE(PassThrough(pFrame, 900, 150));
    ResizeThroughServer(pFrame, 900, 650);
    ASSERT_TRUE(WaitFor([&] { return pFrame->GetSize() == wxSize(900, 650); }));
    Pump(600);
    EXPECT_EQ(boxes.m_nShown, 0) << "passing through a low height";
    EXPECT_EQ(param.GetAreaRatio(0), 28);
    // Left at the low height: the box, once, and the default heights.
    ResizeThroughServer(pFrame, 900, 150);
    ASSERT_TRUE(WaitFor([&] { return pFrame->GetSize() == wxSize(900, 150); }));
    Pump(600);
    EXPECT_EQ(boxes.m_nShown, 1) << "a final low height";
    EXPECT_EQ(param.GetAreaRatio(0), 12);
}

// Weekly and monthly charts are narrower than the daily one: nothing of it stays beside them in
// the picture the window shows.
TEST_F(ChartWindowTest, ANarrowerPeriodLeavesNothingOfTheWiderChartBesideIt)
{
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    pFrame->SetSize(0, 0, 1000, 600);
    CChartView2* pView = pFrame->GetView(0);
    Settle(pView);
    const SRgb outer = FromColorRef(pView->Doc().m_param.m_crBack);
    for (int nId : {cmd::ID_CHART_WEEK, cmd::ID_CHART_MONTH}) {
        wxCommandEvent command(wxEVT_MENU, nId);
        pFrame->GetEventHandler()->ProcessEvent(command);
        Settle(pView);
        const CPixelCanvas& picture = pView->Picture();
        const long long from = pView->Data().m_nScrollWidth - pView->GetScrollPos();
        ASSERT_LT(from, picture.Width() - 50) << "the chart is narrower than the window";
        int nStale = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (long long x = std::max(from, 0LL); x < picture.Width(); ++x) {
                const std::uint32_t px = picture.Pixels()[size_t(y) * size_t(picture.Width()) + size_t(x)];
                nStale += !(SRgb{int(px >> 16 & 0xFF), int(px >> 8 & 0xFF), int(px & 0xFF)} == outer);
            }
        EXPECT_EQ(nStale, 0) << nId;
    }
}

// An indicator chosen in the dialog bar whose labels are wider than the column ("-100" of RCI
// after MACD's "-10") widens the column.
TEST_F(ChartWindowTest, AnotherIndicatorsLabelsFitTheColumn)
{
    CProfileStore().WriteInt("Opt1", "day", CChartParam::KIND_MACD);
    CChartFrame2* pFrame = Open("1003");
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    Settle(pView);
    ASSERT_EQ(pView->Doc().m_param.GetAreaKind(0), CChartParam::KIND_MACD);
    wxChoice* pArea = pFrame->GetDialogBar()->GetCombo()->AreaCombo(0);
    pArea->SetSelection(CChartParam::KIND_RCI);
    wxCommandEvent select(wxEVT_CHOICE, CDlgCombo::IDC_AREA_COMBO0);
    select.SetInt(CChartParam::KIND_RCI);
    select.SetEventObject(pArea);
    pArea->GetEventHandler()->ProcessEvent(select);
    ASSERT_EQ(pView->Doc().m_param.GetAreaKind(0), CChartParam::KIND_RCI);
    Settle(pView);
    EXPECT_TRUE(pView->LabelsFit());
}

// A MACD area over wide swings draws every value of the bars in view inside the area, and its
// labels fit the column.
TEST_F(ChartWindowTest, MacdAreaDrawsEveryValueInsideItself)
{
    CProfileStore().WriteInt("Opt1", "day", CChartParam::KIND_MACD);
    CChartFrame2* pFrame = Open("1004");
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    const wxImage shown = Screen(pView);
    CChartViewData& v = pView->Data();
    CChartDocData& doc = pView->Doc();
    ASSERT_EQ(doc.m_param.GetAreaKind(0), CChartParam::KIND_MACD);
    CHistQuotes2 q = doc.m_quotes;
    const CChartPeriodParam& cur = doc.m_param.Cur();
    const int last = static_cast<int>(q.m_dqQuote.size()) - 1;
    ASSERT_TRUE(q.CalMACD(0, unsigned(last), cur.m_nEmaTerm0, cur.m_nEmaTerm1, cur.m_nSignalTerm, 0));
    const SRgb macd = FromColorRef(doc.m_param.m_crMacd[0]), signal = FromColorRef(doc.m_param.m_crMacd[1]);
    const long long scroll = pView->GetScrollPos();
    const SViewRect& rc = v.m_rcOpt[0];
    int nBars = 0, nOutside = 0, nUnseen = 0;
    double lo = 0, hi = 0;
    for (int i = 0; i <= last; ++i) {
        const long long x = v.BarCenterX(i) - scroll;
        const double value = q.m_work[2][size_t(i)];
        if (x < 1 || x + 1 >= std::min<long long>(shown.GetWidth(), v.m_rcPlot.right - scroll) || !CChartViewData::HasValue(value))
            continue;
        ++nBars;
        lo = std::min(lo, value);
        hi = std::max(hi, value);
        const int y = v.ValueToY(0, value);
        if (y < rc.top || y >= rc.bottom) {
            ++nOutside;
            continue;
        }
        bool seen = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (y + dy >= 0 && y + dy < shown.GetHeight()) {
                    const SRgb c = At(shown, x + dx, y + dy);
                    seen = seen || c == macd || c == signal;
                }
        nUnseen += !seen;
    }
    EXPECT_GT(nBars, 50);
    EXPECT_LT(lo, -10);   // beyond the default scale on both sides
    EXPECT_GT(hi, 10);
    EXPECT_EQ(nOutside, 0);
    EXPECT_EQ(nUnseen, 0);
    EXPECT_TRUE(pView->LabelsFit());
}

TEST_F(ChartWindowTest, CandlesVolumeAreasAndMaskingScriptPensOnScreen)
{
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    CChartDocData& doc = pView->Doc();
    CChartParam& param = doc.m_param;
    param.m_crYosen = 0x0000FF;   // up bodies red
    param.m_crInsen = 0xFF0000;   // down bodies blue
    param.m_crVol = 0x00C0C0;
    param.m_crBackOpt[0] = 0xE0FFE0;
    param.SetDispIdou(false, 20);
    param.m_nCandleWidth = 9;
    const int last = static_cast<int>(doc.m_quotes.m_dqQuote.size()) - 1;
    // A full-height script bar in mask mode over the last candle and one over empty plot.
    auto pen = std::make_unique<CStdPenData>();
    pen->m_nArea = CChartViewData::PANE_PRICE;
    pen->m_nPattern = CStdPenData::PATTERN_FULL_BAR;
    pen->m_nRop = 9;
    pen->m_nWidth = 1;
    pen->m_bars.resize(size_t(last) + 1);
    pen->m_bars[size_t(last)] = {NO_VALUE_MARK, NO_VALUE_MARK, 1, 0x00FF00};
    doc.m_pens.m_std[0] = std::move(pen);
    doc.m_bScriptOn = true;
    // A new candle width; a new series (hint 1) would run the chart's script again, and with
    // none to run the pens would go.
    pFrame->UpdateViews(2);
    const wxImage img = Screen(pView);
    CChartViewData& v = pView->Data();
    const long long scroll = pView->GetScrollPos();

    const CQuoteRec& bar = doc.m_quotes.m_dqQuote[size_t(last) - 1];
    const long long x = v.BarLeftX(last - 1) + 2 - scroll;
    const int yMid = v.ValueToY(4, (bar.open + bar.close) / 2);
    EXPECT_EQ(At(img, x, yMid), FromColorRef(bar.close > bar.open ? param.m_crYosen : param.m_crInsen));
    // The volume bar of that bar, and area 0's background above its grid.
    EXPECT_EQ(At(img, x, v.m_rcVolume.bottom - 2), FromColorRef(param.m_crVol));
    EXPECT_EQ(At(img, v.m_rcPlot.left + 3 - scroll < 0 ? 3 : x, v.m_rcOpt[0].top + 3), FromColorRef(param.m_crBackOpt[0]));
    // The mask pen: green over the white plot, green & body colour over the candle.
    const long long xPen = v.BarCenterX(last) - scroll;
    const CQuoteRec& lastBar = doc.m_quotes.m_dqQuote[size_t(last)];
    const unsigned body = lastBar.close > lastBar.open ? param.m_crYosen : param.m_crInsen;
    EXPECT_EQ(At(img, xPen, v.m_rcPrice.top + 3), FromColorRef(0x00FF00 & param.m_crBackVal));
    EXPECT_EQ(At(img, xPen, v.ValueToY(4, (lastBar.open + lastBar.close) / 2)), FromColorRef(0x00FF00 & body));
}

TEST_F(ChartWindowTest, EveryPriceOverlayShowsInThePricePane)
{
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    CChartParam& param = pView->Doc().m_param;
    for (std::uint32_t* word : {&param.m_dwLine, &param.m_dwIdou, &param.m_dwBolinger, &param.m_dwPivot, &param.m_dwIchimoku})
        *word = 0xFFFFFFFFu;
    // The band's mean would lie exactly under the 25-bar average otherwise.
    param.Cur().m_nBolingerTerm = 20;
    // Colours no other element uses, one per overlay.
    const struct {
        const char* what;
        unsigned* colour;
    } overlays[] = {
        {"tenkan", &param.m_crTenkan},       {"kijun", &param.m_crKijyun},      {"cloud", &param.m_crKumo2},
        {"pivot D", &param.m_crPivot[0]},    {"pivot I", &param.m_crPivot[5]},  {"Bollinger mean", &param.m_crBolingerAve},
        {"average 1", &param.m_crIdou[0]},   {"average 3", &param.m_crIdou[2]}, {"close line", &param.m_crLine},
    };
    for (size_t k = 0; k < std::size(overlays); ++k)
        *overlays[k].colour = 0x0A0000u * static_cast<unsigned>(k + 1) + 0x000C03u * static_cast<unsigned>(k + 2) + 0x300000;
    pFrame->UpdateViews(1);
    const wxImage img = Screen(pView);
    const SViewRect rc = pView->Data().m_rcPrice;
    for (const auto& o : overlays) {
        int n = 0;
        for (int y = rc.top + 1; y < rc.bottom - 1; ++y)
            for (int x = 0; x < img.GetWidth() - pView->Data().m_nLabelWidth; ++x)
                n += At(img, x, y) == FromColorRef(*o.colour);
        EXPECT_GT(n, 10) << o.what;
    }
}

TEST_F(ChartWindowTest, EachIndicatorKindDrawsInItsArea)
{
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    CChartDocData& doc = pView->Doc();
    for (int kind = 1; kind <= CChartParam::kMaxKind; ++kind) {
        doc.m_param.SetAreaKind(0, static_cast<unsigned>(kind));
        doc.m_param.m_crBackOpt[0] = 0xFFFFFF;
        pFrame->UpdateViews(2);
        const wxImage img = Screen(pView);
        const SViewRect rc = pView->Data().m_rcOpt[0];
        // Something besides background and grid is drawn inside the area.
        int nInk = 0;
        for (int y = rc.top + 2; y < rc.bottom - 2; ++y)
            for (int x = 0; x < img.GetWidth() - pView->Data().m_nLabelWidth; ++x) {
                const SRgb c = At(img, x, y);
                nInk += !(c == SRgb{255, 255, 255}) && !(c == FromColorRef(doc.m_param.m_crSubScale)) && !(c == SRgb{0, 0, 0});
            }
        EXPECT_GT(nInk, 20) << "kind " << kind;
    }
}

TEST_F(ChartWindowTest, ScrollSplitAndTheStockCombo)
{
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    pFrame->SetSize(900, 600);
    CChartView2* pView = pFrame->GetView(0);
    Settle(pView);
    pView->ScrollToLatest();
    const long long latest = pView->GetScrollPos();
    EXPECT_GT(latest, 0);
    pView->ScrollTo(0);
    EXPECT_EQ(pView->GetScrollPos(), 0);
    const wxImage img = Screen(pView);
    CChartDocData& doc = pView->Doc();
    const CQuoteRec& first = doc.m_quotes.m_dqQuote[0];
    const CChartViewData& v = pView->Data();
    const unsigned body = first.close > first.open ? doc.m_param.m_crYosen : doc.m_param.m_crInsen;
    // The first candle's outline is on screen at the strip's left margin.
    EXPECT_EQ(At(img, v.BarLeftX(0) + (v.CandleWidth() % 2 == 0), v.ValueToY(4, (first.open + first.close) / 2)),
              FromColorRef(first.close > first.open ? doc.m_param.m_crHige : body));

    pFrame->ToggleSplit(300);
    ASSERT_NE(pFrame->GetOtherView(pView), nullptr);
    Settle(pFrame->GetOtherView(pView));
    EXPECT_GT(pFrame->GetOtherView(pView)->m_nPaints, 0);
    pFrame->ToggleSplit(0);
    Pump();
    EXPECT_EQ(pFrame->GetOtherView(pView), nullptr);

    CDlgCombo* pCombo = pFrame->GetDialogBar()->GetCombo();
    pCombo->CodeCombo()->SetValue("1002:xyz");
    pCombo->LookupCode();
    EXPECT_EQ(doc.m_strCode, "1002");
    EXPECT_EQ(doc.m_nListIndex, 2);
    EXPECT_EQ(pCombo->CodeCombo()->GetSelection(), 2);
    pCombo->CodeCombo()->SetValue("9999");
    pCombo->LookupCode();
    EXPECT_EQ(m_board.m_ui.Messages().back(), "9999 は見つかりませんでした");
    EXPECT_EQ(doc.m_strCode, "1002");
    EXPECT_EQ(pCombo->CodeCombo()->GetSelection(), 2);
    // A stock without bars fails to load: the entry of the chart on screen is shown again.
    pCombo->CodeCombo()->SetSelection(5);
    wxCommandEvent select(wxEVT_COMBOBOX, CDlgCombo::IDC_CODE_COMBO);
    select.SetInt(5);
    pCombo->CodeCombo()->GetEventHandler()->ProcessEvent(select);
    EXPECT_EQ(doc.m_strCode, "1002");
    EXPECT_EQ(pCombo->CodeCombo()->GetSelection(), 2);
}

TEST_F(ChartWindowTest, NarrowDialogBarScrollsItsControls)
{
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    CMyDialogBar* pBar = pFrame->GetDialogBar();
    pFrame->SetSize(1900, 500);
    Pump(200);
    pBar->UpdateScrollButtons();
    EXPECT_FALSE(pBar->ShiftLeftButton()->IsEnabled());
    EXPECT_FALSE(pBar->ShiftRightButton()->IsEnabled());

    pFrame->SetSize(400, 500);
    Pump(200);
    pBar->UpdateScrollButtons();
    EXPECT_TRUE(pBar->ShiftLeftButton()->IsEnabled());
    EXPECT_FALSE(pBar->ShiftRightButton()->IsEnabled());
    const int x0 = pBar->GetCombo()->WidthCombo()->GetPosition().x;
    wxCommandEvent click(wxEVT_BUTTON, CMyDialogBar::IDC_SHIFT_LEFT);
    pBar->ShiftLeftButton()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(pBar->GetCombo()->m_nShiftStep, 1);
    EXPECT_EQ(pBar->GetCombo()->WidthCombo()->GetPosition().x, x0 - pBar->GetCombo()->m_nShiftOffset[1]);
    EXPECT_TRUE(pBar->ShiftRightButton()->IsEnabled());
    wxCommandEvent back(wxEVT_BUTTON, CMyDialogBar::IDC_SHIFT_RIGHT);
    pBar->ShiftRightButton()->GetEventHandler()->ProcessEvent(back);
    EXPECT_EQ(pBar->GetCombo()->m_nShiftStep, 0);
    EXPECT_EQ(pBar->GetCombo()->WidthCombo()->GetPosition().x, x0);
    EXPECT_FALSE(pBar->ShiftRightButton()->IsEnabled());
}

// A later chart's bar is built from the sizes the first bar measured: its controls stand where
// the first one's do, and each still holds its whole text.
TEST_F(ChartWindowTest, EveryChartsDialogBarHasTheFirstOnesLayout)
{
    CChartFrame2* pFirst = Open("1000");
    CChartFrame2* pSecond = Open("1001");
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    Pump(100);
    CMyDialogBar* pBars[2] = {pFirst->GetDialogBar(), pSecond->GetDialogBar()};
    const wxWindowList& first = pBars[0]->GetCombo()->GetChildren();
    const wxWindowList& second = pBars[1]->GetCombo()->GetChildren();
    ASSERT_EQ(first.size(), second.size());
    for (auto a = first.begin(), b = second.begin(); a != first.end(); ++a, ++b) {
        EXPECT_EQ((*a)->GetId(), (*b)->GetId());
        EXPECT_EQ((*a)->GetRect(), (*b)->GetRect()) << "control " << (*a)->GetId();
        EXPECT_GE((*b)->GetSize().y, (*b)->GetBestSize().y) << "control " << (*b)->GetId();
        if (auto* pLabel = dynamic_cast<wxStaticText*>(*b)) {
            EXPECT_GE(pLabel->GetSize().x, pLabel->GetBestSize().x) << "control " << pLabel->GetId();
        }
    }
    EXPECT_EQ(pBars[0]->GetCombo()->m_nShiftOffset, pBars[1]->GetCombo()->m_nShiftOffset);
    EXPECT_EQ(pBars[0]->ShiftLeftButton()->GetRect(), pBars[1]->ShiftLeftButton()->GetRect());
    EXPECT_EQ(pBars[0]->GetSize().y, pBars[1]->GetSize().y);
    EXPECT_GE(pBars[1]->GetSize().y, pBars[1]->GetCombo()->CodeCombo()->GetBestSize().y);
}

// The start's warm-up works where nobody sees it: the screen beside the board stays as it was
// and no window is left behind.
TEST_F(ChartWindowTest, TheWarmUpLeavesTheScreenAsItWas)
{
    const wxRect corner(0, 0, 64, 64);
    ASSERT_FALSE(m_board.m_pFrame->GetScreenRect().Intersects(corner));
    Pump(100);
    const wxImage before = ScreenImage(corner);
    const size_t nWindows = wxTopLevelWindows.size();
    CChartFrame2::WarmUp();
    Pump(300);
    EXPECT_EQ(wxTopLevelWindows.size(), nWindows);
    const wxImage after = ScreenImage(corner);
    for (int y = 0; y < corner.height; y += 8)
        for (int x = 0; x < corner.width; x += 8)
            EXPECT_EQ(At(after, x, y), At(before, x, y)) << x << "," << y;
}

namespace {

// Pages the process has taken from the system so far (minor page faults).
long PagesTaken()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

}  // namespace

// A chart opened after another has closed draws its picture into memory the program already
// has: a fresh page for each 4 KB of a window-sized picture made every later open slow. The
// windows span two screens' width, larger than any window before them in the process. A window
// manager fits a new window into the screen, so each is made that wide once it is shown.
TEST_F(ChartWindowTest, ALaterChartDrawsIntoMemoryAnEarlierOneHad)
{
    const char* const codes[] = {"1000", "1001", "1002"};
    for (int n = 0; n < 3; ++n) {
        CChartFrame2* pFrame = Open(codes[n]);
        ASSERT_NE(pFrame, nullptr);
        pFrame->SetSize(0, 0, 320, 240);
        CChartView2* pView = pFrame->GetView(0);
        pFrame->Show();
        ASSERT_TRUE(WaitFor([&] { return IsMappedOnScreen(pFrame) && pView->m_nPaints > 0; })) << codes[n];
        Pump(100);
        const long nBefore = PagesTaken();
        pFrame->SetSize(0, 0, 3000, 1100);
        ASSERT_TRUE(WaitFor([&] { return pView->Picture().Width() > 2900; })) << codes[n];
        const long nTaken = PagesTaken() - nBefore;
        const long nPicturePages = long(pView->Picture().Width()) * pView->Picture().Height() * 4 / 4096;
        ASSERT_GT(nPicturePages, 2000) << "a picture wider than the screen";
        if (n > 0) {   // the first one takes its memory from the system
            EXPECT_LT(nTaken, nPicturePages / 4) << codes[n] << ": " << nTaken << " pages for a picture of " << nPicturePages;
        }
        pFrame->Close(true);
        ASSERT_TRUE(WaitFor([&] { return Slots().GetOpenCount() == 0; })) << codes[n];
    }
}

TEST_F(ChartWindowTest, WindowPlacesPerSlot)
{
    CWindowPos::SScreen screen;
    screen.rcWork = {0, 30, 1600, 900};
    screen.nVirtualWidth = 1600;
    screen.nVirtualHeight = 900;
    screen.nCaptionHeight = 23;
    // The option on without stored keys: the work area's origin and size.
    CWindowPos::SPlace place = CChartFrame2::PlaceFor(0, CChartFrame2::kWPosMask, screen);
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 30);
    EXPECT_EQ(place.cx, 1600);
    EXPECT_EQ(place.cy, 870);
    // The option off: slot 3 cascades three captions down and right.
    place = CChartFrame2::PlaceFor(3, 0, screen);
    EXPECT_EQ(place.x, 69);
    EXPECT_EQ(place.y, 30 + 69);
    EXPECT_EQ(place.cx, 1600);
    // Stored keys of slot 2 are used, and written back when the window closes.
    CProfileStore store;
    store.WriteInt("WPos", "C2x", 100);
    store.WriteInt("WPos", "C2y", 120);
    store.WriteInt("WPos", "C2cx", 700);
    store.WriteInt("WPos", "C2cy", 500);
    place = CChartFrame2::PlaceFor(2, CChartFrame2::kWPosMask, screen);
    EXPECT_EQ(place.x, 100);
    EXPECT_EQ(place.cx, 700);

    m_board.m_pCore->m_settings.m_nWPosOpt = CChartFrame2::kWPosMask;
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    // The place is the window's frame as the window manager puts it, its border included.
    pFrame->SetSize(150, 160, 640, 480);
    Pump(300);
    const wxRect rcShown = pFrame->GetRect();
    EXPECT_EQ(rcShown.GetPosition(), wxPoint(150, 160));
    pFrame->Close(true);
    WaitFor([&] { return Slots().GetOpenCount() == 0; });
    EXPECT_EQ(Slots().GetOpenCount(), 0);
    const wxRect rcStored(CProfileStore().GetInt("WPos", "C0x", -1), CProfileStore().GetInt("WPos", "C0y", -1),
                          CProfileStore().GetInt("WPos", "C0cx", -1), CProfileStore().GetInt("WPos", "C0cy", -1));
    EXPECT_EQ(rcStored, rcShown);
    // Opened again, the chart takes that place, and closing it keeps it.
    pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    EXPECT_TRUE(WaitFor([&] { return pFrame->GetRect() == rcStored; })) << pFrame->GetRect().width << "x" << pFrame->GetRect().height;
    pFrame->Close(true);
    WaitFor([&] { return Slots().GetOpenCount() == 0; });
    EXPECT_EQ(CProfileStore().GetInt("WPos", "C0cy", -1), rcStored.height);
}

}  // namespace

// The back-test wizard from the chart's menu: opened in the folder of the last chart script,
// kept while closed, and opened again with new settings and the user's routines.
TEST_F(ChartWindowTest, WizardOpensFromTheChartMenuAndKeepsTheUsersRoutines)
{
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    pView->Doc().m_param.m_strScriptDir = m_home.File("scripts");
    wxCommandEvent wizard(wxEVT_MENU, cmd::ID_SCRIPT_WIZARD);
    pFrame->GetEventHandler()->ProcessEvent(wizard);
    CDlgScriptWz* pWz = pView->GetScriptWizard();
    ASSERT_NE(pWz, nullptr);
    EXPECT_TRUE(pWz->IsShown());
    EXPECT_EQ(pWz->m_strFolder, m_home.File("scripts"));

    pWz->m_cnd[1].strCalc = "ZBCalRSI hChart ,9, aData1";
    pWz->m_strUserLog = "    CreateUserLog = \"x\"";
    Click(pWz->FindWindow(wxID_CANCEL));
    EXPECT_FALSE(pWz->IsShown());
    pFrame->GetEventHandler()->ProcessEvent(wizard);
    EXPECT_EQ(pView->GetScriptWizard(), pWz);
    EXPECT_TRUE(pWz->IsShown());
    EXPECT_EQ(pWz->m_cnd[1].strCalc, "") << "a new window starts with cleared areas";
    EXPECT_EQ(pWz->m_strUserLog, "    CreateUserLog = \"x\"");
}
