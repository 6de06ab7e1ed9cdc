// The overwrite question opens with the stored and new values, and every way out of it gives
// the choice, the edited values and the check box state that AddNew reads back.
#include "board/DlgAddWarning.h"
#include "platform/ScriptedUserServices.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <map>

namespace {

// Gives a complete question in which every new value differs from the stored one, so mixed-up
// fields are noticed. Tests change only what they are about; nReset sets the state of the check
// box.
CAddWarning Filled(int nReset)
{
    CAddWarning w;
    w.m_strCode = "1301";
    w.m_strName = "極洋";
    w.m_strDate = "2009/03/31";
    w.m_strNewOpen = "101";
    w.m_strNewLow = "99.5";
    w.m_strNewHigh = "103";
    w.m_strNewClose = "102";
    // More than 32 bits can hold (4294967295), so a volume squeezed through a 32-bit integer would
    // show up wrong.
    w.m_strNewVolume = "5000000000";
    w.m_strOldOpen = "100";
    w.m_strOldLow = "98";
    w.m_strOldHigh = "104";
    w.m_strOldClose = "101";
    w.m_strOldVolume = "12000";
    w.m_nReset = nReset;
    w.m_nChoice = ADDWARN_SKIP; // the dialog starts from "中止" whatever the caller left here
    return w;
}

// Reads what a control shows: an edit field by its value, anything else, such as a static text, by
// its label. The id must belong to a control of the dialog, as the pointer is used without a test.
std::string Text(wxWindow* dlg, int id)
{
    wxWindow* w = dlg->FindWindow(id);
    if (auto* t = dynamic_cast<wxTextCtrl*>(w))
        return t->GetValue().utf8_string();
    return w->GetLabel().utf8_string();
}

// Runs CDlgAddWarning::Ask on `warning`; `drive` runs inside the modal loop on the open dialog.
void RunModal(CAddWarning& warning, std::function<void(CDlgAddWarning*)> drive)
{
    // Ask doesn't return until the dialog is closed, so the driver is queued beforehand and runs
    // from the event loop that Ask starts. It must therefore close the dialog itself, or the test
    // would hang in Ask.
    wxTheApp->CallAfter([drive] {
        // The dialog is created inside Ask and never handed out, so it is looked up by its window
        // id.
        auto* dlg = dynamic_cast<CDlgAddWarning*>(wxWindow::FindWindowById(CDlgAddWarning::IDD));
        ASSERT_NE(dlg, nullptr);
        drive(dlg);
    });
    CDlgAddWarning::Ask(warning);
}

// Sends the button's event directly instead of simulating the mouse, so neither pointer position
// nor screen matters. The handler has finished when this returns, so a test can check at once
// whether the dialog is still open.
void Click(CDlgAddWarning* dlg, int id)
{
    wxCommandEvent ev(wxEVT_BUTTON, id);
    ev.SetEventObject(dlg->FindWindow(id));
    dlg->FindWindow(id)->GetEventHandler()->ProcessEvent(ev);
}

} // namespace

