// A user's keys reach the window in front of them: Escape pressed through the X server in a
// dialog opened by its command is the dialog's cancel wherever the focus is (in an edit, in a
// date field, nowhere after a button's work or an answered box) unless a list of the dialog is
// open, which it closes alone, and the print preview opened by its command is the active window.
#include "board/BordWindow.h"
#include "board/DlgCoInfo.h"
#include "board/model/BordLayout.h"
#include "chart/ChartFixture.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "chart/model/ChartSlots.h"
#include "collect/imports/DlgInport3.h"
#include "res/CommandIds.h"
#include "screen/DlgScreenFrame.h"
#include "screen/DlgSearchMemo.h"
#include "screen/DlgSearchTrend.h"
#include "screen/DlgSerchRosoku.h"
#include "chart/DlgScriptDebug.h"
#include "platform/ui/MessageDlg.h"
#include "platform/ui/WxUserServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/print.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

namespace {

void Pump(int nMs)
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

// A click of the left button in the middle of a window, as a user gives it; waits until the
// window is where the click went.
void ClickInto(wxWindow* pWindow, const wxPoint& at = wxDefaultPosition)
{
    ASSERT_NE(pWindow, nullptr);
    const wxSize size = pWindow->GetSize();
    const wxPoint pt = pWindow->ClientToScreen(at == wxDefaultPosition ? wxPoint(size.x / 2, size.y / 2) : at);
    XDo("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y) + " click 1");
}

// Lets events run until `done` holds, for at most about five seconds.
bool PumpUntil(const std::function<bool()>& done)
{
    for (const auto tWait = std::chrono::steady_clock::now(); !done() && zbtest::WithinStateWait(tWait);)
        Pump(10);
    return done();
}

bool IsShownDialog(wxWindow* pWindow)
{
    return dynamic_cast<wxDialog*>(pWindow) && pWindow->IsShown() && !pWindow->IsBeingDeleted();
}

class DialogKeysTest : public ::testing::Test {
protected:
    DialogKeysTest()
        : m_home(true), m_board(20, [this](CZembraxAppCore& core) { m_pHist = zbtest::TwoStocksHistory(core); })
    {
        m_board.ShowStocks();
    }
    ~DialogKeysTest() override { m_board.m_pCore->m_pHistDB = nullptr; }

    // Gives `open` and, in the first dialog of type T that it shows, once the window manager has
    // made it the active window, lets `user` take a user's steps, then presses Escape. True
    // when the dialog went; one that Escape left is cancelled after.
    template <typename T>
    bool EscapeEnds(const std::function<void()>& open, const std::function<void(T&)>& user)
    {
        T* pDlg = nullptr;
        auto pGone = std::make_shared<bool>(false);   // destroyed, perhaps after the test step
        bool bEscaped = false;    // gone at the Escape
        bool bDone = false;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* pWindow : wxTopLevelWindows)
                if (!pDlg && IsShownDialog(pWindow) && dynamic_cast<T*>(pWindow))
                    pDlg = static_cast<T*>(pWindow);
            if (!pDlg)
                return;
            timer.Stop();
            pDlg->Bind(wxEVT_DESTROY, [pGone, pDlg](wxWindowDestroyEvent& event) {
                *pGone = *pGone || event.GetEventObject() == pDlg;
                event.Skip();
            });
            const auto shown = [&] { return !*pGone && pDlg->IsShown(); };
            EXPECT_TRUE(PumpUntil([&] { return IsActiveWindow(pDlg); })) << "the dialog never became active";
            if (user)
                user(*pDlg);
            XDo("key Escape");
            PumpUntil([&] { return !shown(); });
            bEscaped = !shown();
            if (!bEscaped) {
                wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
                pDlg->GetEventHandler()->ProcessEvent(cancel);
                if (pDlg->IsModal())
                    pDlg->EndModal(wxID_CANCEL);
            }
            bDone = true;
        });
        timer.Start(50);
        open();
        PumpUntil([&] { return bDone; });
        timer.Stop();
        EXPECT_TRUE(bDone) << "no dialog came up";
        Pump(100);
        return bDone && bEscaped;
    }

    // Clicks 検索 of a script screening in debug mode and answers what comes as a user does: the
    // debugger's stops with 続行, the error box with Return, the debugger closed once the run no
    // longer stops. Waits in an event loop of its own, as the run pumps events itself. True when
    // a box was answered and the dialog took input again.
    static bool DebugRunWithItsBoxAnswered(CDlgSerchRosoku& dlg)
    {
        bool bAnswered = false;
        wxWindow* pAnswered = nullptr;   // the box Return went to, until it is gone
        int nQuiet = 0;                  // ticks the debugger has run without a stop
        int nTicks = 0;
        wxGUIEventLoop loop;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (++nTicks > 1200 || (bAnswered && !pAnswered && dlg.IsEnabled() && !Debugger())) {
                loop.Exit();
                return;
            }
            for (wxWindow* pWindow : wxTopLevelWindows) {
                auto* pBox = dynamic_cast<CMessageDlg*>(pWindow);
                if (!pBox || !pBox->IsModal())
                    continue;
                if (pBox != pAnswered && IsActiveWindow(pBox)) {
                    pAnswered = pBox;
                    bAnswered = true;
                    XDo("key Return");
                }
                return;
            }
            pAnswered = nullptr;
            if (CDlgScriptDebug* pDebugger = Debugger()) {
                if (pDebugger->IsStopped()) {
                    nQuiet = 0;
                    wxCommandEvent press(wxEVT_BUTTON, CDlgScriptDebug::ID_CONTINUE);
                    press.SetEventObject(pDebugger->FindWindow(CDlgScriptDebug::ID_CONTINUE));
                    pDebugger->GetEventHandler()->ProcessEvent(press);
                } else if (++nQuiet == 10) {
                    pDebugger->Close();   // what its close box does
                }
            }
        });
        timer.Start(50);
        ClickInto(dlg.FindWindow(CDlgScreenFrame::IDC_SEARCH));
        loop.Run();
        timer.Stop();
        return bAnswered && nTicks <= 1200;
    }

    static CDlgScriptDebug* Debugger()
    {
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (auto* p = dynamic_cast<CDlgScriptDebug*>(pWindow); p && p->IsShown() && !p->IsBeingDeleted())
                return p;
        return nullptr;
    }

    // The board as the user sees it, which a cancelled dialog leaves as it was.
    std::string BoardState() const
    {
        return m_board.m_pDoc->m_strBordTitle + "|" + std::to_string(m_board.m_pDoc->m_NameCount) + "|" +
               std::to_string(m_board.m_pDoc->m_nPage);
    }

    int ShownDialogs() const
    {
        int nShown = 0;
        for (wxWindow* pWindow : wxTopLevelWindows)
            nShown += IsShownDialog(pWindow) ? 1 : 0;
        return nShown;
    }

    zbtest::CTempDir m_home;
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_board;
};

} // namespace

