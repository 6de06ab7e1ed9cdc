#include "screen/model/RosokuDebugRun.h"

#include "app/model/ZembraxAppCore.h"
#include "script/host/ScriptDebugView.h"
#include "script/host/VornScript.h"
#include "series/HistQuotes2.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// The host's view of the debugger window. The worker calls it; the watch detaches the window
// before the window goes, and a call that is under way finishes first.
class CDebugRelay final : public IScriptDebugView {
public:
    void Attach(IScriptDebugView* pView)
    {
        std::lock_guard lock(m_mutex);
        m_pView = pView;
    }
    void OnScriptBreak(const SScriptBreak& where) override
    {
        std::lock_guard lock(m_mutex);
        if (m_pView)
            m_pView->OnScriptBreak(where);
    }
    void OnScriptLeft() override
    {
        std::lock_guard lock(m_mutex);
        if (m_pView)
            m_pView->OnScriptLeft();
    }

private:
    std::mutex m_mutex;
    IScriptDebugView* m_pView = nullptr;
};

// The workers that have not yet ended, counted for the program's end.
std::mutex g_workersMutex;
std::condition_variable g_workerEnded;
int g_nWorkers = 0;

void CountWorker(int delta)
{
    // Notified under the lock: once a waiter sees no worker left, none touches these again.
    std::lock_guard lock(g_workersMutex);
    g_nWorkers += delta;
    g_workerEnded.notify_all();
}

} // namespace

// Everything the worker touches. The watch and the worker each hold a reference; the last one
// to let go frees it.
struct CRosokuDebugRun::SState {
    std::unique_ptr<IRosokuHost> pHost;
    std::string strScript;
    int n = 1;
    CHistQuotes2 series;
    SRosokuOutcome outcome;      // written by the worker before `done`
    CDebugRelay relay;
    std::atomic<bool> done{false};

    void Work()
    {
        CVornScript& host = pHost->Host();
        host.RunScript(strScript, true, CVornScript::OBJ_SEARCH);
        outcome = SRosokuOutcome::Of(host, pHost->Object(), n);
        pHost->Object().EndSearch();
        done.store(true, std::memory_order_release);
    }
};

int CRosokuDebugRun::Run(const std::string& strScript, int n, const SRosokuStock& stock, SRosokuOutcome& out)
{
    auto st = std::make_shared<SState>();
    st->pHost = m_factory();
    st->strScript = strScript;
    st->n = n;
    CVornScript& host = st->pHost->Host();
    IRosokuObject& obj = st->pHost->Object();
    obj.InitDBOpen(st->series, stock.strCode, stock.nBarKind, stock.base, CRosokuScreen::kBars);
    obj.ClearFuncError();
    host.BeginRun(true);
    st->relay.Attach(m_ui.OpenDebugger(host, strScript));
    host.SetDebugView(&st->relay);
    CountWorker(1);
    try {
        std::thread([st]() mutable {
            st->Work();
            st.reset();   // the last owner frees the block here, before the worker is counted out
            CountWorker(-1);
        }).detach();
    } catch (const std::system_error& e) {
        CountWorker(-1);
        st->relay.Attach(nullptr);
        m_ui.CloseDebugger();
        GetAppCore()->m_errReporter.Report(ZB_HERE, "CDlgSerchRosoku::DoScript", e.what(), true);
        return -1;
    }
    m_ui.MarkCaption(true);
    // The user steps through the script; closing the debugger window lets it run on unwatched,
    // which the watch answers with a stop.
    while (!st->done.load(std::memory_order_acquire) && host.m_nState != CVornScript::STATE_DEBUG_CLOSED &&
           m_ui.IsDebuggerOpen())
        m_ui.Pump();
    const bool ended = st->done.load(std::memory_order_acquire) || StopWorker(st);
    while (ended && m_ui.IsDebuggerOpen())
        m_ui.Pump();
    st->relay.Attach(nullptr);
    m_ui.CloseDebugger();
    m_ui.MarkCaption(false);
    if (!ended)
        return -1;
    // The host may go with the worker, on its thread: its reports are passed on here.
    if (CZembraxAppCore* app = GetAppCore()) {
        host.m_pOuterReporter = &app->m_errReporter;
        host.PassReports();
        host.m_pOuterReporter = nullptr;
    }
    out = st->outcome;
    return 1;
}

bool CRosokuDebugRun::WaitForWorkers(int ms)
{
    std::unique_lock lock(g_workersMutex);
    return g_workerEnded.wait_for(lock, std::chrono::milliseconds(ms), [] { return g_nWorkers == 0; });
}

bool CRosokuDebugRun::StopWorker(const std::shared_ptr<SState>& st)
{
    CVornScript& host = st->pHost->Host();
    host.RaiseScriptError("強制中断による終了1", false);
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    while (!st->done.load(std::memory_order_acquire)) {
        m_ui.Pump();
        if (host.IsDebuggerRunning())
            start = Clock::now();  // the user is still at work in the debugger
        if (Clock::now() - start < std::chrono::milliseconds(m_nWaitMs))
            continue;
        if (!m_ui.AskWaitMore()) {
            // The worker ends at its next statement and frees its block itself.
            host.AbortScript("強制中断による終了");
            return false;
        }
        start = Clock::now();
    }
    return true;
}
