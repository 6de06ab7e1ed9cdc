// The one place of the rule for a locked file (Jet error 3050): wait 300 ms and try again, at most
// three more times; the fourth refusal, like any other error, goes to the caller, which reports it.
//
//   db = zb::jet::RetryOnLocked([&] { d.Open(path); });
//   auto n = zb::jet::RetryOnLocked([&] { return CountRows(d); });
#pragma once

#include "platform/DbException.h"
#include "platform/jet/JetError.h"

#include <chrono>
#include <thread>
#include <utility>

namespace zb::jet {

inline constexpr int kLockedRetries = 3;
inline constexpr std::chrono::milliseconds kLockedRetryWait{300};

template <class F>
decltype(auto) RetryOnLocked(F&& operation)
{
    for (int attempt = 0;; ++attempt) {
        try {
            return std::forward<F>(operation)();
        } catch (const CDaoException& e) {
            if (e.m_nErrorCode != kErrLocked || attempt >= kLockedRetries)
                throw;
        }
        std::this_thread::sleep_for(kLockedRetryWait);
    }
}

} // namespace zb::jet
