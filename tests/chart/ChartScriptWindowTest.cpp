// Chart scripts from the chart window's menu under the virtual display: "ファイルを指定して実行"
// runs the chosen .zbc file, a syntax error shows the script error box with its line, and a
// debug run stops in the debugger window at a breakpoint, steps and shows the locals.
#include "board/BordWindow.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartScriptUi.h"
#include "chart/DlgScriptDebug.h"
#include "chart/MyDialogBar.h"
#include "chart/script/ChartDoc2.h"
#include "chart/ChartFixture.h"
#include "db/hist/HistDB.h"
#include "platform/ProfileStore.h"
#include "res/ChartCommandIds.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

class ChartScriptWindow : public ::testing::Test {
protected:
    ChartScriptWindow()
        : m_home(true), m_board(20, [this](CZembraxAppCore& core) {
              std::filesystem::create_directories(core.m_strHistDir);
              m_pHist = std::make_unique<CHistDB>();
              m_pHist->MakeHistDBJ();
              core.m_pHistDB = m_pHist.get();
              zbtest::AddHistBars(*m_pHist, "1000", 120, [](int i) {
                  const double c = 1000.0 + i;
                  return zbtest::SFixtureBar{c - 5, c + 10, c - 10, c, 1000};
              });
          })
    {
        m_board.ShowStocks();
        const int nSlot = m_board.m_pView->OpenChart(0, 0, "1000", false);
        CChartDocData* pDoc = nSlot < 0 ? nullptr : m_board.m_pView->ChartSlots().GetDoc(nSlot);
        m_pFrame = pDoc ? dynamic_cast<CChartFrame2*>(pDoc->m_pFrame) : nullptr;
        if (m_pFrame) {
            m_pFrame->SetSize(0, 0, 500, 400);
            m_pFrame->m_fnChooseScript = [this](wxWindow*) { return m_strChosen; };
        }
    }
    ~ChartScriptWindow() override
    {
        delete m_pFrame;
        m_board.m_pCore->m_pHistDB = nullptr;
    }

    // Writes the script as the program's files are written (CP932, CR LF) and chooses it.
    void Choose(const std::string& cp932)
    {
        m_strChosen = m_home.File("test.zbc");
        std::ofstream(m_strChosen, std::ios::binary) << cp932;
    }
    void Command(int nId)
    {
        wxCommandEvent event(wxEVT_MENU, nId);
        event.SetEventObject(m_pFrame);
        m_pFrame->ProcessWindowEvent(event);
    }
    bool Enabled(int nId)
    {
        wxUpdateUIEvent update(nId);
        m_pFrame->ProcessWindowEvent(update);
        return !update.GetSetEnabled() || update.GetEnabled();
    }
    CChartDoc2& Doc() { return *m_pFrame->ScriptDoc(); }
    std::vector<CScriptedUserServices::Entry> Boxes() const
    {
        std::vector<CScriptedUserServices::Entry> boxes;
        for (const auto& e : m_board.m_ui.Entries())
            if (e.kind == "message")
                boxes.push_back(e);
        return boxes;
    }

    zbtest::CTempDir m_home;
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_board;
    CChartFrame2* m_pFrame = nullptr;
    std::string m_strChosen;
};

}  // namespace

