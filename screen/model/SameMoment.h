// Two settings' dates compare equal when both are valid and less than half a second apart, or
// when both are invalid: a picker's date read twice is the same date.
#pragma once

#include "platform/DateTime.h"

#include <cmath>

inline bool SameMoment(const CDateTime& a, const CDateTime& b)
{
    if (a.IsValid() != b.IsValid())
        return false;
    return !a.IsValid() || std::fabs(a.GetDate() - b.GetDate()) < 0.5 / 86400.0;
}
