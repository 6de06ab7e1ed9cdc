/*
 * Calls a function once at a given local time, from a thread of its own. NextTarget picks the date
 * for an hour and minute, Start launches the waiting thread, and Cancel wakes and joins it. The
 * mutex and condition variable let a cancel interrupt the wait, and the destructor cancels too.
 */
#include "collect/model/ReserveTimer.h"

#include <ctime>

namespace {

// The local date and time as a point of the system clock.
std::chrono::system_clock::time_point ToSystemClock(const CDateTime& local)
{
    std::tm tm{};
    tm.tm_year = local.GetYear() - 1900;
    tm.tm_mon = local.GetMonth() - 1;
    tm.tm_mday = local.GetDay();
    tm.tm_hour = local.GetHour();
    tm.tm_min = local.GetMinute();
    tm.tm_sec = local.GetSecond();
    // Lets mktime decide whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

}  // namespace

CReserveTimer::~CReserveTimer()
{
    Cancel();
}

CDateTime CReserveTimer::NextTarget(const CDateTime& now, int hour, int minute)
{
    const CDateTime today = now.DatePart();
    CDateTime target(today.GetYear(), today.GetMonth(), today.GetDay(), hour, minute, 0);
    // At exactly 14:30:00 a 14:30 target stays today and is due at once; at 14:30:01 it moves to
    // tomorrow.
    if (now > target) target += 1.0;
    return target;
}

void CReserveTimer::Start(const CDateTime& target, std::function<void()> onFire)
{
    Cancel();
    m_bCancel = false;
    m_bWaiting = true;
    m_target = target;
    m_thread = std::thread(&CReserveTimer::Wait, this, ToSystemClock(target), std::move(onFire));
}

void CReserveTimer::Cancel()
{
    {
        // Setting the flag under the mutex keeps the waiter from missing the wake between its
        // check and its sleep.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bCancel = true;
    }
    m_wake.notify_all();
    // A callback that calls Cancel runs on this very thread, which cannot join itself.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
    m_bWaiting = false;
}

void CReserveTimer::Wait(std::chrono::system_clock::time_point until, std::function<void()> onFire)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Short steps against the wall clock: a suspended machine or a changed clock is noticed
    // within a second.
    while (!m_bCancel && std::chrono::system_clock::now() < until) {
        const auto step = std::min<std::chrono::system_clock::duration>(until - std::chrono::system_clock::now(),
                                                                         std::chrono::seconds(1));
        m_wake.wait_for(lock, step, [this] { return m_bCancel.load(); });
    }
    const bool fire = !m_bCancel;
    // Released before the callback, which may call Cancel and take the same mutex.
    lock.unlock();
    m_bWaiting = false;
    if (fire) onFire();
}