TEST_F(ChartScriptWindow, FileCommandRunsTheChosenScript)
{
    ASSERT_NE(m_pFrame, nullptr);
    ASSERT_NE(m_pFrame->GetMenuBar()->FindItem(cmd::ID_SCRIPT_FILE), nullptr);
    EXPECT_TRUE(Enabled(cmd::ID_SCRIPT_FILE));
    Choose("x = 6 * 7\r\nMsgBox \"\x8E\xC0\x8D\x73\" & x, vbOKOnly, \"t\"");   // "実行" without a last line end
    Command(cmd::ID_SCRIPT_FILE);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "実行42");
    EXPECT_TRUE(Doc().m_bScriptOn);
    EXPECT_FALSE(Doc().IsScriptRunning());
    EXPECT_EQ(Doc().m_strScriptFile, m_strChosen);
    EXPECT_EQ(CProfileStore().GetString("VBS", "zbc File1", ""), m_strChosen);
    wxUpdateUIEvent onOff(cmd::ID_SCRIPT_ON);
    m_pFrame->ProcessWindowEvent(onOff);
    EXPECT_TRUE(onOff.GetChecked());

    // Script display off, and on again: the same file runs once more.
    Command(cmd::ID_SCRIPT_ON);
    EXPECT_FALSE(Doc().m_bScriptOn);
    Command(cmd::ID_SCRIPT_ON);
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(ChartScriptWindow, SyntaxErrorShowsTheLineAndItsText)
{
    ASSERT_NE(m_pFrame, nullptr);
    Choose("a = 1\r\nb = (2\r\n");
    Command(cmd::ID_SCRIPT_FILE);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "スクリプトエラー");
    EXPECT_EQ(boxes[0].text.rfind("Line 2:b = (2\n\n", 0), 0u) << boxes[0].text;
}

TEST_F(ChartScriptWindow, DebuggerStopsAtABreakpointStepsAndShowsLocals)
{
    ASSERT_NE(m_pFrame, nullptr);
    Command(cmd::ID_SCRIPT_DEBUG);
    EXPECT_NE(std::string(m_pFrame->GetTitle().utf8_str()).find("[デバッグモード]"), std::string::npos);
    Choose("Sub Work(n)\r\n  Dim k\r\n  k = n * 2\r\n  total = k\r\nEnd Sub\r\ntotal = 0\r\nWork 21\r\n"
           "MsgBox total\r\n");
    int step = 0;
    std::vector<int> stops;
    std::map<std::string, std::string> locals;
    bool controlsDisabled = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CDlgScriptDebug* pDlg = m_pFrame->GetScriptUi()->GetDebugger();
        if (!pDlg)
            return;
        auto press = [pDlg](int nId) {
            wxCommandEvent click(wxEVT_BUTTON, nId);
            pDlg->ProcessWindowEvent(click);
        };
        if (step < 3 && !pDlg->IsStopped())
            return;
        switch (step++) {
        case 0:   // stopped before the first statement
            stops.push_back(pDlg->GetCurrentLine());
            controlsDisabled = !m_pFrame->GetDialogBar()->IsEnabled();
            pDlg->ToggleBreakpoint(2);   // a declaration: takes no breakpoint
            pDlg->ToggleBreakpoint(4);
            press(CDlgScriptDebug::ID_CONTINUE);
            break;
        case 1:   // at the breakpoint inside Work
            stops.push_back(pDlg->GetCurrentLine());
            for (long row = 0; row < pDlg->GetLocals()->GetItemCount(); ++row)
                locals[std::string(pDlg->GetLocals()->GetItemText(row, 0).utf8_str())] =
                    std::string(pDlg->GetLocals()->GetItemText(row, 2).utf8_str());
            press(CDlgScriptDebug::ID_STEP);
            break;
        case 2:   // stepped out of Work to the next statement
            stops.push_back(pDlg->GetCurrentLine());
            press(CDlgScriptDebug::ID_CONTINUE);
            break;
        case 3:   // the script has ended; the window stays until it is closed
            if (Doc().IsScriptRunning() && !Boxes().empty())
                pDlg->Close();
            else
                --step;
            break;
        default:
            break;
        }
    });
    timer.Start(20);
    Command(cmd::ID_SCRIPT_FILE);
    timer.Stop();
    EXPECT_EQ(stops, (std::vector<int>{6, 4, 8}));
    EXPECT_EQ(locals["n"], "21");
    EXPECT_EQ(locals["k"], "42");
    EXPECT_TRUE(controlsDisabled);
    EXPECT_TRUE(m_pFrame->GetDialogBar()->IsEnabled());
    EXPECT_EQ(m_pFrame->GetScriptUi()->GetDebugger(), nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "42");
    EXPECT_FALSE(Doc().IsScriptRunning());
}
