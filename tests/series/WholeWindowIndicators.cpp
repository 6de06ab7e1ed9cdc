// The whole-window indicators the running calculators are checked against.
#include "series/WholeWindowIndicators.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/Text.h"
#include "series/SeriesOps.h"

using namespace zb::series;

// Recomputes each indicator for each bar asked by looping over that bar's whole window, so no sum
// is carried from one bar to the next; only the exponential averages recurse. Most calculators
// check the range, grow and mark the output, then write bar by bar to the caller's deque or to the
// m_work lines. NO_VALUE_MARK stands for a missing result and is tested with HasValue before any
// arithmetic. CalMACD, CalDMI, CalIchimoku and CalStochas feed one work line into the next, so
// their steps must keep their order, and each call overwrites the lines of the last. The test
// compares messages from the first " : " onward.
void CWholeWindowIndicators::SetErr(const char* file, int line, const std::string& name,
                                    const char* fmt, ...) {
    char rest[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(rest, sizeof rest, fmt, args);
    va_end(args);
    m_strErr = zb::Sprintf("%s(%d) : %s", file, line, name.c_str()) + rest;
}

// Needs a trade on every bar of the window: one close of 0 leaves count below term and the result
// is the mark, not an average of the rest. With term 3, closes 100, 0, 102 give count 2 and no
// value.
bool CWholeWindowIndicators::CalMA(std::deque<double>& out, unsigned first, unsigned last, unsigned term) {
    if (!StartWindow(out, first, last, term, unsigned(m_dqQuote.size()), "CHistQuotes2::CalMA")) return false;
    // StartWindow takes first and last by reference, so this loop runs over the range as the check
    // left it. The oldest bar read is i - (term - 1), which is why the check is given term - 1.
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

// One missing element anywhere in the window makes the result missing. The loop stops there, so
// the mark never enters the sum. src and out must be different deques, because later windows still
// read elements of src at indexes already written in out.
bool CWholeWindowIndicators::CalMA(const std::deque<double>& src, std::deque<double>& out, unsigned first,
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

bool CWholeWindowIndicators::CalEMA(std::deque<double>& out, unsigned first, unsigned last, unsigned term) {
    // The seed averages the traded closes; later a close of 0 enters as it is.
    return Ema(out, first, last, term, unsigned(m_dqQuote.size()),
               [this](size_t k) { return m_dqQuote[k].close; },
               [](double close) { return close != 0; }, [](double close) { return close; });
}

bool CWholeWindowIndicators::CalEMA(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                          unsigned last, unsigned term) {
    // A missing element is left out of the seed and enters the recursion as 0.
    return Ema(out, first, last, term, unsigned(src.size()), [&src](size_t k) { return src[k]; },
               HasValue, [](double v) { return HasValue(v) ? v : 0.0; });
}

// Population deviation, dividing by n and not n - 1, taken from the sum and the sum of squares.
// For 2 and 4 the sums are 6 and 20, the mean is 3, the variance 20 / 2 - 9 = 1 and the result 1.
// Any missing element in the window gives the mark, as in CalMA.
bool CWholeWindowIndicators::CalSTD(const std::deque<double>& src, std::deque<double>& out, unsigned first,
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

// Divides by term, not by the number of traded bars, so idle days pull the average down: volumes
// 300, 0, 600 with term 3 give 300. No result is marked for an idle bar, unlike the averages of
// closes.
bool CWholeWindowIndicators::CalMAVol(std::deque<double>& out, int first, int last, int term, bool byValue,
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

// The name handed down goes into the range check's message, so an error names the public method
// and not the shared helper.
bool CWholeWindowIndicators::CalMAVol0(std::deque<double>& out, int first, int last, int term) {
    return CalMAVol(out, first, last, term, false, "CHistQuotes2::CalMAVol0");
}

bool CWholeWindowIndicators::CalMAVol1(std::deque<double>& out, int first, int last, int term) {
    return CalMAVol(out, first, last, term, true, "CHistQuotes2::CalMAVol1");
}

// Accepts every element that has a value. A partly missing window therefore still gives an
// extreme, where CalMA would give the mark.
bool CWholeWindowIndicators::CalMAXMIN(int mode, const std::deque<double>& src, std::deque<double>& out,
                             unsigned first, unsigned last, unsigned term) {
    return Extreme(mode, src, out, first, last, term, [](double) { return true; },
                   "CHistQuotes2::CalMAXMIN");
}

bool CWholeWindowIndicators::CalMAXMIN_Ex(int mode, const std::deque<double>& src, std::deque<double>& out,
                                unsigned first, unsigned last, unsigned term, double limit) {
    // Mode 0: the largest element strictly below the limit; mode 1: the smallest above it.
    return Extreme(mode, src, out, first, last, term,
                   [mode, limit](double v) { return mode == 0 ? v < limit : v > limit; },
                   "CHistQuotes2::CalMAXMIN_Ex");
}

// Only fixes the mode. The error message is built further down, so it carries the name CalMAXMIN;
// the three wrappers below behave alike with their own targets.
bool CWholeWindowIndicators::CalMAX(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                          unsigned last, unsigned term) {
    return CalMAXMIN(0, src, out, first, last, term);
}

bool CWholeWindowIndicators::CalMIN(const std::deque<double>& src, std::deque<double>& out, unsigned first,
                          unsigned last, unsigned term) {
    return CalMAXMIN(1, src, out, first, last, term);
}

bool CWholeWindowIndicators::CalMAX_Ex(const std::deque<double>& src, std::deque<double>& out,
                             unsigned first, unsigned last, unsigned term, double limit) {
    return CalMAXMIN_Ex(0, src, out, first, last, term, limit);
}

bool CWholeWindowIndicators::CalMIN_Ex(const std::deque<double>& src, std::deque<double>& out,
                             unsigned first, unsigned last, unsigned term, double limit) {
    return CalMAXMIN_Ex(1, src, out, first, last, term, limit);
}

// Percentage distance of the close from its average: close 110 over an average of 100 gives 10.
// Uses m_work[0] for the average, so whatever that line held is lost.
bool CWholeWindowIndicators::CalKairi(std::deque<double>& out, unsigned first, unsigned last,
                            unsigned term) {
    if (!CheckRangeS(first, last, 0, unsigned(m_dqQuote.size()), "CHistQuotes2::CalKairi"))
        return false;
    Grow(out, size_t(last) + 1);
    // CalMA gets first and last by value, so a start that its own check moves does not come back
    // here; bars without an average are recognised below by the mark. With term 0 it fails and
    // sets the message, and out has then been grown but not marked.
    if (!CalMA(m_work[0], first, last, term)) return false;
    MarkBelow(out, first);
    for (unsigned i = first; i <= last; ++i) {
        const double ma = m_work[0][i], close = m_dqQuote[i].close;
        // A close of 0 is a day without trade and gets no value, rather than a distance of -100.
        out[i] = HasValue(ma) && ma != 0 && close != 0 ? (close - ma) / ma * 100 : NO_VALUE_MARK;
    }
    return true;
}

// Shared body of both CalEMA forms: get reads an element, seedCounts decides whether it enters the
// seed, and enter turns it into the number used by the recursion. The value at a bar does not
// depend on first, because the recursion always starts from the same seed at term - 1; first
// matters only to the range check.
template <class Get, class SeedCounts, class Enter>
bool CWholeWindowIndicators::Ema(std::deque<double>& out, unsigned first, unsigned last, unsigned term,
                       unsigned size, Get get, SeedCounts seedCounts, Enter enter) {
    const std::string name = "CHistQuotes2::CalEMA";
    // Must come before the check: term is unsigned, so term - 1 would wrap to the largest value.
    if (term == 0) {
        SetErr(__FILE__, __LINE__, name, " term == 0\n");
        return false;
    }
    if (!CheckRangeS(first, last, term - 1, size, name)) return false;
    Grow(out, size_t(last) + 1);
    double sum = 0.0;
    unsigned count = 0;
    // The seed divides by the elements that counted, not by term. Closes 100, 0, 104 with term 3
    // give 204 / 2 = 102 at index 2. Indexes below term - 1 keep the mark written here.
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
        // A seed without any counted element is the mark; the recursion then starts from 0 instead
        // of taking the mark into the arithmetic.
        const double p = HasValue(out[i - 1]) ? out[i - 1] : 0.0;
        // Adds 2 / (term + 1) of the distance to the previous value. With term 3, a previous 102
        // and a new 110, this is (8 + 8) / 4 + 102 = 106.
        out[i] = ((x - p) + (x - p)) / (term + 1) + p;
    }
    return true;
}

// Finds the largest element for mode 0 and the smallest for any other mode, among those that have
// a value and pass qualifies. With mode 0 and a limit of 900, a window of 880, 905, 899 gives 899.
template <class Qualifies>
bool CWholeWindowIndicators::Extreme(int mode, const std::deque<double>& src, std::deque<double>& out,
                           unsigned first, unsigned last, unsigned term, Qualifies qualifies,
                           const char* name) {
    if (!StartWindow(out, first, last, term, unsigned(src.size()), name)) return false;
    for (unsigned i = first; i <= last; ++i) {
        // The mark doubles as "nothing found yet": the first qualifying element replaces it
        // without a comparison, and a window with none leaves it as the result.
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

// Common opening of the windowed calculators. first and last are references so that the caller
// loops over the range the check leaves. The test for term 0 comes first because term - 1 would
// wrap, and out is touched only once the range is accepted.
bool CWholeWindowIndicators::StartWindow(std::deque<double>& out, unsigned& first, unsigned& last,
                               unsigned term, unsigned size, const std::string& name) {
    if (term == 0) {
        SetErr(__FILE__, __LINE__, name, " term == 0\n");
        return false;
    }
    if (!CheckRangeS(first, last, term - 1, size, name)) return false;
    GrowAndMark(out, size_t(last) + 1, first);
    return true;
}

namespace {

// A high or low of 0 means the bar traded at one price: its close stands in.
double HighOrClose(const CQuoteRec& q) { return q.high == 0 ? q.close : q.high; }
// The result is 0 only when the close is 0 as well. CalHighLowMid skips such a bar, while CalDMI
// takes the 0 into its differences.
double LowOrClose(const CQuoteRec& q) { return q.low == 0 ? q.close : q.low; }

}  // namespace

// Fills eight work lines: the mean, the bands at one, two and three deviations above and below it,
// and the close's distance from the mean in deviations. Closes of 0 are left out and the divisor
// is the number of traded bars, so a window with gaps still gives bands, unlike CalMA. Closes 98,
// 0, 102 give mean 100 and variance 20008 / 2 - 10000 = 4, so sigma is 2, the outer bands are 106
// and 94, and the last line holds 1 for the newest close, 102.
bool CWholeWindowIndicators::CalBB(int first, int last, int term) {
    if (!CheckRange(first, last, term - 1, unsigned(m_dqQuote.size()), "CHistQuotes2::CalBB"))
        return false;
    for (int k = 0; k < 8; ++k) GrowAndMark(m_work[k], size_t(last) + 1, size_t(first));
    for (int i = first; i <= last; ++i) {
        double sum = 0.0, squares = 0.0;
        int n = 0;
        for (int j = 0; j < term; ++j) {
            const double c = m_dqQuote[size_t(i - j)].close;
            if (c == 0) continue;
            sum += c;
            squares += c * c;
            ++n;
        }
        const size_t at = size_t(i);
        // A window without a single trade has nothing to divide by, so all eight lines are marked.
        if (n == 0) {
            for (int k = 0; k < 8; ++k) m_work[k][at] = NO_VALUE_MARK;
            continue;
        }
        const double mid = sum / n;
        // Rounding can leave a tiny negative variance for a flat window.
        const double sigma = std::sqrt(std::max(0.0, squares / n - mid * mid));
        m_work[0][at] = mid;
        m_work[1][at] = mid + sigma;
        m_work[2][at] = mid - sigma;
        m_work[3][at] = mid + 2 * sigma;
        m_work[4][at] = mid - 2 * sigma;
        m_work[5][at] = mid + 3 * sigma;
        m_work[6][at] = mid - 3 * sigma;
        // A flat window has bands that coincide with the mean, but no distance in deviations, as
        // that would divide by 0.
        m_work[7][at] = sigma == 0 ? NO_VALUE_MARK : (m_dqQuote[at].close - mid) / sigma;
    }
    return true;
}

bool CWholeWindowIndicators::CalMACD(unsigned first, unsigned last, unsigned emaTerm0, unsigned emaTerm1,
                           unsigned signalTerm, int mode) {
    const unsigned q = std::max({emaTerm0, emaTerm1, signalTerm}) - 1;
    if (!CheckRangeS(first, last, q, unsigned(m_dqQuote.size()), "CHistQuotes2::CalMACD"))
        return false;
    for (int k = 2; k <= 4; ++k) Grow(m_work[k], size_t(last) + 1);
    // Starts q bars early so that the signal at first has earlier differences to average. With
    // terms 12, 26 and 9, q is 25, but the second average begins at bar 25 and the signal needs
    // nine differences, so no signal exists before bar 33 and asking for earlier bars yields
    // marks.
    const unsigned start = first - q;
    if (!CalEMA(m_work[0], start, last, emaTerm0)) return false;
    if (!CalEMA(m_work[1], start, last, emaTerm1)) return false;
    for (int k = 2; k <= 4; ++k) MarkBelow(m_work[k], start);
    for (unsigned i = start; i <= last; ++i) {
        const double a = m_work[0][i], b = m_work[1][i];
        if (!HasValue(a) || !HasValue(b))
            m_work[2][i] = NO_VALUE_MARK;
        else if (mode == 1)
            m_work[2][i] = a - b;
        else  // a percentage of an average of 0 has no value
            m_work[2][i] = b == 0 ? NO_VALUE_MARK : (a - b) / b * 100;
    }
    // CalMA stops at a missing difference, so a bar without a percentage leaves the signal missing
    // for every window that contains it.
    if (!CalMA(m_work[2], m_work[3], start, last, signalTerm)) return false;
    for (unsigned i = start; i <= last; ++i) {
        const double macd = m_work[2][i], signal = m_work[3][i];
        m_work[4][i] = HasValue(macd) && HasValue(signal) ? macd - signal : NO_VALUE_MARK;
    }
    return true;
}

bool CWholeWindowIndicators::CalDMI(unsigned first, unsigned last, unsigned diTerm, unsigned adxTerm) {
    const unsigned q = diTerm + adxTerm - 1;
    if (!CheckRangeS(first, last, q, unsigned(m_dqQuote.size()), "CHistQuotes2::CalDMI"))
        return false;
    // The warm-up fits exactly: with terms 14 and 14, q is 27, and first 27 gives start 1. The
    // averages then begin at bar 14 and the final one at bar 27. Since first is at least q, start
    // is at least 1 and the previous bar read below exists.
    const unsigned start = first - q + 1;
    for (int k = 0; k < 10; ++k) GrowAndMark(m_work[k], size_t(last) + 1, start);
    for (unsigned i = start; i <= last; ++i) {
        const CQuoteRec& bar = m_dqQuote[i];
        const CQuoteRec& prev = m_dqQuote[i - 1];
        const double high = HighOrClose(bar), low = LowOrClose(bar);
        const double up = high - HighOrClose(prev);
        const double down = LowOrClose(prev) - low;
        double plusDM = 0.0, minusDM = 0.0;
        // At most one direction counts per bar, the larger move, and only if it is positive. A
        // high going from 105 to 110 with a low going from 100 to 98 gives up 5 and down 2, so 5
        // and 0; equal moves give 0 and 0.
        if (up > down)
            plusDM = up < 0 ? 0.0 : up;
        else if (down > up)
            minusDM = down < 0 ? 0.0 : down;
        m_work[0][i] = plusDM;
        m_work[1][i] = minusDM;
        m_work[2][i] = std::max({std::fabs(high - low), std::fabs(high - prev.close),
                                 std::fabs(prev.close - low)});
    }
    for (int k = 0; k < 3; ++k)
        if (!CalMA(m_work[k], m_work[k + 3], start, last, diTerm)) return false;
    for (unsigned i = start; i <= last; ++i) {
        const double plus = m_work[3][i], minus = m_work[4][i], range = m_work[5][i];
        // The average range is the divisor below, so a range of 0 is treated like a missing
        // average.
        if (!HasValue(plus) || !HasValue(minus) || !HasValue(range) || range == 0) {
            m_work[6][i] = m_work[7][i] = m_work[8][i] = NO_VALUE_MARK;
            continue;
        }
        const double plusDI = plus / range * 100, minusDI = minus / range * 100;
        m_work[6][i] = plusDI;
        m_work[7][i] = minusDI;
        const double sum = std::fabs(plusDI + minusDI);
        m_work[8][i] = sum == 0 ? NO_VALUE_MARK : std::fabs(plusDI - minusDI) * 100 / sum;
    }
    return CalMA(m_work[8], m_work[9], first, last, adxTerm);
}

// Midpoint of the highest high and lowest low. It does no range check: start is clamped to 0, and
// near the beginning of the history the window is cut short by j <= i, so early bars get a value
// from fewer bars than term. It always returns true.
bool CWholeWindowIndicators::CalHighLowMid(std::deque<double>& out, int start, int end, int term) {
    // The clamp to -1 makes a negative end ask for size 0; converted directly, it would become a
    // huge size.
    Grow(out, size_t(std::max(end, -1) + 1));
    for (int i = std::max(start, 0); i <= end; ++i) {
        double highest = NO_VALUE_MARK, lowest = NO_VALUE_MARK;
        for (int j = 0; j < term && j <= i; ++j) {
            const CQuoteRec& q = m_dqQuote[size_t(i - j)];
            const double high = HighOrClose(q), low = LowOrClose(q);
            // A high of 0 here means that the close is 0 too, a day without trade, which must not
            // set an extreme. The low needs this most, as 0 would always win.
            if (high != 0 && (!HasValue(highest) || high > highest)) highest = high;
            if (low != 0 && (!HasValue(lowest) || low < lowest)) lowest = low;
        }
        out[size_t(i)] = HasValue(highest) && HasValue(lowest) ? (lowest + highest) * 0.5
                                                               : NO_VALUE_MARK;
    }
    return true;
}

bool CWholeWindowIndicators::CalIchimoku(int first, int last, int convTerm, int baseTerm, int spanTerm,
                               int lagTerm, int shift) {
    const std::string name = "CHistQuotes2::CalIchimoku";
    if (shift < 1) {  // the leading spans are written at i + shift - 1
        SetErr(__FILE__, __LINE__, name, " shift(%d) < 1\n", shift);
        return false;
    }
    // The check gets a copy, so a start that it moves does not affect the computation of start
    // below. Bars before the longest term are still computed, as CalHighLowMid accepts shortened
    // windows.
    int checkedFirst = first;
    const int term = std::max({convTerm, baseTerm, spanTerm}) - 1;
    if (!CheckRange(checkedFirst, last, term, unsigned(m_dqQuote.size()), name)) return false;
    // The last bar writes its spans at last + shift - 1, so the lines must reach past last. They
    // are marked over their whole length because each line leaves some slots unwritten.
    const size_t size = size_t(last) + size_t(shift);
    for (int k = 0; k < 6; ++k) {
        Grow(m_work[k], size);
        MarkBelow(m_work[k], size);
    }
    // Goes back by shift so that the spans written ahead already cover first: with first 100 and
    // shift 26, bar 74 writes at 99 and bar 75 at 100.
    const int start = first >= shift ? first - shift : 0;
    CalHighLowMid(m_work[0], start, last, convTerm);
    CalHighLowMid(m_work[1], start, last, baseTerm);
    CalHighLowMid(m_work[2], start, last, spanTerm);
    const long bars = long(m_dqQuote.size());
    for (int i = start; i <= last; ++i) {
        const size_t lead = size_t(i + shift - 1);
        const double conv = m_work[0][size_t(i)], base = m_work[1][size_t(i)];
        m_work[3][lead] = HasValue(conv) && HasValue(base) ? (conv + base) * 0.5 : NO_VALUE_MARK;
        m_work[4][lead] = m_work[2][size_t(i)];
        // With lagTerm 26, bar i receives the close of bar i + 25. The limit is the number of bars
        // and not last, so closes after the asked range are used; where there is no such bar, the
        // mark stays.
        const long lag = long(i) + lagTerm - 1;
        if (0 < lag && lag < bars) m_work[5][size_t(i)] = m_dqQuote[size_t(lag)].close;
    }
    return true;
}

// Share of the rises in the sum of all absolute moves: +3, -1, +2 give 5 / 6, about 83.3. The
// check asks for term earlier bars, not term - 1, because the oldest move also reads the close
// before it. A flat window or term 0 leaves total at 0 and gives the mark.
bool CWholeWindowIndicators::CalRSI(std::deque<double>& out, unsigned first, unsigned last, unsigned term) {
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

// Rank correlation between recency and price: the newest bar has time rank 1 and the highest close
// price rank 1, so a steady rise gives 100 and a steady fall -100. Each pair of closes is compared
// once and updates the counts of both bars, which must be cleared for every window.
bool CWholeWindowIndicators::CalRCI(std::deque<double>& out, unsigned first, unsigned last, unsigned term) {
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
            // When all other closes differ from this one, its rank is one more than the number of
            // greater closes. Tied closes share the mean of their ranks. Newest first, 105, 103,
            // 103 rank 1, 2.5, 2.5; the differences are 0, -0.5, 0.5, d is 0.5, and the result is
            // (1 - 3 / 24) * 100 = 87.5.
            const double priceRank = unsigned(greater[k] + smaller[k]) == term - 1
                                         ? greater[k] + 1.0
                                         : (n + 1 + greater[k] - smaller[k]) * 0.5;
            const double diff = (k + 1.0) - priceRank;
            d += diff * diff;
        }
        // With one bar, n * n - 1 is 0 and there is no order to correlate. n is a double, so the
        // product cannot overflow an integer for long terms.
        out[i] = term >= 2 ? (1 - 6 * d / (n * (n * n - 1))) * 100 : NO_VALUE_MARK;
    }
    return true;
}

bool CWholeWindowIndicators::CalStochas(unsigned first, unsigned last, unsigned term, unsigned sumTerm,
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
    // Each stage consumes its own warm-up: with terms 9, 3, 3, q is 12, and first 12 gives start
    // 8. The sums are complete from bar 10 and the slow average from bar 12.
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
            // Prevents the unsigned i - u from wrapping. With term 1 start can be 0, and bar 0 has
            // no element for u = 1. The bar gets the mark and a message is raised, but the
            // calculation goes on, so the call can still succeed.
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

// Percentage of the window's bars that closed above the previous bar: 9 of 12 give 75. Unchanged
// closes and days without trade do not count as rises but stay in the divisor, which is always
// term.
bool CWholeWindowIndicators::CalPhycholo(std::deque<double>& out, unsigned first, unsigned last,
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

double CWholeWindowIndicators::Weight(const CQuoteRec& rec, int basis) const {
    return basis == 1 ? rec.value : double(rec.volume);
}

// kind 0, 1, 2 for CalVR0, CalVR1, CalVR2.
bool CWholeWindowIndicators::VolumeRatio(int kind, std::deque<double>& out, unsigned first, unsigned last,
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
            // For kind 0 a falling bar's weight reaches only this total, which is all its formula
            // needs; fall stays 0 there.
            total += w;
        }
        // Covers windows without trades, with idle weights only, or with term 0, and so also
        // guards the divisor of kind 2, which adds up the same weights.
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

bool CWholeWindowIndicators::CalVR0(std::deque<double>& out, unsigned first, unsigned last, unsigned term,
                          int basis) {
    return VolumeRatio(0, out, first, last, term, basis, "CHistQuotes2::CalVR0");
}

bool CWholeWindowIndicators::CalVR1(std::deque<double>& out, unsigned first, unsigned last, unsigned term,
                          int basis) {
    return VolumeRatio(1, out, first, last, term, basis, "CHistQuotes2::CalVR1");
}

bool CWholeWindowIndicators::CalVR2(std::deque<double>& out, unsigned first, unsigned last, unsigned term,
                          int basis) {
    return VolumeRatio(2, out, first, last, term, basis, "CHistQuotes2::CalVR2");
}
