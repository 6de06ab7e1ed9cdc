// Moving averages, deviations and simple transforms of the quote series. The window
// calculators keep running sums and extremes, so their cost grows with the bars, not with the
// window; a value still depends only on its window, never on the range that was asked for.
#include <algorithm>
#include <cmath>

#include "series/HistQuotes2.h"
#include "series/RunningWindow.h"
#include "series/SeriesOps.h"

using namespace zb::series;

// Writes the mean close of the term bars ending at each bar. A window holding a close of 0 gets
// the mark instead of a mean that the 0 would pull down. With term 3, closes 10, 11, 12 give 11,
// while 10, 0, 12 give the mark although their sum is 22.
bool CHistQuotes2::CalMA(std::deque<double>& out, unsigned first, unsigned last, unsigned term) {
    if (!StartWindow(out, first, last, term, unsigned(m_dqQuote.size()), "CHistQuotes2::CalMA")) return false;
    // A close of 0 (no trade) leaves the window without a value: the newest such bar is kept.
    const CQuoteRec* q = m_dqQuote.data();
    OutputBlock block(out, first, last);
    // The pointer only moves forward, so each bar has to write exactly one value, in bar order.
    double* o = block.Begin();
    double sum = 0.0;
    // Index of the newest bar with a close of 0. Starting at -1 puts it just outside the earliest
    // possible window: with term 3 at bar 2, 2 - (-1) = 3 is not below 3, so the mean is written.
    // With idle at 0 the distance is 2 and the bar gets the mark.
    long idle = -1;
    const double n = term;
    auto write = [&](size_t i) {
        const double mean = sum / n;
        *o++ = long(i) - idle < long(term) ? NO_VALUE_MARK : mean;
    };
    // The first lambda sums a window from nothing; the second moves it on by one bar and so relies
    // on the state the bar before left behind. Summing afresh also sheds the rounding error that
    // repeated adding and subtracting gathers.
    Slide(
        first, last, AnchorEvery(term),
        [&](size_t i) {
            sum = 0.0;
            idle = -1;
            for (size_t k = i + 1 - term; k <= i; ++k) {
                sum += q[k].close;
                idle = IsZero(q[k].close) ? long(k) : idle;
            }
            write(i);
        },
        [&](size_t i) {
            const double in = q[i].close;
            sum += in - q[i - term].close;
            idle = IsZero(in) ? long(i) : idle;
            write(i);
        });
    block.Store();
    return true;
}

// The same mean over a computed series, where gaps show as the mark and not as 0. A missing
// element is added as 0 and counted in missing, and a window gives a mean only while that count is
// 0. Here 0 itself is an ordinary value.
bool CHistQuotes2::CalMA(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                         unsigned last, unsigned term) {
    if (!StartWindow(out, first, last, term, unsigned(src.size()), "CHistQuotes2::CalMA")) return false;
    // Read with the source's own indices. The stretch begins at the oldest element of the first
    // window, which is also the oldest one that a later step has to take out.
    const Stretch x(src, first + 1 - term, last);
    OutputBlock block(out, first, last);
    double* o = block.Begin();
    CountedSum sum;
    unsigned missing = 0;
    auto value = [](double v) { return HasValue(v) ? v : 0.0; };
    Slide(
        first, last, AnchorEvery(term),
        [&](size_t i) {
            sum.Reset();
            missing = 0;
            for (size_t k = i + 1 - term; k <= i; ++k) {
                sum.Add(value(x[k]));
                missing += !HasValue(x[k]);
            }
            *o++ = missing ? NO_VALUE_MARK : sum.Value() / term;
        },
        [&](size_t i) {
            const double in = x[i], gone = x[i - term];
            sum.Add(value(in));
            sum.Remove(value(gone));
            // The unsigned difference may wrap, but the addition wraps back. With missing at 1, a
            // present element entering and a missing one leaving add 0 - 1, which brings the count
            // to 0.
            missing += unsigned(!HasValue(in)) - unsigned(!HasValue(gone));
            *o++ = missing ? NO_VALUE_MARK : sum.Value() / term;
        });
    block.Store();
    return true;
}

