// Relative strength, rank correlation, stochastics, the psychological line and the volume
// ratios of the quote series, each kept as running sums, counts or ranks over its window.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "series/HistQuotes2.h"
#include "series/RunningWindow.h"
#include "series/SeriesOps.h"

using namespace zb::series;

namespace {

int Sign(double d) { return (d > 0) - (d < 0); }

// Fills out[first..last] with the mark.
void MarkRange(std::deque<double>& out, size_t first, size_t last) {
    std::fill(out.begin() + long(first), out.begin() + long(last) + 1, NO_VALUE_MARK);
}

// Lines 0 to 4 of the stochastics for n bars from the extremes of their windows and their
// closes: the highest (not below 0) and lowest (not above 100000000), as a search from those
// starting values finds them, close - lowest, highest - lowest and %K. No line overlaps
// another, so the bars go two at a time.
void StochasticLines(const double* __restrict highs, const double* __restrict lows,
                     const double* __restrict closes, double* __restrict highest,
                     double* __restrict lowest, double* __restrict diff, double* __restrict range,
                     double* __restrict k, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const double hi = highest[i] = std::max(0.0, highs[i]);
        const double lo = lowest[i] = std::min(100000000.0, lows[i]);
        const double under = diff[i] = closes[i] - lo, over = range[i] = hi - lo;
        k[i] = over == 0 ? NO_VALUE_MARK : under / over * 100;
    }
}

}  // namespace

bool CHistQuotes2::CalRSI(std::deque<double>& out, unsigned first, unsigned last, unsigned term) {
    if (!CheckRangeS(first, last, term, unsigned(m_dqQuote.size()), "CHistQuotes2::CalRSI"))
        return false;
    GrowAndMark(out, size_t(last) + 1, first);
    if (term == 0) {
        MarkRange(out, first, last);
        return true;
    }
    // A bar's move from the close before it; a day without trade makes no move. The moves are
    // worked out as the window reaches them and kept until they leave it.
    const CQuoteRec* q = m_dqQuote.data();
    const size_t from = first + 1 - term, count = last + 1 - from;
    const auto moves = std::make_unique_for_overwrite<double[]>(count);
    double* const move = moves.get();  // indexed from `from`
    double before = q[from - 1].close;
    auto moveAt = [&](size_t at) {
        const double close = q[from + at].close;
        move[at] = IsZero(close) ? 0.0 : close - before;
        before = close;
        return move[at];
    };
    for (size_t k = 0; k + 1 < term; ++k) moveAt(k);
    // Twice the rise is summed as |move| + move, exact for every move and free of a branch.
    // The running sums drift by a few roundings of the largest total since they were last
    // summed afresh (`peak`). A rise that small next to it may be drift alone, and a window
    // without moves or rises must give exactly 0: such windows are summed afresh.
    OutputBlock block(out, first, last);
    double* o = block.Begin();
    double total = 0.0, twice = 0.0, peak = 0.0;
    auto sum = [&](size_t at) {
        total = twice = 0.0;
        for (size_t k = at + 1 - term; k <= at; ++k) {
            const double size = std::fabs(move[k]);
            total += size;
            twice += size + move[k];
        }
        peak = total;
    };
    auto write = [&](size_t at) {
        peak = std::max(peak, total);
        if (twice > peak * 2e-4) [[likely]] {
            *o++ = twice / total * 50;
            return;
        }
        sum(at);
        *o++ = total == 0 ? NO_VALUE_MARK : twice / total * 50;
    };
    Slide(
        first - from, last - from, AnchorEvery(term),
        [&](size_t at) {
            moveAt(at);
            sum(at);
            write(at);
        },
        [&](size_t at) {
            const double in = moveAt(at), gone = move[at - term];
            const double inSize = std::fabs(in), goneSize = std::fabs(gone);
            total += inSize - goneSize;
            twice += (inSize + in) - (goneSize + gone);
            write(at);
        });
    block.Store();
    return true;
}

