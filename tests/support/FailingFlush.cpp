/*
 * Installs Choose as the chooser of CFlushFaults; it answers a flush with 0 to let it pass or EIO
 * to fail it, picked either by its number or by a predicate. The settings are globals, so one
 * CFailingFlush at a time is in force.
 */
#include "support/FailingFlush.h"

#include "support/FlushFaults.h"

#include <atomic>
#include <cerrno>

namespace {

// The flush wrappers call the chooser one flush at a time.
std::atomic<int> g_nCount{0};
int g_nFailAt = 0;
std::function<void(const CFailingFlush::SFlush&)> g_onFail;
std::function<bool(const CFailingFlush::SFlush&)> g_pick;   // chooses the flush that fails

int Choose(const std::string& path, bool bBySqlite)
{
    const int nth = ++g_nCount;
    const CFailingFlush::SFlush flush{path, bBySqlite};
    if (g_pick) {
        if (!g_pick(flush))
            return 0;
        // Dropped after the first match; later flushes are then compared with g_nFailAt, which is
        // 0 here and never equals a count that starts at 1.
        g_pick = nullptr;
        return EIO;
    }
    if (nth != g_nFailAt)
        return 0;
    if (g_onFail)
        g_onFail(flush);
    return EIO;
}

void Start()
{
    g_nCount = 0;
    zbtest::CFlushFaults::SetChooser(Choose);
}

} // namespace

CFailingFlush::CFailingFlush(int nth, std::function<void(const SFlush&)> onFail)
{
    g_onFail = std::move(onFail);
    g_pick = nullptr;
    g_nFailAt = nth;
    // Comes last, since flushes may reach Choose as soon as it is installed.
    Start();
}

CFailingFlush::CFailingFlush(std::function<bool(const SFlush&)> pick)
{
    g_pick = std::move(pick);
    g_onFail = nullptr;
    g_nFailAt = 0;
    Start();
}

CFailingFlush::~CFailingFlush()
{
    zbtest::CFlushFaults::SetChooser(nullptr);
    g_onFail = nullptr;
    g_pick = nullptr;
}

int CFailingFlush::Count()
{
    return g_nCount.load();
}
