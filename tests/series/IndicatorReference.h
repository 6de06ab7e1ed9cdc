#pragma once

// Textbook forms of the indicators, written apart from the calculators, for comparing them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "series/HistQuotes2.h"

namespace zb::series::test {

using Vec = std::vector<double>;
inline constexpr double NV = NO_VALUE_MARK;

struct Bars {
    Vec open, high, low, close, volume, value;
};

inline Bars BarsOf(const CHistQuotes2& s) {
    Bars b;
    for (const CQuoteRec& q : s.m_dqQuote) {
        b.open.push_back(q.open);
        b.high.push_back(q.high);
        b.low.push_back(q.low);
        b.close.push_back(q.close);
        b.volume.push_back(double(q.volume));
        b.value.push_back(q.value);
    }
    return b;
}

// Mean of x[i-term+1 .. i]; no value when the window is short or holds a missing element
// (a zero for prices, the mark for series).
inline Vec RefSMA(const Vec& x, size_t term, bool zeroIsMissing) {
    Vec out(x.size(), NV);
    for (size_t i = 0; i < x.size(); ++i) {
        if (i + 1 < term) continue;
        double sum = 0;
        bool missing = false;
        for (size_t k = i + 1 - term; k <= i; ++k) {
            missing |= zeroIsMissing ? x[k] == 0 : x[k] == NV;
            sum += x[k];
        }
        if (!missing) out[i] = sum / double(term);
    }
    return out;
}

// Exponential average seeded with the mean of the first term valid elements; a missing
// element enters as 0.
inline Vec RefEMA(const Vec& x, size_t term, bool zeroIsMissing) {
    Vec out(x.size(), NV);
    double sum = 0;
    int n = 0;
    for (size_t k = 0; k < term; ++k)
        if (zeroIsMissing ? x[k] != 0 : x[k] != NV) sum += x[k], ++n;
    out[term - 1] = n ? sum / n : NV;
    const double alpha = 2.0 / double(term + 1);
    for (size_t i = term; i < x.size(); ++i) {
        const double prev = out[i - 1] == NV ? 0 : out[i - 1];
        const double xi = x[i] == NV ? 0 : x[i];
        out[i] = prev + alpha * (xi - prev);
    }
    return out;
}

// Population standard deviation, two-pass.
inline double RefStdDev(const Vec& w) {
    double mean = 0;
    for (double v : w) mean += v;
    mean /= double(w.size());
    double var = 0;
    for (double v : w) var += (v - mean) * (v - mean);
    return std::sqrt(var / double(w.size()));
}

inline double HighOr(const Bars& b, size_t k) { return b.high[k] == 0 ? b.close[k] : b.high[k]; }
inline double LowOr(const Bars& b, size_t k) { return b.low[k] == 0 ? b.close[k] : b.low[k]; }

// Spearman rank correlation of price rank against date rank (both 1 = highest / newest),
// ties sharing their average rank, in percent.
inline double RefRCI(const Vec& close, size_t i, size_t term) {
    std::vector<double> window;
    for (size_t a = 0; a < term; ++a) window.push_back(close[i - a]);
    double d = 0;
    for (size_t a = 0; a < term; ++a) {
        int higher = 0, equal = 0;
        for (double v : window) {
            higher += v > window[a];
            equal += v == window[a];
        }
        const double rank = higher + (equal + 1) / 2.0;  // average of higher+1 .. higher+equal
        d += (double(a + 1) - rank) * (double(a + 1) - rank);
    }
    const double n = double(term);
    return (1 - 6 * d / (n * (n * n - 1))) * 100;
}

}  // namespace zb::series::test
