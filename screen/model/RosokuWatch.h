// The normal run of the script screening keeps the program responsive: each expression runs on
// a script thread of the search while the interface thread waits for it, letting window events
// through. An expression that runs past its time budget is aborted (the time its boxes wait for
// the user's answer does not count); the user's 中断 interrupts
// the script (which may see it as an error), and when the script still runs after a while the
// user is asked whether to abort it. Either way the walk stops after that expression.
#pragma once

#include "script/vbs/ScriptThread.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class CVornScript;

// What the wait needs of the windows; every call on the interface thread.
class IRosokuWaitUi {
public:
    virtual ~IRosokuWaitUi() = default;
    // Lets waiting window events run; returns within a few milliseconds.
    virtual void Pump() = 0;
    // The user pressed 中断 during this search.
    virtual bool StopRequested() const = 0;
    // The interrupted script has not ended: true waits another while, false aborts it.
    virtual bool AskWaitMore() = 0;
};

class CRosokuWatch {
public:
    enum class EStop { kNone, kUser, kBudget };
    static constexpr int kWaitMs = 10000;   // after the interrupt, before the user is asked

    // nBudgetMs: how long one expression may run (0 or less: no limit).
    CRosokuWatch(IRosokuWaitUi& ui, int nBudgetMs);
    ~CRosokuWatch();   // ends the script thread
    CRosokuWatch(const CRosokuWatch&) = delete;
    CRosokuWatch& operator=(const CRosokuWatch&) = delete;

    // Runs `work` (one script on `host`) on the script thread and waits until it has ended.
    // kBudget or kUser when it was stopped; the stop stays until the next search.
    EStop Run(CVornScript& host, const std::function<void()>& work);
    // The stop so far: kUser also when 中断 was pressed between two expressions.
    EStop Stopped();
    int BudgetMs() const { return m_nBudgetMs; }

    // The wait after the interrupt, shortened by tests.
    int m_nWaitMs = kWaitMs;

private:
    void Loop();
    bool WaitDone(int ms);
    void StopByUser(CVornScript& host);

    IRosokuWaitUi& m_ui;
    const int m_nBudgetMs;
    EStop m_stop = EStop::kNone;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::function<void()> m_work;   // the job handed to the script thread
    bool m_bDone = true;
    bool m_bQuit = false;
    std::unique_ptr<zb::vbs::CVbsScriptThread> m_pThread;
};