// The three lambdas tell Ema how to read a bar, which closes count for the seed and what enters
// the recursion. A later close of 0 does pull the average down: with term 3 the weight is 0.5, so
// 100 followed by a close of 0 becomes 50.
bool CHistQuotes2::CalEMA(std::deque<double>& out, unsigned first, unsigned last, unsigned term) {
    // The seed averages the traded closes; later a close of 0 enters as it is.
    const CQuoteRec* q = m_dqQuote.data();
    return Ema(out, first, last, term, unsigned(m_dqQuote.size()),
               [q](size_t k) { return q[k].close; },
               [](double close) { return close != 0; }, [](double close) { return close; });
}

// Ema reads from index 0 whatever first is, so the whole series up to last is needed, not just the
// windows of the range.
bool CHistQuotes2::CalEMA(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                          unsigned last, unsigned term) {
    // A missing element is left out of the seed and enters the recursion as 0.
    const Stretch x(src, 0, last);
    return Ema(out, first, last, term, unsigned(src.size()), [&x](size_t k) { return x[k]; },
               HasValue, [](double v) { return HasValue(v) ? v : 0.0; });
}

// Standard deviation over the window, dividing by term and not term - 1, computed as the root of
// the mean square less the squared mean. For 2, 4, 6 that is 56 / 3 - 16 = 2.67, whose root is
// 1.63. One missing element marks the whole window.
bool CHistQuotes2::CalSTD(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                          unsigned last, unsigned term) {
    if (!StartWindow(out, first, last, term, unsigned(src.size()), "CHistQuotes2::CalSTD")) return false;
    const Stretch x(src, first + 1 - term, last);
    OutputBlock block(out, first, last);
    double* o = block.Begin();
    CountedSum sum, squares;
    unsigned missing = 0;
    auto value = [](double v) { return HasValue(v) ? v : 0.0; };
    auto write = [&] {
        const double mean = sum.Value() / term;
        // Rounding can leave a tiny negative variance for a flat window.
        *o++ = missing ? NO_VALUE_MARK
                       : std::sqrt(std::max(0.0, squares.Value() / term - mean * mean));
    };
    // Entering and leaving share one path, so that an element is taken out with exactly the
    // amounts it was put in with: 0 for a missing one, in both sums.
    auto enter = [&](double v, bool in) {
        const double u = value(v);
        if (in) {
            sum.Add(u);
            squares.Add(u * u);
            missing += !HasValue(v);
        } else {
            sum.Remove(u);
            squares.Remove(u * u);
            missing -= !HasValue(v);
        }
    };
    Slide(
        first, last, AnchorEvery(term),
        [&](size_t i) {
            sum.Reset();
            squares.Reset();
            missing = 0;
            for (size_t k = i + 1 - term; k <= i; ++k) enter(x[k], true);
            write();
        },
        [&](size_t i) {
            enter(x[i], true);
            enter(x[i - term], false);
            write();
        });
    block.Store();
    return true;
}

// Mean of the traded volume or, with byValue, of the traded value. Unlike CalMA over closes it has
// no test for idle bars: a 0 counts as a real amount, so volumes 300, 0, 600 average to 300. The
// name goes into the range check, so that an error names the public method that was called.
bool CHistQuotes2::CalMAVol(std::deque<double>& out, int first, int last, int term, bool byValue,
                            const char* name) {
    if (!CheckRange(first, last, term - 1, unsigned(m_dqQuote.size()), name)) return false;
    GrowAndMark(out, size_t(last) + 1, size_t(first));
    const CQuoteRec* q = m_dqQuote.data();
    auto weight = [&](size_t k) { return byValue ? q[k].value : double(q[k].volume); };
    const size_t n = size_t(term);
    OutputBlock block(out, first, last);
    double* o = block.Begin();
    CountedSum sum;
    Slide(
        size_t(first), size_t(last), AnchorEvery(unsigned(term)),
        [&](size_t i) {
            sum.Reset();
            for (size_t k = i + 1 - n; k <= i; ++k) sum.Add(weight(k));
            *o++ = sum.Value() / term;
        },
        [&](size_t i) {
            sum.Add(weight(i));
            sum.Remove(weight(i - n));
            *o++ = sum.Value() / term;
        });
    block.Store();
    return true;
}

bool CHistQuotes2::CalMAVol0(std::deque<double>& out, int first, int last, int term) {
    return CalMAVol(out, first, last, term, false, "CHistQuotes2::CalMAVol0");
}

