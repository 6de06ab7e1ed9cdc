// The script host: lines of the text, errors with their 1-based line, the engine that stays for
// screening, VBScript's MsgBox, stops before and during a run, and the debugger's side.
#include "platform/ScriptedUserServices.h"
#include "script/host/VornScript.h"
#include "script/vbs/ScriptThread.h"
#include "script/vbs/VbsTestHost.h"
#include "support/StateWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using zb::vbs::test::CVbsTestHost;

namespace {

struct SBox {
    std::string text, caption;
    int style;
};

class CRecordingMarshaller : public IScriptMarshaller {
public:
    void RedrawViews() override {}
    int ShowOutputModal(const std::string&) override { return 1; }
    void ShowOutput(const std::string&) override {}
    void SetStatusText(int, const std::string&) override {}
    int MessageBox(const std::string& text, const std::string& caption, int style) override
    {
        boxes.push_back({text, caption, style});
        return answer;
    }
    std::vector<SBox> boxes;
    int answer = IDOK;
};

// The debugger window's part: remembers each break and lets the test answer it.
class CFakeDebugView : public IScriptDebugView {
public:
    void OnScriptBreak(const SScriptBreak& where) override
    {
        std::lock_guard lock(m_mutex);
        m_breaks.push_back(where);
        m_cv.notify_all();
    }
    void OnScriptLeft() override
    {
        std::lock_guard lock(m_mutex);
        m_bLeft = true;
        m_cv.notify_all();
    }
    // Waits for break number n (from 1); false after 5 s.
    bool WaitBreak(size_t n)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::minutes(3), [&] { return m_breaks.size() >= n; });
    }
    SScriptBreak Break(size_t i)
    {
        std::lock_guard lock(m_mutex);
        return m_breaks.at(i);
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<SScriptBreak> m_breaks;
    bool m_bLeft = false;
};

// Whether the script's Counter calls reach n before the state wait ends.
bool WaitForCount(const CVbsTestHost& item, int n)
{
    for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
        if (item.m_nCounter >= n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return item.m_nCounter >= n;
}

struct SHost {
    SHost()
    {
        host.SetScriptObject(CVornScript::OBJ_CHART, item);
        host.SetMarshaller(&marshaller);
    }
    ~SHost() { item->Release(); }
    CVornScript host;
    CVbsTestHost* item = new CVbsTestHost;
    CRecordingMarshaller marshaller;
};

}  // namespace

TEST(ScriptHost, GetScriptLine)
{
    CVornScript host;
    host.m_strScript = "a = 1\r\nb = 2\nc = 3";
    const struct {
        int n;
        const char* line;
    } cases[] = {{0, "a = 1"}, {1, "a = 1"}, {2, "b = 2"}, {3, "c = 3"}, {4, ""}, {-5, "a = 1"}};
    for (const auto& c : cases)
        EXPECT_EQ(host.GetScriptLine(c.n), c.line) << c.n;
    host.m_strScript = "only\n";
    EXPECT_EQ(host.GetScriptLine(2), "");
}

