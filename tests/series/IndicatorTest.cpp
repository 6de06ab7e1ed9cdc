// Every calculator against its textbook form (IndicatorReference.h) over a random walk with
// days without trades, plus small hand-worked cases and the no-value rules.
#include <gtest/gtest.h>

#include "series/IndicatorReference.h"
#include "series/SeriesFixtures.h"

using namespace zb::series::test;

namespace {

constexpr size_t N = 400;

// Each test gets a newly filled series. The bars member is a copy taken at that moment, so a test
// that alters the series must not compare it with these bars.
class Indicators : public ::testing::Test {
protected:
    void SetUp() override {
        FillRandom(series, N, 12345, 53);
        bars = BarsOf(series);
    }
    CHistQuotes2 series;
    Bars bars;
};

// Compares slots from .. to-1 and stops after five mismatches, so that one wrong seed does not
// flood the log. The result may be longer than the range, but the expected vector must reach it,
// because only the result's size is checked.
void ExpectSeries(const std::deque<double>& got, const Vec& want, size_t from = 0,
                  size_t to = N) {
    ASSERT_GE(got.size(), to);
    int shown = 0;
    for (size_t i = from; i < to && shown < 5; ++i)
        if (!Same(got[i], want[i])) {
            ADD_FAILURE() << "index " << i << ": got " << got[i] << ", want " << want[i];
            ++shown;
        }
}

// Combines two series element by element; a mark on either side leaves the mark in the result. The
// second series must be at least as long as the first.
Vec Apply(const Vec& a, const Vec& b, double (*f)(double, double)) {
    Vec out(a.size(), NV);
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != NV && b[i] != NV) out[i] = f(a[i], b[i]);
    return out;
}

// Builds one bar per close, oldest first, with all four prices equal, volume 100 and value 10. A
// close of 0 therefore makes a bar without any price.
CHistQuotes2 SeriesOfCloses(const std::vector<double>& closes) {
    CHistQuotes2 s;
    int day = 0;
    for (double c : closes) {
        CQuoteRec q = Bar(2020, 1, 1, c, c, c, c, 100, 10);
        // Dates count in days, so adding to the number carries long lists past the end of January.
        q.date = CDateTime(q.date.GetDate() + day++);
        s.m_dqQuote.push_back(q);
    }
    return s;
}

}  // namespace

TEST_F(Indicators, MovingAveragesMatchTheirDefinitions) {
    std::deque<double> out;
    // The same output is reused without clearing, so leading marks must be written too. The 5-bar
    // mean below leaves values in slots 4 to 7, and the 9-bar exponential average after it has to
    // turn them back into marks.
    ASSERT_TRUE(series.CalMA(out, 0, N - 1, 25));
    ExpectSeries(out, RefSMA(bars.close, 25, true));
    ASSERT_TRUE(series.CalEMA(out, 0, N - 1, 12));
    ExpectSeries(out, RefEMA(bars.close, 12, true));

    std::deque<double> src(bars.close.begin(), bars.close.end());
    // The two marks blank the 5-bar mean at 30 to 34 and at 200 to 204, while the exponential
    // average takes them as 0 and goes on. In these overloads a zero is an ordinary number; only
    // the mark is missing.
    src[30] = src[200] = NV;
    Vec srcVec(src.begin(), src.end());
    ASSERT_TRUE(series.CalMA(src, out, 0, N - 1, 5));
    ExpectSeries(out, RefSMA(srcVec, 5, false));
    ASSERT_TRUE(series.CalEMA(src, out, 0, N - 1, 9));
    ExpectSeries(out, RefEMA(srcVec, 9, false));

    ASSERT_TRUE(series.CalSTD(src, out, 0, N - 1, 10));
    for (size_t i = 0; i < N; ++i) {
        bool missing = i < 9;
        Vec w;
        // For i below 9 the result is already missing and the loop body does not run; the start of
        // 0 only keeps i - 9 from wrapping around.
        for (size_t k = i < 9 ? 0 : i - 9; !missing && k <= i; ++k) {
            missing |= srcVec[k] == NV;
            w.push_back(srcVec[k]);
        }
        const double want = missing ? NV : RefStdDev(w);
        EXPECT_TRUE(std::fabs(out[i] - want) < 1e-6 || Same(out[i], want)) << i;
    }

    // The first form averages volume, the second value. A zero is a real amount here, not a gap,
    // so it lowers the mean instead of blanking it.
    ASSERT_TRUE(series.CalMAVol0(out, 0, int(N - 1), 25));
    Vec vol = RefSMA(bars.volume, 25, false);
    ExpectSeries(out, vol);
    ASSERT_TRUE(series.CalMAVol1(out, 0, int(N - 1), 25));
    ExpectSeries(out, RefSMA(bars.value, 25, false));

    // Percentage distance of the close from its average. A single zero close blanks 25 results,
    // because every window that holds it has no average.
    ASSERT_TRUE(series.CalKairi(out, 0, N - 1, 25));
    const Vec ma = RefSMA(bars.close, 25, true);
    Vec kairi(N, NV);
    for (size_t i = 0; i < N; ++i)
        if (ma[i] != NV && bars.close[i] != 0) kairi[i] = (bars.close[i] / ma[i] - 1) * 100;
    ExpectSeries(out, kairi);
}