bool CHistQuotes2::CalMAVol1(std::deque<double>& out, int first, int last, int term) {
    return CalMAVol(out, first, last, term, true, "CHistQuotes2::CalMAVol1");
}

// Mode 0 gives the largest element of each window, other modes the smallest. Missing elements are
// passed over by Extreme and do not spoil the window, unlike in CalMA.
bool CHistQuotes2::CalMAXMIN(int mode, const std::deque<double>& src, std::deque<double>& out,
                             unsigned first, unsigned last, unsigned term) {
    return Extreme(mode, src, out, first, last, term, [](double) { return true; },
                   "CHistQuotes2::CalMAXMIN");
}

// The limit itself never qualifies. With limit 100 and a window of 90, 100, 120, mode 0 gives 90
// and mode 1 gives 120. A window in which nothing qualifies gets the mark.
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

// The mark is written again and not passed through fabs, so a missing element stays recognisable
// as missing.
bool CHistQuotes2::CalABS(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                          unsigned last) {
    if (!CheckRangeS(first, last, 0, unsigned(src.size()), "CHistQuotes2::CalABS")) return false;
    GrowAndMark(out, size_t(last) + 1, first);
    for (unsigned i = first; i <= last; ++i)
        out[i] = HasValue(src[i]) ? std::fabs(src[i]) : NO_VALUE_MARK;
    return true;
}

