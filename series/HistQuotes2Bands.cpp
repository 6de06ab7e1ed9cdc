// Bollinger bands, MACD, the directional movement system, Ichimoku and the pivot lines. Each
// writes its lines into the work series m_work.
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "series/HistQuotes2.h"
#include "series/RunningWindow.h"
#include "series/SeriesOps.h"

using namespace zb::series;

namespace {

// A high or low of 0 means the bar traded at one price: its close stands in.
double HighOrClose(const CQuoteRec& q) { return q.high == 0 ? q.close : q.high; }
double LowOrClose(const CQuoteRec& q) { return q.low == 0 ? q.close : q.low; }

}  // namespace

namespace {

// The running state of the Bollinger window: the sums of the traded closes and of their squares,
// and how many traded.
struct BandWindow {
    double sum = 0.0, squares = 0.0;
    long traded = 0;
};

// The mean (line 0), the deviation (`sigma`) and the close's position in deviations (line 7) of
// the `count` bars from `bars` on, each in an array of its own from that bar; a window without a
// trade has the mark for mean and position and a deviation of 0, so that the bands derived from
// them are marks too. The window is summed afresh whenever `untilFresh` runs out, then every
// `every` bars. The loop runs on copies of the state, which the lines' stores then cannot be
// taken to change.
void BandMeans(const CQuoteRec* bars, size_t count, size_t n, size_t every, BandWindow& state, size_t& untilFresh,
               double* mean, double* sigmas, double* position) {
    double sum = state.sum, squares = state.squares;
    long traded = state.traded;
    size_t fresh = untilFresh;
    for (size_t j = 0; j < count; ++j) {
        const double close = bars[j].close;
        if (fresh-- == 0) [[unlikely]] {
            fresh = every - 1;
            sum = squares = 0.0;
            traded = 0;
            for (const CQuoteRec* k = bars + j + 1 - n; k <= bars + j; ++k) {
                const double c = k->close;
                sum += c;
                squares += c * c;
                traded += c != 0;
            }
        } else {
            const double gone = bars[j - n].close;
            sum += close - gone;
            squares += close * close - gone * gone;
            // A day without trade is rare: the count changes only then.
            if (IsZero(close) || IsZero(gone)) [[unlikely]]
                traded += long(!IsZero(close)) - long(!IsZero(gone));
        }
        if (traded == 0) [[unlikely]] {
            mean[j] = position[j] = NO_VALUE_MARK;
            sigmas[j] = 0.0;
            continue;
        }
        const double traders = double(traded);
        const double mid = sum / traders;
        // Rounding can leave a tiny negative variance for a flat window.
        const double sigma = std::sqrt(std::max(0.0, squares / traders - mid * mid));
        mean[j] = mid;
        sigmas[j] = sigma;
        const double z = (close - mid) / sigma;
        position[j] = sigma == 0 ? NO_VALUE_MARK : z;
    }
    state = {sum, squares, traded};
    untilFresh = fresh;
}

// Lines 1 to 6 of `count` bars: one to three deviations either side of the mean. Each bar stands
// alone, so the loop runs several bars to an instruction.
void BandLines(size_t count, const double* __restrict mean, const double* __restrict sigmas,
               double* __restrict up1, double* __restrict down1, double* __restrict up2,
               double* __restrict down2, double* __restrict up3, double* __restrict down3) {
    for (size_t j = 0; j < count; ++j) {
        const double mid = mean[j], sigma = sigmas[j];
        up1[j] = mid + sigma;
        down1[j] = mid - sigma;
        up2[j] = mid + 2 * sigma;
        down2[j] = mid - 2 * sigma;
        up3[j] = mid + 3 * sigma;
        down3[j] = mid - 3 * sigma;
    }
}

// The largest size among x[0 .. count) (at least `largest`) and the smallest among y[0 .. count)
// (at most `smallest`). Four values to an iteration, two to an instruction where the processor
// has SSE2, whose max and min take the second value when either is no number: a value that is no
// number may then be passed over or be the result, which the caller's checks take either way.
[[gnu::always_inline]] inline void SizesOf(const double* x, const double* y, size_t count, double& largest, double& smallest) {
    size_t j = 0;
#if defined(__SSE2__)
    const __m128d sizeBits = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    auto size = [&](const double* at) { return _mm_and_pd(_mm_loadu_pd(at), sizeBits); };
    __m128d most0 = _mm_set1_pd(largest), most1 = most0, least0 = _mm_set1_pd(smallest), least1 = least0;
    for (; j + 4 <= count; j += 4) {
        most0 = _mm_max_pd(most0, size(x + j));
        most1 = _mm_max_pd(most1, size(x + j + 2));
        least0 = _mm_min_pd(least0, size(y + j));
        least1 = _mm_min_pd(least1, size(y + j + 2));
    }
    const __m128d most = _mm_max_pd(most0, most1), least = _mm_min_pd(least0, least1);
    largest = std::max(_mm_cvtsd_f64(most), _mm_cvtsd_f64(_mm_unpackhi_pd(most, most)));
    smallest = std::min(_mm_cvtsd_f64(least), _mm_cvtsd_f64(_mm_unpackhi_pd(least, least)));
#endif
    for (; j < count; ++j) {
        largest = std::max(largest, std::fabs(x[j]));
        smallest = std::min(smallest, std::fabs(y[j]));
    }
}

// A signal that asks for a closer look: below `limit` in size, infinite or no number.
bool Doubtful(double signal, double limit) {
    const double size = std::fabs(signal);
    return !(size >= limit) || !(size <= std::numeric_limits<double>::max());
}
}  // namespace