TEST(DlgAddWarning, ShowsStoredAndNewValuesInTheirControls)
{
    // A reset value of 1 means the check box is visible and ticked; 0 and -1 are covered by other
    // tests.
    CAddWarning w = Filled(1);
    RunModal(w, [](CDlgAddWarning* dlg) {
        EXPECT_EQ(dlg->GetTitle().utf8_string(), "警告");
        EXPECT_EQ(Text(dlg, CDlgAddWarning::IDC_CODE), "1301");
        EXPECT_EQ(Text(dlg, CDlgAddWarning::IDC_NAME), "極洋");
        EXPECT_EQ(Text(dlg, CDlgAddWarning::IDC_DATE), "2009/03/31");
        EXPECT_EQ(Text(dlg, CDlgAddWarning::IDC_NEW_OPEN), "101");
        EXPECT_EQ(Text(dlg, CDlgAddWarning::IDC_NEW_LOW), "99.5");
        EXPECT_EQ(Text(dlg, CDlgAddWarning::IDC_NEW_HIGH), "103");
        EXPECT_EQ(Text(dlg, CDlgAddWarning::IDC_NEW_CLOSE), "102");
        EXPECT_EQ(Text(dlg, CDlgAddWarning::IDC_NEW_VOLUME), "5000000000");
        EXPECT_EQ(Text(dlg, CDlgAddWarning::IDC_OLD_OPEN), "100");
        EXPECT_EQ(Text(dlg, CDlgAddWarning::IDC_OLD_LOW), "98");
        EXPECT_EQ(Text(dlg, CDlgAddWarning::IDC_OLD_HIGH), "104");
        EXPECT_EQ(Text(dlg, CDlgAddWarning::IDC_OLD_CLOSE), "101");
        EXPECT_EQ(Text(dlg, CDlgAddWarning::IDC_OLD_VOLUME), "12000");
        auto* oldOpen = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(CDlgAddWarning::IDC_OLD_OPEN));
        auto* newOpen = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(CDlgAddWarning::IDC_NEW_OPEN));
        // The stored values are there for comparison only and can't be edited; the new ones can be
        // corrected before overwriting.
        EXPECT_FALSE(oldOpen->IsEditable());
        EXPECT_TRUE(newOpen->IsEditable());
        EXPECT_TRUE(newOpen->HasFlag(wxTE_RIGHT));
        auto* reset = dynamic_cast<wxCheckBox*>(dlg->FindWindow(CDlgAddWarning::IDC_RESET));
        EXPECT_TRUE(reset->IsShown());
        EXPECT_TRUE(reset->GetValue());
        EXPECT_EQ(reset->GetLabel().utf8_string(), "銘柄毎にリセット");
        // The buttons from left to right as the dialog always had them.
        const std::pair<int, const char*> buttons[] = {
            {1602, "以降全て上書き"}, {1601, "上書き"}, {2475, "以降全てスキップ"}, {2474, "スキップ"},
            {1600, "中止"}};
        // Starts below 0 so that even a button at the very left edge passes; each further button
        // must lie to the right of the one before.
        int nLeft = -1;
        for (const auto& [id, label] : buttons) {
            EXPECT_EQ(dlg->FindWindow(id)->GetLabel().utf8_string(), label) << id;
            EXPECT_GT(dlg->FindWindow(id)->GetPosition().x, nLeft) << id;
            nLeft = dlg->FindWindow(id)->GetPosition().x;
        }
        // Each value has its label left of it.
        for (const auto& [label, id] : {std::pair{"コード", CDlgAddWarning::IDC_CODE},
                                        {"日付", CDlgAddWarning::IDC_DATE}, {"銘柄名", CDlgAddWarning::IDC_NAME}}) {
            // The search is limited to this dialog, so a window elsewhere with the same label
            // isn't found.
            wxWindow* pLabel = wxWindow::FindWindowByLabel(wxString::FromUTF8(label), dlg);
            ASSERT_NE(pLabel, nullptr) << label;
            wxWindow* pValue = dlg->FindWindow(id);
            EXPECT_LT(pLabel->GetPosition().x, pValue->GetPosition().x) << label;
            EXPECT_EQ(pLabel->GetPosition().y, pValue->GetPosition().y) << label;
        }
        // Every driver ends with something that closes the dialog, as only then does RunModal
        // return.
        Click(dlg, CDlgAddWarning::IDC_ABORT);
    });
    EXPECT_EQ(w.m_nChoice, ADDWARN_ABORT);
}

TEST(DlgAddWarning, DifferingValuesArePaintedRed)
{
    CAddWarning w = Filled(0);
    // Written differently but equal as numbers, so neither may turn red: the values are compared
    // as numbers, not as text.
    w.m_strNewClose = "1234";
    w.m_strOldClose = "1234.0";
    // A difference of 1 in the last digit is enough to paint both the new and the stored volume.
    w.m_strNewVolume = "1000";
    w.m_strOldVolume = "1001";
    // Equal to the stored open of 100 that Filled sets, so it must stay in the normal colour.
    w.m_strNewOpen = "100";  // as stored
    const wxColour red(255, 0, 0);
    RunModal(w, [&](CDlgAddWarning* dlg) {
        // The text colour of the control is what counts as painted red here.
        const auto colour = [&](int id) { return dlg->FindWindow(id)->GetForegroundColour(); };
        EXPECT_NE(colour(CDlgAddWarning::IDC_NEW_CLOSE), red);
        EXPECT_NE(colour(CDlgAddWarning::IDC_OLD_CLOSE), red);
        EXPECT_NE(colour(CDlgAddWarning::IDC_NEW_OPEN), red);
        EXPECT_EQ(colour(CDlgAddWarning::IDC_NEW_VOLUME), red);
        EXPECT_EQ(colour(CDlgAddWarning::IDC_OLD_VOLUME), red);
        EXPECT_EQ(colour(CDlgAddWarning::IDC_NEW_LOW), red);  // 99.5 against 98
        Click(dlg, CDlgAddWarning::IDC_SKIP);
    });
}

