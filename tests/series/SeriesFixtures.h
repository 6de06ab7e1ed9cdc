#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "series/HistQuotes2.h"

namespace zb::series::test {

inline CQuoteRec Bar(int y, int m, int d, double open, double high, double low, double close,
                     int64_t volume, double value = 0.0) {
    CQuoteRec rec;
    rec.date = CDateTime(y, m, d);
    rec.open = open;
    rec.high = high;
    rec.low = low;
    rec.close = close;
    rec.volume = volume;
    rec.value = value;
    return rec;
}

// Appends `count` daily bars with a deterministic random walk, oldest first. Every
// `zeroEvery`-th bar (when not 0) has close, high and low 0, as a day without trades.
inline void FillRandom(CHistQuotes2& series, size_t count, uint32_t seed, size_t zeroEvery = 0) {
    uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    };
    double price = 1000.0;
    CDateTime day(1995, 1, 4);
    for (size_t i = 0; i < count; ++i) {
        CQuoteRec rec;
        rec.date = CDateTime(day.GetDate() + double(i));
        price = std::max(1.0, price * (1.0 + (next() - 0.5) * 0.06));
        rec.open = price * (1.0 + (next() - 0.5) * 0.02);
        rec.close = std::round(price);
        rec.high = std::max(rec.open, rec.close) + std::round(next() * 20);
        rec.low = std::max(1.0, std::min(rec.open, rec.close) - std::round(next() * 20));
        rec.volume = int64_t(next() * 1000000);
        rec.value = double(rec.volume) * rec.close / 1000;
        if (zeroEvery && i % zeroEvery == zeroEvery - 1) rec.close = rec.high = rec.low = 0;
        series.m_dqQuote.push_back(rec);
    }
}

inline std::vector<double> Closes(const CHistQuotes2& series) {
    std::vector<double> out;
    for (const CQuoteRec& q : series.m_dqQuote) out.push_back(q.close);
    return out;
}

// Compares two values that must agree to rounding: the mark only with the mark.
inline bool Same(double a, double b) {
    if (a == NO_VALUE_MARK || b == NO_VALUE_MARK) return a == b;
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

}  // namespace zb::series::test