bool CHistQuotes2::CalBB(int first, int last, int term) {
    if (!CheckRange(first, last, term - 1, unsigned(m_dqQuote.size()), "CHistQuotes2::CalBB"))
        return false;
    for (int k = 0; k < 8; ++k) GrowAndMark(m_work[k], size_t(last) + 1, size_t(first));
    // Days without trade (close 0) stay out of the window's mean and deviation.
    std::deque<double>* const series[8] = {&m_work[0], &m_work[1], &m_work[2], &m_work[3],
                                           &m_work[4], &m_work[5], &m_work[6], &m_work[7]};
    BandWindow state;
    size_t untilFresh = 0;  // the window is summed afresh at `first`
    const size_t every = AnchorEvery(unsigned(term));
    RunInBlocks(series, size_t(first), size_t(last), [&](size_t from, size_t to, double* const (&at)[8]) {
        const size_t count = to - from;
        double* const sigmas = WorkValues(count);
        BandMeans(m_dqQuote.data() + from, count, size_t(term), every, state, untilFresh, at[0], sigmas, at[7]);
        BandLines(count, at[0], sigmas, at[1], at[2], at[3], at[4], at[5], at[6]);
    });
    return true;
}

// Writes the five lines straight into their series, a block of bars at a time: the two exponential
// averages of the closes (0, 1, each seeded with the mean of its first term closes), their
// difference (2: in price, or with mode other than 1 as a percentage of the longer-term
// average), then its mean over signalTerm bars (3, the signal) with the difference of the two
// (4). Each step is that of CalEMA and CalMA over the lines.
bool CHistQuotes2::CalMACD(unsigned first, unsigned last, unsigned emaTerm0, unsigned emaTerm1,
                           unsigned signalTerm, int mode) {
    const unsigned q = std::max({emaTerm0, emaTerm1, signalTerm}) - 1;
    if (!CheckRangeS(first, last, q, unsigned(m_dqQuote.size()), "CHistQuotes2::CalMACD"))
        return false;
    if (emaTerm0 == 0 || emaTerm1 == 0) {
        SetErr(__FILE__, __LINE__, "CHistQuotes2::CalEMA", " term == 0\n");
        return false;
    }
    if (signalTerm == 0) {
        SetErr(__FILE__, __LINE__, "CHistQuotes2::CalMA", " term == 0\n");
        return false;
    }
    const size_t start = first - q;
    const size_t signalFirst = std::max<size_t>(start, signalTerm - 1);
    for (int k = 0; k <= 4; ++k) Grow(m_work[k], size_t(last) + 1);

    // An average's seed is the mean of the traded closes among its first term bars; without
    // one the seed has no value and the recursion starts from 0.
    struct Ema {
        Ema(const CQuoteRec* bars, unsigned term) : term(term), alpha(2.0 / (term + 1)), keep(1.0 - alpha) {
            double sum = 0.0;
            unsigned count = 0;
            for (size_t k = 0; k < term; ++k) {
                sum += bars[k].close;
                count += bars[k].close != 0;
            }
            seed = count == 0 ? NO_VALUE_MARK : sum / count;
            p = HasValue(seed) ? seed : 0.0;
        }
        double Step(size_t i, double close) {
            if (i >= term) return Next(close);
            return i + 1 == term ? seed : NO_VALUE_MARK;
        }
        // The step past the seed.
        double Next(double close) { return p = p * keep + close * alpha; }
        size_t term;
        double alpha, keep, seed, p;
    } fast(m_dqQuote.data(), emaTerm0), slow(m_dqQuote.data(), emaTerm1);

    std::deque<double>* const series[5] = {&m_work[0], &m_work[1], &m_work[2], &m_work[3], &m_work[4]};
    // The differences also in work memory indexed like the bars, which the signal's window reads
    // back; the lines go straight into their series.
    double* const macdLine = WorkValues(size_t(last) + 1);
    WindowSum macds(signalTerm);
    const double perSignal = 1.0 / signalTerm;
    auto difference = [mode](double a, double b) {
        if (mode == 1) return a - b;
        return b == 0 ? NO_VALUE_MARK : (a - b) / b * 100;  // no percentage of an average of 0
    };
    // Lines 2 to 4 of bar i, `at` pointing at its slots; they have no value below `start`, the
    // signal none below `signalFirst`.
    auto careful = [&](size_t i, double a, double b, double* macdAt, double* signalAt, double* oscAt) {
        const double macd = i >= start && HasValue(a) && HasValue(b) ? difference(a, b) : NO_VALUE_MARK;
        macdLine[i] = *macdAt = macd;
        double signal = NO_VALUE_MARK;
        if (i >= signalFirst) {
            const double sum = macds.At(macdLine, i);
            if (!macds.Marked(i)) signal = sum * perSignal;
        }
        *signalAt = signal;
        *oscAt = HasValue(macd) && HasValue(signal) ? macd - signal : NO_VALUE_MARK;
    };
    // From `steady` on both averages are past their seeds and the signal is due: with the
    // longer-term average not 0 and no mark in the signal's window nothing can be missing.
    const size_t steady = std::max({signalFirst, size_t(emaTerm0), size_t(emaTerm1)});
    const CQuoteRec* bars = m_dqQuote.data();
    RunInBlocks(series, 0, size_t(last), [&](size_t from, size_t to, double* const (&at)[5]) {
        // Each line's slot of bar i is at[k][i - from].
        double *const fastOut = at[0], *const slowOut = at[1], *const macdOut = at[2];
        double *const signalOut = at[3], *const oscOut = at[4];
        const size_t plain = std::clamp(steady, from, to);
        for (size_t i = from; i < plain; ++i) {
            const size_t j = i - from;
            const double close = bars[i].close;
            const double a = fastOut[j] = fast.Step(i, close), b = slowOut[j] = slow.Step(i, close);
            careful(i, a, b, macdOut + j, signalOut + j, oscOut + j);
        }
        // The mode is fixed for the call: a loop for each. From a bar whose signal window is
        // clean, one plain loop runs to the end of the block, its signal window summed afresh
        // at the start (a block's length of bars keeps the running sum within a few roundings
        // of the whole-window sum). Passes after it look for a bar that needed more: a signal
        // near 0 next to the largest difference of the window and the block, or a longer-term
        // average of 0, whose difference has no number or is infinite, as every later signal
        // of the block then is. From the first such bar the signals are summed again bar by bar
        // (a sum near 0 afresh) up to a longer-term average of 0, which goes the careful way;
        // the loop goes on after it. The running values are copies for the loops: the lines'
        // stores could otherwise be taken to change them, and each would be read back from
        // memory every bar.
        auto steadyBars = [&](auto inPrice) {
            const size_t n = signalTerm;
            const double limitPerSize = 2 * macds.Near() * perSignal;
            auto fresh = [&](size_t k) {  // x[k - n + 1 .. k]
                double sum = 0.0;
                for (size_t m = k + 1 - n; m <= k; ++m) sum += macdLine[m];
                return sum;
            };
            for (size_t i = plain; i < to;) {
                if (!macds.Clean(i)) {
                    const size_t j = i - from;
                    const double close = bars[i].close;
                    const double a = fastOut[j] = fast.Next(close), b = slowOut[j] = slow.Next(close);
                    careful(i, a, b, macdOut + j, signalOut + j, oscOut + j);
                    ++i;
                    continue;
                }
                double sum = 0.0, scale = 0.0;
                for (size_t m = i - n; m < i; ++m) {
                    sum += macdLine[m];
                    scale = std::max(scale, std::fabs(macdLine[m]));
                }
                double a = fast.p, b = slow.p;
                for (size_t k = i; k < to; ++k) {
                    const size_t j = k - from;
                    const double close = bars[k].close;
                    a = fastOut[j] = a * fast.keep + close * fast.alpha;
                    b = slowOut[j] = b * slow.keep + close * slow.alpha;
                    const double macd = macdLine[k] = macdOut[j] = inPrice ? a - b : (a - b) / b * 100;
                    sum = sum + macd - macdLine[k - n];
                    const double signal = signalOut[j] = sum * perSignal;
                    oscOut[j] = macd - signal;
                }
                fast.p = a, slow.p = b;
                macds.Restart();
                // The limit is twice that of a sum, for the rounding of the signal.
                const double* const signals = signalOut + (i - from);
                double smallest = std::numeric_limits<double>::infinity();
                SizesOf(macdLine + i, signals, to - i, scale, smallest);
                const double limit = scale * limitPerSize;
                if (smallest >= limit && !Doubtful(signals[to - i - 1], limit)) break;
                size_t k = i;
                while (!Doubtful(signalOut[k - from], limit)) ++k;
                // From the first doubtful bar on, the differences stand up to the first longer-term
                // average of 0; their signals are summed again bar by bar, a sum near 0 afresh.
                const double sumLimit = limit / perSignal;
                for (const size_t doubtful = k; k < to && !IsZero(slowOut[k - from]); ++k) {
                    sum = k == doubtful ? fresh(k) : sum + macdLine[k] - macdLine[k - n];
                    if (std::fabs(sum) < sumLimit) sum = fresh(k);
                    signalOut[k - from] = sum * perSignal;
                    oscOut[k - from] = macdLine[k] - signalOut[k - from];
                }
                if (k == to) break;
                const size_t j = k - from;
                fast.p = fastOut[j], slow.p = slowOut[j];
                careful(k, fastOut[j], slowOut[j], macdOut + j, signalOut + j, oscOut + j);
                i = k + 1;
            }
        };
        if (mode == 1)
            steadyBars(std::true_type{});
        else
            steadyBars(std::false_type{});
    });
    return true;
}

