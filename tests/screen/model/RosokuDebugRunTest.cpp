// The debug run of the script screening without windows: a debugger window that the test
// drives from the interface thread's pump, a script that ends, an endless loop stopped after the
// window is closed, and a worker still inside a call when the user stops waiting for it.
#include "FakeSearchObject.h"
#include "ScreenFixture.h"

#include "screen/model/RosokuDebugRun.h"
#include "support/StateWait.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The debugger window as the user works it: every break is answered with Continue from the
// pump; `closeAfter` pumps after the first answer, while the script runs on, the user closes
// the window.
class CFakeDebugUi : public IRosokuDebugUi, public IScriptDebugView {
public:
    void Pump() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++m_nPumps;
        bool bBreak;
        {
            std::lock_guard lock(m_mutex);
            bBreak = m_nPendingBreaks > 0;
            m_nPendingBreaks = 0;
        }
        if (bBreak) {
            m_pHost->ResumeDebug(CVornScript::EAction::Continue);
            if (m_nAnsweredAt < 0)
                m_nAnsweredAt = m_nPumps;
        }
        if (m_bOpen && m_nAnsweredAt >= 0 && m_nPumps - m_nAnsweredAt == m_nCloseAfter) {
            m_closed = Clock::now();
            m_bOpen = false;
            m_pHost->CloseDebugger();
        }
    }
    IScriptDebugView* OpenDebugger(CVornScript& host, const std::string& strScript) override
    {
        m_pHost = &host;
        m_strScript = strScript;
        m_bOpen = true;
        return this;
    }
    bool IsDebuggerOpen() const override { return m_bOpen; }
    void CloseDebugger() override { m_bOpen = false; }
    bool AskWaitMore() override
    {
        ++m_nAsked;
        return m_nAsked < m_nNoAt;
    }
    void MarkCaption(bool bOn) override { m_marks.push_back(bOn); }

    void OnScriptBreak(const SScriptBreak&) override
    {
        std::lock_guard lock(m_mutex);
        ++m_nPendingBreaks;
    }
    void OnScriptLeft() override {}

    std::mutex m_mutex;
    int m_nPendingBreaks = 0;
    CVornScript* m_pHost = nullptr;
    std::string m_strScript;
    bool m_bOpen = false;
    int m_nPumps = 0;
    int m_nAnsweredAt = -1;  // the pump that answered the first break: the script runs from then on
    int m_nCloseAfter = 50;
    int m_nAsked = 0;
    int m_nNoAt = 1;  // the answer number that is No
    Clock::time_point m_closed;
    std::vector<bool> m_marks;
};

class RosokuDebugRunTest : public ScreenFixture {
protected:
    RosokuDebugRunTest()
    {
        m_bars["1001"] = {};
        CQuoteRec r;
        r.date = CDateTime(2026, 12, 11);
        r.close = 120;
        m_bars["1001"].push_back(r);
    }
    int Run(const std::string& text, SRosokuOutcome& out)
    {
        CRosokuDebugRun run([this] { return std::make_unique<CFakeSearchHost>(m_bars); }, m_ui);
        run.m_nWaitMs = 100;
        return run.Run(text, 1, {"1001", 0, CDateTime(2026, 12, 11)}, out);
    }

    std::map<std::string, std::vector<CQuoteRec>> m_bars;
    CFakeDebugUi m_ui;
};

} // namespace

TEST_F(RosokuDebugRunTest, AScriptThatEndsGivesItsOutcomeOnceTheWindowIsClosed)
{
    m_ui.m_nCloseAfter = 100;
    SRosokuOutcome out;
    ASSERT_EQ(Run("Option Explicit\nCal1 ZBClose(0) / 4\n", out), 1);
    EXPECT_FALSE(out.bScriptError) << out.strErrDesc;
    EXPECT_EQ(out.dCal, 30);
    EXPECT_EQ(out.strFuncError, "OK");
    EXPECT_GE(m_ui.m_nPumps, 100);  // the watch waited for the window
    EXPECT_EQ(m_ui.m_marks, (std::vector<bool>{true, false}));
    EXPECT_EQ(m_ui.m_nAsked, 0);
}

TEST_F(RosokuDebugRunTest, AnEndlessLoopStopsSoonAfterTheWindowIsClosed)
{
    SRosokuOutcome out;
    ASSERT_EQ(Run("Option Explicit\nDo\nLoop\nCal1 1\n", out), 1);
    const auto took = Clock::now() - m_ui.m_closed;
    EXPECT_LT(took, std::chrono::minutes(2));   // the loop is endless
    EXPECT_TRUE(out.bScriptError);
    EXPECT_EQ(out.strErrDesc, "強制中断による終了1");
    EXPECT_EQ(m_ui.m_nAsked, 0);
}

// The worker is inside a long call when the user twice waits on and then stops waiting: the
// watch returns, everything of the test goes, and the worker ends later on its own block
// (the sanitizer runs check that nothing freed is touched).
TEST_F(RosokuDebugRunTest, AWorkerThatOutlivesTheWatchTouchesNothingFreed)
{
    m_ui.m_nCloseAfter = 20;
    m_ui.m_nNoAt = 3;
    SRosokuOutcome out;
    // The call outlasts the three waits of the watch however slow a loaded machine is.
    EXPECT_EQ(Run("Option Explicit\nZBSleep 10000\nCal1 1\n", out), -1);
    EXPECT_EQ(m_ui.m_nAsked, 3);  // Yes, Yes, No
    EXPECT_FALSE(CRosokuDebugRun::WaitForWorkers(0)) << "the watch waited for the worker";
    EXPECT_FALSE(m_ui.IsDebuggerOpen());
    // The program's end waits for the worker: it ends after its block has let go of its search
    // object.
    EXPECT_TRUE(CRosokuDebugRun::WaitForWorkers(zbtest::kStateWaitMs));
    EXPECT_EQ(CFakeSearchObject::s_nAlive, 0);
}