TEST_F(DialogKeysTest, EscapeCancelsTheDialogWhereverTheFocusIs)
{
    // A command of the main window, as its menu gives it.
    const auto menu = [this](int nCommand) {
        return [this, nCommand] { m_board.Command(nCommand); };
    };
    const std::string before = BoardState();

    // The memo search, with the focus in the code field and in a date field.
    EXPECT_TRUE(EscapeEnds<CDlgSearchMemo>(menu(cmd::ID_SEARCH_MEMO), [](CDlgSearchMemo& dlg) {
        wxWindow* pCode = dlg.FindWindow(CDlgSearchMemo::IDC_CODE);
        ClickInto(pCode);
        EXPECT_TRUE(PumpUntil([pCode] { return wxWindow::FindFocus() == pCode; }));
    })) << "メモの検索, the code field";
    EXPECT_TRUE(EscapeEnds<CDlgSearchMemo>(menu(cmd::ID_SEARCH_MEMO), [](CDlgSearchMemo& dlg) {
        ClickInto(dlg.FindWindow(CDlgSearchMemo::IDC_FROM), wxPoint(6, dlg.FindWindow(CDlgSearchMemo::IDC_FROM)->GetSize().y / 2));
        wxWindow* pDate = dlg.FindWindow(CDlgSearchMemo::IDC_DATE_FROM);
        ASSERT_TRUE(PumpUntil([pDate] { return pDate->IsEnabled(); }));
        ClickInto(pDate, wxPoint(12, pDate->GetSize().y / 2));
        EXPECT_TRUE(PumpUntil([pDate] {
            wxWindow* pFocus = wxWindow::FindFocus();
            return pFocus && (pFocus == pDate || pFocus->GetParent() == pDate);
        }));
    })) << "メモの検索, a date field";

    // The CSV import as it opens, and after an import: its buttons were disabled meanwhile.
    EXPECT_TRUE(EscapeEnds<CDlgInport3>(menu(cmd::ID_CSV_IMPORT), {})) << "csvファイルのインポート";
    const std::string strCsv = m_home.File("bars.csv");
    std::ofstream(strCsv) << "2024/01/05,1000,100,110,95,105,100\n";
    EXPECT_TRUE(EscapeEnds<CDlgInport3>(menu(cmd::ID_CSV_IMPORT), [&strCsv](CDlgInport3& dlg) {
        dlg.m_fnChooseFiles = [&strCsv](wxWindow*) { return std::vector<std::string>{strCsv}; };
        auto* pResult = static_cast<wxTextCtrl*>(dlg.FindWindow(CDlgInport3::IDC_RESULT));
        ClickInto(dlg.FindWindow(CDlgInport3::IDC_BPATH));
        EXPECT_TRUE(PumpUntil([&] { return !pResult->GetValue().empty() && dlg.FindWindow(wxID_OK)->IsEnabled(); }))
            << "no import ran";
    })) << "csvファイルのインポート, after an import";

    // The trend screening after a search: the dialog's controls were disabled meanwhile.
    EXPECT_TRUE(EscapeEnds<CDlgSearchTrend>(menu(cmd::ID_SEARCH_TREND), [](CDlgSearchTrend& dlg) {
        wxWindow* pSearch = dlg.FindWindow(CDlgScreenFrame::IDC_SEARCH);
        wxWindow* pCount = dlg.FindWindow(CDlgScreenFrame::IDC_COUNT);
        ClickInto(pSearch);
        EXPECT_TRUE(PumpUntil([&] { return !pCount->GetLabel().empty() && dlg.IsEnabled(); })) << "no search ran";
    })) << "トレンドによる検索";

    // The script screening's debug run, its error box answered with Return: the box took the
    // focus from the dialog, whose controls the run had disabled.
    CWxUserServices boxes;   // the program's real boxes
    IUserServices* pScripted = SetUserServices(&boxes);
    EXPECT_TRUE(EscapeEnds<CDlgSerchRosoku>(menu(cmd::ID_SEARCH_SCRIPT), [](CDlgSerchRosoku& dlg) {
        auto* pRow = static_cast<wxCheckBox*>(dlg.FindWindow(CDlgSerchRosoku::kRowIds[0][0]));
        ClickInto(pRow, wxPoint(6, pRow->GetSize().y / 2));
        ASSERT_TRUE(PumpUntil([pRow] { return pRow->GetValue(); }));
        static_cast<wxTextCtrl*>(dlg.FindWindow(CDlgSerchRosoku::kRowIds[0][2]))
            ->SetValue(wxString::FromUTF8("ZBClose(0) + NoSuchFunction(1)"));
        auto* pDebug = static_cast<wxCheckBox*>(dlg.FindWindow(CDlgSerchRosoku::IDC_DEBUG));
        ClickInto(pDebug, wxPoint(6, pDebug->GetSize().y / 2));
        ASSERT_TRUE(PumpUntil([pDebug] { return pDebug->GetValue(); }));
        EXPECT_TRUE(DebugRunWithItsBoxAnswered(dlg)) << "the debug run did not end with its box answered";
    })) << "スクリプトによる検索, after the debug run's error box";
    SetUserServices(pScripted);

    // The company window of a chart's stock.
    const int nSlot = m_board.m_pView->OpenChart(0, 0, "1000", false);
    ASSERT_GE(nSlot, 0);
    auto* pFrame = dynamic_cast<CChartFrame2*>(m_board.m_pView->ChartSlots().GetDoc(nSlot)->m_pFrame);
    ASSERT_NE(pFrame, nullptr);
    EXPECT_TRUE(EscapeEnds<CDlgCoInfo>(
        [pFrame] {
            wxCommandEvent command(wxEVT_MENU, cmd::ID_CO_INFO);
            command.SetEventObject(pFrame->GetView(0));
            pFrame->GetView(0)->GetEventHandler()->ProcessEvent(command);
        },
        {}))
        << "簡易企業情報";
    delete pFrame;
    Pump(100);

    EXPECT_EQ(BoardState(), before);
    EXPECT_EQ(ShownDialogs(), 0);
}