TEST(DlgAddWarning, EachButtonGivesItsChoice)
{
    const std::pair<int, int> cases[] = {
        {CDlgAddWarning::IDC_ABORT, ADDWARN_ABORT},
        {CDlgAddWarning::IDC_SKIP_ALL, ADDWARN_SKIP_ALL},
        {CDlgAddWarning::IDC_SKIP, ADDWARN_SKIP},
        {CDlgAddWarning::IDC_OVERWRITE_ALL, ADDWARN_OVERWRITE_ALL},
        {CDlgAddWarning::IDC_OVERWRITE, ADDWARN_OVERWRITE},
    };
    for (const auto& [id, choice] : cases) {
        CAddWarning w = Filled(0);
        // A start value other than Filled's, so that the choice found afterwards must have been
        // set by the button, also in the case of skip.
        w.m_nChoice = -5;
        // The id is copied under its own name because C++17 doesn't let a lambda capture a
        // structured binding directly.
        RunModal(w, [id = id](CDlgAddWarning* dlg) { Click(dlg, id); });
        EXPECT_EQ(w.m_nChoice, choice) << id;
    }
}

TEST(DlgAddWarning, ButtonsTakeTheEditedValuesAndTheCheckBox)
{
    CAddWarning w = Filled(0);
    RunModal(w, [](CDlgAddWarning* dlg) {
        // All six decimals have to come back: the text is taken over as typed, not rounded through
        // a number.
        dynamic_cast<wxTextCtrl*>(dlg->FindWindow(CDlgAddWarning::IDC_NEW_CLOSE))
            ->SetValue("102.123456");
        dynamic_cast<wxTextCtrl*>(dlg->FindWindow(CDlgAddWarning::IDC_NEW_VOLUME))
            ->SetValue("777");
        auto* reset = dynamic_cast<wxCheckBox*>(dlg->FindWindow(CDlgAddWarning::IDC_RESET));
        EXPECT_FALSE(reset->GetValue());
        // The event alone doesn't change the native check box as a real click would, so the tick
        // found afterwards was set by the dialog's own handler.
        wxCommandEvent ev(wxEVT_CHECKBOX, CDlgAddWarning::IDC_RESET);
        ev.SetEventObject(reset);
        reset->GetEventHandler()->ProcessEvent(ev);
        EXPECT_TRUE(reset->GetValue());
        Click(dlg, CDlgAddWarning::IDC_OVERWRITE);
    });
    EXPECT_EQ(w.m_nChoice, ADDWARN_OVERWRITE);
    EXPECT_EQ(w.m_strNewClose, "102.123456");
    EXPECT_EQ(w.m_strNewVolume, "777");
    // A field that nobody edited comes back as it was.
    EXPECT_EQ(w.m_strNewOpen, "101");
    EXPECT_EQ(w.m_nReset, 1);
}

TEST(DlgAddWarning, OtherFlagValuesHideTheCheckBox)
{
    // With -1 the question of resetting doesn't arise: the check box is hidden, and the value must
    // come back as -1 and not be turned into 0 or 1.
    CAddWarning w = Filled(-1);
    RunModal(w, [](CDlgAddWarning* dlg) {
        EXPECT_FALSE(dlg->FindWindow(CDlgAddWarning::IDC_RESET)->IsShown());
        Click(dlg, CDlgAddWarning::IDC_SKIP);
    });
    EXPECT_EQ(w.m_nReset, -1);
    EXPECT_EQ(w.m_nChoice, ADDWARN_SKIP);
}

TEST(DlgAddWarning, EscAndTheCloseBoxMeanAbortAndEnterPressesNoButton)
{
    CAddWarning w = Filled(0);
    RunModal(w, [](CDlgAddWarning* dlg) {
        wxWindow* newOpen = dlg->FindWindow(CDlgAddWarning::IDC_NEW_OPEN);
        newOpen->SetFocus();
        // The key goes to the dialog as a char hook, the event wxWidgets sends before normal key
        // handling, with the focused field named as its source.
        wxKeyEvent enter(wxEVT_CHAR_HOOK);
        enter.m_keyCode = WXK_RETURN;
        enter.SetEventObject(newOpen);
        dlg->GetEventHandler()->ProcessEvent(enter);
        EXPECT_TRUE(dlg->IsModal()); // still open: Enter only moved the focus on
        wxKeyEvent esc(wxEVT_CHAR_HOOK);
        esc.m_keyCode = WXK_ESCAPE;
        esc.SetEventObject(dlg);
        dlg->GetEventHandler()->ProcessEvent(esc);
    });
    // Filled leaves skip as the choice, so abort here must come from the dialog.
    EXPECT_EQ(w.m_nChoice, ADDWARN_ABORT);

    // A fresh question is needed for the close box, since the first already holds abort and would
    // prove nothing.
    CAddWarning closed = Filled(0);
    RunModal(closed, [](CDlgAddWarning* dlg) { dlg->Close(); });
    EXPECT_EQ(closed.m_nChoice, ADDWARN_ABORT);
}