TEST(ScriptHost, ErrorsCarryTheirLineAndTheHostStaysUsable)
{
    SHost h;
    const struct {
        const char* text;
        bool ok;
        int line;
        int state;
        const char* desc;
    } cases[] = {
        {"x = 1\nPrint x\n", true, 0, CVornScript::STATE_LEFT, ""},
        {"x = 1\ny = 2\nz = 1 / 0\n", false, 3, CVornScript::STATE_LEFT, "0 で除算しました。"},
        {"x = 1\nIf x Then\n", false, 3, CVornScript::STATE_IDLE, ""},
        {"Print \"after\"\n", true, 0, CVornScript::STATE_LEFT, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(h.host.RunScript(c.text, false, CVornScript::OBJ_CHART), c.ok) << c.text;
        EXPECT_EQ(h.host.m_bScriptError, !c.ok) << c.text;
        EXPECT_EQ(h.host.m_nErrLine, c.line) << c.text;
        EXPECT_EQ(h.host.m_nState, c.state) << c.text;
        if (*c.desc) {
            EXPECT_EQ(h.host.m_strErrDesc, c.desc);
        }
        EXPECT_FALSE(h.host.IsEngineCreated());
    }
    EXPECT_EQ(h.item->Output(), "1\nafter\n");
    // A syntax error is recorded without a box: the owner shows the script error itself.
    ASSERT_FALSE(h.host.m_reporter.m_arrReport.empty());
    EXPECT_NE(h.host.m_reporter.m_arrReport.back().find("err:ParseScriptText"), std::string::npos);
    EXPECT_TRUE(h.marshaller.boxes.empty());
}

TEST(ScriptHost, PersistentEngineKeepsGlobalsAndFillsErrorsAfterEachBlock)
{
    SHost h;
    ASSERT_TRUE(h.host.CreateScriptEngine(CVornScript::OBJ_CHART));
    EXPECT_TRUE(h.host.RunScript0("Dim total\ntotal = 5\nFunction Twice(v)\nTwice = v * 2\nEnd Function\n"));
    EXPECT_TRUE(h.host.RunScript0("total = Twice(total)\nPrint total\n"));
    EXPECT_FALSE(h.host.m_bScriptError);
    EXPECT_FALSE(h.host.RunScript0("Print total\nErr.Raise 5\n"));
    EXPECT_TRUE(h.host.m_bScriptError);
    EXPECT_EQ(h.host.m_nErrLine, 2);
    EXPECT_TRUE(h.host.IsEngineCreated());
    EXPECT_TRUE(h.host.RunScript0("Print total + 1\n"));
    EXPECT_EQ(h.item->Output(), "10\n10\n11\n");
    // A syntax error ends the engine (state 0).
    EXPECT_FALSE(h.host.RunScript0("If\n"));
    EXPECT_FALSE(h.host.IsEngineCreated());
    EXPECT_EQ(h.host.m_nState, CVornScript::STATE_IDLE);
}

// A program is the screening's row text run for every stock by its handle: it compiles once
// per engine and answers with the same blocks, errors and lines as its text would.
TEST(ScriptHost, AProgramRunsLikeItsTextAndCompilesOncePerEngine)
{
    SHost h;
    ASSERT_TRUE(h.host.CreateScriptEngine(CVornScript::OBJ_CHART));
    CVornScript::CProgram count("Dim n\nn = n + 1\nPrint n\n");
    CVornScript::CProgram fails("x = 1\n\nx = x / 0\n");
    const size_t compiled = h.host.GetCompileCount();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(h.host.RunScript0(count));
        EXPECT_EQ(h.host.m_nState, CVornScript::STATE_LEFT);
        EXPECT_FALSE(h.host.RunScript0(fails));
        EXPECT_EQ(h.host.m_nErrLine, 3);
        EXPECT_EQ(h.host.GetScriptLine(h.host.m_nErrLine), "x = x / 0");
    }
    EXPECT_EQ(h.host.GetCompileCount(), compiled + 2);
    EXPECT_EQ(h.item->Output(), "1\n1\n1\n");   // each run declares its block's Dim anew
    // A text run in between takes the lines back to itself.
    EXPECT_TRUE(h.host.RunScript0("Print 7\n"));
    EXPECT_EQ(h.host.GetScriptLine(1), "Print 7");

    // A new engine takes the code of its first text from the engine before, not compiling it
    // again, and runs it as its own; a syntax error ends the engine as a text's does.
    h.host.ReleaseScript();
    ASSERT_TRUE(h.host.CreateScriptEngine(CVornScript::OBJ_CHART));
    EXPECT_TRUE(h.host.RunScript0(count));
    EXPECT_EQ(h.host.GetCompileCount(), 0u);
    EXPECT_EQ(h.item->Output(), "1\n1\n1\n7\n1\n");
    CVornScript::CProgram broken("x = 1\nIf x Then\n");
    EXPECT_FALSE(h.host.RunScript0(broken));
    EXPECT_TRUE(h.host.m_bScriptError);
    EXPECT_EQ(h.host.m_nErrLine, 3);
    EXPECT_FALSE(h.host.IsEngineCreated());
    EXPECT_EQ(h.host.m_nState, CVornScript::STATE_IDLE);
    EXPECT_FALSE(h.host.RunScript0(count));   // no engine: nothing runs
}

