// The wizard window and the signal dialog under the virtual display: an area set through the
// signal dialog, run, export, the settings file, and values that stop every action.
#include "board/InModal.h"
#include "platform/ScriptedUserServices.h"
#include "platform/Text.h"
#include "script/ui/DlgVBSEditCut.h"
#include "script/wizard/DlgScriptSetCnd.h"
#include "script/wizard/DlgScriptWz.h"
#include "script/wizard/WizardControls.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Drives a real wizard window and checks what reaches a run callback, an exported script and a
// settings file. The constructor points the wizard's run hook at a recorder, so a script that
// would be run lands in m_runs instead. SetRsi fills one area through the modal signal dialog, and
// the tests then click, save or reload and compare controls, data and messages. Messages and
// answers go through m_ui, which is declared before the wizard pointer and so exists before the
// window is built. The window is a raw pointer that the destructor gives back through Destroy.
class DlgScriptWzTest : public ::testing::Test {
protected:
    DlgScriptWzTest() : m_home(true), m_pWz(new CDlgScriptWz(nullptr))
    {
        m_pWz->m_fnRun = [this](const std::string& script) {
            m_runs.push_back(script);
            return true;
        };
        m_pWz->Show();
    }
    ~DlgScriptWzTest() override { m_pWz->Destroy(); }

    // RSI 14 in area 2: buy below 30, sell above 70, through the signal dialog.
    void SetRsi()
    {
        // The handler has to be registered before the click below, because that click does not
        // return until the modal dialog has closed.
        InModal<CDlgScriptSetCnd>([](CDlgScriptSetCnd& d) {
            Choose(&d, CDlgScriptSetCnd::IDC_TECHNIQUE, 2);
            SetText(&d, CDlgScriptSetCnd::IDC_PARAM1, "14");
            Tick(&d, CDlgScriptSetCnd::IDC_BUY, true);
            SetText(&d, CDlgScriptSetCnd::IDC_BUY_VALUE, "30");
            // Only the buy operator is chosen. The sell side keeps the dialog's preset, which the
            // first test expects to read as "greater than 70".
            Choose(&d, CDlgScriptSetCnd::IDC_BUY_OP, 4);
            Tick(&d, CDlgScriptSetCnd::IDC_SELL, true);
            SetText(&d, CDlgScriptSetCnd::IDC_SELL_VALUE, "70");
            Click(d.FindWindow(wxID_OK));
        });
        // The control numbers start at 2 while the array starts at 0, so the button SET2 fills
        // m_cnd[0].
        Click(m_pWz->FindWindow(CDlgScriptWz::IDC_SET2));
    }

    zbtest::CTempDir m_home;
    CScriptedUserServices m_ui;
    CDlgScriptWz* m_pWz;
    std::vector<std::string> m_runs;
};

} // namespace

TEST_F(DlgScriptWzTest, AnAreaSetThroughTheSignalDialogRunsAndExports)
{
    SetRsi();
    EXPECT_EQ(m_pWz->FindWindow(CDlgScriptWz::IDC_TITLE2)->GetLabel().utf8_string(),
              "RSI\n日数:14\n買:30より小さい, 売:70より大きい");
    EXPECT_EQ(m_pWz->m_cnd[0].strCalc, "ZBCalRSI hChart ,14, aData1");

    Click(m_pWz->FindWindow(wxID_OK));
    ASSERT_EQ(m_runs.size(), 1u);
    // The newlines on both sides require the calculation to stand on a line of its own, exactly as
    // stored in strCalc.
    EXPECT_THAT(m_runs[0], HasSubstr("\nZBCalRSI hChart ,14, aData1\n"));
    EXPECT_THAT(m_runs[0], HasSubstr("    CreateLog = CreateStdLog()& vbNewLine & CreateHistLog()\n"));

    const std::string path = m_home.File("sim.zbc");
    ASSERT_TRUE(m_pWz->SaveFile(path));
    const std::string bytes = ReadAll(path);
    std::string crlf;
    // The run hook gets bare LF. The expected file is built from that same text by putting CR
    // before each LF and converting the result to CP932.
    for (char c : m_runs[0]) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    EXPECT_EQ(bytes, zb::Utf8ToCp932(crlf)) << "the same script, CP932 with CR LF";
    EXPECT_THAT(bytes, HasSubstr("\r\n"));
}

TEST_F(DlgScriptWzTest, SignalDialogRefusesMissingSignalsAndBadParameters)
{
    bool stillOpen = false;
    InModal<CDlgScriptSetCnd>([&](CDlgScriptSetCnd& d) {
        Choose(&d, CDlgScriptSetCnd::IDC_TECHNIQUE, 2);
        Click(d.FindWindow(wxID_OK));   // no signal ticked
        Tick(&d, CDlgScriptSetCnd::IDC_BUY, true);
        SetText(&d, CDlgScriptSetCnd::IDC_PARAM1, "0");
        Click(d.FindWindow(wxID_OK));   // parameter out of range
        // Read after both refused OK clicks, so a dialog that had closed on either of them would
        // leave this false.
        stillOpen = d.IsModal();
        // Ends the modal loop from inside the handler; without it the click that opened the dialog
        // would never return.
        d.EndModal(wxID_CANCEL);
    });
    Click(m_pWz->FindWindow(CDlgScriptWz::IDC_SET2));
    EXPECT_TRUE(stillOpen);
    // ElementsAre fixes number and order: the first OK gives the missing signal message, the
    // second the range message, since 0 lies just below the lower limit of 1.
    EXPECT_THAT(m_ui.Messages(),
                ElementsAre("ユーザ定義以外の場合は、\n最低でもどちらか一方、売買シグナルがチェックされてなければいけません。",
                            "1 から 32767 までの整数を入力してください。"));
    EXPECT_EQ(m_pWz->m_cnd[0].strCalc, "");
}

