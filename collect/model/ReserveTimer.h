// The reservation of a collection run: one worker thread waits until a time of day and then
// calls back. The wait runs against the wall clock in steps of at most a second, so a target
// that passed while the machine slept fires at once after it wakes. Cancel wakes the thread
// and joins it; the destructor cancels, so the thread never outlives its owner.
#pragma once

#include "platform/DateTime.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CReserveTimer {
public:
    CReserveTimer() = default;
    ~CReserveTimer();
    CReserveTimer(const CReserveTimer&) = delete;
    CReserveTimer& operator=(const CReserveTimer&) = delete;

    // Today at hour:minute:00, or tomorrow when that has passed.
    static CDateTime NextTarget(const CDateTime& now, int hour, int minute);

    // Waits on its own thread until the wall clock reaches `target` (local time), then calls
    // onFire on that thread (which must post to the interface thread). A running wait is
    // cancelled first.
    void Start(const CDateTime& target, std::function<void()> onFire);
    // Ends a waiting thread without firing; joins it. Safe when nothing waits.
    void Cancel();
    bool IsWaiting() const { return m_bWaiting.load(); }
    CDateTime Target() const { return m_target; }

private:
    void Wait(std::chrono::system_clock::time_point until, std::function<void()> onFire);

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_bCancel{false};
    std::atomic<bool> m_bWaiting{false};
    CDateTime m_target;
};
