// The lists of every stock of a full board (4,000 stocks), as the user meets them: the stock
// combo of a chart opened from the board with a double click, the stock list of the company
// window opened from a tile's popup, and the code lists of the chart's compare dialog. Each holds
// every stock in the board's order and takes the user's keys: a typed code and Enter, Down to the
// next stock, Escape closing an open list and nothing else.
#include "board/DlgCoInfo.h"
#include "board/XDisplay.h"
#include "chart/BoardChartsTest.h"
#include "chart/ChartFixture.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartScreen.h"
#include "chart/ChartView2.h"
#include "chart/DlgCmpChart.h"
#include "chart/DlgCombo.h"
#include "chart/MyDialogBar.h"
#include "db/hist/HistDB.h"
#include "platform/ui/EntryCombo.h"
#include "res/ChartCommandIds.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/vlbox.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kStocks = 4000;

using zbtest::ClickAt;
using zbtest::PointerAt;
using zbtest::PumpEvents;
using zbtest::XStep;

using zbtest::WaitFor;

// How long a click is given to reach its control before it is given again: a click that
// missed is told from one that is slow to arrive only by time, so this is long too.
constexpr int kClickArrivesMs = 60000;

// Looks at the first event of a window of kind Window as it is being made: whether the busy
// pointer shows, and how often the board has painted by then.
template <class Window>
class CFirstEventOf : public wxEventFilter {
public:
    explicit CFirstEventOf(const CZembraxView& board) : m_board(board) { wxEvtHandler::AddFilter(this); }
    ~CFirstEventOf() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (!m_bSeen && dynamic_cast<Window*>(event.GetEventObject())) {
            m_bSeen = true;
            m_bBusy = wxIsBusy();
            m_nBoardPaints = m_board.m_nPaints;
        }
        return Event_Skip;
    }
    bool m_bSeen = false, m_bBusy = false;
    int m_nBoardPaints = 0;

private:
    const CZembraxView& m_board;
};

// Clicks the control until it has the keys: on a loaded machine a click given while the window
// manager still places the window it lies in can land where the control was a moment before.
template <class Pred>
bool ClickInto(const wxWindow& control, Pred hasKeys)
{
    for (int nTry = 0; nTry < 3; ++nTry) {
        ClickAt(control.GetScreenRect());
        if (WaitFor(hasKeys, kClickArrivesMs))
            return true;
    }
    return false;
}

// Stocks of the board with bars to show: the first, and two in the middle, one after the other.
const char* const kCharted[] = {"1000", "3001", "3002"};

class FullBoardListsTest : public zbtest::BoardChartsTest {
protected:
    FullBoardListsTest()
        : BoardChartsTest(kStocks, [](CHistDB& hist) {
              for (const char* pszCode : kCharted)
                  zbtest::AddHistBars(hist, pszCode, 200, [](int i) {
                      const double c = 1000.0 + 3 * i + (i % 7) * 4;
                      return zbtest::SFixtureBar{c - 6, c + 12, c - 12, c, 1000LL * (i % 10 + 1)};
                  });
          })
    {
    }

    // The board's entry n as a list shows it: code, ":" and name.
    std::string BoardEntry(int n) const
    {
        const auto& entry = m_board.m_pDoc->m_BordData[size_t(n)];
        return entry.m_code + ":" + entry.m_name;
    }

    // A list's entries are the board's stocks in the board's order.
    template <class List>
    void ExpectEveryBoardStock(const List& list)
    {
        ASSERT_EQ(list.GetCount(), unsigned(kStocks));
        for (int n = 0; n < kStocks; ++n)
            ASSERT_EQ(list.GetString(unsigned(n)).utf8_string(), BoardEntry(n)) << "entry " << n;
    }

