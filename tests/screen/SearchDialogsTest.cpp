// The memo search and the split search, opened through the main window's commands on the
// virtual display.
#include "board/BordWindow.h"
#include "board/InModal.h"
#include "board/PickerCalendar.h"
#include "board/lists/MyListCtrl2.h"
#include "db/hist/HistDB.h"
#include "platform/ProfileStore.h"
#include "platform/jet/DaoDatabase.h"
#include "res/CommandIds.h"
#include "screen/DlgSearchBunkatu.h"
#include "screen/DlgSearchMemo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/datectrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <chrono>
#include <filesystem>

namespace {

// Hands the button's event straight to its handler, without pointer or focus. The handler has run
// by the time Click returns, so the caller can check labels and lists on the next line. A missing
// button fails the test but leaves only Click, not the test that called it.
void Click(wxWindow* pDlg, int nId)
{
    wxWindow* pButton = pDlg->FindWindow(nId);
    ASSERT_TRUE(pButton) << nId;
    wxCommandEvent event(wxEVT_BUTTON, nId);
    event.SetEventObject(pButton);
    pButton->GetEventHandler()->ProcessEvent(event);
}

// SetValue changes the radio button without sending an event, so the event is sent by hand, after
// the value is set, for a handler that reads the new state. The id must exist in the dialog, since
// the lookup is not checked.
void Choose(wxWindow* pDlg, int nId)
{
    auto* pRadio = static_cast<wxRadioButton*>(pDlg->FindWindow(nId));
    pRadio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, nId);
    event.SetEventObject(pRadio);
    pRadio->GetEventHandler()->ProcessEvent(event);
}

std::string Label(wxWindow* pDlg, int nId) { return pDlg->FindWindow(nId)->GetLabel().utf8_string(); }

double Day(int y, int m, int d, int hour = 0) { return CDateTime(y, m, d, hour, 0, 0).GetDate(); }

// Members are built in the order they are declared, so m_home is there before the board starts and
// goes only after the board is gone. The board has 20 stocks, the first with code 1000; the rows
// the tests insert refer to these codes.
class SearchDialogsTest : public ::testing::Test {
protected:
    SearchDialogsTest() : m_home(true), m_board(20) { m_board.ShowStocks(); }

    // Writes through a connection of its own to the board's database file; params fill the
    // question marks of sql in order.
    void Execute(const std::string& sql, const std::vector<CJetValue>& params = {})
    {
        CDaoDatabase db;
        db.Open(m_board.m_pCore->m_strMdbPath);
        db.Execute(sql, params);
    }
    // Uses its own connection too, so it can be asked both while the dialog is open and after it
    // has closed.
    bool ViewExists()
    {
        CDaoDatabase db;
        db.Open(m_board.m_pCore->m_strMdbPath);
        return db.ViewExists("searchmemo");
    }

    zbtest::CTempDir m_home;
    zbtest::CBordWindow m_board;
};

} // namespace