TEST(SimpleTransforms, HandWorkedValues) {
    CHistQuotes2 s = SeriesOfCloses({1, 2, 3, 0, 5, 6});
    std::deque<double> out;
    out.clear();
    ASSERT_TRUE(s.CalMA(out, 0, 5, 3));
    EXPECT_EQ(out, (std::deque<double>{NV, NV, 2, NV, NV, NV}));
    out.clear();
    // Differences take the 0 as a price, giving 0 - 3 = -3 and 5 - 0 = 5. The percentage change
    // below can fall to -100 but has no value at the 5, where the divisor would be 0.
    ASSERT_TRUE(s.CalDiff(out, 0, 5));
    EXPECT_EQ(out, (std::deque<double>{NV, 1, 1, -3, 5, 1}));
    out.clear();
    ASSERT_TRUE(s.CalToraku(out, 0, 5));
    EXPECT_EQ(out, (std::deque<double>{NV, 100, 50, -100, NV, 20}));

    const std::deque<double> x{3, -4, NV, 5}, y{4, -2, 1, 7};
    out.clear();
    ASSERT_TRUE(s.CalABS(x, out, 0, 3));
    EXPECT_EQ(out, (std::deque<double>{3, 4, NV, 5}));
    out.clear();
    // Marks inside a window are skipped, not passed on: the pair {-4, mark} gives -4. Only a
    // window that is too short has no value.
    ASSERT_TRUE(s.CalMAX(x, out, 0, 3, 2));
    EXPECT_EQ(out, (std::deque<double>{NV, 3, -4, 5}));
    out.clear();
    ASSERT_TRUE(s.CalMIN(x, out, 0, 3, 3));
    EXPECT_EQ(out, (std::deque<double>{NV, NV, -4, -4}));
    out.clear();
    ASSERT_TRUE(s.CalMAX_Ex(x, out, 0, 3, 4, 3.0));  // below 3: 3 itself never qualifies
    EXPECT_EQ(out[3], -4);
    out.clear();
    // The counterpart looks strictly above the limit, so of 3, -4 and 5 only 5 is left. With the
    // limit -10 further down nothing qualifies and the mark is returned.
    ASSERT_TRUE(s.CalMIN_Ex(x, out, 0, 3, 4, 3.0));
    EXPECT_EQ(out[3], 5);
    out.clear();
    ASSERT_TRUE(s.CalMAX_Ex(x, out, 0, 3, 4, -10.0));
    EXPECT_EQ(out[3], NV);
    out.clear();
    // The first input is the base and the second is measured against it: (3 - 4) / 4 gives -25 and
    // (-4 / -2 - 1) gives 100 percent.
    ASSERT_TRUE(s.CalKairi(y, x, out, 0, 3));
    EXPECT_EQ(out, (std::deque<double>{-25, 100, NV, (5.0 - 7) / 7 * 100}));
    EXPECT_FALSE(s.CalKairi(y, std::deque<double>{1}, out, 0, 3));
    EXPECT_NE(s.m_strErr.find("CHistQuotes2::CalKairi inData0.size:4 != inData1.size:1)\n"),
              std::string::npos);

    const std::deque<double> a{1, 2, 3, 3, 1, NV, 2}, b{2, 2, 2, 3, 2, 2, 1};
    out.clear();
    // Slot 1 rises from below to equal and gives 1; slot 2 then moves above from that touch and
    // gives 0, so one crossing is not reported twice. Slot 3 falls back to equal and gives -1.
    // Slot 6 has no value because its predecessor is the mark.
    ASSERT_TRUE(s.CalCross(a, b, out, 0, 6));
    EXPECT_EQ(out, (std::deque<double>{NV, 1, 0, -1, 0, NV, NV}));  // a touch counts
    // A series against itself is equal everywhere; slot 3 changes from the -1 of the call above to
    // 0.
    EXPECT_TRUE(s.CalCross(b, b, out, 0, 6));
    EXPECT_EQ(out[3], 0.0);

    // An exponential average of term 1 copies its input; a missing element pulls toward 0.
    const std::deque<double> e{4, 8, NV, 6};
    out.clear();
    // First is 2 and the output was cleared, yet slots 0 and 1 are expected as well: the recursion
    // must run from the seed. With alpha 2 / (1 + 1) = 1 each result equals its input, the mark
    // entering as 0.
    ASSERT_TRUE(s.CalEMA(e, out, 2, 3, 1));
    EXPECT_EQ(out, (std::deque<double>{4, 8, 0, 6}));
}

