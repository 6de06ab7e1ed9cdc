// Relative strength, rank correlation, stochastics, the psychological line and the volume
// ratios of the quote series.
#include <algorithm>
#include <cmath>
#include <vector>

#include "series/HistQuotes2.h"
#include "series/SeriesOps.h"

using namespace zb::series;

bool CHistQuotes2::CalRSI(std::deque<double>& out, unsigned first, unsigned last, unsigned term) {
    if (!CheckRangeS(first, last, term, unsigned(m_dqQuote.size()), "CHistQuotes2::CalRSI"))
        return false;
    GrowAndMark(out, size_t(last) + 1, first);
    for (unsigned i = first; i <= last; ++i) {
        double total = 0.0, rise = 0.0;
        for (unsigned j = 0; j < term; ++j) {
            const unsigned k = i - j;
            const double close = m_dqQuote[k].close;
            if (close == 0) continue;
            const double d = close - m_dqQuote[k - 1].close;
            total += std::fabs(d);
            if (d > 0) rise += d;
        }
        out[i] = total != 0 ? rise / total * 100 : NO_VALUE_MARK;
    }
    return true;
}

bool CHistQuotes2::CalRCI(std::deque<double>& out, unsigned first, unsigned last, unsigned term) {
    if (!StartWindow(out, first, last, term, unsigned(m_dqQuote.size()), "CHistQuotes2::CalRCI")) return false;
    std::vector<int> greater(term), smaller(term);
    const double n = term;
    for (unsigned i = first; i <= last; ++i) {
        std::fill(greater.begin(), greater.end(), 0);
        std::fill(smaller.begin(), smaller.end(), 0);
        for (unsigned a = 0; a < term; ++a) {
            const double ca = m_dqQuote[i - a].close;
            for (unsigned b = a + 1; b < term; ++b) {
                const double cb = m_dqQuote[i - b].close;
                if (ca > cb) {
                    ++smaller[a];
                    ++greater[b];
                } else if (cb > ca) {
                    ++greater[a];
                    ++smaller[b];
                }
            }
        }
        double d = 0.0;
        for (unsigned k = 0; k < term; ++k) {
            const double priceRank = unsigned(greater[k] + smaller[k]) == term - 1
                                         ? greater[k] + 1.0
                                         : (n + 1 + greater[k] - smaller[k]) * 0.5;
            const double diff = (k + 1.0) - priceRank;
            d += diff * diff;
        }
        out[i] = term >= 2 ? (1 - 6 * d / (n * (n * n - 1))) * 100 : NO_VALUE_MARK;
    }
    return true;
}

bool CHistQuotes2::CalStochas(unsigned first, unsigned last, unsigned term, unsigned sumTerm,
                              unsigned slowTerm) {
    const std::string name = "CHistQuotes2::CalStochas";
    if (term == 0) {
        SetErr(__FILE__, __LINE__, name, " term == 0\n");
        return false;
    }
    if (sumTerm == 0) {
        SetErr(__FILE__, __LINE__, name, " sum_term == 0\n");
        return false;
    }
    if (slowTerm == 0) {
        SetErr(__FILE__, __LINE__, name, " slow_term == 0\n");
        return false;
    }
    const unsigned q = term + sumTerm + slowTerm - 3;
    if (!CheckRangeS(first, last, q, unsigned(m_dqQuote.size()), name)) return false;
    const unsigned start = term - 1 + (first - q);
    for (int k = 0; k < 7; ++k) GrowAndMark(m_work[k], size_t(last) + 1, start);
    for (unsigned i = start; i <= last; ++i) {
        double highest = 0.0, lowest = 100000000.0;
        for (unsigned j = 0; j < term; ++j) {
            const CQuoteRec& bar = m_dqQuote[i - j];
            highest = std::max(highest, bar.high == 0 ? bar.close : bar.high);
            lowest = std::min(lowest, bar.low == 0 ? bar.close : bar.low);
        }
        m_work[0][i] = highest;
        m_work[1][i] = lowest;
        m_work[2][i] = m_dqQuote[i].close - lowest;
        m_work[3][i] = highest - lowest;
        m_work[4][i] = m_work[3][i] == 0 ? NO_VALUE_MARK : m_work[2][i] / m_work[3][i] * 100;

        double sumDiff = 0.0, sumRange = 0.0;
        bool missing = false;
        for (unsigned u = 0; u < sumTerm && !missing; ++u) {
            if (i < u) {
                ErrIndexMsg(int(i), int(u), __FILE__, __LINE__, name);
                missing = true;
                break;
            }
            const double diff = m_work[2][i - u], range = m_work[3][i - u];
            missing = !HasValue(diff) || !HasValue(range);
            sumDiff += diff;
            sumRange += range;
        }
        m_work[5][i] = missing || sumRange == 0 ? NO_VALUE_MARK : sumDiff / sumRange * 100;
    }
    return CalMA(m_work[5], m_work[6], first, last, slowTerm);
}