bool CHistQuotes2::CalRCI(std::deque<double>& out, unsigned first, unsigned last, unsigned term) {
    if (!StartWindow(out, first, last, term, unsigned(m_dqQuote.size()), "CHistQuotes2::CalRCI")) return false;
    if (term < 2) {
        MarkRange(out, first, last);
        return true;
    }
    // The window's closes in a ring, the oldest at `oldest`, each with its score: how many
    // others are higher less how many are lower. Its price rank (1 the highest, ties sharing
    // their mean rank) is (n + 1 + score) / 2, so twice the rank difference from a date rank is
    // an integer and the sum of squares is exact.
    const CQuoteRec* q = m_dqQuote.data();
    const int64_t n = term;
    std::vector<double> close(term);
    std::vector<int64_t> score(term, 0);
    for (unsigned a = 0; a < term; ++a) close[a] = q[first + 1 - term + a].close;
    for (unsigned a = 0; a < term; ++a)
        for (unsigned b = 0; b < term; ++b) score[a] += Sign(close[b] - close[a]);
    unsigned oldest = 0;
    OutputBlock block(out, first, last);
    double* o = block.Begin();
    const double nd = term;
    for (unsigned i = first; i <= last; ++i) {
        if (i > first) {
            const double in = q[i].close, gone = close[oldest];
            int64_t own = 0;
            for (unsigned p = 0; p < term; ++p) {
                if (p == oldest) continue;
                const double c = close[p];
                score[p] += Sign(in - c) - Sign(gone - c);
                own += Sign(c - in);
            }
            close[oldest] = in;
            score[oldest] = own;
            oldest = oldest + 1 == term ? 0 : oldest + 1;
        }
        // Age k (0 the newest) sits k places before the newest in the ring.
        int64_t twiceSquares = 0;
        unsigned p = oldest;
        for (int64_t k = n - 1; k >= 0; --k) {
            const int64_t twiceDiff = 2 * k + 1 - n - score[p];
            twiceSquares += twiceDiff * twiceDiff;
            p = p + 1 == term ? 0 : p + 1;
        }
        const double d = double(twiceSquares) * 0.25;
        *o++ = (1 - 6 * d / (nd * (nd * nd - 1))) * 100;
    }
    block.Store();
    return true;
}

// Writes the seven lines a stretch of bars at a time, in plain passes: the window's highest and
// lowest (lines 0, 1), close - lowest and highest - lowest (2, 3) with %K (4), %D as the sums of
// lines 2 and 3 over sumTerm bars (5), and the slow %D, the mean of %D over slowTerm bars (6).
// The running sums are taken afresh as the window calculators take theirs.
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
    const size_t start = term - 1 + (first - q);
    for (int k = 0; k < 7; ++k) GrowAndMark(m_work[k], size_t(last) + 1, start);
    // Lines below `start` hold no value, so a %D window reaching below it has none; where the
    // window would reach below the first bar the index message is left.
    if (start == 0 && sumTerm > 1)
        ErrIndexMsg(int(std::min(sumTerm - 2, last)), int(std::min(sumTerm - 2, last)) + 1,
                    __FILE__, __LINE__, name);

    std::deque<double>* const series[7] = {&m_work[0], &m_work[1], &m_work[2], &m_work[3],
                                           &m_work[4], &m_work[5], &m_work[6]};
    // Besides the lines: each stretch's highs, lows and closes with the term - 1 bars before
    // it, and the work memory of the window extremes.
    const size_t reach = LineArrays<7>::kStretch + term - 1;
    LineArrays<7> lines(series, size_t(last) + 1, 5 * reach);
    const CQuoteRec* bars = m_dqQuote.data();
    double *const highs = lines.Scratch(), *const lows = highs + reach;
    double *const closes = lows + reach, *const rest = closes + reach;
    double *const highest = lines[0], *const lowest = lines[1], *const diff = lines[2];
    double *const range = lines[3], *const k = lines[4], *const d = lines[5], *const slowD = lines[6];
    WindowSum diffs(sumTerm), ranges(sumTerm), ratios(slowTerm);
    const double perSlow = 1.0 / slowTerm;
    const size_t whole = start + sumTerm - 1;   // the first %D whose window lies above `start`
    // %D from the sums of lines 2 and 3, which have no marks: none while the window reaches
    // below `start`, none for a range sum of 0.
    auto ratioAt = [&](size_t i) {
        if (i < whole) return NO_VALUE_MARK;
        const bool first = i == whole;
        const double over = first ? ranges.At(range, i) : ranges.AtClean(range, i);
        const double under = first ? diffs.At(diff, i) : diffs.AtClean(diff, i);
        return over == 0 ? NO_VALUE_MARK : under / over * 100;
    };
    // The slow %D, due from `first`: none while a mark is in its window.
    auto slowAt = [&](size_t i) {
        if (i < first) return NO_VALUE_MARK;
        if (HasValue(d[i]) && ratios.Clean(i)) [[likely]]
            return ratios.AtClean(d, i) * perSlow;
        const double sum = ratios.At(d, i);
        return ratios.Marked(i) ? NO_VALUE_MARK : sum * perSlow;
    };
    lines.Run(start, last, [&](size_t from, size_t to) {
        // The window's highest and lowest. A high or low of 0 means the bar traded at one
        // price: its close stands in.
        const CQuoteRec* bar = bars + (from + 1 - term);
        const size_t n = to - from + term - 1;
        for (size_t j = 0; j < n; ++j) {
            highs[j] = bar[j].high == 0 ? bar[j].close : bar[j].high;
            lows[j] = bar[j].low == 0 ? bar[j].close : bar[j].low;
            closes[j] = bar[j].close;
        }
        WindowExtremes(highs, lows, n, term, rest);
        const size_t at = term - 1;   // bar `from` in the stretch's work values
        StochasticLines(highs + at, lows + at, closes + at, highest + from, lowest + from,
                        diff + from, range + from, k + from, to - from);
        for (size_t i = from; i < to; ++i) {
            d[i] = ratioAt(i);
            slowD[i] = slowAt(i);
        }
    });
    return true;
}

