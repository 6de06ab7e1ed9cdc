#include "platform/canvas/Canvas.h"

#include <cmath>

double CCanvas::Tame(double v)
{
    constexpr double kFar = 1e9;   // beyond any surface, well inside int32
    if (std::isnan(v))
        return -kFar;
    return v < -kFar ? -kFar : v > kFar ? kFar : v;
}
