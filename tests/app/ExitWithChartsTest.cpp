// Ending the program while chart windows are open, run by the real application object in a
// process of its own for each try: the question about an unsaved drawing comes first, its
// "キャンセル" keeps every window with its drawing still marked changed, "いいえ" ends the process;
// without a drawing the process ends unasked. A program whose windows all went before its end
// ends cleanly too. A process that ended has let go of the program folder, so the next try starts.
// A chart window made ahead for the next chart ends with the program, and none is made while
// the program ends (a chart just opened or closed asks for one at the next idle time).
// Closing the main window through the window manager while a chart script runs stops the
// script, shows its box, and the program ends soon after the box's OK.
#include "app/MainFrame.h"
#include "app/ZembraxApp.h"
#include "app/ZembraxDoc.h"
#include "app/model/ZembraxAppCore.h"
#include "board/StockFixture.h"
#include "board/XDisplay.h"
#include "board/ZembraxView.h"
#include "chart/ChartFixture.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartScreen.h"
#include "chart/DlgScriptDebug.h"
#include "chart/DlgScriptRun.h"
#include "res/ChartCommandIds.h"
#include "chart/model/ChartSlots.h"
#include "platform/ui/MessageDlg.h"
#include "support/StateWait.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// The buttons of the question about an unsaved drawing.
constexpr int kNo = 1, kCancel = 2;

struct STry {
    bool bPrepare = false;     // fill the board and the histories first (once for all tries)
    bool bDrawing = false;     // leave an unsaved drawing on each chart
    bool bMenu = false;        // end through the menu, else through the close box
    std::vector<int> answers;  // the buttons pressed on the questions in turn
    int nCharts = 1;           // the charts opened, of stocks 1000, 1001
    bool bWindowsFirst = false;   // the windows are deleted before the program ends
    bool bClosedLast = false;     // one more chart opened and closed by its user before the end
    bool bWaitForSpare = false;   // the end waits until a window for the next chart is ready
    bool bScriptRun = false;      // the end is asked of the window manager while a chart script runs
    bool bDebugRun = false;       // ... run in debug mode, beside the debugger window
};

STry g_try;
std::string g_strLog;

void Log(const std::string& strLine)
{
    std::ofstream(g_strLog, std::ios::app) << strLine << "\n";
}

