// How long a test waits for a state it checks before it calls the state missing: far above what
// the busiest machine takes (the suite beside a full build on the same cores), so that only a
// fault reaches it. Tests wait for the state itself, never for a time.
#pragma once

#include <chrono>

namespace zbtest {

inline constexpr int kStateWaitMs = 180000;

// Whether a wait that began at `start` may go on.
inline bool WithinStateWait(std::chrono::steady_clock::time_point start)
{
    return std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kStateWaitMs);
}

}  // namespace zbtest