    // Opens the company window of tile t through its popup's "簡易企業情報"; fnBefore runs just
    // before the command.
    CDlgCoInfo* OpenCoInfo(int nTile, const std::function<void()>& fnBefore = {})
    {
        const SBordRect rc = CBordLayout::InnerRect(nTile);
        PointerAt(m_board.m_pView->GetCanvas()->ClientToScreen(
            wxPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2)));
        PumpEvents(60);
        bool bChosen = false;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            auto* pMenu = const_cast<wxMenu*>(m_board.m_pView->GetOpenMenu());
            if (!pMenu || bChosen)
                return;
            bChosen = true;
            if (fnBefore)
                fnBefore();
            pMenu->SendEvent(cmd::ID_CO_INFO);
            std::system("xdotool key Escape");
        });
        timer.Start(100);
        for (int nTry = 0; nTry < 3 && !bChosen; ++nTry) {
            XStep("click 3");
            WaitFor([&] { return bChosen && !m_board.m_pView->GetOpenMenu(); }, kClickArrivesMs);
        }
        timer.Stop();
        WaitFor([&] { return m_board.m_pView->GetCoInfo() && m_board.m_pView->GetCoInfo()->IsShownOnScreen(); });
        return m_board.m_pView->GetCoInfo();
    }
};

}  // namespace

TEST_F(FullBoardListsTest, ChartStockComboHoldsTheBoardAndTakesATypedCodeAndDown)
{
    // The chart's view is made under the busy pointer, over a board drawn again.
    CFirstEventOf<CChartView2> first(*m_board.m_pView);
    const int nPaintsBefore = m_board.m_pView->m_nPaints;
    CChartFrame2* pFrame = OpenByDoubleClick(0);
    ASSERT_NE(pFrame, nullptr);
    ASSERT_TRUE(first.m_bSeen);
    EXPECT_TRUE(first.m_bBusy);
    EXPECT_GT(first.m_nBoardPaints, nPaintsBefore);
    CChartView2* pView = pFrame->GetView(0);
    CChartDocData& doc = pView->Doc();
    auto* pCode = pFrame->GetDialogBar()->GetCombo()->CodeCombo();
    ASSERT_TRUE(WaitFor([&] { return pFrame->IsShownOnScreen() && wxWindow::FindFocus() == pView; }));
    // Where the window manager shows it, as the clicks below find it.
    pFrame->SetSize(0, 0, 1200, 500);
    ASSERT_TRUE(WaitUntilFramedAt(pFrame, wxPoint(0, 0)));
    ExpectEveryBoardStock(*pCode);
    EXPECT_EQ(pCode->GetSelection(), 0);
    EXPECT_EQ(pCode->GetValue().utf8_string(), BoardEntry(0));
    const auto inCode = [&] {
        wxWindow* pFocus = wxWindow::FindFocus();
        return pFocus && (pFocus == pCode || pFocus->GetParent() == pCode);
    };

    // A code typed over the entry and Enter: that stock is shown and chosen in the list, and the
    // chart has the keys again.
    ASSERT_TRUE(ClickInto(*pCode, inCode));
    XStep("key --delay 40 ctrl+a 3 0 0 1 Return");
    EXPECT_TRUE(WaitFor([&] { return doc.m_strCode == "3001"; })) << doc.m_strCode;
    EXPECT_EQ(pCode->GetSelection(), 2001);
    EXPECT_EQ(pCode->GetValue().utf8_string(), BoardEntry(2001));
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == pView; }));

    // Down in the combo: the next stock of the board, and the chart has the keys again.
    ASSERT_TRUE(ClickInto(*pCode, inCode));
    XStep("key Down");
    EXPECT_TRUE(WaitFor([&] { return doc.m_strCode == "3002"; })) << doc.m_strCode;
    EXPECT_EQ(pCode->GetSelection(), 2002);
    EXPECT_EQ(pCode->GetValue().utf8_string(), BoardEntry(2002));
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == pView; }));

    // The list opened from the keyboard starts at the stock shown; Up and Enter choose the one
    // before, and the chart takes none of these keys for itself.
    const double top = doc.m_dScaleMax;
    ASSERT_TRUE(ClickInto(*pCode, inCode));
    XStep("key alt+Down");
    ASSERT_TRUE(WaitFor([] { return MappedPopupCount() > 0; }));
    XStep("key --delay 100 Up Return");
    EXPECT_TRUE(WaitFor([&] { return doc.m_strCode == "3001"; })) << doc.m_strCode;
    EXPECT_TRUE(WaitFor([] { return MappedPopupCount() == 0; }));
    EXPECT_EQ(pCode->GetSelection(), 2001);
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == pView; }));
    EXPECT_EQ(doc.m_dScaleMax, top);
    ExpectEveryBoardStock(*pCode);
}