bool CHistQuotes2::CalDMI(unsigned first, unsigned last, unsigned diTerm, unsigned adxTerm) {
    const unsigned q = diTerm + adxTerm - 1;
    if (!CheckRangeS(first, last, q, unsigned(m_dqQuote.size()), "CHistQuotes2::CalDMI"))
        return false;
    const unsigned start = first - q + 1;
    for (int k = 0; k < 10; ++k) GrowAndMark(m_work[k], size_t(last) + 1, start);
    auto plusLine = m_work[0].begin() + start, minusLine = m_work[1].begin() + start;
    auto rangeLine = m_work[2].begin() + start;
    for (unsigned i = start; i <= last; ++i) {
        const CQuoteRec& bar = m_dqQuote[i];
        const CQuoteRec& prev = m_dqQuote[i - 1];
        const double high = HighOrClose(bar), low = LowOrClose(bar);
        const double up = high - HighOrClose(prev);
        const double down = LowOrClose(prev) - low;
        double plusDM = 0.0, minusDM = 0.0;
        if (up > down)
            plusDM = up < 0 ? 0.0 : up;
        else if (down > up)
            minusDM = down < 0 ? 0.0 : down;
        *plusLine++ = plusDM;
        *minusLine++ = minusDM;
        *rangeLine++ = std::max({std::fabs(high - low), std::fabs(high - prev.close),
                                 std::fabs(prev.close - low)});
    }
    for (int k = 0; k < 3; ++k)
        if (!CalMA(m_work[k], m_work[k + 3], start, last, diTerm)) return false;
    auto plusAvg = m_work[3].begin() + start, minusAvg = m_work[4].begin() + start;
    auto rangeAvg = m_work[5].begin() + start;
    auto plusDILine = m_work[6].begin() + start, minusDILine = m_work[7].begin() + start;
    auto dxLine = m_work[8].begin() + start;
    for (unsigned i = start; i <= last; ++i) {
        const double plus = *plusAvg++, minus = *minusAvg++, range = *rangeAvg++;
        if (!HasValue(plus) || !HasValue(minus) || !HasValue(range) || range == 0) {
            *plusDILine++ = *minusDILine++ = *dxLine++ = NO_VALUE_MARK;
            continue;
        }
        const double plusDI = plus / range * 100, minusDI = minus / range * 100;
        *plusDILine++ = plusDI;
        *minusDILine++ = minusDI;
        const double sum = std::fabs(plusDI + minusDI);
        *dxLine++ = sum == 0 ? NO_VALUE_MARK : std::fabs(plusDI - minusDI) * 100 / sum;
    }
    return CalMA(m_work[8], m_work[9], first, last, adxTerm);
}