TEST_F(Indicators, BollingerBands) {
    ASSERT_TRUE(series.CalBB(0, int(N - 1), 25));
    for (size_t i = 24; i < N; ++i) {
        Vec w;
        // Bars without a close are left out and the divisor shrinks with them, unlike the plain
        // moving average, where one such bar blanks the whole window.
        for (size_t k = i - 24; k <= i; ++k)
            if (bars.close[k] != 0) w.push_back(bars.close[k]);
        double mid = 0;
        for (double v : w) mid += v;
        mid /= double(w.size());
        const double sd = RefStdDev(w);
        // Row 0 is the middle line, row 3 lies two deviations above it, row 6 three below, and row
        // 7 tells how many deviations the close is away from the middle.
        EXPECT_NEAR(series.m_work[0][i], mid, 1e-9) << i;
        EXPECT_NEAR(series.m_work[3][i], mid + 2 * sd, 1e-6) << i;
        EXPECT_NEAR(series.m_work[6][i], mid - 3 * sd, 1e-6) << i;
        EXPECT_NEAR(series.m_work[7][i], (bars.close[i] - mid) / sd, 1e-6) << i;
    }
    EXPECT_EQ(series.m_work[5][23], NV);

    // Equal closes give a deviation of 0: the band falls onto the middle line, while row 7 would
    // divide by 0 and gets the mark.
    CHistQuotes2 flat = SeriesOfCloses({100, 100, 100, 100});
    ASSERT_TRUE(flat.CalBB(0, 3, 3));
    EXPECT_EQ(flat.m_work[0][3], 100);
    EXPECT_EQ(flat.m_work[5][3], 100);  // sigma 0
    EXPECT_EQ(flat.m_work[7][3], NV);
}