namespace {

// Opens a list of a shown dialog by `open` and presses Escape: the list closes, and the dialog
// stays shown.
void ExpectEscapeClosesOnlyTheList(wxDialog& dlg, const std::function<void()>& open)
{
    const wxWeakRef<wxDialog> pDlg(&dlg);
    open();
    ASSERT_TRUE(PumpUntil([] { return MappedPopupCount() > 0; })) << "the list did not open";
    Pump(200);
    XDo("key Escape");
    EXPECT_TRUE(PumpUntil([] { return MappedPopupCount() == 0; })) << "the list stays open";
    Pump(300);
    EXPECT_TRUE(pDlg && pDlg->IsShown() && !pDlg->IsBeingDeleted()) << "the dialog went with the list";
}

// A click on the button at the right end of a control that drops a list down.
void ClickItsButton(wxWindow* pControl)
{
    ClickInto(pControl, wxPoint(pControl->GetSize().x - 8, pControl->GetSize().y / 2));
}

} // namespace

// Escape with a list of a dialog open (a drop-down, a date field's calendar) closes that list
// alone; the next Escape, with no list open, cancels the dialog.
TEST_F(DialogKeysTest, EscapeInAnOpenListClosesOnlyTheList)
{
    const auto trend = [this](const std::function<void(CDlgSearchTrend&)>& open) {
        return EscapeEnds<CDlgSearchTrend>([this] { m_board.Command(cmd::ID_SEARCH_TREND); },
                                           [&open](CDlgSearchTrend& dlg) {
                                               ExpectEscapeClosesOnlyTheList(dlg, [&] { open(dlg); });
                                           });
    };
    const struct {
        const char* pszList;
        std::function<void(CDlgSearchTrend&)> open;
    } kLists[] = {
        {"計算データの種類, a drop-down",
         [](CDlgSearchTrend& dlg) { ClickInto(dlg.FindWindow(CDlgSearchTrend::IDC_PRICE_KIND)); }},
        {"期間終了日, a date field's calendar",
         [](CDlgSearchTrend& dlg) {
             wxWindow* pDate = dlg.FindWindow(CDlgSearchTrend::IDC_END_PICKER);
             wxWindow* pChoose = dlg.FindWindow(CDlgSearchTrend::IDC_END_DATE);
             ClickInto(pChoose, wxPoint(6, pChoose->GetSize().y / 2));
             ASSERT_TRUE(PumpUntil([pDate] { return pDate->IsEnabled(); }));
             ClickItsButton(pDate);
         }},
    };
    for (const auto& list : kLists)
        EXPECT_TRUE(trend(list.open)) << list.pszList << ": the second Escape left the dialog";
    EXPECT_EQ(ShownDialogs(), 0);
}