bool CHistQuotes2::CalHighLowMid(std::deque<double>& out, int start, int end, int term) {
    Grow(out, size_t(std::max(end, -1) + 1));
    if (end < 0 || end < start) return true;
    const size_t from = size_t(std::max(start, 0)), to = size_t(end);
    if (term <= 0) {
        std::fill(out.begin() + long(from), out.begin() + long(to) + 1, NO_VALUE_MARK);
        return true;
    }
    // The window reaches back term bars, or to the first bar. A high or low of 0 (after the
    // close stood in for it) is no price: it enters as a value no price can lose to.
    const size_t reach = size_t(term) - 1;
    const size_t oldest = from > reach ? from - reach : 0;
    const size_t n = to + 1 - oldest;
    constexpr double NONE = std::numeric_limits<double>::infinity();
    const CQuoteRec* q = m_dqQuote.data() + oldest;
    const auto highs = std::make_unique_for_overwrite<double[]>(n);
    const auto lows = std::make_unique_for_overwrite<double[]>(n);
    for (size_t k = 0; k < n; ++k) {
        const double high = HighOrClose(q[k]), low = LowOrClose(q[k]);
        highs[k] = high != 0 ? high : -NONE;
        lows[k] = low != 0 ? low : NONE;
    }
    const auto rest = std::make_unique_for_overwrite<double[]>(2 * n);
    WindowExtremes(highs.get(), lows.get(), n, size_t(term), rest.get());
    OutputBlock block(out, from, to);
    double* o = block.Begin();
    for (size_t k = from - oldest; k < n; ++k)
        *o++ = highs[k] == -NONE || lows[k] == NONE ? NO_VALUE_MARK : (lows[k] + highs[k]) * 0.5;
    block.Store();
    return true;
}