// Mode 1 gives the difference of the two averages in price, mode 0 the same difference in percent
// of the longer average.
TEST_F(Indicators, MacdInPercentAndInPrice) {
    const Vec e12 = RefEMA(bars.close, 12, true), e26 = RefEMA(bars.close, 26, true);
    for (int mode : {0, 1}) {
        ASSERT_TRUE(series.CalMACD(0, N - 1, 12, 26, 9, mode));
        // The unary plus turns each lambda into a plain function pointer, so both branches have
        // the one type Apply takes.
        const Vec macd = Apply(e12, e26, mode == 1 ? +[](double a, double b) { return a - b; }
                                                    : +[](double a, double b) { return (a - b) / b * 100; });
        // The signal line is a simple mean of the 9 latest values, not an exponential one; it
        // starts at index 25 + 8 = 33.
        const Vec signal = RefSMA(macd, 9, false);
        ExpectSeries(series.m_work[2], macd);
        ExpectSeries(series.m_work[3], signal);
        ExpectSeries(series.m_work[4], Apply(macd, signal, [](double a, double b) { return a - b; }));
    }
    // An average of 0 (no trade in the first bars) gives no value, not infinity.
    std::vector<double> closes(40, 0.0);
    // Bar 40 is the first with a price. There the 26-bar average leaves 0 for 100 * 2 / 27, about
    // 7.4, and the percentage can be formed.
    closes.insert(closes.end(), 10, 100.0);
    CHistQuotes2 idle = SeriesOfCloses(closes);
    ASSERT_TRUE(idle.CalMACD(0, 49, 12, 26, 9, 0));
    EXPECT_EQ(idle.m_work[2][30], NV);
    // The mark has to pass this check too, so it catches only infinities and NaN from a division
    // by 0.
    for (double v : idle.m_work[2]) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(Indicators, DirectionalMovement) {
    const size_t di = 14, adx = 14;
    Vec plus(N, NV), minus(N, NV), range(N, NV);
    for (size_t i = 1; i < N; ++i) {
        const double up = HighOr(bars, i) - HighOr(bars, i - 1);
        const double down = LowOr(bars, i - 1) - LowOr(bars, i);
        // Only the larger move of a day counts: up 3 and down 5 give plus 0 and minus 5. Equal
        // moves give 0 on both sides.
        plus[i] = up > down && up > 0 ? up : 0;
        minus[i] = down > up && down > 0 ? down : 0;
        // The range includes the previous close, so a gap between two days counts even when the
        // bar itself is narrow.
        const double h = HighOr(bars, i), l = LowOr(bars, i), c = bars.close[i - 1];
        range[i] = std::max({std::fabs(h - l), std::fabs(h - c), std::fabs(c - l)});
    }
    const Vec ap = RefSMA(plus, di, false), am = RefSMA(minus, di, false),
              ar = RefSMA(range, di, false);
    Vec pdi(N, NV), mdi(N, NV), dx(N, NV);
    for (size_t i = 0; i < N; ++i) {
        // The minus side needs no test of its own: plus and minus lack a value only at index 0, so
        // their means are missing at the same places.
        if (ap[i] == NV || ar[i] == NV || ar[i] == 0) continue;
        pdi[i] = ap[i] / ar[i] * 100;
        mdi[i] = am[i] / ar[i] * 100;
        // Without movement on either side there is no ratio, and the mark then blanks each average
        // whose window holds it.
        if (pdi[i] + mdi[i] != 0) dx[i] = std::fabs(pdi[i] - mdi[i]) / (pdi[i] + mdi[i]) * 100;
    }
    ASSERT_TRUE(series.CalDMI(0, N - 1, di, adx));
    ExpectSeries(series.m_work[6], pdi);
    ExpectSeries(series.m_work[7], mdi);
    ExpectSeries(series.m_work[9], RefSMA(dx, adx, false));
    // Movements start at index 1, so their 14-bar means start at 14. The second average needs 14
    // of those, which puts its first value at 14 + 13 = 27.
    EXPECT_EQ(series.m_work[9][26], NV);
    EXPECT_NE(series.m_work[9][27], NV);
}

TEST_F(Indicators, Ichimoku) {
    // Middle of the highest high and lowest low. Near the start the window is cut at bar 0 and
    // still gives a value, for example bars 0 to 3 for i = 3 and term 9. Zero prices are skipped,
    // and -1 stands for "nothing found yet", which works because real prices are positive.
    auto mid = [&](size_t i, size_t term) {
        double hi = -1, lo = -1;
        for (size_t k = i + 1 >= term ? i + 1 - term : 0; k <= i; ++k) {
            if (HighOr(bars, k) != 0) hi = std::max(hi, HighOr(bars, k));
            if (LowOr(bars, k) != 0) lo = lo < 0 ? LowOr(bars, k) : std::min(lo, LowOr(bars, k));
        }
        return hi < 0 || lo < 0 ? NV : (hi + lo) / 2;
    };
    ASSERT_TRUE(series.CalIchimoku(0, int(N - 1), 9, 26, 52, 26, 26));
    ASSERT_EQ(series.m_work[3].size(), N + 25);  // spans reach last + shift - 1
    for (size_t i = 0; i < N; ++i) {
        EXPECT_TRUE(Same(series.m_work[0][i], mid(i, 9))) << i;
        EXPECT_TRUE(Same(series.m_work[1][i], mid(i, 26))) << i;
        const double conv = mid(i, 9), base = mid(i, 26);
        // The current bar counts as the first day of the shift, so a shift of 26 moves the spans
        // 25 slots forward.
        EXPECT_TRUE(Same(series.m_work[3][i + 25], conv == NV || base == NV ? NV : (conv + base) / 2))
            << i;
        EXPECT_TRUE(Same(series.m_work[4][i + 25], mid(i, 52))) << i;
        // The lagging line goes the other way: slot i takes the close 25 bars later, and the last
        // 25 slots have none.
        EXPECT_EQ(series.m_work[5][i], i + 25 < N ? bars.close[i + 25] : NV) << i;
    }
    EXPECT_EQ(series.m_work[3][24], NV);

    // The offset shift - 1 would be -1 for a shift of 0, so such a call is refused.
    EXPECT_FALSE(series.CalIchimoku(0, int(N - 1), 9, 26, 52, 26, 0));
    EXPECT_NE(series.m_strErr.find("CHistQuotes2::CalIchimoku shift(0) < 1\n"), std::string::npos);
}

TEST(Pivot, HandWorkedLines) {
    CHistQuotes2 s;
    s.m_dqQuote.push_back(Bar(2020, 1, 6, 95, 110, 90, 100, 1));
    s.m_dqQuote.push_back(Bar(2020, 1, 7, 95, 0, 0, 120, 1));
    s.m_dqQuote.push_back(Bar(2020, 1, 8, 0, 0, 0, 0, 1));
    ASSERT_TRUE(s.CalPivot(0, 2));
    // Each bar sets the lines for the following one, so three bars fill slots 1 to 3 and slot 0
    // has no source.
    ASSERT_EQ(s.m_work[0].size(), 4u);
    // The first bar has the pivot (110 + 90 + 100) / 3 = 100. R1 and S1 are 200 - 90 and 200 -
    // 110, R2 and S2 are 100 plus and minus the range 20, and the outer pair is 110 + 2 * 10 = 130
    // and 90 - 2 * 10 = 70.
    const double lines[6] = {130, 120, 110, 90, 80, 70};  // HBOP R2 R1 S1 S2 LBOP
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(s.m_work[k][0], NV);
        EXPECT_DOUBLE_EQ(s.m_work[k][1], lines[k]) << k;
        EXPECT_EQ(s.m_work[k][2], 120);  // only a close: every line is the close
        EXPECT_EQ(s.m_work[k][3], NV);   // no price at all
    }
}