namespace {

// The print preview that shows, when one alone does.
wxPreviewFrame* ShownPreview()
{
    wxPreviewFrame* pPreview = nullptr;
    int nShown = 0;
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxPreviewFrame*>(pWindow); p && p->IsShown() && !p->IsBeingDeleted()) {
            pPreview = p;
            ++nShown;
        }
    return nShown == 1 ? pPreview : nullptr;
}

} // namespace

// The board's print preview, opened from its menu by the menu's keys, comes up as the active
// window: the keys the user presses next go to the preview, not to the board behind it.
TEST_F(DialogKeysTest, ThePrintPreviewIsTheActiveWindow)
{
    ASSERT_TRUE(PumpUntil([this] { return IsActiveWindow(m_board.m_pFrame); }));
    XDo("key --delay 100 alt+f v");
    ASSERT_TRUE(PumpUntil([] { return ShownPreview() != nullptr; })) << "no preview";
    wxPreviewFrame* pPreview = ShownPreview();
    EXPECT_TRUE(PumpUntil([pPreview] { return IsActiveWindow(pPreview); })) << "the board stays active";
    pPreview->Close(true);
    Pump(200);
}

// A chart opened from the board by a double click on its tile, and its print preview opened from
// the chart's menu by the menu's keys: the preview comes up as the active window, and Escape,
// pressed next, closes it.
TEST_F(DialogKeysTest, TheChartsPrintPreviewIsTheActiveWindowAndEscapeClosesIt)
{
    ASSERT_TRUE(PumpUntil([this] { return IsActiveWindow(m_board.m_pFrame); }));
    const SBordRect rc = CBordLayout::InnerRect(0);
    const wxPoint pt = m_board.m_pView->GetCanvas()->ClientToScreen(wxPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
    XDo("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y) + " click --repeat 2 --delay 80 1");
    CChartSlots& slots = m_board.m_pView->ChartSlots();
    ASSERT_TRUE(PumpUntil([&] { return slots.GetOpenCount() == 1; })) << "no chart";
    auto* pChart = dynamic_cast<CChartFrame2*>(slots.GetDoc(0)->m_pFrame);
    ASSERT_NE(pChart, nullptr);
    ASSERT_TRUE(PumpUntil([pChart] { return IsActiveWindow(pChart); })) << "the chart never became active";

    XDo("key --delay 100 alt+f p");
    ASSERT_TRUE(PumpUntil([] { return ShownPreview() != nullptr; })) << "no preview";
    wxPreviewFrame* pPreview = ShownPreview();
    EXPECT_TRUE(PumpUntil([pPreview] { return IsActiveWindow(pPreview); })) << "the preview is not the active window";
    XDo("key Escape");
    EXPECT_TRUE(PumpUntil([] { return ShownPreview() == nullptr; })) << "Escape left the preview";
    if (wxPreviewFrame* pLeft = ShownPreview())
        pLeft->Close(true);
    Pump(200);
    EXPECT_TRUE(slots.GetDoc(0) && !slots.GetDoc(0)->m_bPrinting);
}
