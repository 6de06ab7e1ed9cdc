// The small dialogs and the edit controls: answers of the buttons, the Return-to-Tab rule,
// the number check of CMyEdit2 and the focus text of CMyEdit1.
#include "board/DlgAddWarning2.h"
#include "board/DlgGroup.h"
#include "board/StockFixture.h"
#include "board/DlgYes.h"
#include "board/DlgYesNo.h"
#include "board/MyEdit.h"
#include "board/ReturnToTab.h"
#include "board/InModal.h"
#include "board/XDisplay.h"
#include "platform/ScriptedUserServices.h"
#include "platform/ui/GtkInput.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/wx.h>

#include <functional>

TEST(SmallDialogs, AddWarning2ButtonsSetAllAndSkip)
{
    // nId is the button to click; the other three are the answer ShowModal must give and the flags
    // it must leave. The "all" buttons differ from their single forms in m_bAll alone, and Cancel
    // leaves both flags at 0.
    struct Case { int nId; int nResult; int bAll; int bSkip; };
    const Case cases[] = {
        {CDlgAddWarning2::IDC_OVERWRITE, wxID_OK, 0, 0},
        {CDlgAddWarning2::IDC_OVERWRITE_ALL, wxID_OK, 1, 0},
        {CDlgAddWarning2::IDC_SKIP, wxID_OK, 0, 1},
        {CDlgAddWarning2::IDC_SKIP_ALL, wxID_OK, 1, 1},
        {wxID_CANCEL, wxID_CANCEL, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case gets a new dialog, so flags set by one button cannot leak into the next case.
        CDlgAddWarning2 dlg(nullptr);
        dlg.m_strCode = "7203";
        std::string strShownCode;
        // The steps have to be set up before ShowModal, which blocks until the dialog ends. They
        // run while it is modal, and the click on the case's button is what lets ShowModal return.
        InModal<CDlgAddWarning2>([&](CDlgAddWarning2& d) {
            strShownCode = d.FindWindow(CDlgAddWarning2::IDC_CODE)->GetLabel().utf8_string();
            Click(d.FindWindow(c.nId));
        });
        EXPECT_EQ(dlg.ShowModal(), c.nResult);
        EXPECT_EQ(strShownCode, "7203");
        EXPECT_EQ(dlg.m_bAll, c.bAll);
        EXPECT_EQ(dlg.m_bSkip, c.bSkip);
    }
}

TEST(SmallDialogs, GroupChoiceNeedsASelectedRowAndADoubleClickChoosesAtOnce)
{
    // Declared before the core and therefore destroyed after it, so the folder outlasts the object
    // that works in it.
    zbtest::CTempDir home(true);
    CZembraxAppCore core;
    SetAppCore(&core);
    zbtest::StartDatabases(core);
    {
        // First dialog: neither a direct OnOK nor a click on the OK button may close it while no
        // row is selected.
        CDlgGroup dlg(nullptr);
        bool bStillOpen = false;
        InModal<CDlgGroup>([&](CDlgGroup& d) {
            ASSERT_EQ(d.m_lstGroup->GetItemCount(), 20);
            d.OnOK();  // no row selected: nothing happens
            bStillOpen = d.IsModal();
            Click(d.FindWindow(wxID_OK));
            // Both attempts must leave the dialog modal; the && keeps a failure of the first from
            // being hidden by the second.
            bStillOpen = bStillOpen && d.IsModal();
            // Nothing has closed the dialog so far, so it is ended by hand; otherwise ShowModal
            // would not return.
            d.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
        EXPECT_TRUE(bStillOpen);
    }
    CDlgGroup dlg(nullptr);
    std::string strName;
    InModal<CDlgGroup>([&](CDlgGroup& d) {
        // The second argument gives the new state bits and the third the mask of bits to change; a
        // bit missing from the mask would stay as it was.
        d.m_lstGroup->SetItemState(3, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                   wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        strName = d.m_lstGroup->GetItemText(3, 1).utf8_string();
        // The double click is imitated by the event the list sends for an activated row. Row 3 is
        // named in m_itemIndex, because an event built by hand carries no row of its own.
        wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, d.m_lstGroup->GetId());
        activate.SetEventObject(d.m_lstGroup);
        activate.m_itemIndex = 3;
        d.m_lstGroup->GetEventHandler()->ProcessEvent(activate);
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_EQ(dlg.m_nGroup, 3);
    EXPECT_EQ(dlg.m_strGroup, strName);
    // The row number serves as index into the core's group names, so row 3 must show and return
    // m_strGroupName[3].
    EXPECT_EQ(dlg.m_strGroup, core.m_strGroupName[3]);
    // The global pointer is cleared because core is a local object and would leave it dangling.
    SetAppCore(nullptr);
}

TEST(SmallDialogs, YesShowsItsTextAndYesNoOffersCancel)
{
    CDlgYes yes(nullptr);
    yes.m_strText = "メモを保存しました。";
    std::string strShown;
    // Starts as true so that the check below fails if the callback never runs.
    bool bHasCancel = true;
    InModal<CDlgYes>([&](CDlgYes& d) {
        strShown = d.FindWindow(2480)->GetLabel().utf8_string();
        bHasCancel = d.FindWindow(wxID_CANCEL) != nullptr;
        Click(d.FindWindow(wxID_OK));
    });
    EXPECT_EQ(yes.ShowModal(), wxID_OK);
    EXPECT_EQ(strShown, "メモを保存しました。");
    EXPECT_FALSE(bHasCancel);

    CDlgYesNo yesNo(nullptr);
    yesNo.m_strText = "削除しますか？";
    InModal<CDlgYesNo>([&](CDlgYesNo& d) { Click(d.FindWindow(wxID_CANCEL)); });
    EXPECT_EQ(yesNo.ShowModal(), wxID_CANCEL);
}

TEST(SmallDialogs, ReturnMovesOnFromEditsButPressesAFocusedButton)
{
    auto* pDlg = new wxDialog(nullptr, wxID_ANY, "tab");
    auto* pFirst = new wxTextCtrl(pDlg, wxID_ANY, "", wxPoint(0, 0));
    auto* pSecond = new wxTextCtrl(pDlg, wxID_ANY, "", wxPoint(0, 40));
    auto* pButton = new wxButton(pDlg, wxID_ANY, "press", wxPoint(0, 80));
    CReturnToTab::Install(pDlg);
    pDlg->Show();
    GiveXFocus(pDlg);
    // Sends Return to the dialog as a key hook event and returns whether it was skipped: false
    // means the rule consumed the key, true means it goes on to the focused control.
    const auto pressReturn = [&](bool bShift) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_RETURN;
        key.m_shiftDown = bShift;
        // The event names the control that has the focus at this moment, so focus changes must be
        // settled with wxYield before each call.
        key.SetEventObject(wxWindow::FindFocus());
        pDlg->GetEventHandler()->ProcessEvent(key);
        return key.GetSkipped();
    };
    pFirst->SetFocus();
    wxYield();
    EXPECT_FALSE(pressReturn(false));
    wxYield();
    EXPECT_EQ(wxWindow::FindFocus(), pSecond);
    // Shift reverses the direction: from the second edit back to the first.
    EXPECT_FALSE(pressReturn(true));
    wxYield();
    EXPECT_EQ(wxWindow::FindFocus(), pFirst);
    pButton->SetFocus();
    wxYield();
    EXPECT_TRUE(pressReturn(false));  // the button keeps Return
    // Destroy only schedules the deletion of a top-level window; the wxYield after it gives the
    // deletion a chance to run within this test.
    pDlg->Destroy();
    wxYield();
}

TEST(MyEdit, NumberRule)
{
    // Accepted are also texts that hold no digit at all, "" and ".", and a point with nothing
    // after it.
    for (const char* psz : {"", "-12.5", "+3", "007", ".", "12."})
        EXPECT_TRUE(CMyEdit::IsPlainNumber(psz)) << psz;
    // Refused are a second point, an exponent, blanks, thousands separators, full-width digits,
    // and a sign that is doubled or not in front.
    for (const char* psz : {"1.2.3", "1e5", " 1", "1,000", "１２", "3-", "+-1", "abc"})
        EXPECT_FALSE(CMyEdit::IsPlainNumber(psz)) << psz;
}

TEST(MyEdit, LeavingARefusedNumberEmptiesTheEditAndKeepsTheFocus)
{
    CScriptedUserServices scripted;
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "edits");
    auto* pNumber = new CMyEdit2;
    pNumber->Create(pFrame, wxID_ANY, "", wxPoint(0, 0), wxSize(80, -1));
    auto* pText = new CMyEdit1;
    pText->Create(pFrame, wxID_ANY, "初め", wxPoint(0, 40), wxSize(80, -1));
    pFrame->Show();
    GiveXFocus(pFrame);

    pNumber->SetFocus();
    wxYield();
    EXPECT_TRUE(CGtkInput::IsNumberInput(pNumber));
    // ChangeValue sets the text without sending a text event, so the check is triggered by the
    // loss of the focus alone.
    pNumber->ChangeValue("1e5");
    pText->SetFocus();
    wxYield();
    wxYield();
    ASSERT_EQ(scripted.Messages().size(), 1u);
    EXPECT_EQ(scripted.Messages()[0], "1e5\nは半角又は実数ではありません。");
    EXPECT_EQ(scripted.Entries()[0].caption, "入力値の確認");
    EXPECT_EQ(pNumber->GetValue(), "");
    EXPECT_EQ(wxWindow::FindFocus(), pNumber);
    EXPECT_FALSE(CGtkInput::IsNumberInput(pText));

    // An empty edit and a good number leave without a message.
    pText->SetFocus();
    wxYield();
    pNumber->SetFocus();
    pNumber->ChangeValue("-12.5");
    pText->SetFocus();
    wxYield();
    // The count is still the 1 from the refused "1e5" above: neither the empty edit nor "-12.5"
    // added a message.
    EXPECT_EQ(scripted.Messages().size(), 1u);
    EXPECT_EQ(pNumber->GetValue(), "-12.5");

    // CMyEdit1 remembers the text it had when it got the focus.
    EXPECT_EQ(pText->m_strFocusText, "初め");
    pText->ChangeValue("変更後");
    EXPECT_EQ(pText->m_strFocusText, "初め");
    pFrame->Destroy();
    wxYield();
}

TEST(MyEdit, MultiLineEditCentresItsLineOnce)
{
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "centre");
    auto* pEdit = new CMyEdit2;
    pEdit->Create(pFrame, wxID_ANY, "12", wxPoint(0, 0), wxSize(80, 60), wxTE_MULTILINE);
    pFrame->Show();
    wxYield();
    EXPECT_FALSE(pEdit->m_bCenterPending);
    // The margin is kept to compare with the one after the resize: doubling the height from 60 to
    // 120 must not centre the line again.
    const int nMargin = CGtkInput::GetTopMargin(pEdit);
    EXPECT_GT(nMargin, 0);
    pEdit->SetSize(80, 120);
    pEdit->SetFocus();
    wxYield();
    EXPECT_EQ(CGtkInput::GetTopMargin(pEdit), nMargin);
    pFrame->Destroy();
    wxYield();
}