TEST_F(Indicators, RankCorrelationStochasticsAndStrength) {
    std::deque<double> out;
    for (unsigned term : {9u, 26u}) {
        ASSERT_TRUE(series.CalRCI(out, 0, N - 1, term));
        Vec want(N, NV);
        // Closes of 0 are not skipped: a day without trade takes part in the ranking as the lowest
        // price.
        for (size_t i = term - 1; i < N; ++i) want[i] = RefRCI(bars.close, i, term);
        ExpectSeries(out, want);
    }

    ASSERT_TRUE(series.CalRSI(out, 0, N - 1, 14));
    Vec rsi(N, NV);
    // Fourteen changes need fifteen closes, so the first value is at index 14, not 13.
    for (size_t i = 14; i < N; ++i) {
        double gain = 0, move = 0;
        for (size_t k = i - 13; k <= i; ++k) {
            // A day without trade adds no loss, but the next day is measured from its 0, so that
            // day's whole close counts as a gain.
            if (bars.close[k] == 0) continue;
            const double d = bars.close[k] - bars.close[k - 1];
            gain += std::max(d, 0.0);
            move += std::fabs(d);
        }
        if (move != 0) rsi[i] = gain / move * 100;
    }
    ExpectSeries(out, rsi);

    ASSERT_TRUE(series.CalStochas(0, N - 1, 9, 3, 3));
    Vec diff(N, NV), span(N, NV), k(N, NV), d(N, NV);
    for (size_t i = 8; i < N; ++i) {
        double hh = 0, ll = 100000000.0;
        for (size_t j = i - 8; j <= i; ++j) {
            hh = std::max(hh, HighOr(bars, j));
            // A bar with neither low nor close yields 0 here and pulls the lowest price down to 0,
            // whereas the Ichimoku window skips it.
            ll = std::min(ll, LowOr(bars, j));
        }
        diff[i] = bars.close[i] - ll;
        span[i] = hh - ll;
        if (span[i] != 0) k[i] = diff[i] / span[i] * 100;
    }
    for (size_t i = 10; i < N; ++i) {
        // %D divides the sum of three differences by the sum of three spans; it is not the mean of
        // three %K values, so a bar without %K can still take part.
        const double s = span[i] + span[i - 1] + span[i - 2];
        if (s != 0) d[i] = (diff[i] + diff[i - 1] + diff[i - 2]) / s * 100;
    }
    ExpectSeries(series.m_work[4], k);
    ExpectSeries(series.m_work[5], d);
    ExpectSeries(series.m_work[6], RefSMA(d, 3, false));
}