TEST_F(FullBoardListsTest, CompanyWindowStockListHoldsTheBoardAndTakesDown)
{
    // While the window is made, the busy pointer shows over a board drawn again since the
    // command came (a popup menu over it would stay there until the window was up).
    CFirstEventOf<CDlgCoInfo> first(*m_board.m_pView);
    int nPaintsAtCommand = 0;
    CDlgCoInfo* pDlg = OpenCoInfo(1, [&] { nPaintsAtCommand = m_board.m_pView->m_nPaints; });
    ASSERT_NE(pDlg, nullptr);
    ASSERT_TRUE(first.m_bSeen);
    EXPECT_TRUE(first.m_bBusy);
    EXPECT_GT(first.m_nBoardPaints, nPaintsAtCommand);
    EXPECT_FALSE(wxIsBusy());
    CEntryCombo* pList = pDlg->GetStockList();
    wxWindow* pListWindow = pList;
    EXPECT_EQ(pDlg->GetTitle().utf8_string(), BoardEntry(1));
    ExpectEveryBoardStock(*pList);
    EXPECT_EQ(pList->GetSelection(), 1);

    // The list opened with a click, Down and Enter: the next stock of the board.
    ClickAt(pListWindow->GetScreenRect());
    ASSERT_TRUE(WaitFor([] { return MappedPopupCount() > 0; }));
    // The screen shows the open list's rows: the chosen one marked, the others' texts below it.
    wxWindow* pRows = pList->GetPopupControl()->GetControl();
    const int nRow = pRows->GetCharHeight() + 2;
    const wxRect rcRows = pRows->GetScreenRect();
    const wxColour mark = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const auto count = [](const wxImage& img, const std::function<bool(const wxColour&)>& is) {
        int n = 0;
        for (int y = 0; y < img.GetHeight(); ++y)
            for (int x = 0; x < img.GetWidth(); ++x)
                n += is(wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)));
        return n;
    };
    EXPECT_TRUE(WaitFor([&] {
        const wxImage chosen = ServerImage(wxRect(rcRows.x + 2, rcRows.y + 2, rcRows.width - 4, nRow - 2));
        const wxImage below = ServerImage(wxRect(rcRows.x + 2, rcRows.y + nRow + 1, rcRows.width - 4, 5 * nRow));
        return count(chosen, [&](const wxColour& c) { return c == mark; }) > chosen.GetWidth() * 2 &&
               count(below, [](const wxColour& c) { return c.Red() + c.Green() + c.Blue() < 200; }) > 50;
    }, 3000));
    XStep("key --delay 100 Down Return");
    EXPECT_TRUE(WaitFor([&] { return pDlg->GetTitle().utf8_string() == BoardEntry(2); })) << pDlg->GetTitle();
    EXPECT_TRUE(WaitFor([] { return MappedPopupCount() == 0; }));
    // Down with the list closed and its control focused: the next one again.
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == pListWindow; }));
    XStep("key Down");
    EXPECT_TRUE(WaitFor([&] { return pDlg->GetTitle().utf8_string() == BoardEntry(3); })) << pDlg->GetTitle();
    // End and Home: the board's last and first stocks.
    const struct {
        const char* key;
        int nEntry;
    } kEnds[] = {{"End", kStocks - 1}, {"Home", 0}, {"Page_Down", 30}, {"Up", 29}};
    for (const auto& c : kEnds) {
        XStep(std::string("key ") + c.key);
        EXPECT_TRUE(WaitFor([&] { return pDlg->GetTitle().utf8_string() == BoardEntry(c.nEntry); }))
            << c.key << ": " << pDlg->GetTitle();
        EXPECT_EQ(pList->GetSelection(), c.nEntry) << c.key;
    }
    // Escape in the open list closes the list, not the window.
    ClickAt(pListWindow->GetScreenRect());
    ASSERT_TRUE(WaitFor([] { return MappedPopupCount() > 0; }));
    XStep("key Escape");
    EXPECT_TRUE(WaitFor([] { return MappedPopupCount() == 0; }));
    PumpEvents(200);
    EXPECT_EQ(m_board.m_pView->GetCoInfo(), pDlg);
    EXPECT_EQ(pDlg->GetTitle().utf8_string(), BoardEntry(29));
}

namespace {

// The pixels of an image in one of the colours.
int CountColours(const wxImage& img, const std::vector<zbtest::SRgb>& colours)
{
    int n = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            n += std::find(colours.begin(), colours.end(), zbtest::At(img, x, y)) != colours.end();
    return n;
}

}  // namespace

