// Moving averages, deviations and simple transforms of the quote series. Every value is
// computed from its whole window, so a value never depends on the range that was asked for.
#include <algorithm>
#include <cmath>

#include "series/HistQuotes2.h"
#include "series/SeriesOps.h"

using namespace zb::series;

bool CHistQuotes2::CalMA(std::deque<double>& out, unsigned first, unsigned last, unsigned term) {
    if (!StartWindow(out, first, last, term, unsigned(m_dqQuote.size()), "CHistQuotes2::CalMA")) return false;
    for (unsigned i = first; i <= last; ++i) {
        double sum = 0.0;
        unsigned count = 0;
        for (unsigned j = 0; j < term; ++j) {
            const double close = m_dqQuote[i - j].close;
            sum += close;
            if (close != 0) ++count;
        }
        out[i] = count < term ? NO_VALUE_MARK : sum / count;
    }
    return true;
}

bool CHistQuotes2::CalMA(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                         unsigned last, unsigned term) {
    if (!StartWindow(out, first, last, term, unsigned(src.size()), "CHistQuotes2::CalMA")) return false;
    for (unsigned i = first; i <= last; ++i) {
        double sum = 0.0;
        unsigned count = 0;
        for (unsigned j = 0; j < term; ++j) {
            const double v = src[i - j];
            if (!HasValue(v)) break;
            sum += v;
            ++count;
        }
        out[i] = count < term ? NO_VALUE_MARK : sum / count;
    }
    return true;
}

bool CHistQuotes2::CalEMA(std::deque<double>& out, unsigned first, unsigned last, unsigned term) {
    // The seed averages the traded closes; later a close of 0 enters as it is.
    return Ema(out, first, last, term, unsigned(m_dqQuote.size()),
               [this](size_t k) { return m_dqQuote[k].close; },
               [](double close) { return close != 0; }, [](double close) { return close; });
}

bool CHistQuotes2::CalEMA(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                          unsigned last, unsigned term) {
    // A missing element is left out of the seed and enters the recursion as 0.
    return Ema(out, first, last, term, unsigned(src.size()), [&src](size_t k) { return src[k]; },
               HasValue, [](double v) { return HasValue(v) ? v : 0.0; });
}

bool CHistQuotes2::CalSTD(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                          unsigned last, unsigned term) {
    if (!StartWindow(out, first, last, term, unsigned(src.size()), "CHistQuotes2::CalSTD")) return false;
    for (unsigned i = first; i <= last; ++i) {
        double sum = 0.0, squares = 0.0;
        unsigned n = 0;
        for (unsigned j = 0; j < term; ++j) {
            const double v = src[i - j];
            if (!HasValue(v)) break;
            sum += v;
            squares += v * v;
            ++n;
        }
        if (n < term) {
            out[i] = NO_VALUE_MARK;
            continue;
        }
        const double mean = sum / n;
        // Rounding can leave a tiny negative variance for a flat window.
        out[i] = std::sqrt(std::max(0.0, squares / n - mean * mean));
    }
    return true;
}

bool CHistQuotes2::CalMAVol(std::deque<double>& out, int first, int last, int term, bool byValue,
                            const char* name) {
    if (!CheckRange(first, last, term - 1, unsigned(m_dqQuote.size()), name)) return false;
    GrowAndMark(out, size_t(last) + 1, size_t(first));
    for (int i = first; i <= last; ++i) {
        double sum = 0.0;
        for (int j = 0; j < term; ++j) {
            const CQuoteRec& q = m_dqQuote[size_t(i - j)];
            sum += byValue ? q.value : double(q.volume);
        }
        out[size_t(i)] = sum / term;
    }
    return true;
}

bool CHistQuotes2::CalMAVol0(std::deque<double>& out, int first, int last, int term) {
    return CalMAVol(out, first, last, term, false, "CHistQuotes2::CalMAVol0");
}

bool CHistQuotes2::CalMAVol1(std::deque<double>& out, int first, int last, int term) {
    return CalMAVol(out, first, last, term, true, "CHistQuotes2::CalMAVol1");
}

