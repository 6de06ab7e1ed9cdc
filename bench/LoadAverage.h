// The machine's load average of the last minute, printed beside a benchmark's figures: a shared
// machine's speed wanders with it.
#pragma once

#include <cstdlib>

namespace zbbench {

// -1 when the system does not tell it.
inline double LoadAverage()
{
    double load[1] = {};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace zbbench