// The machine's monotonic clock in ms, the same in every process.
long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the try did, less the other messages (the first start's welcome).
std::vector<std::string> ReadLog()
{
    std::vector<std::string> lines;
    std::ifstream in(g_strLog);
    for (std::string line; std::getline(in, line);)
        if (line != "message")
            lines.push_back(line);
    return lines;
}

// The program as the user runs it; a timer plays the user who answers the boxes.
class CExitTestApp : public CZembraxApp {
public:
    bool OnInit() override
    {
        // Boxes of the start-up are answered too.
        m_pTimer = new wxTimer(this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (m_bScriptStarted) {
                PlayScriptEnd();
                return;
            }
            AnswerBoxes();
            WaitForSpare();
        });
        m_pTimer->Start(50);
        if (!CZembraxApp::OnInit()) {
            Log("refused");
            return false;
        }
        CallAfter([this] { OpenChartAndExit(); });
        return true;
    }
    int OnExit() override
    {
        if (WaitingWindows() > m_nWaitingAtEnd)
            Log("made while ending");
        // After the box about a stopped script: how long after its answer.
        Log(m_nAnsweredMs ? "ended " + std::to_string(NowMs() - m_nAnsweredMs) : std::string("ended"));
        return CZembraxApp::OnExit();
    }

private:
    void OpenChartAndExit()
    {
        CZembraxDoc* pBoard = GetBordDoc();
        const std::string strFilled = g_strLog + ".filled";
        if (g_try.bPrepare && !std::filesystem::exists(strFilled)) {
            std::ofstream{strFilled};
            zbtest::FillStocks(Core().m_strMdbPath, 2);
            for (const char* code : {"1000", "1001"})
                zbtest::AddHistBars(*Core().m_pHistDB, code, 80, [](int i) {
                    const double c = 1000.0 + i;
                    return zbtest::SFixtureBar{c, c + 10, c - 10, c, 1000};
                });
        }
        pBoard->ReseachNameCount();
        pBoard->GetBordView()->SetPage(0);
        for (int n = 0; n < g_try.nCharts; ++n) {
            const int nSlot = pBoard->GetBordView()->OpenChart(0, 0, n == 0 ? "1000" : "1001", false);
            Log(nSlot >= 0 ? "chart" : "no chart");
            if (nSlot < 0) {
                GetMainFrame()->Close(true);
                return;
            }
            CChartDocData& doc = *ChartSlots().GetDoc(nSlot);
            m_charts.push_back(&doc);
            if (g_try.bDrawing) {
                doc.m_lines.emplace_back();
                doc.m_bDrawModified = true;
            }
        }
        if (g_try.bScriptRun) {
            RunEndlessScript(*m_charts.front());
            return;
        }
        if (g_try.bClosedLast) {
            // Its window leaves one without a chart, waiting for the next chart.
            const int nSlot = pBoard->GetBordView()->OpenChart(0, 0, "1001", false);
            auto* pFrame = nSlot >= 0 ? dynamic_cast<CChartFrame2*>(ChartSlots().GetDoc(nSlot)->m_pFrame) : nullptr;
            Log(pFrame && pFrame->Close() ? "closed" : "not closed");
        }
        if (g_try.bWaitForSpare)
            m_bWaitingForSpare = true;   // the timer ends the program once a window waits
        else
            End();
    }
    void End()
    {
        m_nWaitingAtEnd = WaitingWindows();
        if (g_try.bWindowsFirst)
            DeleteWindows();
        else
            Exit();
    }
    // The chart windows without a chart, hidden, that wait for the next chart.
    static int WaitingWindows()
    {
        int nWaiting = 0;
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (auto* pFrame = dynamic_cast<CChartFrame2*>(pWindow);
                pFrame && !pFrame->ShouldPreventAppExit() && !pFrame->IsShown() && !pFrame->IsBeingDeleted() &&
                !wxPendingDelete.Member(pFrame))
                ++nWaiting;
        return nWaiting;
    }
    void WaitForSpare()
    {
        if (!m_bWaitingForSpare || (WaitingWindows() == 0 && ++m_nSpareTicks < 200))
            return;
        m_bWaitingForSpare = false;
        Log(WaitingWindows() == 1 ? "one waiting" : std::to_string(WaitingWindows()) + " waiting");
        End();
    }
    // The chart's script command runs a script that never ends by itself; the command returns
    // once the run is over.
    void RunEndlessScript(CChartDocData& doc)
    {
        auto* pFrame = dynamic_cast<CChartFrame2*>(doc.m_pFrame);
        const std::string strScript = g_strLog + ".zbc";
        std::ofstream(strScript, std::ios::binary) << "k = 0\r\nDo\r\n  k = k + 1\r\nLoop\r\n";
        pFrame->m_fnChooseScript = [strScript](wxWindow*) { return strScript; };
        m_bScriptStarted = true;
        const auto command = [pFrame](int nId) {
            wxCommandEvent event(wxEVT_MENU, nId);
            event.SetEventObject(pFrame);
            pFrame->ProcessWindowEvent(event);
        };
        if (g_try.bDebugRun)
            command(cmd::ID_SCRIPT_DEBUG);
        command(cmd::ID_SCRIPT_FILE);
        Log("run over");
    }
    // The user closes the main window through the window manager once the run dialog (or the
    // debugger window) shows, then answers the box about the stopped script with Return.
    void PlayScriptEnd()
    {
        if (!m_bCloseAsked) {
            for (wxWindow* pWindow : wxTopLevelWindows)
                if (IsRunWindow(pWindow) && IsMappedOnScreen(pWindow)) {
                    m_bCloseAsked = true;
                    SendCloseRequest(GetMainFrame());
                    Log("close asked");
                }
            return;
        }
        if (m_nAnsweredMs)
            return;
        for (wxWindow* pWindow : wxTopLevelWindows) {
            auto* pDlg = dynamic_cast<CMessageDlg*>(pWindow);
            if (!pDlg || !pDlg->IsModal() || !IsActiveWindow(pDlg))
                continue;
            Log(pDlg->GetText().find("強制中断による終了") != std::string::npos ? "box stopped" : "box " + pDlg->GetText());
            // The run's box belongs to its chart, or to the chart's debugger window, whichever
            // window the user acted in.
            if (!IsOwnedByTheChart(pDlg))
                Log("box not owned by the chart");
            m_nAnsweredMs = NowMs();
            zbtest::XDo("key Return");
            return;
        }
    }
    bool IsOwnedByTheChart(wxWindow* pDlg) const
    {
        auto* pChart = dynamic_cast<CChartFrame2*>(m_charts.front()->m_pFrame);
        for (wxWindow* pOwner : wxTopLevelWindows)
            if (IsTransientFor(pDlg, pOwner))
                return pOwner == pChart || (dynamic_cast<CDlgScriptDebug*>(pOwner) && IsTransientFor(pOwner, pChart));
        return false;
    }
    static bool IsRunWindow(wxWindow* pWindow)
    {
        if (auto* pRun = dynamic_cast<CDlgScriptRun*>(pWindow))
            return pRun->IsModal();
        auto* pDebugger = dynamic_cast<CDlgScriptDebug*>(pWindow);
        return pDebugger && pDebugger->IsStopped();
    }
    // Every window goes, the board's frame among them, before the program object ends.
    static void DeleteWindows()
    {
        while (!wxTopLevelWindows.empty())
            delete wxTopLevelWindows.GetFirst()->GetData();
    }
    void Exit()
    {
        if (g_try.bMenu) {
            wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
            GetMainFrame()->GetEventHandler()->ProcessEvent(exit);
        } else {
            GetMainFrame()->Close();   // what the close box does
        }
    }
    void AnswerBoxes()
    {
        for (wxWindow* pWindow : wxTopLevelWindows) {
            auto* pDlg = dynamic_cast<CMessageDlg*>(pWindow);
            if (!pDlg || !pDlg->IsModal())
                continue;
            const bool question = pDlg->GetText().rfind("図形データが変更されていますが、保存されていません。", 0) == 0;
            Log(question ? "question" : "message");
            const size_t nQuestion = question ? m_nQuestions++ : 0;
            const int nButton = !question ? 0 : nQuestion < g_try.answers.size() ? g_try.answers[nQuestion] : kNo;
            wxWindow* pButton = pDlg->FindWindow(CMessageDlg::ButtonId(nButton));
            wxCommandEvent click(wxEVT_BUTTON, CMessageDlg::ButtonId(nButton));
            click.SetEventObject(pButton);
            pButton->GetEventHandler()->ProcessEvent(click);
            if (question && nButton == kCancel)
                CallAfter([this] {
                    LogKept();
                    End();
                });
        }
    }

    // After a cancelled end: whether the board and every chart still show, and which charts
    // still have their drawing marked changed ("1" each).
    void LogKept()
    {
        bool kept = GetMainFrame() && GetMainFrame()->IsShown() &&
                    ChartSlots().GetOpenCount() == static_cast<int>(m_charts.size());
        std::string marks;
        for (CChartDocData* pDoc : m_charts) {
            const auto* pFrame = dynamic_cast<const CChartFrame2*>(pDoc->m_pFrame);
            kept = kept && pFrame && pFrame->IsShown();
            marks += pDoc->m_bDrawModified ? "1" : "0";
        }
        Log(kept ? "kept " + marks : "lost");
    }

    wxTimer* m_pTimer = nullptr;
    std::vector<CChartDocData*> m_charts;
    size_t m_nQuestions = 0;
    bool m_bWaitingForSpare = false;
    int m_nSpareTicks = 0;
    int m_nWaitingAtEnd = 0;   // windows waiting for a next chart when the end began
    bool m_bScriptStarted = false;
    bool m_bCloseAsked = false;
    long long m_nAnsweredMs = 0;   // when the box about the stopped script was answered
};