bool CHistQuotes2::CalMAXMIN(int mode, const std::deque<double>& src, std::deque<double>& out,
                             unsigned first, unsigned last, unsigned term) {
    return Extreme(mode, src, out, first, last, term, [](double) { return true; },
                   "CHistQuotes2::CalMAXMIN");
}

bool CHistQuotes2::CalMAXMIN_Ex(int mode, const std::deque<double>& src, std::deque<double>& out,
                                unsigned first, unsigned last, unsigned term, double limit) {
    // Mode 0: the largest element strictly below the limit; mode 1: the smallest above it.
    return Extreme(mode, src, out, first, last, term,
                   [mode, limit](double v) { return mode == 0 ? v < limit : v > limit; },
                   "CHistQuotes2::CalMAXMIN_Ex");
}

bool CHistQuotes2::CalMAX(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                          unsigned last, unsigned term) {
    return CalMAXMIN(0, src, out, first, last, term);
}

bool CHistQuotes2::CalMIN(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                          unsigned last, unsigned term) {
    return CalMAXMIN(1, src, out, first, last, term);
}

bool CHistQuotes2::CalMAX_Ex(const std::deque<double>& src, std::deque<double>& out,
                             unsigned first, unsigned last, unsigned term, double limit) {
    return CalMAXMIN_Ex(0, src, out, first, last, term, limit);
}

bool CHistQuotes2::CalMIN_Ex(const std::deque<double>& src, std::deque<double>& out,
                             unsigned first, unsigned last, unsigned term, double limit) {
    return CalMAXMIN_Ex(1, src, out, first, last, term, limit);
}

bool CHistQuotes2::CalABS(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                          unsigned last) {
    if (!CheckRangeS(first, last, 0, unsigned(src.size()), "CHistQuotes2::CalABS")) return false;
    GrowAndMark(out, size_t(last) + 1, first);
    for (unsigned i = first; i <= last; ++i)
        out[i] = HasValue(src[i]) ? std::fabs(src[i]) : NO_VALUE_MARK;
    return true;
}

bool CHistQuotes2::CalCross(const std::deque<double>& src0, const std::deque<double>& src1,
                            std::deque<double>& out, unsigned first, unsigned last) {
    const std::string name = "CHistQuotes2::CalCross";
    if (!SameSizes(src0, src1, name)) return false;
    if (!CheckRangeS(first, last, 1, unsigned(src0.size()), name)) return false;
    GrowAndMark(out, size_t(last) + 1, first);
    for (unsigned i = first; i <= last; ++i) {
        const double a = src0[i], b = src1[i], pa = src0[i - 1], pb = src1[i - 1];
        if (!HasValue(a) || !HasValue(b) || !HasValue(pa) || !HasValue(pb))
            out[i] = NO_VALUE_MARK;
        else if (pb > pa && a >= b)
            out[i] = 1.0;
        else if (pa > pb && b >= a)
            out[i] = -1.0;
        else
            out[i] = 0.0;
    }
    return true;
}

bool CHistQuotes2::CalDiff(std::deque<double>& out, int first, int last) {
    if (!CheckRange(first, last, 1, unsigned(m_dqQuote.size()), "CHistQuotes2::CalDiff"))
        return false;
    GrowAndMark(out, size_t(last) + 1, size_t(first));
    for (int i = first; i <= last; ++i)
        out[size_t(i)] = m_dqQuote[size_t(i)].close - m_dqQuote[size_t(i - 1)].close;
    return true;
}

bool CHistQuotes2::CalToraku(std::deque<double>& out, int first, int last) {
    if (!CheckRange(first, last, 1, unsigned(m_dqQuote.size()), "CHistQuotes2::CalToraku"))
        return false;
    GrowAndMark(out, size_t(last) + 1, size_t(first));
    for (int i = first; i <= last; ++i) {
        const double prev = m_dqQuote[size_t(i - 1)].close;
        out[size_t(i)] =
            prev == 0 ? NO_VALUE_MARK : (m_dqQuote[size_t(i)].close - prev) / prev * 100;
    }
    return true;
}