// The compare dialog of a chart opened from the board, reached through its command: slot 1 on
// the first stock, slot 2 on a code typed before (stored by an earlier 描画, so no entry of its
// list is chosen), both ticked and drawn; then slot 2's code list opened (by its button, or by
// Alt+Down in its field), with no row highlighted or with the highlight moved by Down, and Escape
// pressed once. The list closes; the dialog stays, the slot keeps its code and name, the screen
// still shows the compare lines, and the next 描画 draws the same lines. A second Escape, with no
// list open, closes the dialog and its lines go.
TEST_F(FullBoardListsTest, EscapeInTheCompareDialogsOpenListClosesOnlyTheList)
{
    CChartFrame2* pFrame = OpenByDoubleClick(0);
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    CChartDocData& doc = pView->Doc();
    pFrame->SetSize(0, 0, 800, 500);
    ASSERT_TRUE(WaitUntilFramedAt(pFrame, wxPoint(0, 0)));
    ASSERT_TRUE(WaitFor([&] { return pFrame->IsShownOnScreen() && wxWindow::FindFocus() == pView; }));
    const std::vector<zbtest::SRgb> compareColours = {zbtest::FromColorRef(doc.m_param.m_crCmp[0]),
                                                      zbtest::FromColorRef(doc.m_param.m_crCmp[1])};
    // The pixels of both compare colours, and of slot 2's alone: its line is drawn last, over
    // slot 1's where they meet. Read from the server once `shows` holds of them (the last read
    // when it never does).
    using SLines = std::pair<int, int>;
    const auto linesOnServer = [&](const std::function<bool(const SLines&)>& shows) {
        SLines lines;
        WaitFor([&] {
            SyncServer();
            const wxImage img = ServerImage(wxRect(pView->ClientToScreen(wxPoint(0, 0)), pView->GetClientSize()));
            lines = SLines(CountColours(img, compareColours), CountColours(img, {compareColours[1]}));
            return shows(lines);
        });
        return lines;
    };
    // What the chart draws itself, after a paint of its own has reached the server.
    const auto chartAlone = [&] {
        const int nPaints = pView->m_nPaints;
        pView->Refresh(false);
        WaitFor([&] { return pView->m_nPaints != nPaints; });
        return linesOnServer([](const SLines&) { return true; });
    };
    const auto same = [](const SLines& expected) { return [expected](const SLines& lines) { return lines == expected; }; };
    const auto click = [](wxWindow* pWindow, int x) {
        const wxRect rc = pWindow->GetScreenRect();
        PointerAt(wxPoint(rc.x + x, rc.y + rc.height / 2));
        XStep("click 1");
    };
    const struct {
        const char* pszWay;
        void (*open)(CEntryCombo& list);
    } kWays[] = {
        {"its button", [](CEntryCombo& list) {
             const wxRect rc = list.GetScreenRect();
             PointerAt(wxPoint(rc.GetRight() - 6, rc.y + rc.height / 2));
             XStep("click 1");
         }},
        {"Alt+Down in its field", [](CEntryCombo& list) {
             ClickAt(list.GetScreenRect());
             ASSERT_TRUE(WaitFor([&] {
                 wxWindow* pFocus = wxWindow::FindFocus();
                 return pFocus && (pFocus == &list || pFocus->GetParent() == &list);
             }));
             XStep("key alt+Down");
         }},
    };
    const struct {
        const char* pszRow;
        bool bDown;   // Down moves the highlight to the list's first row
    } kRows[] = {{"no row highlighted", false}, {"the first row highlighted", true}};
    constexpr const char* kTyped = "3001";
    for (const auto& way : kWays) {
        for (const auto& row : kRows) {
            SCOPED_TRACE(std::string(way.pszWay) + ", " + row.pszRow);
            doc.m_strCmpCode[1] = kTyped;
            // 比較チャート, as the stock menu opened over the plot gives it (the menu itself is
            // driven by the chart's command tests).
            pView->m_nMenuScroll = pView->GetScrollPos();
            const SViewRect& plot = pView->Data().m_rcPlot;
            pView->m_ptMenu = wxPoint(plot.left + 300, (plot.top + plot.bottom) / 2);
            wxCommandEvent compare(wxEVT_MENU, cmd::ID_COMPARE_CHART);
            pFrame->GetEventHandler()->ProcessEvent(compare);
            ASSERT_TRUE(WaitFor([&] { return pView->m_pCmpChart && pView->m_pCmpChart->IsShownOnScreen(); }))
                << "no compare dialog";
            CDlgCmpChart* pDlg = pView->m_pCmpChart;
            CEntryCombo& code = *pDlg->m_pCode[1];
            ASSERT_EQ(code.GetValue().utf8_string(), kTyped);
            ASSERT_EQ(code.GetSelection(), wxNOT_FOUND);
            const wxString name = pDlg->m_pName[1]->GetLabel();
            ASSERT_NE(name.utf8_string(), "該当銘柄無し");
            // Beside the chart, so that it covers none of the lines.
            pDlg->Move(900, 100);
            ASSERT_TRUE(WaitUntilFramedAt(pDlg, wxPoint(900, 100)));
            ASSERT_TRUE(WaitFor([&] { return IsActiveWindow(pDlg); }));

            // Slots 1 and 2 ticked and drawn.
            for (int n : {0, 1}) {
                click(pDlg->m_pCheck[n], 8);
                ASSERT_TRUE(WaitFor([&] { return pDlg->m_pCheck[n]->GetValue(); })) << "slot " << n + 1;
            }
            // The chart's own drawing may use the compare colours too: the lines are what 描画 adds.
            const auto without = chartAlone();
            click(pDlg->FindWindow(CDlgCmpChart::IDC_DRAW), 20);
            ASSERT_TRUE(WaitFor([&] { return doc.m_pCmpQuotes[0] && doc.m_pCmpQuotes[1]; })) << "nothing drawn";
            const auto with = linesOnServer([&](const SLines& lines) { return lines.second - without.second > 100; });
            ASSERT_GT(with.second - without.second, 100) << "no line of slot 2 on the screen";

            // Slot 2's list opened, the highlight placed, and Escape.
            way.open(code);
            ASSERT_TRUE(WaitFor([] { return MappedPopupCount() > 0; })) << "the list did not open";
            auto* pRows = static_cast<wxVListBox*>(code.GetPopupControl()->GetControl());
            if (row.bDown)
                XStep("key Down");
            ASSERT_TRUE(WaitFor([&] { return pRows->GetSelection() == (row.bDown ? 0 : wxNOT_FOUND); }))
                << "highlighted row " << pRows->GetSelection();
            XStep("key Escape");
            EXPECT_TRUE(WaitFor([] { return MappedPopupCount() == 0; })) << "the list stays open";
            PumpEvents(300);
            ASSERT_EQ(pView->m_pCmpChart, pDlg) << "the dialog went";
            EXPECT_TRUE(pDlg->IsShownOnScreen());
            EXPECT_EQ(code.GetValue().utf8_string(), kTyped);
            EXPECT_EQ(pDlg->m_pName[1]->GetLabel(), name);
            EXPECT_EQ(doc.m_bCmp[0], 1);
            EXPECT_EQ(doc.m_bCmp[1], 1);
            EXPECT_EQ(linesOnServer(same(with)), with) << "the compare lines changed";

            // 描画 again: the slot stays ticked on its code, and the same lines are drawn.
            const int nPaints = pView->m_nPaints;
            click(pDlg->FindWindow(CDlgCmpChart::IDC_DRAW), 20);
            ASSERT_TRUE(WaitFor([&] { return pView->m_nPaints > nPaints; })) << "描画 drew nothing";
            EXPECT_EQ(linesOnServer(same(with)), with) << "the next 描画 changed the lines";
            EXPECT_TRUE(pDlg->m_pCheck[1]->GetValue());
            EXPECT_EQ(doc.m_bCmp[1], 1);
            EXPECT_EQ(doc.m_strCmpCode[1], kTyped);

            // Escape with no list open is the dialog's close, and takes the lines.
            ASSERT_TRUE(WaitFor([&] { return IsActiveWindow(pDlg); }));
            XStep("key Escape");
            ASSERT_TRUE(WaitFor([&] { return pView->m_pCmpChart == nullptr; }))
                << "the second Escape left the dialog";
            EXPECT_EQ(linesOnServer([&](const SLines& lines) { return lines.first == without.first; }).first, without.first)
                << "the compare lines stay";
        }
    }
}