// The action given to InModal runs while Command is held in the dialog's modal loop. It is
// therefore registered before the command, and it has to close the dialog for Command to return.
// The checks after Command see what closing left behind.
TEST_F(SearchDialogsTest, MemoSearchListsShowsAndDropsItsView)
{
    // Three memos go in but the first search counts two: the one for 9999, a code the board does
    // not have, is left out. The quotes in the first memo have to come back unchanged in the memo
    // box.
    const struct {
        const char* code;
        double date;
        const char* memo;
    } memos[] = {
        {"1002", Day(2024, 1, 9), "決算'良好'"},
        {"1001", Day(2024, 1, 10, 15), "増配 10%"},
        {"9999", Day(2024, 1, 10), "消えた銘柄"},
    };
    for (const auto& m : memos)
        Execute("INSERT INTO memo (code, date, memo) VALUES (?, ?, ?)", {m.code, CJetValue::Date(m.date), m.memo});
    m_board.m_pCore->m_settings.m_nWPosOpt = 0x40;
    InModal<CDlgSearchMemo>([this](CDlgSearchMemo& dlg) {
        EXPECT_EQ(dlg.GetTitle().utf8_string(), "メモの検索");
        // The date box is disabled until its radio button is chosen.
        EXPECT_FALSE(dlg.FindWindow(CDlgSearchMemo::IDC_DATE_FROM)->IsEnabled());
        Click(&dlg, CDlgSearchMemo::IDC_SEARCH);
        EXPECT_TRUE(ViewExists());
        EXPECT_EQ(Label(&dlg, CDlgSearchMemo::IDC_COUNT), "検索数：2");
        ASSERT_EQ(dlg.GetList()->GetItemCount(), 2);
        // Row 1 is the memo of 1002, although it was inserted first. The yield lets pending events
        // run before the memo box is read.
        dlg.GetList()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        wxYield();
        EXPECT_EQ(static_cast<wxTextCtrl*>(dlg.FindWindow(CDlgSearchMemo::IDC_MEMO))->GetValue().utf8_string(),
                  "決算'良好'");
        // ChangeValue sends no text event, so it is the click that searches again. Only "増配 10%"
        // contains "0%", which takes the count from 2 to 1.
        static_cast<wxTextCtrl*>(dlg.FindWindow(CDlgSearchMemo::IDC_KEYWORD))->ChangeValue("0%");
        Click(&dlg, CDlgSearchMemo::IDC_SEARCH);
        EXPECT_EQ(Label(&dlg, CDlgSearchMemo::IDC_COUNT), "検索数：1");
        // The window manager carries out the move and tells the program after it.
        dlg.SetSize(30, 40, dlg.GetSize().GetWidth() + 20, dlg.GetSize().GetHeight() + 10);
        // The position is stored from the dialog, so OK must wait until the dialog reports the new
        // place; clicked sooner, it could store the old one.
        for (const auto tWait = std::chrono::steady_clock::now(); (dlg.GetPosition() != wxPoint(30, 40)) && zbtest::WithinStateWait(tWait);) {
            wxMilliSleep(10);
            wxYield();
        }
        Click(&dlg, wxID_OK);
    });
    m_board.Command(cmd::ID_SEARCH_MEMO);
    EXPECT_FALSE(ViewExists());
    // The default of -1 tells a position that was never written from the 30 set above.
    EXPECT_EQ(CProfileStore().GetInt("WPos", "Mx", -1), 30);
    // The board is left as it was.
    EXPECT_EQ(m_board.m_pDoc->m_NameCount, 20);
    EXPECT_EQ(m_board.m_pDoc->m_BordData[0].m_code, "1000");
}

