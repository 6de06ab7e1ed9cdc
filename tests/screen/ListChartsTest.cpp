// Charts opened from the context menus of the screening result list and the memo search list,
// on the virtual display (one of them through a real right click and its popup): the chart pages
// through the list's rows in the list's order, with the row of the menu current, in the period of
// the chosen item; the chart items are greyed off a row.
#include "board/BordWindow.h"
#include "board/InModal.h"
#include "board/XDisplay.h"
#include "board/lists/MyListCtrl2.h"
#include "board/lists/MyListCtrl3.h"
#include "board/model/BordFill.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "chart/model/ChartSlots.h"
#include "db/hist/HistDB.h"
#include "platform/jet/DaoDatabase.h"
#include "res/CommandIds.h"
#include "screen/DlgSarch.h"
#include "screen/DlgSearchMemo.h"
#include "support/TempDir.h"
#include "tests/chart/ChartFixture.h"
#include "tests/chart/ChartScreen.h"
#include "tests/screen/RowMenu.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using Texts = std::vector<std::string>;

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

// The GTK window group of a top-level window (of none: the common group).
GtkWindowGroup* WindowGroup(wxWindow* pWindow)
{
    return gtk_window_get_group(pWindow ? GTK_WINDOW(pWindow->GetHandle()) : nullptr);
}

// A point of the list's client area below its last row.
wxPoint BelowRows(wxListCtrl& list)
{
    wxRect rc;
    EXPECT_TRUE(list.GetItemRect(list.GetItemCount() - 1, rc));
    const wxPoint pt(rc.x + 10, rc.GetBottom() + 2 * rc.height);
    EXPECT_LT(pt.y, list.GetClientSize().GetHeight());
    return pt;
}

// Whether the menu's three chart items and its column order item are enabled.
struct SItems {
    bool bDay, bWeek, bMonth, bArrayHead;
    bool operator==(const SItems&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SItems& s)
{
    return os << s.bDay << s.bWeek << s.bMonth << s.bArrayHead;
}

// A chart window's stock, period, list of stocks with the current one, and whether it shows.
struct SChart {
    std::string code;
    int nPeriod = -1;
    Texts codes;
    int nIndex = -1;
    bool bShown = false;
    bool operator==(const SChart&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SChart& c)
{
    os << c.code << " period " << c.nPeriod << " index " << c.nIndex << (c.bShown ? " shown:" : " hidden:");
    for (const std::string& code : c.codes)
        os << " " << code;
    return os;
}

SItems Items(const wxMenu& menu)
{
    return {menu.IsEnabled(CMyListCtrl3::ID_DAY_CHART), menu.IsEnabled(CMyListCtrl3::ID_WEEK_CHART),
            menu.IsEnabled(CMyListCtrl3::ID_MONTH_CHART), menu.IsEnabled(CMyListCtrl3::ID_ARRAYHEAD)};
}

constexpr SItems kAllOn{true, true, true, true};
constexpr SItems kChartsOff{false, false, false, true};

// The command of a menu item, as the popup hands it to the list.
void Choose(wxListCtrl& list, int nId)
{
    wxCommandEvent event(wxEVT_MENU, nId);
    event.SetEventObject(&list);
    list.GetEventHandler()->ProcessEvent(event);
}

constexpr int kStocks = 60;

class ListChartsTest : public ::testing::Test {
protected:
    ListChartsTest()
        : m_home(true), m_board(kStocks, [this](CZembraxAppCore& core) {
              std::filesystem::create_directories(core.m_strHistDir);
              m_pHist = std::make_unique<CHistDB>();
              m_pHist->MakeHistDBJ();
              core.m_pHistDB = m_pHist.get();
              for (const char* code : {"1002", "1031", "1034", "1035"})
                  zbtest::AddHistBars(*m_pHist, code, 60, [](int i) {
                      return zbtest::SFixtureBar{990.0 + i, 1010.0 + i, 980.0 + i, 1000.0 + i, 1000};
                  });
          })
    {
        m_board.ShowStocks();
    }
    ~ListChartsTest() override
    {
        for (int n = 0; n < CChartSlots::kSlotCount; ++n)
            if (CChartDocData* pChart = Slots().GetDoc(n))
                delete dynamic_cast<CChartFrame2*>(pChart->m_pFrame);
        m_board.m_pCore->m_pHistDB = nullptr;
    }

