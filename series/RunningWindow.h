#pragma once

// The pieces the window calculators share to run in time linear in the bars: a slide that
// sums each window afresh every so many bars, a copy of a series stretch in one block, a
// monotonic queue and block-wise passes for the extremes of windows, a running window sum
// over a line with marks, and lines worked out a stretch of bars at a time.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

#include "series/SeriesOps.h"

namespace zb::series {

// A running window sum gains a rounding step with every bar that enters and leaves it; summing
// the window afresh every so many bars keeps it within a few steps of the whole-window sum, at
// the cost of at most one more addition per bar.
inline unsigned AnchorEvery(unsigned term) { return std::max(term, 64u); }

// Calls fresh(i) for `first` and every `every` bars after it, step(i) for the indices between,
// in index order up to `last`.
template <class Fresh, class Step>
void Slide(size_t first, size_t last, size_t every, Fresh fresh, Step step) {
    for (size_t block = first; block <= last; block += every) {
        fresh(block);
        const size_t end = std::min(last, block + every - 1);
        for (size_t i = block + 1; i <= end; ++i) step(i);
    }
}

// v == 0 (either zero) as an integer test, which compiles to a conditional move where the
// floating-point compare would branch on the unordered case.
inline bool IsZero(double v) { return (std::bit_cast<uint64_t>(v) << 1) == 0; }

// A running sum that also counts its nonzero terms: with none left it is exactly 0, as a sum of
// zeros would be, whatever rounding the entering and leaving terms left behind.
struct CountedSum {
    double sum = 0.0;
    long nonzero = 0;