// Programs after one head (the screening rows after the function file): the head compiles once
// (the next engine takes its code) and its procedures are bound once per engine; each program's
// own part compiles once per engine; errors
// and lines are those of the joined text, and a part that cannot go on alone runs as the joined
// text does, a syntax error ending the engine.
TEST(ScriptHost, ProgramsAfterOneHeadShareItsCompileAndBinding)
{
    SHost h;
    auto head = std::make_shared<CVornScript::CProgram>("Dim n\nFunction Twice(v)\nTwice = v * 2\nEnd Function\n\n");
    CVornScript::CProgram count(head, "n = n + 1\nPrint Twice(n)\n");
    CVornScript::CProgram fails(head, "x = 1 / 0\n");
    CVornScript::CProgram declares(head, "Dim m : m = 3 : Print Twice(m)\n");
    EXPECT_EQ(count.Text(), head->Text() + "n = n + 1\nPrint Twice(n)\n");
    for (int engine = 0; engine < 2; ++engine) {
        ASSERT_TRUE(h.host.CreateScriptEngine(CVornScript::OBJ_CHART));
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(h.host.RunScript0(count));
            EXPECT_FALSE(h.host.RunScript0(fails));
            EXPECT_EQ(h.host.m_nErrLine, 6);
            EXPECT_EQ(h.host.GetScriptLine(h.host.m_nErrLine), "x = 1 / 0");
            EXPECT_TRUE(h.host.RunScript0(declares));
        }
        // The head (on the first engine), two tails, and the joined text that declares.
        EXPECT_EQ(h.host.GetCompileCount(), engine == 0 ? 4u : 3u);
        // Twice, bound by each joined run and by the head at its first run and after each joined one.
        EXPECT_EQ(h.host.GetBindCount(), 6u);
        h.host.ReleaseScript();
    }
    std::string out;
    for (int i = 0; i < 6; ++i)
        out += "2\n6\n";   // n starts anew every run
    EXPECT_EQ(h.item->Output(), out);

    ASSERT_TRUE(h.host.CreateScriptEngine(CVornScript::OBJ_CHART));
    CVornScript::CProgram broken(head, "Print (\n");
    EXPECT_FALSE(h.host.RunScript0(broken));
    EXPECT_TRUE(h.host.m_bScriptError);
    EXPECT_EQ(h.host.m_nErrLine, 6);
    EXPECT_FALSE(h.host.IsEngineCreated());
}