bool CHistQuotes2::CalKairi(const std::deque<double>& src0, const std::deque<double>& src1,
                            std::deque<double>& out, int first, int last) {
    const std::string name = "CHistQuotes2::CalKairi";
    if (!SameSizes(src0, src1, name)) return false;
    if (!CheckRange(first, last, 0, unsigned(src0.size()), name)) return false;
    GrowAndMark(out, size_t(last) + 1, size_t(first));
    for (int i = first; i <= last; ++i) {
        const double base = src0[size_t(i)], v = src1[size_t(i)];
        out[size_t(i)] = base != 0 && HasValue(base) && HasValue(v) ? (v - base) / base * 100
                                                                     : NO_VALUE_MARK;
    }
    return true;
}

bool CHistQuotes2::CalKairi(std::deque<double>& out, unsigned first, unsigned last,
                            unsigned term) {
    if (!CheckRangeS(first, last, 0, unsigned(m_dqQuote.size()), "CHistQuotes2::CalKairi"))
        return false;
    Grow(out, size_t(last) + 1);
    if (!CalMA(m_work[0], first, last, term)) return false;
    MarkBelow(out, first);
    for (unsigned i = first; i <= last; ++i) {
        const double ma = m_work[0][i], close = m_dqQuote[i].close;
        out[i] = HasValue(ma) && ma != 0 && close != 0 ? (close - ma) / ma * 100 : NO_VALUE_MARK;
    }
    return true;
}

template <class Get, class SeedCounts, class Enter>
bool CHistQuotes2::Ema(std::deque<double>& out, unsigned first, unsigned last, unsigned term,
                       unsigned size, Get get, SeedCounts seedCounts, Enter enter) {
    const std::string name = "CHistQuotes2::CalEMA";
    if (term == 0) {
        SetErr(__FILE__, __LINE__, name, " term == 0\n");
        return false;
    }
    if (!CheckRangeS(first, last, term - 1, size, name)) return false;
    Grow(out, size_t(last) + 1);
    double sum = 0.0;
    unsigned count = 0;
    for (unsigned k = 0; k < term; ++k) {
        out[k] = NO_VALUE_MARK;
        const double v = get(k);
        if (seedCounts(v)) {
            sum += v;
            ++count;
        }
    }
    // The seed and the recursion are written from term - 1 whatever the first index.
    out[term - 1] = count == 0 ? NO_VALUE_MARK : sum / count;
    for (unsigned i = term; i <= last; ++i) {
        const double x = enter(get(i));
        const double p = HasValue(out[i - 1]) ? out[i - 1] : 0.0;
        out[i] = ((x - p) + (x - p)) / (term + 1) + p;
    }
    return true;
}

template <class Qualifies>
bool CHistQuotes2::Extreme(int mode, const std::deque<double>& src, std::deque<double>& out,
                           unsigned first, unsigned last, unsigned term, Qualifies qualifies,
                           const char* name) {
    if (!StartWindow(out, first, last, term, unsigned(src.size()), name)) return false;
    for (unsigned i = first; i <= last; ++i) {
        double best = NO_VALUE_MARK;
        for (unsigned j = 0; j < term; ++j) {
            const double v = src[i - j];
            if (!HasValue(v) || !qualifies(v)) continue;
            if (!HasValue(best) || (mode == 0 ? v > best : v < best)) best = v;
        }
        out[i] = best;
    }
    return true;
}

bool CHistQuotes2::SameSizes(const std::deque<double>& src0, const std::deque<double>& src1,
                             const std::string& name) {
    if (src0.size() == src1.size()) return true;
    SetErr(__FILE__, __LINE__, name, " inData0.size:%d != inData1.size:%d)\n", int(src0.size()),
           int(src1.size()));
    return false;
}

bool CHistQuotes2::StartWindow(std::deque<double>& out, unsigned& first, unsigned& last,
                               unsigned term, unsigned size, const std::string& name) {
    if (term == 0) {
        SetErr(__FILE__, __LINE__, name, " term == 0\n");
        return false;
    }
    if (!CheckRangeS(first, last, term - 1, size, name)) return false;
    GrowAndMark(out, size_t(last) + 1, first);
    return true;
}