    void Reset() { sum = 0.0, nonzero = 0; }
    void Add(double v) { sum += v, nonzero += v != 0; }
    void Remove(double v) { sum -= v, nonzero -= v != 0; }
    double Value() const { return nonzero == 0 ? 0.0 : sum; }
};

// Elements from..to of a series (those it has) copied into one block, indexed as in the series.
class Stretch {
public:
    Stretch(const std::deque<double>& src, size_t from, size_t to)
        : m_from(from),
          m_values(src.begin() + long(std::min(from, src.size())),
                   src.begin() + long(std::min(std::max(from, to + 1), src.size()))) {}
    double operator[](size_t i) const { return m_values[i - m_from]; }

private:
    size_t m_from;
    std::vector<double> m_values;
};

// The largest (`Largest`) or smallest value among those pushed at index `from` or later.
// Indices are pushed in increasing order; a value that can no longer be the extreme, since a
// newer one is at least as good, is dropped at once, so each index is handled twice at most.
// Among equal values the newest stands.
template <bool Largest>
class WindowExtreme {
public:
    explicit WindowExtreme(size_t pushes) : m_index(pushes), m_value(pushes) {}
    void Push(size_t i, double v) {
        while (m_tail > m_head && (Largest ? m_value[m_tail - 1] <= v : m_value[m_tail - 1] >= v))
            --m_tail;
        m_index[m_tail] = i;
        m_value[m_tail++] = v;
    }
    void DropBefore(size_t from) {
        while (m_head < m_tail && m_index[m_head] < from) ++m_head;
    }
    bool Empty() const { return m_head == m_tail; }
    double Best() const { return m_value[m_head]; }

private:
    std::vector<size_t> m_index;
    std::vector<double> m_value;
    size_t m_head = 0;
    size_t m_tail = 0;
};

// Work memory of the one-pass calculators, kept by each thread between calls, so that a call
// allocates nothing but its output lines once the thread has met its longest series. A
// calculator takes its values once per call.
inline double* WorkValues(size_t count) {
    thread_local std::vector<double> values;
    if (values.size() < count) values.resize(count);
    return values.data();
}

// The sum of the newest `term` elements of a line held in an array indexed like the bars, bar
// after bar, with a mark among them noted: what CalMA over a series sums, a mark counting as 0.
// The sum is taken afresh every AnchorEvery(term) bars, which keeps its drift within a few
// hundred roundings of the largest element since (`m_scale`), and whenever it comes near 0
// next to that: a window of zeros sums to exactly 0, and a sum that cancels almost to nothing
// keeps its relative precision.
class WindowSum {
public:
    explicit WindowSum(size_t term)
        : m_term(long(term)), m_every(AnchorEvery(unsigned(term))), m_near(1e-4 * double(term)) {}
    // The sum of x[i - term + 1 .. i]; i grows by one from call to call.
    double At(const double* x, size_t i) {
        if (m_fresh-- == 0)
            Fresh(x, i);
        else
            m_sum += Enter(x, i) - ValueOf(x[i - size_t(m_term)]);
        return Sum(x, i);
    }
    // No mark among the elements before i that the window still holds or that leaves it at i.
    bool Clean(size_t i) const { return m_marked < long(i) - m_term; }
    // At() for a clean window whose newest element x[i] has a value: no mark to look for.
    double AtClean(const double* x, size_t i) {
        if (m_fresh-- == 0) [[unlikely]] {
            Fresh(x, i);
        } else {
            m_sum += x[i] - x[i - size_t(m_term)];
            Scale(x[i]);
        }
        return Sum(x, i);
    }
    // A mark was among the elements of the sum at i.
    bool Marked(size_t i) const { return long(i) - m_marked < m_term; }
    // The next At() sums its window afresh: the caller summed the bars between on its own (with
    // no mark among them, which leaves Clean() and Marked() true to them).
    void Restart() { m_fresh = 0; }
    // A sum within Near() times the largest element since it was taken afresh is taken afresh.
    double Near() const { return m_near; }

private:
    void Fresh(const double* x, size_t i) {
        m_fresh = m_every - 1;
        m_sum = m_scale = m_limit = 0.0;
        m_marked = long(i) - m_term;
        for (size_t k = i + 1 - size_t(m_term); k <= i; ++k) m_sum += Enter(x, k);
    }
    double Sum(const double* x, size_t i) {
        if (std::fabs(m_sum) < m_limit) [[unlikely]] {
            const size_t fresh = m_fresh;
            Fresh(x, i);
            m_fresh = fresh;
        }
        return m_sum;
    }
    static double ValueOf(double v) { return HasValue(v) ? v : 0.0; }
    // Notes element k and returns what it adds to the sum.
    double Enter(const double* x, size_t k) {
        const double v = ValueOf(x[k]);
        m_marked = HasValue(x[k]) ? m_marked : long(k);
        Scale(v);
        return v;
    }
    // A new largest element since the last fresh sum moves the limit of a sum near 0.
    void Scale(double v) {
        if (std::fabs(v) > m_scale) [[unlikely]] {
            m_scale = std::fabs(v);
            m_limit = m_scale * m_near;
        }
    }

