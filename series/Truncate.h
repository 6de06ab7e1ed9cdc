#pragma once

#include <cmath>
#include <cstdint>

namespace zb::series {

// std::trunc without the library call that the baseline instruction set needs for it: every
// bar of a read is rounded this way several times. Same result for every value, the sign of a
// zero included; NaN, infinities and values beyond 2^52 (already whole) go to std::trunc.
inline double Truncate(double x) {
    if (!(std::fabs(x) < 4503599627370496.0)) return std::trunc(x);
    return std::copysign(double(int64_t(x)), x);
}

}  // namespace zb::series
