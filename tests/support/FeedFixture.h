// For live feed tests: a private runtime folder (XDG_RUNTIME_DIR) for the test's life, where
// the fake feed bridge puts its socket, and a queue that stands in for the interface thread's
// event queue: the feed layer posts to it, the test runs what it holds.
#pragma once

#include "support/StateWait.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace zbtest {

class CRuntimeDir {
public:
    CRuntimeDir()
    {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        setenv("XDG_RUNTIME_DIR", Path().c_str(), 1);
    }
    ~CRuntimeDir()
    {
        if (m_hadOld)
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    std::string Path() const { return m_dir.Path().substr(0, m_dir.Path().size() - 1); }

private:
    CTempDir m_dir;
    bool m_hadOld = false;
    std::string m_old;
};

class CEventQueue {
public:
    std::function<void(std::function<void()>)> Dispatcher()
    {
        return [this](std::function<void()> call) {
            std::lock_guard lock(m_mutex);
            m_calls.push_back(std::move(call));
            ++m_nPosted;
        };
    }
    // Calls posted so far.
    int Posted()
    {
        std::lock_guard lock(m_mutex);
        return m_nPosted;
    }
    // Runs what is queued now and what those calls queue; returns how many ran.
    int RunPending()
    {
        int n = 0;
        for (;;) {
            std::function<void()> call;
            {
                std::lock_guard lock(m_mutex);
                if (m_calls.empty())
                    return n;
                call = std::move(m_calls.front());
                m_calls.pop_front();
            }
            call();
            ++n;
        }
    }
    // Runs queued calls until done() holds; false after the time-out (far above what a loaded
    // machine takes).
    template <typename Pred>
    bool RunUntil(Pred done, std::chrono::milliseconds timeout = std::chrono::milliseconds(kStateWaitMs))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (RunPending() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
    int m_nPosted = 0;
};

} // namespace zbtest
