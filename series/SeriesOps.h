#pragma once

#include <algorithm>
#include <deque>

#include "series/HistQuotes2.h"

// Small steps every calculator shares: growing an output series and marking the slots below
// the first computed index.
namespace zb::series {

inline void Grow(std::deque<double>& out, size_t size) {
    if (out.size() < size) out.resize(size, 0.0);
}

inline void MarkBelow(std::deque<double>& out, size_t first) {
    std::fill(out.begin(), out.begin() + long(std::min(first, out.size())), NO_VALUE_MARK);
}

inline void GrowAndMark(std::deque<double>& out, size_t size, size_t first) {
    Grow(out, size);
    MarkBelow(out, first);
}

inline bool HasValue(double v) { return v != NO_VALUE_MARK; }

}  // namespace zb::series
