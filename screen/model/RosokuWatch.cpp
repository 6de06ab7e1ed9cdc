#include "screen/model/RosokuWatch.h"

#include "script/host/VornScript.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// How long the interface thread waits for the script before it lets events through: short
// enough for a responsive window, long enough that a quick expression never pays for a pump.
constexpr int kSliceMs = 20;

const char* const kUserStop = "強制中断による終了";
const char* const kBudgetStop = "制限時間を超えたための終了";

} // namespace

CRosokuWatch::CRosokuWatch(IRosokuWaitUi& ui, int nBudgetMs) : m_ui(ui), m_nBudgetMs(nBudgetMs)
{
    m_pThread = std::make_unique<zb::vbs::CVbsScriptThread>([this] { Loop(); });
}

CRosokuWatch::~CRosokuWatch()
{
    {
        std::lock_guard lock(m_mutex);
        m_bQuit = true;
    }
    m_cv.notify_all();
    m_pThread.reset();
}

void CRosokuWatch::Loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [this] { return m_bQuit || !m_bDone; });
        if (m_bQuit)
            return;
        lock.unlock();
        m_work();
        lock.lock();
        m_bDone = true;
        m_cv.notify_all();
    }
}

bool CRosokuWatch::WaitDone(int ms)
{
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bDone; });
}

CRosokuWatch::EStop CRosokuWatch::Stopped()
{
    if (m_stop == EStop::kNone && m_ui.StopRequested())
        m_stop = EStop::kUser;
    return m_stop;
}

CRosokuWatch::EStop CRosokuWatch::Run(CVornScript& host, const std::function<void()>& work)
{
    if (Stopped() != EStop::kNone)
        return m_stop;
    {
        std::lock_guard lock(m_mutex);
        m_work = work;
        m_bDone = false;
    }
    m_cv.notify_all();
    // The budget is the script's own running time: a box it shows waits for the user.
    const Clock::time_point start = Clock::now();
    const Clock::duration waitedBefore = host.UserWaitTime();
    const auto ran = [&] { return Clock::now() - start - (host.UserWaitTime() - waitedBefore); };
    while (!WaitDone(kSliceMs)) {
        m_ui.Pump();
        if (Stopped() == EStop::kUser) {
            StopByUser(host);
            break;
        }
        if (m_nBudgetMs > 0 && ran() > std::chrono::milliseconds(m_nBudgetMs)) {
            // Nobody is there to be asked: the script cannot trap this stop.
            m_stop = EStop::kBudget;
            host.AbortScript(kBudgetStop);
            break;
        }
    }
    // An aborted script ends at its next statement or loop step.
    while (!WaitDone(kSliceMs))
        m_ui.Pump();
    return m_stop;
}

void CRosokuWatch::StopByUser(CVornScript& host)
{
    host.RaiseScriptError(kUserStop, false);
    Clock::time_point asked = Clock::now();
    while (!WaitDone(kSliceMs)) {
        m_ui.Pump();
        if (Clock::now() - asked < std::chrono::milliseconds(m_nWaitMs))
            continue;
        if (!m_ui.AskWaitMore()) {
            host.AbortScript(kUserStop);
            return;
        }
        asked = Clock::now();
    }
}
