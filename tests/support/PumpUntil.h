// Lets a window test's events run until the state it waits for holds.
#pragma once

#include "support/StateWait.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>

namespace zbtest {

// Lets events run until `done` holds, at most the state wait; whether it held.
template <typename Done>
bool PumpUntil(Done done)
{
    for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
        if (done())
            return true;
        wxYield();
        wxMilliSleep(10);
    }
    return done();
}

} // namespace zbtest