// An overwrite takes only numbers a history file can hold: a bad field keeps the question
// open, names the field and takes the focus; skipping needs no check.
TEST(DlgAddWarning, OverwriteChecksTheNewValuesBeforeClosing)
{
    // Each entry fails in its own way: nan and inf parse as floating-point numbers but aren't
    // finite, 1e999 overflows a double, -1e15 and 9.3e14 are too large in magnitude, abc and the
    // empty text are no numbers. 9223372036854775808 is 2 to the power of 63, one more than a
    // signed 64-bit volume can hold, and -1 is a negative volume.
    const std::pair<int, const char*> bad[] = {
        {CDlgAddWarning::IDC_NEW_CLOSE, "nan"},   {CDlgAddWarning::IDC_NEW_CLOSE, "inf"},
        {CDlgAddWarning::IDC_NEW_CLOSE, "-1e15"}, {CDlgAddWarning::IDC_NEW_CLOSE, "1e999"},
        {CDlgAddWarning::IDC_NEW_OPEN, "9.3e14"}, {CDlgAddWarning::IDC_NEW_LOW, "abc"},
        {CDlgAddWarning::IDC_NEW_HIGH, ""},       {CDlgAddWarning::IDC_NEW_VOLUME, "9223372036854775808"},
        {CDlgAddWarning::IDC_NEW_VOLUME, "-1"},
    };
    // The heading under which the message must name each field; every id in the list above needs
    // an entry, as at() throws for a missing one.
    const std::map<int, std::string> heading = {
        {CDlgAddWarning::IDC_NEW_OPEN, "始値"}, {CDlgAddWarning::IDC_NEW_LOW, "安値"},
        {CDlgAddWarning::IDC_NEW_HIGH, "高値"}, {CDlgAddWarning::IDC_NEW_CLOSE, "終値"},
        {CDlgAddWarning::IDC_NEW_VOLUME, "出来高"}};
    // Both overwrite buttons have to make the same check.
    for (int button : {CDlgAddWarning::IDC_OVERWRITE, CDlgAddWarning::IDC_OVERWRITE_ALL}) {
        // Collects the messages instead of showing them, so the refusal doesn't wait for a user.
        CScriptedUserServices ui;
        CAddWarning w = Filled(0);
        RunModal(w, [&](CDlgAddWarning* dlg) {
            for (const auto& [id, text] : bad) {
                auto* box = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(id));
                // The good value is kept and put back after each case, so only one field is bad at
                // a time and the message can't name one left over from before.
                const wxString before = box->GetValue();
                box->SetValue(text);
                // Emptied before the click, so the count of one below belongs to this case alone.
                ui.Clear();
                Click(dlg, button);
                EXPECT_TRUE(dlg->IsModal()) << text;
                ASSERT_EQ(ui.Messages().size(), 1u) << text;
                // Searching backwards from position 0 can match only at the start, so this demands
                // that the message begins with the field's heading.
                EXPECT_EQ(ui.Messages()[0].rfind(heading.at(id) + "の値が正しくありません。", 0), 0u) << ui.Messages()[0];
                EXPECT_EQ(wxWindow::FindFocus(), box) << text;
                box->SetValue(before);
            }
            // Spaces around a number don't make it bad. The text passes the check and, as seen
            // after the dialog has closed, comes back with its spaces.
            dynamic_cast<wxTextCtrl*>(dlg->FindWindow(CDlgAddWarning::IDC_NEW_CLOSE))->SetValue(" 102.5 ");
            ui.Clear();
            Click(dlg, button);
            EXPECT_TRUE(ui.Messages().empty());
        });
        EXPECT_EQ(w.m_nChoice, button == CDlgAddWarning::IDC_OVERWRITE ? ADDWARN_OVERWRITE : ADDWARN_OVERWRITE_ALL);
        EXPECT_EQ(w.m_strNewClose, " 102.5 ");
    }
    CScriptedUserServices ui;
    CAddWarning w = Filled(0);
    RunModal(w, [](CDlgAddWarning* dlg) {
        // The same nan that stops an overwrite doesn't matter to skip: the dialog closes without a
        // message.
        dynamic_cast<wxTextCtrl*>(dlg->FindWindow(CDlgAddWarning::IDC_NEW_CLOSE))->SetValue("nan");
        Click(dlg, CDlgAddWarning::IDC_SKIP);
    });
    EXPECT_EQ(w.m_nChoice, ADDWARN_SKIP);
    EXPECT_TRUE(ui.Messages().empty());
}