// Gives 1 where src0 comes from strictly below src1 to meet or pass it, -1 for the reverse and 0
// otherwise. Touching already counts, and leaving the touch does not count again: src0 of 1, 2, 3
// against a constant 2 gives 1 at the second bar and 0 at the third, where the bar before was
// level. Each bar looks one back, so the lowest usable index is 1.
bool CHistQuotes2::CalCross(const std::deque<double>& src0, const std::deque<double>& src1,
                            std::deque<double>& out, unsigned first, unsigned last) {
    const std::string name = "CHistQuotes2::CalCross";
    // Equal sizes are settled first, because the range check below measures src0 alone and src1 is
    // read at the same indices.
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

// Change of the close from the bar before, in price. Closes of 0 are not singled out, so a bar
// without a trade after a close of 100 gives -100.
bool CHistQuotes2::CalDiff(std::deque<double>& out, int first, int last) {
    if (!CheckRange(first, last, 1, unsigned(m_dqQuote.size()), "CHistQuotes2::CalDiff"))
        return false;
    GrowAndMark(out, size_t(last) + 1, size_t(first));
    for (int i = first; i <= last; ++i)
        out[size_t(i)] = m_dqQuote[size_t(i)].close - m_dqQuote[size_t(i - 1)].close;
    return true;
}

// Change of the close from the bar before, as a percentage: 100 to 105 gives 5. Only a previous
// close of 0 gives the mark, since it cannot be divided by.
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

// Percentage by which src1 lies away from src0. The order of the arguments matters, as src0 is the
// base that is divided by: a base of 200 and a value of 210 give 5. A base of 0 has no percentage
// and gets the mark.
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

// Percentage by which each close lies away from its own moving average. The average is built in
// m_work[0], so a line that CalBB, CalMACD or another method left there is overwritten.
bool CHistQuotes2::CalKairi(std::deque<double>& out, unsigned first, unsigned last,
                            unsigned term) {
    if (!CheckRangeS(first, last, 0, unsigned(m_dqQuote.size()), "CHistQuotes2::CalKairi"))
        return false;
    Grow(out, size_t(last) + 1);
    // CalMA makes its own check of the term and the range, on copies of the indices. If it
    // refuses, out may have grown but holds no new results.
    if (!CalMA(m_work[0], first, last, term)) return false;
    MarkBelow(out, first);
    for (unsigned i = first; i <= last; ++i) {
        const double ma = m_work[0][i], close = m_dqQuote[i].close;
        out[i] = HasValue(ma) && ma != 0 && close != 0 ? (close - ma) / ma * 100 : NO_VALUE_MARK;
    }
    return true;
}

// Shared recursion of both CalEMA methods. Each value depends on all earlier ones, so the work
// starts at index 0 and first serves only the range check; that keeps a bar's value the same
// whatever range is asked for. With term 3 and closes 10, 0, 14 the seed is 24 / 2 = 12, and a
// next close of 16 at weight 0.5 gives 14.
template <class Get, class SeedCounts, class Enter>
bool CHistQuotes2::Ema(std::deque<double>& out, unsigned first, unsigned last, unsigned term,
                       unsigned size, Get get, SeedCounts seedCounts, Enter enter) {
    const std::string name = "CHistQuotes2::CalEMA";
    // Tested before the range check, where term - 1 would wrap to the largest unsigned number.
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
    // The seed and the recursion are written from term - 1 whatever the first index. Only the
    // seed can lack a value; the recursion then starts from 0.
    double p = count == 0 ? NO_VALUE_MARK : sum / count;
    out[term - 1] = p;
    if (!HasValue(p)) p = 0.0;
    // Each step is p + 2 / (term + 1) * (x - p), written as two products so that the step
    // waits on one multiplication and one addition of the step before.
    const double alpha = 2.0 / (term + 1), keep = 1.0 - alpha;
    // Taken only after out has grown, as growing a deque invalidates its iterators. When last is
    // term - 1 the loop below does not run and the seed is the final value.
    auto o = out.begin() + term;
    for (size_t i = term; i <= last; ++i) {
        p = p * keep + enter(get(i)) * alpha;
        *o++ = p;
    }
    return true;
}

// Largest or smallest qualifying element of each window. The candidates are kept in a window
// object that each element enters once, so no window is scanned again. Missing elements and those
// that qualifies refuses never enter.
template <class Qualifies>
bool CHistQuotes2::Extreme(int mode, const std::deque<double>& src, std::deque<double>& out,
                           unsigned first, unsigned last, unsigned term, Qualifies qualifies,
                           const char* name) {
    if (!StartWindow(out, first, last, term, unsigned(src.size()), name)) return false;
    const Stretch x(src, first + 1 - term, last);
    OutputBlock block(out, first, last);
    // Generic over the window type, so mode is examined once per call and not for each element.
    auto run = [&](auto window) {
        auto push = [&](size_t k) {
            if (HasValue(x[k]) && qualifies(x[k])) window.Push(k, x[k]);
        };
        // Loads the term - 1 elements before first, so that the first result already sees a full
        // window.
        for (size_t k = first + 1 - term; k < first; ++k) push(k);
        double* o = block.Begin();
        for (size_t i = first; i <= last; ++i) {
            push(i);
            // Keeps indices i + 1 - term to i. The element just pushed always stays, as term is at
            // least 1 here.
            window.DropBefore(i + 1 - term);
            *o++ = window.Empty() ? NO_VALUE_MARK : window.Best();
        }
    };
    // The most elements that can enter: term - 1 ahead of the range plus one for each bar in it.
    // For first 4, last 9 and term 3 these are indices 2 to 9, which is 5 + 3 = 8.
    const size_t pushes = size_t(last - first) + term;
    if (mode == 0)
        run(WindowExtreme<true>(pushes));
    else
        run(WindowExtreme<false>(pushes));
    block.Store();
    return true;
}

// Reports both sizes through SetErr when they differ. The two-series methods call it before
// touching out, so a mismatch leaves the output as it was.
bool CHistQuotes2::SameSizes(const std::deque<double>& src0, const std::deque<double>& src1,
                             const std::string& name) {
    if (src0.size() == src1.size()) return true;
    SetErr(__FILE__, __LINE__, name, " inData0.size:%d != inData1.size:%d)\n", int(src0.size()),
           int(src1.size()));
    return false;
}

// Common opening of the window methods. The indices are passed by reference, so callers must
// derive window starts such as first + 1 - term only after this returns true; that subtraction
// needs first to be at least term - 1. On false, out has not been touched.
bool CHistQuotes2::StartWindow(std::deque<double>& out, unsigned& first, unsigned& last,
                               unsigned term, unsigned size, const std::string& name) {
    // Has to come before the range check, because term - 1 is unsigned and would wrap for 0.
    if (term == 0) {
        SetErr(__FILE__, __LINE__, name, " term == 0\n");
        return false;
    }
    if (!CheckRangeS(first, last, term - 1, size, name)) return false;
    GrowAndMark(out, size_t(last) + 1, first);
    return true;
}