TEST(Oscillators, HandWorkedValues) {
    std::deque<double> out;
    CHistQuotes2 rising = SeriesOfCloses({1, 2, 3, 4, 5, 6});
    CHistQuotes2 falling = SeriesOfCloses({6, 5, 4, 3, 2, 1});
    CHistQuotes2 flat = SeriesOfCloses({5, 5, 5, 5, 5, 5});
    ASSERT_TRUE(rising.CalRCI(out, 0, 5, 5));
    EXPECT_DOUBLE_EQ(out[5], 100);
    // Five falling closes have exactly opposite ranks: d = 16 + 4 + 0 + 4 + 16 = 40, and 1 - 6 *
    // 40 / 120 = -1.
    ASSERT_TRUE(falling.CalRCI(out, 0, 5, 5));
    EXPECT_DOUBLE_EQ(out[5], -100);
    ASSERT_TRUE(flat.CalRCI(out, 0, 5, 5));
    EXPECT_DOUBLE_EQ(out[5], 50);  // every rank 3: d = 4+1+0+1+4 = 10
    // With one element the divisor n * (n * n - 1) is 0, so there is no value.
    ASSERT_TRUE(rising.CalRCI(out, 0, 5, 1));
    EXPECT_EQ(out[5], NV);

    ASSERT_TRUE(rising.CalRSI(out, 0, 5, 3));
    EXPECT_EQ(out[5], 100);
    ASSERT_TRUE(flat.CalRSI(out, 0, 5, 3));
    EXPECT_EQ(out[5], NV);

    // Unchanged days count half: three days of volume 100 give 150 / 300, or 50 percent.
    ASSERT_TRUE(flat.CalVR0(out, 0, 5, 3, 0));
    EXPECT_EQ(out[5], 50);
    ASSERT_TRUE(rising.CalVR2(out, 0, 5, 3, 0));
    EXPECT_EQ(out[5], 100);
    ASSERT_TRUE(rising.CalVR1(out, 0, 5, 3, 1));  // nothing fell or stayed: no divisor
    EXPECT_EQ(out[5], NV);

    CHistQuotes2 gap = SeriesOfCloses({5, 0, 4, 6});
    ASSERT_TRUE(gap.CalPhycholo(out, 0, 3, 2));
    EXPECT_EQ(out[3], 100);  // 4 after a day without trade counts as a rise
    // The day without trade is no rise but stays in the divisor, so two rises in three days give
    // 200 / 3.
    ASSERT_TRUE(gap.CalPhycholo(out, 0, 3, 3));
    EXPECT_NEAR(out[3], 200.0 / 3, 1e-12);

    // %K of a bar whose highest equals its lowest has no value; its %D still sums neighbours.
    CHistQuotes2 stoch = SeriesOfCloses({10, 12, 11, 11, 11});
    // Four bars get a span of 2 with the close in the middle, so each has difference 1. In the
    // last bar both extremes fall back to the close, and difference and span are 0.
    for (size_t k = 0; k < 4; ++k) {
        stoch.m_dqQuote[k].high = stoch.m_dqQuote[k].close + 1;
        stoch.m_dqQuote[k].low = stoch.m_dqQuote[k].close - 1;
    }
    stoch.m_dqQuote[4].high = stoch.m_dqQuote[4].low = 0;  // only a close
    ASSERT_TRUE(stoch.CalStochas(0, 4, 1, 3, 1));
    EXPECT_EQ(stoch.m_work[4][4], NV);
    EXPECT_DOUBLE_EQ(stoch.m_work[5][4], (1 + 1 + 0) / (2.0 + 2 + 0) * 100);
}

