// The debug run of the script screening: one expression of one stock runs under the debugger
// window on a worker thread while the interface thread watches it. The worker holds only a
// jointly owned block with its own script host, search object and result, so a worker that
// is still running when the watch gives up touches nothing that the dialog frees. A stop is an
// interrupt the script may see, then an abort; a thread is never killed.
#pragma once

#include "screen/model/RosokuObject.h"
#include "screen/model/RosokuScreen.h"

class IScriptDebugView;

#include <memory>
#include <string>

// What the watch needs of the windows; every call on the interface thread.
class IRosokuDebugUi {
public:
    virtual ~IRosokuDebugUi() = default;
    // Lets waiting events run; returns within a few milliseconds.
    virtual void Pump() = 0;
    // The debugger window over the run's host; it stays until the user closes it. The host
    // reaches it only through the run's relay, never directly.
    virtual IScriptDebugView* OpenDebugger(CVornScript& host, const std::string& strScript) = 0;
    virtual bool IsDebuggerOpen() const = 0;
    virtual void CloseDebugger() = 0;
    // "デバッガーが終了していません。…" Yes: wait another period.
    virtual bool AskWaitMore() = 0;
    // The screening dialog's caption marked while the run lasts.
    virtual void MarkCaption(bool bOn) = 0;
};

class CRosokuDebugRun {
public:
    static constexpr int kWaitMs = 10000;  // after the interrupt, before the user is asked

    CRosokuDebugRun(RosokuHostFactory factory, IRosokuDebugUi& ui) : m_factory(std::move(factory)), m_ui(ui) {}

    // The step of CRosokuScreen: runs the text for the stock, watches until the worker has
    // ended and the debugger window is closed, and fills the outcome. -1 when the run could not
    // start or the user gave up waiting for it.
    int Run(const std::string& strScript, int n, const SRosokuStock& stock, SRosokuOutcome& out);

    // The wait after the interrupt, shortened by tests.
    int m_nWaitMs = kWaitMs;

    // Waits up to `ms` until every worker, also one the watch gave up on, has ended and let go
    // of its block; true when none is left. The program calls it before it ends, so that no
    // worker runs on while the program's own data goes.
    static bool WaitForWorkers(int ms);

private:
    struct SState;
    // True once the worker has ended; false when the user chose to stop waiting.
    bool StopWorker(const std::shared_ptr<SState>& st);

    RosokuHostFactory m_factory;
    IRosokuDebugUi& m_ui;
};