    long m_term;
    size_t m_every;
    double m_near;        // a sum below m_near times the scale is taken afresh
    size_t m_fresh = 0;   // bars until the sum is taken afresh
    double m_sum = 0.0;
    double m_scale = 0.0;
    double m_limit = 0.0;   // m_scale * m_near
    // The newest bar whose element is a mark; none is clean before the first sum.
    long m_marked = std::numeric_limits<long>::max();
};

// Lines worked out a stretch of bars at a time, each in an array indexed like the bars that the
// thread keeps between calls: every pass of the calculator runs over a stretch, which goes into
// the series in one copy per line while it is still in the cache. A deque written element by
// element costs more than the values do.
template <size_t N>
class LineArrays {
public:
    static constexpr size_t kStretch = 256;
    // `size`: the bars up to the last one written; `scratch`: values of work memory besides.
    LineArrays(std::deque<double>* const (&lines)[N], size_t size, size_t scratch = 0) {
        double* block = WorkValues(N * size + scratch);
        for (size_t k = 0; k < N; ++k) m_series[k] = lines[k], m_values[k] = block + k * size;
        m_scratch = block + N * size;
    }
    double* operator[](size_t k) const { return m_values[k]; }
    double* Scratch() const { return m_scratch; }
    // Calls passes(from, to) for the stretches [from, to) of first..last in order, each stored
    // in the series when its passes are done.
    template <class Passes>
    void Run(size_t first, size_t last, Passes passes) {
        for (size_t from = first; from <= last; from += kStretch) {
            const size_t to = std::min(last + 1, from + kStretch);
            passes(from, to);
            for (size_t k = 0; k < N; ++k)
                std::copy(m_values[k] + from, m_values[k] + to, m_series[k]->begin() + long(from));
        }
    }

private:
    std::deque<double>* m_series[N];
    double* m_values[N];
    double* m_scratch;
};

// Lines written straight into their series, for calculators whose passes read back none of the
// values they wrote: the bars first..last are cut into runs over which every line's elements lie
// side by side in one block of its deque, and passes(from, to, at) gets each run [from, to) with
// at[k] pointing at element `from` of line k. The blocks are walked with libstdc++'s iterator,
// which knows where a block ends and which block comes next.
template <size_t N, class Passes>
void RunInBlocks(std::deque<double>* const (&lines)[N], size_t first, size_t last, Passes passes) {
    std::deque<double>::iterator it[N];
    for (size_t k = 0; k < N; ++k) it[k] = lines[k]->begin() + long(first);
    for (size_t from = first; from <= last;) {
        double* at[N];
        size_t to = last + 1;
        for (size_t k = 0; k < N; ++k) {
            if (it[k]._M_cur == it[k]._M_last) {  // the block is full: on to the next
                it[k]._M_set_node(it[k]._M_node + 1);
                it[k]._M_cur = it[k]._M_first;
            }
            at[k] = it[k]._M_cur;
            to = std::min(to, from + size_t(it[k]._M_last - it[k]._M_cur));
        }
        passes(from, to, at);
        for (size_t k = 0; k < N; ++k) it[k]._M_cur += to - from;
        from = to;
    }
}

// highs[i] := the largest of highs[max(0, i - term + 1) .. i] and lows[i] := the smallest of
// lows[...] for i < n, in place, in a few plain passes: the bars are cut into blocks of `term`,
// and a window, reaching over at most two of them, takes the extreme of the rest of one block
// and of the start of the next. The two run side by side, each step of one free to overlap a
// step of the other. `rest` is work memory of 2n values.
inline void WindowExtremes(double* highs, double* lows, size_t n, size_t term, double* rest) {
    auto most = [](double a, double b) { return a < b ? b : a; };
    auto least = [](double a, double b) { return b < a ? b : a; };
    double* restHigh = rest;
    double* restLow = rest + n;
    for (size_t begin = 0; begin < n; begin += term) {
        const size_t end = std::min(n, begin + term);
        restHigh[end - 1] = highs[end - 1];
        restLow[end - 1] = lows[end - 1];
        for (size_t i = end - 1; i-- > begin;) {
            restHigh[i] = most(highs[i], restHigh[i + 1]);
            restLow[i] = least(lows[i], restLow[i + 1]);
        }
        // Each value is read before its slot is written.
        for (size_t i = begin + 1; i < end; ++i) {
            highs[i] = most(highs[i - 1], highs[i]);
            lows[i] = least(lows[i - 1], lows[i]);
        }
    }
    for (size_t i = term; i < n; ++i) {
        highs[i] = most(restHigh[i + 1 - term], highs[i]);
        lows[i] = least(restLow[i + 1 - term], lows[i]);
    }
}

// The values of out[first..last], gathered in one block and copied into the series in one go
// by Store(): a deque written element by element costs more than a running value does.
class OutputBlock {
public:
    OutputBlock(std::deque<double>& out, size_t first, size_t last)
        : m_out(out), m_first(first), m_count(last + 1 - first),
          m_values(std::make_unique_for_overwrite<double[]>(m_count)) {}
    double* Begin() { return m_values.get(); }
    void Store() {
        std::copy(m_values.get(), m_values.get() + m_count, m_out.begin() + long(m_first));
    }

private:
    std::deque<double>& m_out;
    size_t m_first;
    size_t m_count;
    std::unique_ptr<double[]> m_values;
};

}  // namespace zb::series