TEST_F(Indicators, VolumeRatiosAndPsychology) {
    for (int basis : {0, 1}) {
        const Vec& w = basis == 1 ? bars.value : bars.volume;
        std::deque<double> vr[3];
        ASSERT_TRUE(series.CalVR0(vr[0], 0, N - 1, 25, basis));
        ASSERT_TRUE(series.CalVR1(vr[1], 0, N - 1, 25, basis));
        ASSERT_TRUE(series.CalVR2(vr[2], 0, N - 1, 25, basis));
        // Index 25 is the first whose 25 days all have a previous close; the earliest comparison
        // is bar 1 with bar 0.
        for (size_t i = 25; i < N; ++i) {
            double up = 0, same = 0, down = 0;
            for (size_t k = i - 24; k <= i; ++k) {
                if (bars.close[k] == 0) continue;
                // The day's whole amount goes to exactly one of three sums. After a day without
                // trade p is 0, so the amount counts as rising.
                const double c = bars.close[k], p = bars.close[k - 1];
                (c > p ? up : c == p ? same : down) += w[k];
            }
            const double all = up + same + down;
            EXPECT_TRUE(Same(vr[0][i], all ? (up + same / 2) / all * 100 : NV)) << i;
            // This ratio has two ways to lack a value: no amount at all, or no falling or
            // unchanged amount to divide by.
            EXPECT_TRUE(Same(vr[1][i], all && down + same / 2 ? (up + same / 2) / (down + same / 2) * 100 : NV)) << i;
            EXPECT_TRUE(Same(vr[2][i], all ? (up - down - same) / all * 100 : NV)) << i;
        }
    }
    std::deque<double> out;
    ASSERT_TRUE(series.CalPhycholo(out, 0, N - 1, 12));
    for (size_t i = 12; i < N; ++i) {
        int ups = 0;
        // Days without trade are not counted as rises, yet the divisor stays at the full 12.
        for (size_t k = i - 11; k <= i; ++k) ups += bars.close[k] != 0 && bars.close[k] > bars.close[k - 1];
        EXPECT_DOUBLE_EQ(out[i], ups / 12.0 * 100) << i;
    }
}