TEST(ScriptHost, MsgBoxShowsARealBoxAndAnswersWithItsButton)
{
    SHost h;
    h.marshaller.answer = IDNO;
    ASSERT_TRUE(h.host.RunScript("r = MsgBox(\"続けますか\", vbYesNo + vbQuestion, \"確認\")\nPrint r = vbNo\n",
                                 false, CVornScript::OBJ_CHART));
    ASSERT_EQ(h.marshaller.boxes.size(), 1u);
    EXPECT_EQ(h.marshaller.boxes[0].text, "続けますか");
    EXPECT_EQ(h.marshaller.boxes[0].caption, "確認");
    EXPECT_EQ(h.marshaller.boxes[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(h.item->Output(), "True\n");
}

TEST(ScriptHost, StopsBeforeTheFirstStatementAndWhileRunning)
{
    // Outside a run nothing happens.
    SHost h;
    EXPECT_TRUE(h.host.RaiseScriptError("stop", false));
    EXPECT_FALSE(h.host.m_bInterrupted);

    // A trappable interrupt while the script loops; a second request is ignored.
    std::thread worker([&] { h.host.RunScript("Hold\nDo\nLoop\n", false, CVornScript::OBJ_CHART); });
    while (!h.item->m_bHeld)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    h.item->m_bRelease = true;
    EXPECT_TRUE(h.host.RaiseScriptError("強制中断による終了", false));
    EXPECT_TRUE(h.host.RaiseScriptError("second", false));
    worker.join();
    EXPECT_TRUE(h.host.m_bScriptError);
    EXPECT_EQ(h.host.m_strErrDesc, "強制中断による終了");
    EXPECT_EQ(h.host.m_nErrLine, 2);

    // Under On Error Resume Next the interrupt is trapped: the inner loop is left and the outer
    // one counts before it enters it again. The abort is not trapped.
    std::thread looping([&] {
        h.host.RunScript("On Error Resume Next\nDo\nCounter\nDo\nLoop\nLoop\n", false, CVornScript::OBJ_CHART);
    });
    // The interrupt is meant for the loops: wait until the script is in them, however slowly a
    // loaded machine lets it get there.
    EXPECT_TRUE(WaitForCount(*h.item, 1)) << "the script never reached its loops";
    h.host.RaiseScriptError("強制中断による終了", false);
    EXPECT_TRUE(WaitForCount(*h.item, 2)) << "the trapped interrupt did not let the script go on";
    EXPECT_EQ(h.host.m_nState, CVornScript::STATE_RUNNING);
    h.host.AbortScript("強制中断による終了");
    looping.join();
    EXPECT_EQ(h.host.m_nState, CVornScript::STATE_LEFT);
}

TEST(ScriptHost, ExecutableLines)
{
    const std::string text =
        "' comment\nDim a\nConst k = 1\nSub S(x)\n  a = x\nEnd Sub\n\nIf a Then\n  S 1\nEnd If\nClass C\n"
        "  Function F()\n    F = 2\n  End Function\nEnd Class\n";
    EXPECT_EQ(CVornScript::ExecutableLines(text), (std::set<int>{5, 8, 9, 13}));
    EXPECT_TRUE(CVornScript::ExecutableLines("If\n").empty());
}

TEST(ScriptHost, DebuggerStopsStepsShowsLocalsAndAborts)
{
    SHost h;
    CFakeDebugView view;
    h.host.SetDebugView(&view);
    // Line 3 is a comment: that breakpoint is dropped; line 6 holds a statement.
    h.host.SetBreakpoints({3, 6});
    const std::string text = "Dim g\ng = 1\n' here\nSub Work(n)\n  Dim k\n  k = n * 2\n  g = k\nEnd Sub\nWork 21\n"
                             "g = g + 1\nDo\nLoop\n";
    bool ok = true;
    std::thread worker([&] { ok = h.host.RunScript(text, true, CVornScript::OBJ_CHART); });

    ASSERT_TRUE(view.WaitBreak(1));
    EXPECT_EQ(view.Break(0).nLine, 2);   // the first statement
    EXPECT_EQ(h.host.m_nState, CVornScript::STATE_DEBUG_STOPPED);
    EXPECT_TRUE(h.host.IsDebuggerRunning());
    h.host.ResumeDebug(CVornScript::EAction::Continue);

    ASSERT_TRUE(view.WaitBreak(2));
    const SScriptBreak at = view.Break(1);
    EXPECT_EQ(at.nLine, 6);
    ASSERT_EQ(at.stack.size(), 2u);
    EXPECT_EQ(at.stack[0].strProc, "Work");
    bool sawN = false;
    for (const auto& v : at.locals)
        if (v.strName == "n") {
            sawN = true;
            EXPECT_EQ(v.strValue, "21");
        }
    EXPECT_TRUE(sawN);
    // Breakpoints changed now apply at the next break; stepping goes to line 7.
    h.host.SetBreakpoints({});
    h.host.ResumeDebug(CVornScript::EAction::Step);
    ASSERT_TRUE(view.WaitBreak(3));
    EXPECT_EQ(view.Break(2).nLine, 7);
    // A stop request while the debugger holds the script ends the run.
    h.host.RaiseScriptError("強制中断による終了", false);
    worker.join();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(h.host.m_bScriptError);
    EXPECT_EQ(h.host.m_strErrDesc, "強制中断による終了");
    EXPECT_TRUE(view.m_bLeft);
    EXPECT_EQ(h.host.m_nState, CVornScript::STATE_LEFT);
}

TEST(ScriptHost, ClosingTheDebuggerLetsTheScriptRunOn)
{
    SHost h;
    CFakeDebugView view;
    h.host.SetDebugView(&view);
    std::thread worker([&] { h.host.RunScript("Print 1\nStop\nPrint 2\n", true, CVornScript::OBJ_CHART); });
    ASSERT_TRUE(view.WaitBreak(1));
    h.host.CloseDebugger();
    worker.join();
    EXPECT_EQ(view.m_breaks.size(), 1u);   // the Stop statement no longer breaks
    EXPECT_EQ(h.host.m_nState, CVornScript::STATE_DEBUG_CLOSED);
    EXPECT_FALSE(h.host.IsDebuggerRunning());
    EXPECT_EQ(h.item->Output(), "1\n2\n");
}

TEST(ScriptHost, DebugFunctionErrorShowsItsBoxAndInterrupts)
{
    SHost h;
    CFakeDebugView view;
    h.host.SetDebugView(&view);
    std::thread worker([&] { h.host.RunScript("Hold\nDo\nLoop\n", true, CVornScript::OBJ_CHART); });
    ASSERT_TRUE(view.WaitBreak(1));
    h.host.ResumeDebug(CVornScript::EAction::Continue);
    while (!h.item->m_bHeld)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    h.host.m_bObjChartError = true;
    h.host.RaiseScriptError("ZBGetOpen\nbad", true);
    h.item->m_bRelease = true;
    worker.join();
    ASSERT_EQ(h.marshaller.boxes.size(), 1u);
    EXPECT_EQ(h.marshaller.boxes[0].caption, "Zembrax関数エラー");
    EXPECT_FALSE(h.host.m_bObjChartError);
    EXPECT_EQ(h.host.m_strErrDesc, "ZBGetOpen\nbad");
}
