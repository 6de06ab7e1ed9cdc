#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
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

// The mark is an ordinary number, so comparing the bits says what comparing the values does;
// the integer compare needs no branch for the unordered case.
inline bool HasValue(double v) {
    return std::bit_cast<uint64_t>(v) != std::bit_cast<uint64_t>(NO_VALUE_MARK);
}

}  // namespace zb::series