bool CHistQuotes2::CalIchimoku(int first, int last, int convTerm, int baseTerm, int spanTerm,
                               int lagTerm, int shift) {
    const std::string name = "CHistQuotes2::CalIchimoku";
    if (shift < 1) {  // the leading spans are written at i + shift - 1
        SetErr(__FILE__, __LINE__, name, " shift(%d) < 1\n", shift);
        return false;
    }
    int checkedFirst = first;
    const int term = std::max({convTerm, baseTerm, spanTerm}) - 1;
    if (!CheckRange(checkedFirst, last, term, unsigned(m_dqQuote.size()), name)) return false;
    const size_t size = size_t(last) + size_t(shift);
    for (int k = 0; k < 6; ++k) {
        Grow(m_work[k], size);
        MarkBelow(m_work[k], size);
    }
    const int start = first >= shift ? first - shift : 0;
    CalHighLowMid(m_work[0], start, last, convTerm);
    CalHighLowMid(m_work[1], start, last, baseTerm);
    CalHighLowMid(m_work[2], start, last, spanTerm);
    const long bars = long(m_dqQuote.size());
    auto conv = m_work[0].begin() + start, base = m_work[1].begin() + start;
    auto span = m_work[2].begin() + start, lagging = m_work[5].begin() + start;
    auto leadMid = m_work[3].begin() + (start + shift - 1);
    auto leadSpan = m_work[4].begin() + (start + shift - 1);
    for (int i = start; i <= last; ++i) {
        const double c = *conv++, b = *base++;
        *leadMid++ = HasValue(c) && HasValue(b) ? (c + b) * 0.5 : NO_VALUE_MARK;
        *leadSpan++ = *span++;
        const long lag = long(i) + lagTerm - 1;
        if (0 < lag && lag < bars) *lagging = m_dqQuote[size_t(lag)].close;
        ++lagging;
    }
    return true;
}

bool CHistQuotes2::CalPivot(int first, int last) {
    if (!CheckRange(first, last, 0, unsigned(m_dqQuote.size()), "CHistQuotes2::CalPivot"))
        return false;
    for (int k = 0; k < 6; ++k) GrowAndMark(m_work[k], size_t(last) + 2, size_t(first) + 1);
    for (int i = first; i <= last; ++i) {
        const CQuoteRec& q = m_dqQuote[size_t(i)];
        const double h = q.high, c = q.close, l = q.low;
        double p = NO_VALUE_MARK, range = 0.0, down = 0.0, up = 0.0;
        if (h * c * l != 0) {
            p = (h + c + l) / 3;
            range = h - l;
            down = p - l;
            up = h - p;
        } else if (c != 0) {
            p = c;
        }
        const size_t next = size_t(i) + 1;
        m_work[0][next] = (down + p) + range;
        m_work[1][next] = range + p;
        m_work[2][next] = down + p;
        m_work[3][next] = p - up;
        m_work[4][next] = p - range;
        m_work[5][next] = (p - up) - range;
    }
    return true;
}