TEST_F(DlgScriptWzTest, ValuesOutOfRangeStopRunExportAndSave)
{
    SetRsi();
    // 0.05 is under the minimum step of 0.1. Run, export and settings each report it once, hence
    // three equal messages.
    SetText(m_pWz, CDlgScriptWz::IDC_STEP2, "0.05");
    m_ui.Clear();
    Click(m_pWz->FindWindow(wxID_OK));
    EXPECT_TRUE(m_runs.empty());
    EXPECT_FALSE(m_pWz->SaveFile(m_home.File("sim.zbc")));
    EXPECT_FALSE(m_pWz->WriteSettings(m_home.File("sim.swz")));
    // A refused action must not leave even an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(m_home.File("sim.zbc")));
    EXPECT_FALSE(std::filesystem::exists(m_home.File("sim.swz")));
    EXPECT_THAT(m_ui.Messages(), ElementsAre("0.1 から 100000 までの数値を入力してください。",
                                             "0.1 から 100000 までの数値を入力してください。",
                                             "0.1 から 100000 までの数値を入力してください。"));

    // Nothing set at all: the generator's message, nothing handed over.
    SetText(m_pWz, CDlgScriptWz::IDC_STEP2, "50");
    // The step is valid again by now, so only the cleared area can be what stops this run.
    Click(m_pWz->FindWindow(CDlgScriptWz::IDC_CLEAR2));
    m_ui.Clear();
    Click(m_pWz->FindWindow(wxID_OK));
    EXPECT_TRUE(m_runs.empty());
    EXPECT_THAT(m_ui.Messages(), ElementsAre("条件が設定されていません。"));
}

TEST_F(DlgScriptWzTest, SettingsFileRoundTripAndUserCodeAskedOnce)
{
    SetRsi();
    Tick(m_pWz, CDlgScriptWz::IDC_HOLD_ON, true);
    SetText(m_pWz, CDlgScriptWz::IDC_HOLD_DAYS, "15");
    Tick(m_pWz, CDlgScriptWz::IDC_LOSS_ON, true);
    static_cast<wxRadioButton*>(m_pWz->FindWindow(CDlgScriptWz::IDC_LOSS_USER_KIND))->SetValue(true);
    // Set directly on the wizard, without opening the code editor.
    m_pWz->m_strLossUser = "    CutLoss = True";
    const std::string path = m_home.File("sim.swz");
    ASSERT_TRUE(m_pWz->WriteSettings(path));

    // Wipes the window first, so that whatever the checks below find can only have come from the
    // file.
    m_pWz->Reset();
    EXPECT_EQ(m_pWz->m_cnd[0].strCalc, "");
    EXPECT_FALSE(m_pWz->FindWindow(CDlgScriptWz::IDC_LOSS_USER)->IsEnabled());
    ASSERT_TRUE(m_pWz->ReadSettings(path));
    EXPECT_EQ(m_pWz->m_cnd[0].strCalc, "ZBCalRSI hChart ,14, aData1");
    EXPECT_EQ(m_pWz->FindWindow(CDlgScriptWz::IDC_TITLE2)->GetLabel().utf8_string(), m_pWz->m_cnd[0].strTitle);
    EXPECT_EQ(static_cast<wxTextCtrl*>(m_pWz->FindWindow(CDlgScriptWz::IDC_HOLD_DAYS))->GetValue(), "15");
    EXPECT_TRUE(static_cast<wxCheckBox*>(m_pWz->FindWindow(CDlgScriptWz::IDC_HOLD_ON))->GetValue());
    EXPECT_TRUE(m_pWz->FindWindow(CDlgScriptWz::IDC_LOSS_USER)->IsEnabled());
    // The profit side was never switched on, so loading must enable the user code button for the
    // loss side alone.
    EXPECT_FALSE(m_pWz->FindWindow(CDlgScriptWz::IDC_PROFIT_USER)->IsEnabled());

    // The file brought a user routine: the first run shows it and asks; "No" runs nothing.
    m_ui.Clear();
    // The answer is queued ahead of the click because the question is asked while the click is
    // being handled.
    m_ui.QueueAnswer(IDNO);
    Click(m_pWz->FindWindow(wxID_OK));
    EXPECT_TRUE(m_runs.empty());
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_THAT(m_ui.Messages()[0], HasSubstr("    CutLoss = True"));
    // One Yes serves two clicks. The second run must go through without asking, which leaves two
    // messages in total: the one answered No and this one.
    m_ui.QueueAnswer(IDYES);
    Click(m_pWz->FindWindow(wxID_OK));
    Click(m_pWz->FindWindow(wxID_OK));
    EXPECT_EQ(m_runs.size(), 2u);
    EXPECT_EQ(m_ui.Messages().size(), 2u) << "asked once";
    // The user's line follows the default assignment, so its True is the value that remains.
    EXPECT_NE(m_runs[0].find("    CutLoss = False\n    CutLoss = True\n"), std::string::npos);

    // A broken file leaves every setting.
    std::string bytes = ReadAll(path);
    bytes.resize(bytes.size() - 3);
    // The temporary stream is closed at the end of this statement, so the shortened bytes are on
    // disk before ReadSettings opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    m_pWz->Reset();
    m_ui.Clear();
    EXPECT_FALSE(m_pWz->ReadSettings(path));
    EXPECT_EQ(m_pWz->m_cnd[0].strCalc, "");
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_THAT(m_ui.Messages()[0], HasSubstr("設定ファイルが途中で切れています。"));
}
