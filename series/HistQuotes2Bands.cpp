// Bollinger bands, MACD, the directional movement system, Ichimoku and the pivot lines. Each
// writes its lines into the work series m_work.
#include <algorithm>
#include <cmath>

#include "series/HistQuotes2.h"
#include "series/SeriesOps.h"

using namespace zb::series;

namespace {

// A high or low of 0 means the bar traded at one price: its close stands in.
double HighOrClose(const CQuoteRec& q) { return q.high == 0 ? q.close : q.high; }
double LowOrClose(const CQuoteRec& q) { return q.low == 0 ? q.close : q.low; }

}  // namespace

bool CHistQuotes2::CalBB(int first, int last, int term) {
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
        m_work[7][at] = sigma == 0 ? NO_VALUE_MARK : (m_dqQuote[at].close - mid) / sigma;
    }
    return true;
}

bool CHistQuotes2::CalMACD(unsigned first, unsigned last, unsigned emaTerm0, unsigned emaTerm1,
                           unsigned signalTerm, int mode) {
    const unsigned q = std::max({emaTerm0, emaTerm1, signalTerm}) - 1;
    if (!CheckRangeS(first, last, q, unsigned(m_dqQuote.size()), "CHistQuotes2::CalMACD"))
        return false;
    for (int k = 2; k <= 4; ++k) Grow(m_work[k], size_t(last) + 1);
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
    if (!CalMA(m_work[2], m_work[3], start, last, signalTerm)) return false;
    for (unsigned i = start; i <= last; ++i) {
        const double macd = m_work[2][i], signal = m_work[3][i];
        m_work[4][i] = HasValue(macd) && HasValue(signal) ? macd - signal : NO_VALUE_MARK;
    }
    return true;
}

bool CHistQuotes2::CalDMI(unsigned first, unsigned last, unsigned diTerm, unsigned adxTerm) {
    const unsigned q = diTerm + adxTerm - 1;
    if (!CheckRangeS(first, last, q, unsigned(m_dqQuote.size()), "CHistQuotes2::CalDMI"))
        return false;
    const unsigned start = first - q + 1;
    for (int k = 0; k < 10; ++k) GrowAndMark(m_work[k], size_t(last) + 1, start);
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
        m_work[0][i] = plusDM;
        m_work[1][i] = minusDM;
        m_work[2][i] = std::max({std::fabs(high - low), std::fabs(high - prev.close),
                                 std::fabs(prev.close - low)});
    }
    for (int k = 0; k < 3; ++k)
        if (!CalMA(m_work[k], m_work[k + 3], start, last, diTerm)) return false;
    for (unsigned i = start; i <= last; ++i) {
        const double plus = m_work[3][i], minus = m_work[4][i], range = m_work[5][i];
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

bool CHistQuotes2::CalHighLowMid(std::deque<double>& out, int start, int end, int term) {
    Grow(out, size_t(std::max(end, -1) + 1));
    for (int i = std::max(start, 0); i <= end; ++i) {
        double highest = NO_VALUE_MARK, lowest = NO_VALUE_MARK;
        for (int j = 0; j < term && j <= i; ++j) {
            const CQuoteRec& q = m_dqQuote[size_t(i - j)];
            const double high = HighOrClose(q), low = LowOrClose(q);
            if (high != 0 && (!HasValue(highest) || high > highest)) highest = high;
            if (low != 0 && (!HasValue(lowest) || low < lowest)) lowest = low;
        }
        out[size_t(i)] = HasValue(highest) && HasValue(lowest) ? (lowest + highest) * 0.5
                                                               : NO_VALUE_MARK;
    }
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
    for (int i = start; i <= last; ++i) {
        const size_t lead = size_t(i + shift - 1);
        const double conv = m_work[0][size_t(i)], base = m_work[1][size_t(i)];
        m_work[3][lead] = HasValue(conv) && HasValue(base) ? (conv + base) * 0.5 : NO_VALUE_MARK;
        m_work[4][lead] = m_work[2][size_t(i)];
        const long lag = long(i) + lagTerm - 1;
        if (0 < lag && lag < bars) m_work[5][size_t(i)] = m_dqQuote[size_t(lag)].close;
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