// Four split rows cover three stocks, as 1005 was split twice. From 2004/01/01 on, 1003 (2010) and
// the later split of 1005 (2004/02/03) remain, giving 2 stocks; without a date 1003, 1005 and 1007
// give 3.
TEST_F(SearchDialogsTest, SplitSearchShowsOldestDatesAndFillsTheBoard)
{
    Execute("INSERT INTO bunkatu (code, date, ratio1, ratio2) VALUES ('1003', ?, 1, 2), ('1005', ?, 1, 2), "
            "('1005', ?, 1, 2), ('1007', ?, 1, 2)",
            {CJetValue::Date(Day(2010, 4, 1)), CJetValue::Date(Day(2003, 2, 3)), CJetValue::Date(Day(2004, 2, 3)),
             CJetValue::Date(Day(2001, 6, 1))});
    CHistDB hist;
    std::filesystem::create_directories(hist.GetHistDir());
    ASSERT_TRUE(hist.MakeHistDBJ());
    int mode = HIST_ADD_ASK;
    ASSERT_EQ(hist.AddNew(&mode, "", "1301", CDateTime(2001, 5, 1), 1, 1, 1, 1, 1), HIST_ADD_ADDED);
    // The older day is added second, so the date shown later has to be the minimum and not just
    // the first row.
    ASSERT_EQ(hist.AddNew(&mode, "", "7203", CDateTime(1999, 12, 30), 1, 1, 1, 1, 1), HIST_ADD_ADDED);
    ASSERT_TRUE(hist.CloseDB());
    // The core only borrows this local object, so the pointer is cleared at the end of the test,
    // before hist is destroyed.
    m_board.m_pCore->m_pHistDB = &hist;

    // Cancel leaves the board alone.
    InModal<CDlgSearchBunkatu>([](CDlgSearchBunkatu& dlg) { dlg.EndModal(wxID_CANCEL); });
    m_board.Command(cmd::ID_SPLIT_SEARCH);
    EXPECT_EQ(m_board.m_pDoc->m_NameCount, 20);

    InModal<CDlgSearchBunkatu>([](CDlgSearchBunkatu& dlg) {
        EXPECT_EQ(dlg.GetTitle().utf8_string(), "分割銘柄の検索");
        EXPECT_EQ(Label(&dlg, CDlgSearchBunkatu::IDC_SPLIT_OLDEST), "取得している分割情報で\n一番古い日付は[2001/06/01]です。");
        Click(&dlg, CDlgSearchBunkatu::IDC_SEARCH_OLDEST);
        EXPECT_EQ(Label(&dlg, CDlgSearchBunkatu::IDC_QUOTE_OLDEST),
                  "取得している時系列データで\n一番古い日付は[1999/12/30]です。");
        // Only the state is set here, without the event Choose sends, so the search has to go by
        // what the controls hold when OK is clicked.
        static_cast<wxRadioButton*>(dlg.FindWindow(CDlgSearchBunkatu::IDC_SINCE))->SetValue(true);
        static_cast<wxDatePickerCtrlBase*>(dlg.FindWindow(CDlgSearchBunkatu::IDC_DATE))
            ->SetValue(wxDateTime(1, wxDateTime::Jan, 2004));
        Click(&dlg, wxID_OK);
    });
    m_board.Command(cmd::ID_SPLIT_SEARCH);
    EXPECT_EQ(m_board.m_pDoc->m_NameCount, 2);
    EXPECT_EQ(m_board.m_pDoc->m_BordData[0].m_code, "1003");
    EXPECT_EQ(m_board.m_pDoc->m_BordData[1].m_code, "1005");
    EXPECT_EQ(m_board.m_pDoc->m_strBordTitle, "分割銘柄を2件検索しました。");
    // The status bar shows the title whole, as it draws it.
    wxStatusBar* pStatus = m_board.m_pFrame->GetStatusBar();
    EXPECT_EQ(pStatus->GetStatusText(1).utf8_string(), "分割銘柄を2件検索しました。");
    pStatus->Refresh();
    // Whether a field is ellipsized is noted when the bar draws it, so the repaint asked for above
    // gets at least 200 ms (20 rounds of 10 ms) to happen before the check.
    for (int n = 0; n < 20; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
    EXPECT_FALSE(pStatus->GetField(1).IsEllipsized()) << "the status bar cuts the title short";

    // Every split, stocks once each.
    InModal<CDlgSearchBunkatu>([](CDlgSearchBunkatu& dlg) { Click(&dlg, wxID_OK); });
    // Nothing was chosen in this new dialog, so searching every split is its default.
    m_board.Command(cmd::ID_SPLIT_SEARCH);
    EXPECT_EQ(m_board.m_pDoc->m_NameCount, 3);
    EXPECT_EQ(m_board.m_pDoc->m_strBordTitle, "分割銘柄を3件検索しました。");
    m_board.m_pCore->m_pHistDB = nullptr;
}

// A split search that finds no split stock says so in the status bar's title pane, as the name
// search does, and the board keeps what it showed. The note stays when the board paints again
// (as the closed dialog uncovers it), until the board shows stocks anew.
TEST_F(SearchDialogsTest, SplitSearchWithNoSplitStockSaysSo)
{
    Execute("INSERT INTO bunkatu (code, date, ratio1, ratio2) VALUES ('1003', ?, 1, 2)",
            {CJetValue::Date(Day(2010, 4, 1))});
    m_board.m_pDoc->m_strBordTitle = "20件:検索しました";   // what the shown board came from
    m_board.m_pView->SetPage(0);
    const std::string title = m_board.m_pDoc->m_strBordTitle;
    wxStatusBar* pStatus = m_board.m_pFrame->GetStatusBar();
    // Refresh only marks the canvas for painting; the paint itself comes in a later yield. The
    // count is taken before that, and the result is false if no new paint comes within the wait.
    const auto paintedAgain = [this] {
        const int nPaints = m_board.m_pView->m_nPaints;
        m_board.m_pView->GetCanvas()->Refresh(false);
        for (const auto tWait = std::chrono::steady_clock::now(); m_board.m_pView->m_nPaints == nPaints && zbtest::WithinStateWait(tWait);) {
            wxYield();
            wxMilliSleep(10);
        }
        return m_board.m_pView->m_nPaints > nPaints;
    };
    // The order matters: the search that finds nothing runs first and must leave the 20 stocks and
    // the old title, while the second replaces them. In the first case the pane and the document's
    // title differ, as the note is shown in the status bar only.
    const struct {
        const char* pszWhat;
        bool bSince;   // only splits on or after 2011/01/01, of which there is none
        const char* pszPane;
        std::string strTitle;
        int nStocks;
    } kSearches[] = {
        {"no split since the date", true, "該当銘柄はありません", title, 20},
        {"every split", false, "分割銘柄を1件検索しました。", "分割銘柄を1件検索しました。", 1},
    };
    for (const auto& search : kSearches) {
        SCOPED_TRACE(search.pszWhat);
        InModal<CDlgSearchBunkatu>([&](CDlgSearchBunkatu& dlg) {
            if (search.bSince) {
                Choose(&dlg, CDlgSearchBunkatu::IDC_SINCE);
                static_cast<wxDatePickerCtrlBase*>(dlg.FindWindow(CDlgSearchBunkatu::IDC_DATE))
                    ->SetValue(wxDateTime(1, wxDateTime::Jan, 2011));
            }
            Click(&dlg, wxID_OK);
        });
        m_board.Command(cmd::ID_SPLIT_SEARCH);
        ASSERT_TRUE(paintedAgain()) << "the board did not paint";
        EXPECT_EQ(pStatus->GetStatusText(1).utf8_string(), search.pszPane);
        EXPECT_EQ(m_board.m_pDoc->m_NameCount, search.nStocks);
        EXPECT_EQ(m_board.m_pDoc->m_strBordTitle, search.strTitle);
    }
}

// The calendars of the memo search and the split search work as in every dialog: a click on a
// day and the arrow keys pick days; Escape, Return or a click elsewhere closes the calendar
// alone (Escape then cancels the split search; the memo search has no cancel).
TEST_F(SearchDialogsTest, TheMemoAndSplitSearchCalendarsPickDaysAndCloseAlone)
{
    using zbtest::ECalendarClose;
    // Without this flag the test would pass unnoticed if the command opened no dialog, as the
    // checks inside the action would never run.
    bool bRan = false;
    InModal<CDlgSearchMemo>([&](CDlgSearchMemo& dlg) {
        Choose(&dlg, CDlgSearchMemo::IDC_FROM);
        zbtest::PickDaysOnTheCalendar(dlg, dlg.FindWindow(CDlgSearchMemo::IDC_DATE_FROM));
        dlg.EndModal(wxID_CANCEL);
        bRan = true;
    });
    m_board.Command(cmd::ID_SEARCH_MEMO);
    EXPECT_TRUE(bRan);
    bRan = false;
    InModal<CDlgSearchBunkatu>([&](CDlgSearchBunkatu& dlg) {
        Choose(&dlg, CDlgSearchBunkatu::IDC_SINCE);
        zbtest::PickDaysOnTheCalendar(dlg, dlg.FindWindow(CDlgSearchBunkatu::IDC_DATE));
        dlg.EndModal(wxID_CANCEL);
        bRan = true;
    });
    m_board.Command(cmd::ID_SPLIT_SEARCH);
    EXPECT_TRUE(bRan);
    // Each way of closing gets a newly opened dialog, so nothing carries over from the one before.
    for (ECalendarClose how : {ECalendarClose::Escape, ECalendarClose::Return, ECalendarClose::ClickOutside}) {
        SCOPED_TRACE(zbtest::NameOf(how));
        bRan = false;
        InModal<CDlgSearchMemo>([&](CDlgSearchMemo& dlg) {
            Choose(&dlg, CDlgSearchMemo::IDC_TO);
            zbtest::CloseCalendarAlone(dlg, dlg.FindWindow(CDlgSearchMemo::IDC_DATE_TO), how);
            // The dialog is ended here, after the calendar has closed alone.
            dlg.EndModal(wxID_OK);
            bRan = true;
        });
        m_board.Command(cmd::ID_SEARCH_MEMO);
        EXPECT_TRUE(bRan);
        bRan = false;
        InModal<CDlgSearchBunkatu>([&](CDlgSearchBunkatu& dlg) {
            Choose(&dlg, CDlgSearchBunkatu::IDC_SINCE);
            // There is no EndModal in this action: the helper's cancel is what ends the dialog and
            // lets Command return.
            zbtest::CloseCalendarThenCancel(dlg, dlg.FindWindow(CDlgSearchBunkatu::IDC_DATE), how);
            bRan = true;
        });
        m_board.Command(cmd::ID_SPLIT_SEARCH);
        EXPECT_TRUE(bRan);
    }
}