// Runs one try in a process of its own; false when the process had not ended after a minute
// or ended otherwise than by returning from its main.
bool RunTry(const STry& t)
{
    g_try = t;
    std::remove(g_strLog.c_str());
    const pid_t child = fork();
    if (child == 0) {
        wxApp::SetInstance(new CExitTestApp);
        int argc = 1;
        char name[] = "zembrax";
        char* argv[] = {name, nullptr};
        _exit(wxEntry(argc, argv));
    }
    for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
        int nStatus = 0;
        if (waitpid(child, &nStatus, WNOHANG) == child) {
            EXPECT_TRUE(WIFEXITED(nStatus)) << "ended by signal " << (WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0);
            return WIFEXITED(nStatus);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return false;
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CExitTestApp);

TEST(ExitWithCharts, UnsavedDrawingIsAskedAboutFirstAndCancelKeepsBothWindows)
{
    EXPECT_TRUE(RunTry({true, true, true, {kCancel, kNo}})) << "the process did not end";
    EXPECT_EQ(ReadLog(), (std::vector<std::string>{"chart", "question", "kept 1", "question", "ended"}));
}

TEST(ExitWithCharts, CancelOnTheSecondChartKeepsTheFirstChartsAnsweredDrawingChanged)
{
    // "いいえ" for the first chart, "キャンセル" for the second: nothing ends and both drawings are
    // still unsaved, so the next end asks about the first chart again, then the second.
    EXPECT_TRUE(RunTry({true, true, false, {kNo, kCancel, kNo, kNo}, 2})) << "the process did not end";
    EXPECT_EQ(ReadLog(), (std::vector<std::string>{"chart", "chart", "question", "question", "kept 11", "question",
                                                   "question", "ended"}));
}

TEST(ExitWithCharts, AProgramWhoseWindowsWentFirstEndsCleanly)
{
    EXPECT_TRUE(RunTry({true, false, false, {}, 2, true})) << "the process did not end cleanly";
    EXPECT_EQ(ReadLog(), (std::vector<std::string>{"chart", "chart", "ended"}));
}

// A window left waiting for a next chart, after an open or a close, neither keeps the program
// running nor stops its end; the end makes none, whether a chart just opened or just closed.
TEST(ExitWithCharts, AWindowWaitingForTheNextChartEndsWithTheProgram)
{
    const struct {
        bool bMenu, bWindowsFirst, bClosedLast, bWaitForSpare;
    } kEnds[] = {{false, false, false, true}, {true, false, true, true}, {false, true, true, true},
                 {false, false, true, false}, {true, false, true, false}, {false, false, false, false}};
    for (const auto& e : kEnds) {
        STry t{true, false, e.bMenu, {}, 1, e.bWindowsFirst};
        t.bClosedLast = e.bClosedLast;
        t.bWaitForSpare = e.bWaitForSpare;
        const std::string strTry = std::string("menu ") + (e.bMenu ? "1" : "0") + " windows first " +
                                   (e.bWindowsFirst ? "1" : "0") + " closed last " + (e.bClosedLast ? "1" : "0") +
                                   " waited " + (e.bWaitForSpare ? "1" : "0");
        EXPECT_TRUE(RunTry(t)) << "the process did not end, " << strTry;
        std::vector<std::string> expected{"chart"};
        if (e.bClosedLast)
            expected.push_back("closed");
        if (e.bWaitForSpare)
            expected.push_back("one waiting");
        expected.push_back("ended");
        EXPECT_EQ(ReadLog(), expected) << strTry;
    }
}

TEST(ExitWithCharts, WithoutDrawingsTheCloseBoxEndsTheProcessUnasked)
{
    // Also the start after the ended process: it was not refused.
    EXPECT_TRUE(RunTry({false, false, false, {}})) << "the process did not end";
    EXPECT_EQ(ReadLog(), (std::vector<std::string>{"chart", "ended"}));
    EXPECT_TRUE(RunTry({false, false, true, {}})) << "the process did not end";
    EXPECT_EQ(ReadLog(), (std::vector<std::string>{"chart", "ended"}));
}

// The window manager's close of the main window during a chart script run, beside the run
// dialog or the debugger window: the script is stopped, the box about the stopped script comes,
// and once the user has answered it the program ends at once.
TEST(ExitWithCharts, ClosingTheMainWindowDuringAChartScriptEndsTheProgramAfterTheBox)
{
    for (const bool bDebug : {false, true}) {
        SCOPED_TRACE(bDebug ? "debug run" : "run");
        STry t{true, false, false, {}, 1};
        t.bScriptRun = true;
        t.bDebugRun = bDebug;
        EXPECT_TRUE(RunTry(t)) << "the process did not end";
        std::vector<std::string> lines = ReadLog();
        ASSERT_FALSE(lines.empty());
        long long nMs = -1;
        if (lines.back().rfind("ended ", 0) == 0) {
            nMs = std::stoll(lines.back().substr(6));
            lines.back() = "ended";
        }
        EXPECT_EQ(lines, (std::vector<std::string>{"chart", "close asked", "box stopped", "run over", "ended"}));
        EXPECT_GE(nMs, 0);
        EXPECT_LT(nMs, 2000) << "the program ended " << nMs << " ms after the box's OK";
    }
}

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    ::testing::InitGoogleTest(&argc, argv);
    zbtest::CTempDir home(true);
    g_strLog = home.File("exit-test.log");
    // The help pages as the program folder holds them: the first start opens them.
    std::filesystem::copy(ZB_SOURCE_DIR "/res/help", home.File("help"));
    return RUN_ALL_TESTS();
}
