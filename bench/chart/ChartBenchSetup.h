// What the chart window benchmarks share: the toolkit started on the display they run on, and
// the wave of bars their charts show.
#pragma once

#include "tests/chart/ChartFixture.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cmath>
#include <cstdio>

namespace zbbench {

// False, with the way to run it, when there is no display.
inline bool StartToolkit(wxInitializer& init)
{
    if (init.IsOk())
        return true;
    std::printf("no display: run under tests/support/own-display.sh\n");
    return false;
}

// Bar i of a slow wave with a little saw-tooth on it.
inline zbtest::SFixtureBar WaveBar(int i)
{
    const double c = 1000.0 + 300.0 * std::sin(i / 90.0) + (i % 13);
    return {c - 3, c + 8, c - 9, c, 100000 + (i % 977) * 131};
}

}  // namespace zbbench