    CChartSlots& Slots() { return m_board.m_pView->ChartSlots(); }
    CZembraxDoc& Doc() { return *m_board.m_pDoc; }

    // A right click on row n of the dialog's list pops its menu up, where item nId is chosen;
    // gives the states of the items the popup showed. The popup is closed by a timer once it is
    // open, so that the test cannot hang in it.
    static SItems ChooseInPopup(wxTopLevelWindow& dlg, wxListCtrl& list, long nRow, int nId)
    {
        struct SState {
            SItems popped{};
            bool bOpen = false;
        };
        auto state = std::make_shared<SState>();
        list.Bind(wxEVT_MENU_OPEN, [state, nId](wxMenuEvent& event) {
            event.Skip();
            state->bOpen = true;
            if (wxMenu* pPopup = event.GetMenu(); pPopup && !state->popped.bArrayHead) {
                state->popped = Items(*pPopup);
                pPopup->SendEvent(nId);
            }
        });
        list.Bind(wxEVT_MENU_CLOSE, [state](wxMenuEvent& event) {
            event.Skip();
            state->bOpen = false;
        });
        wxTimer closer;
        closer.Bind(wxEVT_TIMER, [state](wxTimerEvent&) {
            if (state->bOpen)
                std::system("xdotool key Escape");
        });
        closer.Start(300);
        GiveXFocus(&dlg);
        dlg.Raise();
        const wxPoint pt = list.ClientToScreen(RowPoint(list, nRow));
        XDo("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y));
        Pump();
        for (int nTry = 0; nTry < 3 && !state->popped.bArrayHead; ++nTry) {
            XDo("click 3");
            for (const auto tWait = std::chrono::steady_clock::now(); !state->popped.bArrayHead && zbtest::WithinStateWait(tWait);)
                Pump(20);
        }
        closer.Stop();
        Pump();
        return state->popped;
    }

    // The rate-of-change screening run for 騰落率1 at least 15: its result list.
    static CMyListCtrl3& SearchRisers(CDlgSarch& dlg)
    {
        static_cast<wxTextCtrl*>(dlg.FindWindow(2237))->ChangeValue("15");
        Click(dlg.FindWindow(CDlgScreenFrame::IDC_SEARCH));
        return *dlg.GetList();
    }

    // What the chart of slot n shows and pages through; an empty code when there is none.
    SChart Chart(int nSlot)
    {
        const CChartDocData* pChart = Slots().GetDoc(nSlot);
        if (!pChart)
            return {};
        const auto* pFrame = dynamic_cast<const CChartFrame2*>(pChart->m_pFrame);
        return {pChart->m_strCode, pChart->m_param.GetPeriod(),
                Texts(pChart->m_listCodes.begin(), pChart->m_listCodes.end()), pChart->m_nListIndex,
                pFrame && pFrame->IsShown()};
    }

    zbtest::CTempDir m_home;
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_board;
};

} // namespace

TEST_F(ListChartsTest, ScreeningResultListOpensChartsOfItsRowsInTheListsOrder)
{
    // 騰落率1 at least 15: the fixture's ratios (i % 41 - 20) x 1.5 make 1030 to 1040 the hits.
    Texts hits;
    for (int i = 30; i <= 40; ++i)
        hits.push_back(std::to_string(1000 + i));
    bool bRan = false;
    InModal<CDlgSarch>([&](CDlgSarch& dlg) {
        CMyListCtrl3& list = SearchRisers(dlg);
        ASSERT_EQ(list.GetItemCount(), static_cast<int>(hits.size()));

        // A right click on row 4 pops the menu up; its monthly item opens that row's chart.
        const SItems popped = ChooseInPopup(dlg, list, 4, CMyListCtrl3::ID_MONTH_CHART);
        EXPECT_EQ(popped, kAllOn);
        EXPECT_EQ(Chart(0), (SChart{"1034", CChartParam::PERIOD_MONTH, hits, 4, true}));

        std::unique_ptr<wxMenu> pMenu = list.MakeContextMenu(RowPoint(list, 1));
        ASSERT_NE(pMenu, nullptr);
        EXPECT_EQ(Items(*pMenu), kAllOn);
        EXPECT_EQ(pMenu->GetLabelText(CMyListCtrl3::ID_WEEK_CHART).utf8_string(), "週足チャート");
        Choose(list, CMyListCtrl3::ID_WEEK_CHART);
        EXPECT_EQ(Chart(1), (SChart{"1031", CChartParam::PERIOD_WEEK, hits, 1, true}));

        // The first click on the code heading after a search sorts descending: the chart list
        // follows the new order, and the row the menu opened on is still the current one.
        wxListEvent heading(wxEVT_LIST_COL_CLICK, list.GetId());
        heading.SetEventObject(&list);
        heading.m_col = 0;
        list.GetEventHandler()->ProcessEvent(heading);
        ASSERT_EQ(list.GetItemText(0).utf8_string(), "1040");
        pMenu = list.MakeContextMenu(RowPoint(list, 5));
        EXPECT_EQ(Items(*pMenu), kAllOn);
        Choose(list, CMyListCtrl3::ID_DAY_CHART);
        EXPECT_EQ(Chart(2), (SChart{"1035", CChartParam::PERIOD_DAY, Texts(hits.rbegin(), hits.rend()), 5, true}));

        // Below the last row only the column order is offered; a chart command then opens nothing.
        pMenu = list.MakeContextMenu(BelowRows(list));
        EXPECT_EQ(Items(*pMenu), kChartsOff);
        Choose(list, CMyListCtrl3::ID_MONTH_CHART);
        EXPECT_EQ(Slots().GetOpenCount(), 3);
        bRan = true;
        dlg.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_SEARCH);
    EXPECT_TRUE(bRan);
    // The charts' list is apart from the board, which keeps its stocks.
    EXPECT_EQ(Doc().m_NameCount, kStocks);
    EXPECT_EQ(Doc().m_BordData[0].m_code, "1000");
}

TEST_F(ListChartsTest, ChartFromTheResultListRepaintsAfterBeingCoveredWhileTheDialogStaysOpen)
{
    constexpr zbtest::SRgb kCover{255, 0, 255};
    // A chart the user opened from the board before the dialog.
    ASSERT_EQ(m_board.m_pView->OpenChart(0, 0, "1002", false), 0);
    CChartDocData* pEarlier = Slots().GetDoc(0);
    bool bRan = false;
    InModal<CDlgSarch>([&](CDlgSarch& dlg) {
        CMyListCtrl3& list = SearchRisers(dlg);
        ASSERT_GT(list.GetItemCount(), 4);
        ASSERT_EQ(ChooseInPopup(dlg, list, 4, CMyListCtrl3::ID_DAY_CHART), kAllOn);
        CChartDocData* pChart = Slots().GetDoc(1);
        ASSERT_NE(pChart, nullptr);
        auto* pFrame = dynamic_cast<CChartFrame2*>(pChart->m_pFrame);
        ASSERT_NE(pFrame, nullptr);
        CChartView2* pView = pFrame->GetView(0);
        for (const auto tWait = std::chrono::steady_clock::now(); pView->m_nPaints == 0 && zbtest::WithinStateWait(tWait);)
            Pump(10);
        ASSERT_GT(pView->m_nPaints, 0);
        XDo("mousemove 1599 1199");   // nothing hovers over the chart
        const wxRect rcView(pView->ClientToScreen(wxPoint(0, 0)), pView->GetClientSize());
        // The chart's own picture on the screen: the toolkit's scroll bars fade in and out over
        // its right and bottom edges.
        wxRect rcPicture = rcView.Intersect(wxRect(wxGetDisplaySize()));
        rcPicture.SetSize(rcPicture.GetSize() - wxSize(40, 40));
        const auto differing = [&rcPicture](const wxImage& from) {
            const wxImage now = ScreenImage(rcPicture);
            int n = 0;
            for (int y = 0; y < now.GetHeight(); y += 2)
                for (int x = 0; x < now.GetWidth(); x += 2)
                    n += zbtest::At(now, x, y) != zbtest::At(from, x, y);
            return n;
        };
        // The chart as it settles once opened.
        wxImage before = ScreenImage(rcPicture);
        for (const auto tWait = std::chrono::steady_clock::now(); ((Pump(50), differing(before) > 0)) && zbtest::WithinStateWait(tWait);)
            before = ScreenImage(rcPicture);
        ASSERT_EQ(differing(before), 0);

        // A window of its own shown over the chart and hidden again, then the dialog itself moved
        // over it and the chart brought to the front again, as a click on it does.
        auto* pCover = new wxFrame(nullptr, wxID_ANY, "cover", rcView.GetPosition(), rcView.GetSize(),
                                   wxFRAME_NO_TASKBAR | wxBORDER_NONE);
        pCover->SetBackgroundColour(wxColour(kCover.r, kCover.g, kCover.b));
        const wxPoint dialogPlace = dlg.GetPosition();
        const struct {
            const char* what;
            std::function<void()> cover, uncover;
        } kCovers[] = {
            {"another window", [&] { pCover->Show(); }, [&] { pCover->Hide(); }},
            {"the dialog", [&] { dlg.Move(rcView.GetPosition()); GiveXFocus(&dlg); }, [&] { GiveXFocus(pFrame); }},
        };
        for (const auto& c : kCovers) {
            c.cover();
            for (const auto tWait = std::chrono::steady_clock::now(); differing(before) == 0 && zbtest::WithinStateWait(tWait);)
                Pump(10);
            ASSERT_GT(differing(before), 0) << c.what;
            c.uncover();
            for (const auto tWait = std::chrono::steady_clock::now(); differing(before) > 0 && zbtest::WithinStateWait(tWait);)
                Pump(10);
            EXPECT_EQ(differing(before), 0) << c.what;
        }
        pCover->Destroy();
        dlg.Move(dialogPlace);

        // The dialog's modality holds the board's window with it (GTK's grab covers the window
        // group), not the chart.
        EXPECT_EQ(WindowGroup(m_board.m_pFrame), WindowGroup(&dlg));
        EXPECT_NE(WindowGroup(pFrame), WindowGroup(&dlg));

        // The chart answers the user meanwhile: a click on it and W show its weekly bars.
        GiveXFocus(pFrame);
        const wxPoint pt = pView->ClientToScreen(wxPoint(rcView.width / 2, rcView.height / 2));
        XDo("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y));
        XDo("click 1");
        XDo("key w");
        for (const auto tWait = std::chrono::steady_clock::now(); pChart->m_param.GetPeriod() != CChartParam::PERIOD_WEEK && zbtest::WithinStateWait(tWait);)
            Pump(10);
        EXPECT_EQ(pChart->m_param.GetPeriod(), CChartParam::PERIOD_WEEK);
        // So does the chart opened before: M shows its monthly bars.
        GiveXFocus(dynamic_cast<CChartFrame2*>(pEarlier->m_pFrame));
        XDo("key m");
        for (const auto tWait = std::chrono::steady_clock::now(); pEarlier->m_param.GetPeriod() != CChartParam::PERIOD_MONTH && zbtest::WithinStateWait(tWait);)
            Pump(10);
        EXPECT_EQ(pEarlier->m_param.GetPeriod(), CChartParam::PERIOD_MONTH);
        EXPECT_TRUE(dlg.IsModal());
        bRan = true;
        dlg.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_SEARCH);
    EXPECT_TRUE(bRan);
    EXPECT_EQ(WindowGroup(m_board.m_pFrame), WindowGroup(nullptr));   // the common group again
}

// While the screening dialog stays open, a chart opened from its result list is a chart like one
// opened from the board: its close box, ﾌｧｲﾙ→チャートを閉じる and Ctrl+W close it. The list's
// menu leaves the screen once its item was clicked.
TEST_F(ListChartsTest, ChartFromTheResultListClosesWhileTheDialogStaysOpen)
{
    bool bRan = false;
    InModal<CDlgSarch>([&](CDlgSarch& dlg) {
        CMyListCtrl3& list = SearchRisers(dlg);
        ASSERT_GT(list.GetItemCount(), 4);
        ASSERT_EQ(MappedPopupCount(), 0);

        // The first item of the row's menu (日足チャート), clicked, opens the row's chart.
        const auto openFromMenu = [&](long nRow) -> CChartFrame2* {
            EXPECT_TRUE(ClickFirstRowMenuItem(dlg, list, nRow).bOpened) << "no menu on row " << nRow;
            for (const auto tWait = std::chrono::steady_clock::now(); Slots().GetOpenCount() == 0 && zbtest::WithinStateWait(tWait);)
                Pump(10);
            CChartDocData* pChart = Slots().GetDoc(0);
            if (!pChart)
                return nullptr;
            EXPECT_EQ(pChart->m_strCode, list.GetItemText(nRow).utf8_string());
            Pump(200);
            EXPECT_EQ(MappedPopupCount(), 0) << "the list's menu is still on the screen";
            return dynamic_cast<CChartFrame2*>(pChart->m_pFrame);
        };
        const auto closed = [&] {
            for (const auto tWait = std::chrono::steady_clock::now(); Slots().GetOpenCount() > 0 && zbtest::WithinStateWait(tWait);)
                Pump(10);
            return Slots().GetOpenCount() == 0;
        };
        const struct {
            const char* what;
            std::function<void(CChartFrame2*)> close;
        } kCloses[] = {
            {"the close box", [](CChartFrame2* pFrame) { SendCloseRequest(pFrame); }},
            {"ﾌｧｲﾙ→チャートを閉じる", [](CChartFrame2* pFrame) {
                 GiveXFocus(pFrame);
                 XDo("key alt+f");
                 Pump(200);
                 XDo("key x");
             }},
            {"Ctrl+W", [](CChartFrame2* pFrame) {
                 GiveXFocus(pFrame);
                 XDo("key ctrl+w");
             }},
        };
        for (const auto& c : kCloses) {
            CChartFrame2* pFrame = openFromMenu(1);
            EXPECT_NE(pFrame, nullptr) << c.what;
            if (!pFrame)
                break;   // on to the dialog's end: the test must not stay in its loop
            c.close(pFrame);
            EXPECT_TRUE(closed()) << c.what;
            if (Slots().GetOpenCount() > 0)
                delete pFrame;
        }

        EXPECT_TRUE(dlg.IsModal());
        bRan = true;
        dlg.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_SEARCH);
    EXPECT_TRUE(bRan);
}

// A quick click on the row menu's first item, without the pointer resting on it first: once the
// chart opened, no menu is left on the screen, the pointer is free for other programs, and the
// chart takes the mouse at once (its cross follows the pointer without a click). Four times: the
// later charts open in the window the closed one left.
TEST_F(ListChartsTest, RowMenuLeavesTheScreenAndThePointerOnceItsChartOpens)
{
    bool bRan = false;
    InModal<CDlgSarch>([&](CDlgSarch& dlg) {
        CMyListCtrl3& list = SearchRisers(dlg);
        ASSERT_GT(list.GetItemCount(), 4);
        // A failed check ends the try, not the test: the dialog must leave its loop.
        const auto openAndHover = [&] {
            const SRowMenuClick click = ClickFirstRowMenuItem(dlg, list, 1, false);
            ASSERT_TRUE(click.bOpened);
            EXPECT_FALSE(click.bMapped) << "the list's menu stayed on the screen";
            EXPECT_FALSE(click.bGrabbed) << "the list's menu kept the pointer";
            for (const auto tWait = std::chrono::steady_clock::now(); Slots().GetOpenCount() == 0 && zbtest::WithinStateWait(tWait);)
                Pump(10);
            CChartDocData* pChart = Slots().GetDoc(0);
            ASSERT_NE(pChart, nullptr);
            auto* pFrame = dynamic_cast<CChartFrame2*>(pChart->m_pFrame);
            ASSERT_NE(pFrame, nullptr);
            CChartView2* pView = pFrame->GetView(0);
            for (const auto tWait = std::chrono::steady_clock::now(); pView->m_nPaints == 0 && zbtest::WithinStateWait(tWait);)
                Pump(10);
            Pump(300);
            // The pointer rests where the menu's item was: the chart shows nothing for it, or
            // shows it there.
            zbtest::ExpectCrossAndTipAtThePointer(*pView);
            EXPECT_EQ(MappedPopupCount(), pView->GetTip()->IsShown() ? 1 : 0);
            EXPECT_FALSE(PointerIsGrabbed());
            EXPECT_EQ(Slots().GetOpenCount(), 1) << "a second chart opened";

            // The pointer comes onto the chart's price pane: the cross stands at its place.
            const CChartViewData& data = pView->Data();
            const int nLast = static_cast<int>(pChart->m_quotes.m_dqQuote.size()) - 1;
            ASSERT_GT(nLast, 20);
            const wxPoint pt(static_cast<int>(data.BarCenterX(nLast - 10) - pView->GetScrollPos()),
                             (data.m_rcPlot.top + data.m_rcPlot.bottom) / 2);
            const wxRect rcRow(pView->ClientToScreen(wxPoint(0, pt.y)), wxSize(pt.x - 20, 1));
            const wxImage before = ServerImage(rcRow);
            const wxPoint s = pView->ClientToScreen(pt);
            XDo("mousemove " + std::to_string(s.x) + " " + std::to_string(s.y));
            zbtest::WaitFor([&] { return pView->Mouse().m_ptCross == CChartMouse::SPoint{pt.x, pt.y}; });
            EXPECT_EQ(pView->Mouse().m_ptCross, (CChartMouse::SPoint{pt.x, pt.y})) << "the chart ignores the mouse";
            const int nLeft = static_cast<int>(std::max<long long>(data.m_rcPlot.left - pView->GetScrollPos(), 0)) + 5;
            const auto changedOnRow = [&] {
                const wxImage after = ServerImage(rcRow);
                int nChanged = 0;
                for (int x = nLeft; x < rcRow.width; ++x)
                    nChanged += zbtest::At(after, x, 0) != zbtest::At(before, x, 0);
                return nChanged;
            };
            zbtest::WaitFor([&] { return changedOnRow() > (rcRow.width - nLeft) / 2; });
            EXPECT_GT(changedOnRow(), (rcRow.width - nLeft) / 2) << "no cross on the screen";

            SendCloseRequest(pFrame);
            for (const auto tWait = std::chrono::steady_clock::now(); Slots().GetOpenCount() > 0 && zbtest::WithinStateWait(tWait);)
                Pump(10);
            ASSERT_EQ(Slots().GetOpenCount(), 0);
            Pump(300);   // the next chart's window is made while the program idles
        };
        for (int nTry = 0; nTry < 4 && !HasFatalFailure(); ++nTry) {
            SCOPED_TRACE("try " + std::to_string(nTry));
            openAndHover();
        }
        EXPECT_TRUE(dlg.IsModal());
        bRan = true;
        dlg.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_SEARCH);
    EXPECT_TRUE(bRan);
}

TEST_F(ListChartsTest, MemoSearchListOpensChartsOfItsRowsWithTheOwnersTitle)
{
    {
        CDaoDatabase db;
        db.Open(m_board.m_pCore->m_strMdbPath);
        for (const char* code : {"1002", "1001"})
            db.Execute("INSERT INTO memo (code, date, memo) VALUES (?, ?, ?)",
                       {code, CJetValue::Date(CDateTime(2024, 1, 9).GetDate()), "メモ"});
    }
    Doc().m_strBordTitle = "前の題";
    bool bRan = false;
    InModal<CDlgSearchMemo>([&](CDlgSearchMemo& dlg) {
        CZembraxList& list = *dlg.GetList();
        // Before a search the list has no rows: nothing to chart.
        EXPECT_EQ(Items(*list.MakeContextMenu(wxPoint(20, 40))), kChartsOff);
        Click(dlg.FindWindow(CDlgSearchMemo::IDC_SEARCH));
        ASSERT_EQ(list.GetItemCount(), 2);

        dlg.m_strBoardTitle = "メモの題";
        EXPECT_EQ(Items(*list.MakeContextMenu(RowPoint(list, 1))), kAllOn);
        Choose(list, CMyListCtrl3::ID_MONTH_CHART);
        EXPECT_EQ(Chart(0), (SChart{"1002", CChartParam::PERIOD_MONTH, {"1001", "1002"}, 1, true}));
        EXPECT_EQ(Doc().m_strBordTitle, "メモの題");

        EXPECT_EQ(Items(*list.MakeContextMenu(BelowRows(list))), kChartsOff);
        Choose(list, CMyListCtrl3::ID_DAY_CHART);
        EXPECT_EQ(Slots().GetOpenCount(), 1);
        bRan = true;
        dlg.EndModal(wxID_OK);
    });
    m_board.Command(cmd::ID_SEARCH_MEMO);
    EXPECT_TRUE(bRan);
    EXPECT_EQ(Doc().m_BordData[0].m_code, "1000");
}