bool CHistQuotes2::CalPhycholo(std::deque<double>& out, unsigned first, unsigned last,
                               unsigned term) {
    if (!CheckRangeS(first, last, term, unsigned(m_dqQuote.size()), "CHistQuotes2::CalPhycholo"))
        return false;
    GrowAndMark(out, size_t(last) + 1, first);
    for (unsigned i = first; i <= last; ++i) {
        unsigned count = 0;
        for (unsigned j = 0; j < term; ++j) {
            const double close = m_dqQuote[i - j].close;
            if (close != 0 && close > m_dqQuote[i - j - 1].close) ++count;
        }
        out[i] = term != 0 ? double(count) / term * 100 : NO_VALUE_MARK;
    }
    return true;
}

double CHistQuotes2::Weight(const CQuoteRec& rec, int basis) const {
    return basis == 1 ? rec.value : double(rec.volume);
}

// kind 0, 1, 2 for CalVR0, CalVR1, CalVR2.
bool CHistQuotes2::VolumeRatio(int kind, std::deque<double>& out, unsigned first, unsigned last,
                               unsigned term, int basis, const char* name) {
    if (!CheckRangeS(first, last, term, unsigned(m_dqQuote.size()), name)) return false;
    GrowAndMark(out, size_t(last) + 1, first);
    for (unsigned i = first; i <= last; ++i) {
        double rise = 0.0, same = 0.0, fall = 0.0, total = 0.0;
        for (unsigned j = 0; j < term; ++j) {
            const CQuoteRec& bar = m_dqQuote[i - j];
            if (bar.close == 0) continue;
            const double prev = m_dqQuote[i - j - 1].close;
            const double w = Weight(bar, basis);
            if (bar.close > prev)
                rise += w;
            else if (bar.close == prev)
                same += w;
            else if (kind != 0)
                fall += w;
            total += w;
        }
        if (total == 0) {
            out[i] = NO_VALUE_MARK;
        } else if (kind == 0) {
            out[i] = (same * 0.5 + rise) / total * 100;
        } else if (kind == 1) {
            const double divisor = same * 0.5 + fall;  // 0 when every weighted bar rose
            out[i] = divisor == 0 ? NO_VALUE_MARK : (same * 0.5 + rise) / divisor * 100;
        } else {
            out[i] = (rise - fall - same) / (fall + rise + same) * 100;
        }
    }
    return true;
}

bool CHistQuotes2::CalVR0(std::deque<double>& out, unsigned first, unsigned last, unsigned term,
                          int basis) {
    return VolumeRatio(0, out, first, last, term, basis, "CHistQuotes2::CalVR0");
}

bool CHistQuotes2::CalVR1(std::deque<double>& out, unsigned first, unsigned last, unsigned term,
                          int basis) {
    return VolumeRatio(1, out, first, last, term, basis, "CHistQuotes2::CalVR1");
}

bool CHistQuotes2::CalVR2(std::deque<double>& out, unsigned first, unsigned last, unsigned term,
                          int basis) {
    return VolumeRatio(2, out, first, last, term, basis, "CHistQuotes2::CalVR2");
}