bool CHistQuotes2::CalPhycholo(std::deque<double>& out, unsigned first, unsigned last,
                               unsigned term) {
    if (!CheckRangeS(first, last, term, unsigned(m_dqQuote.size()), "CHistQuotes2::CalPhycholo"))
        return false;
    GrowAndMark(out, size_t(last) + 1, first);
    if (term == 0) {
        MarkRange(out, first, last);
        return true;
    }
    // A traded close above the close before it is a rising day.
    const CQuoteRec* q = m_dqQuote.data();
    auto rose = [q](size_t k) { return unsigned(q[k].close != 0 && q[k].close > q[k - 1].close); };
    unsigned count = 0;
    for (size_t k = first + 1 - term; k <= first; ++k) count += rose(k);
    OutputBlock block(out, first, last);
    double* o = block.Begin();
    *o++ = double(count) / term * 100;
    for (size_t i = size_t(first) + 1; i <= last; ++i) {
        count += rose(i) - rose(i - term);
        *o++ = double(count) / term * 100;
    }
    block.Store();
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
    if (term == 0) {
        MarkRange(out, first, last);
        return true;
    }
    // Each traded bar weighs in as rising, unchanged or falling from the close before it.
    const CQuoteRec* q = m_dqQuote.data();
    CountedSum rise, same, fall, total;
    auto enter = [&](size_t k, bool in) {
        const CQuoteRec& bar = q[k];
        if (bar.close == 0) return;
        const double prev = q[k - 1].close;
        const double w = Weight(bar, basis);
        CountedSum& side = bar.close > prev ? rise : bar.close == prev ? same : fall;
        if (in) {
            side.Add(w);
            total.Add(w);
        } else {
            side.Remove(w);
            total.Remove(w);
        }
    };
    OutputBlock block(out, first, last);
    double* o = block.Begin();
    auto write = [&] {
        const double up = rise.Value(), flat = same.Value(), down = kind != 0 ? fall.Value() : 0.0;
        if (total.Value() == 0) {
            *o++ = NO_VALUE_MARK;
        } else if (kind == 0) {
            *o++ = (flat * 0.5 + up) / total.Value() * 100;
        } else if (kind == 1) {
            const double divisor = flat * 0.5 + down;  // 0 when every weighted bar rose
            *o++ = divisor == 0 ? NO_VALUE_MARK : (flat * 0.5 + up) / divisor * 100;
        } else {
            *o++ = (up - down - flat) / (down + up + flat) * 100;
        }
    };
    Slide(
        first, last, AnchorEvery(term),
        [&](size_t i) {
            rise.Reset(), same.Reset(), fall.Reset(), total.Reset();
            for (size_t k = i + 1 - term; k <= i; ++k) enter(k, true);
            write();
        },
        [&](size_t i) {
            enter(i, true);
            enter(i - term, false);
            write();
        });
    block.Store();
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
