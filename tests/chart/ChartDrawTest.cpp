/*
 * Checks what the chart view draws by recording it. A test fills the fixture's document with bars,
 * settings or script data, calls one drawing stage of the view or the whole OnDraw, and compares
 * the primitives collected in m_rec with expected kinds, coordinates, colours and pens. The record
 * keeps growing across draws, so a test that draws more than once clears m_prims whenever earlier
 * output would disturb a later check. Expected positions come from worked numbers or from the
 * view's own mapping between bars, values and pixels. The final test compares nothing and passes
 * if every draw returns.
 */
#include "ChartViewFixture.h"

#include "platform/canvas/PixelCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <tuple>
#include <climits>
#include <limits>
#include <cmath>

namespace {

using Prim = SCanvasPrim;

// gtest derives each test body from this class, so protected inheritance is enough for the bodies
// to reach m_doc, m_view and m_rec. A new object is built for each test, so settings changed in
// one do not reach the next.
class ChartDrawTest : public ::testing::Test, protected zbtest::CChartViewFixture {
protected:
    // Keeps the order of drawing, which lets tests compare whole label lists and pair the i-th
    // text with the i-th line.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const Prim& p : m_rec.Of(Prim::TEXT))
            out.push_back(p.text);
        return out;
    }
    // Takes both ends into account, because a line may be recorded from right to left. With no
    // lines recorded the result is -1e300, which cannot equal a real bar position.
    double MaxLineX() const
    {
        double x = -1e300;
        for (const Prim& p : m_rec.Of(Prim::LINE))
            x = std::max({x, p.rc.left, p.rc.right});
        return x;
    }
    CDateTime Day(int y, int m, int d) { return CDateTime(y, m, d); }
};

// Bars start at x = 10 and are 4 pixels apart here, so bar i has its left edge at 10 + 4 * i. Bar
// 3 starts at 22, which puts its wick at 24 and its body at 23 to 26.
TEST_F(ChartDrawTest, CandlesTicksAndSkippedBars)
{
    m_doc->m_param.m_nCandleWidth = 4;
    // With this scale a high of 160 lands at y = 140 and a low of 90 at y = 210, the ends of the
    // first wick below.
    SetPriceScale(0, 200, 50);   // y = 300 - value
    AddBar(Day(2024, 1, 4), 100, 160, 90, 150);   // up
    AddBar(Day(2024, 1, 5), 0, 130, 110, 120);    // no open: a close tick
    AddBar(Day(2024, 1, 8), 100, 130, 90, 0);     // no close: nothing
    AddBar(Day(2024, 1, 9), 150, 160, 90, 100);   // down
    AddBar(Day(2024, 1, 10), 100, 120, 90, 100);  // no body: a tick
    m_view->DrawCandles(m_rec, 0, 4);

    // The order of the table is the order of drawing: a bar's wick comes before its body or tick.
    // The bar without an open gives a tick alone, although it has a high and a low, and the bar
    // without a close has no entry at all.
    const CChartParam& p = m_doc->m_param;
    const struct {
        Prim::EKind kind;
        double l, t, r, b;
        CanvasColour pen;
    } expected[] = {
        {Prim::LINE, 12, 140, 12, 210, p.m_crHige},        // wick at bar left + 2
        {Prim::RECTANGLE, 11, 150, 14, 200, p.m_crHige},   // body from + 1, 3 wide
        {Prim::LINE, 15, 180, 18, 180, p.m_crHige},        // close tick (open 0 counts as up)
        {Prim::LINE, 24, 140, 24, 210, p.m_crInsen},
        {Prim::RECTANGLE, 23, 150, 26, 200, p.m_crInsen},
        {Prim::LINE, 28, 180, 28, 210, p.m_crInsen},
        {Prim::LINE, 27, 200, 30, 200, p.m_crInsen},
    };
    // This must be an ASSERT, since the loop indexes m_prims by the table's length and would read
    // past the end of a shorter record.
    ASSERT_EQ(m_rec.m_prims.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Prim& got = m_rec.m_prims[i];
        EXPECT_EQ(got.kind, expected[i].kind) << i;
        EXPECT_EQ(got.rc.left, expected[i].l) << i;
        EXPECT_EQ(got.rc.top, expected[i].t) << i;
        EXPECT_EQ(got.rc.right, expected[i].r) << i;
        EXPECT_EQ(got.rc.bottom, expected[i].b) << i;
        EXPECT_EQ(got.pen.colour, expected[i].pen) << i;
    }
    // The pen gives the outline and colour gives the fill. An up body is filled with a colour
    // other than its outline's, while a down body uses m_crInsen for both.
    EXPECT_EQ(m_rec.m_prims[1].colour, p.m_crYosen);
    EXPECT_EQ(m_rec.m_prims[4].colour, p.m_crInsen);
}

TEST_F(ChartDrawTest, WeeklyDateAxisLabelsQuartersWithSolidYearLines)
{
    m_doc->m_param.SelectPeriod(CChartParam::PERIOD_WEEK);
    m_doc->m_param.Cur().m_nMonthStep = 3;
    // Seventy weekly bars from 3 November 2023 end on 28 February 2025. That range contains the
    // starts of five quarters, January 2024 to January 2025, and stops before April 2025.
    const double start = CDateTime(2023, 11, 3).GetDate();
    for (int i = 0; i < 70; ++i)
        AddBar(CDateTime(start + 7 * i), 100, 101, 99, 100);
    // The plot is made wide enough for all seventy bars, so no label is lost at the right edge.
    m_view->m_rcPlot = {10, 10, 2000, 300};
    m_view->DrawDateAxis(m_rec, 0, 69);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"24/01", "24/04", "24/07", "24/10", "25/01"}));
    const std::vector<Prim> lines = m_rec.Of(Prim::LINE);
    ASSERT_EQ(lines.size(), 5u);
    // The solid pens belong to the two January labels, where the year changes, and the other
    // quarters are dotted.
    const int styles[] = {PEN_SOLID, PEN_DOT, PEN_DOT, PEN_DOT, PEN_SOLID};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].pen.style, styles[i]) << i;
        EXPECT_EQ(lines[i].rc.top, 300);
        EXPECT_EQ(lines[i].rc.bottom, 10);
        // Label and line share the same x, which ties each text to its own grid line and not
        // merely to the right count.
        EXPECT_EQ(lines[i].rc.left, m_rec.Of(Prim::TEXT)[i].rc.left);
    }
}

// The step decides the number of decimals: 0.05 gives two, 0.5 gives one and 5 gives none. Labels
// include the lower bound, and the upper bound when a step lands on it, but grid lines are drawn
// only strictly inside the range. For 1.0 to 2.2 by 0.5 the labels are 1.0, 1.5 and 2.0, with
// lines at 1.5 and 2.0.
TEST_F(ChartDrawTest, PriceLabelsFollowTheStep)
{
    // Steps of zero, below zero and NAN must end after a single label, because adding such a step
    // would not move the value up towards the top. NAN compares false with everything, so it does
    // not count as below 0.00001 and its label has no decimals.
    const struct {
        double lo, hi, step;
        std::vector<std::string> labels;
        size_t lines;
    } cases[] = {
        {1.0, 1.1, 0.05, {" 1.00", " 1.05", " 1.10"}, 1},
        {1.0, 2.2, 0.5, {" 1.0", " 1.5", " 2.0"}, 2},
        {1000, 1012, 5, {" 1,000", " 1,005", " 1,010"}, 2},
        {100, 200, 25, {" 100", " 125", " 150", " 175", " 200"}, 3},
        {100, 200, 0, {" 100.000000"}, 0},   // a step below 0.00001 shows six decimals
        {100, 200, -5, {" 100.000000"}, 0},
        {100, 200, NAN, {" 100"}, 0},
    };
    for (const auto& c : cases) {
        m_rec.m_prims.clear();
        SetPriceScale(c.lo, c.hi, c.step);
        m_view->DrawPriceFrame(m_rec, 10, 1000);
        EXPECT_EQ(Texts(), c.labels) << c.step;
        EXPECT_EQ(m_rec.Of(Prim::LINE).size(), c.lines) << c.step;
    }
    // 100..200 by 25: grid lines at 125, 150, 175.
    m_rec.m_prims.clear();
    SetPriceScale(100, 200, 25);
    m_view->DrawPriceFrame(m_rec, 10, 1000);
    std::vector<double> ys;
    for (const Prim& p : m_rec.Of(Prim::LINE))
        ys.push_back(p.rc.top);
    // The pane runs from y = 300 at 100 to y = 100 at 200, two pixels per unit, so 125 is 50
    // pixels up at 250.
    EXPECT_EQ(ys, (std::vector<double>{250, 200, 150}));
    EXPECT_TRUE(m_view->m_bCanScaleDown);
    // The label column is off screen: lines only.
    m_rec.m_prims.clear();
    m_view->DrawPriceFrame(m_rec, 10, 500);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(m_rec.Of(Prim::LINE).size(), 3u);
}

TEST_F(ChartDrawTest, PivotReachesOneBarAndIchimokuSpansBeyondTheLast)
{
    AddRising(120);
    SetPriceScale(0, 300, 50);
    m_view->DrawPivot(m_rec, 0, 119);
    // The last bar has index 119, so index 120 is the place of the bar still to come.
    EXPECT_EQ(MaxLineX(), double(m_view->BarCenterX(120)));

    // MaxLineX looks at everything recorded, so the pivot lines have to go before the Ichimoku
    // lines are measured.
    m_rec.m_prims.clear();
    const int senko = m_doc->m_param.Cur().m_nSenkoTerm;
    m_view->DrawIchimoku(m_rec, 60, 119);
    // The forward shift counts the current bar as the first of the term. With a term of 26, for
    // example, the spans would end at bar 119 + 26 - 1 = 144.
    EXPECT_EQ(MaxLineX(), double(m_view->BarCenterX(119 + senko - 1)));
    // Rising prices: span 1 above span 2, so the whole cloud is cloud 2.
    const std::vector<Prim> clouds = m_rec.Of(Prim::POLYGON);
    // Without this the colour loop would pass on an empty list.
    ASSERT_FALSE(clouds.empty());
    for (const Prim& p : clouds)
        EXPECT_EQ(p.colour, m_doc->m_param.m_crKumo2);
}

// A histogram bar is one pixel narrower than the candle, which leaves a gap between neighbours,
// but it is at least 1 wide. At candle width 4 it is 3 wide and starts one pixel to the right of
// the bar's left edge.
TEST_F(ChartDrawTest, MacdHistogramWidthAndOffset)
{
    AddRising(100);
    m_view->m_rcOpt[0] = {10, 300, 2000, 400};
    const struct {
        int candle, width, shift;
    } cases[] = {{5, 4, 0}, {4, 3, 1}, {7, 6, 0}, {1, 1, 0}};
    for (const auto& c : cases) {
        m_rec.m_prims.clear();
        m_doc->m_param.m_nCandleWidth = c.candle;
        m_view->DrawMacd(m_rec, 0, 50, 99);
        const std::vector<Prim> bars = m_rec.Of(Prim::FILL);
        ASSERT_FALSE(bars.empty()) << c.candle;
        EXPECT_EQ(bars[0].rc.right - bars[0].rc.left, c.width) << c.candle;
        EXPECT_EQ(bars[0].rc.left, double(m_view->BarLeftX(50) + c.shift)) << c.candle;
        EXPECT_EQ(bars[0].colour, m_doc->m_param.m_crMacd[2]);
        // Bars 50 to 99 are fifty points and so 49 segments for each of the two lines. Starting at
        // bar 50 leaves enough earlier bars for both series to have a value at every point drawn.
        EXPECT_EQ(m_rec.Of(Prim::LINE).size(), 2u * 49u);   // MACD and signal
    }
}

TEST_F(ChartDrawTest, AScaleGrowsByWholeStepsToCoverItsValues)
{
    using S = CChartViewData::SAreaScale;
    // An infinite low with a minus infinite high is the untouched start of a search for minimum
    // and maximum, so it stands for a view with no values.
    const double inf = std::numeric_limits<double>::infinity();
    // The scale's initialiser gives its upper bound before its lower one, while the expected
    // columns put min first. A bound moves out only on the side that needs it. For -27 to 31,
    // steps of 5 would give -30 to 35, which is 13 steps, so the step becomes 10 and the range -30
    // to 40, 7 steps. For 430 on a step of 20 the range would take 22 steps, and a step of 50
    // brings that to 9.
    const struct {
        S scale;
        double lo, hi;
        double min, max, step;
    } cases[] = {
        {{true, 8, 0, 10, -10, 5}, -3, 4, -10, 10, 5},          // inside: as set
        {{true, 8, 0, 10, -10, 5}, -10, 10, -10, 10, 5},        // on the bounds
        {{true, 8, 0, 10, -10, 5}, -14, 12.5, -15, 15, 5},      // by the step
        {{true, 8, 0, 10, -10, 5}, -27, 31, -30, 40, 10},       // past ten steps: a coarser step
        {{true, 8, 0, 10, -10, 5}, inf, -inf, -10, 10, 5},      // nothing shown
        {{true, 6, 0, 100, 0, 20}, 40, 430, 0, 450, 50},        // a volume ratio far above its scale
        {{true, 5, 0, 10, -10, 0}, -12, 3, -12.5, 10, 2.5},     // no step set
    };
    for (const auto& c : cases) {
        const S out = CChartViewData::CoverValues(c.scale, c.lo, c.hi);
        EXPECT_EQ(out.min, c.min) << c.lo << " " << c.hi;
        EXPECT_EQ(out.max, c.max) << c.lo << " " << c.hi;
        EXPECT_EQ(out.step, c.step) << c.lo << " " << c.hi;
    }
}

// A MACD area over wide swings: every value it draws lies in the area and its labels fit the
// column; over calm bars it keeps its scale as set; a scale the user set in the settings stays.
TEST_F(ChartDrawTest, IndicatorAreasCoverTheValuesInViewUnlessTheUserFixedTheScale)
{
    // The first 120 closes swing by one percent, between 990 and 1010, and the later ones by half,
    // between 500 and 1500. One series therefore offers both a view that fits the set scale and
    // one that outgrows it.
    constexpr int kCalm = 120, kBars = 220;
    for (int i = 0; i < kBars; ++i) {
        const double c = 1000 * (1 + (i < kCalm ? 0.01 : 0.5) * std::sin(i / 8.0));
        AddBar(CDateTime(CDateTime(2020, 1, 1).GetDate() + i), c, c + 10, c - 10, c);
    }
    CChartParam& p = m_doc->m_param;
    p.SetAreaKind(0, CChartParam::KIND_MACD);
    p.m_crMacd[0] = 0x010203;   // colours no other stage draws with
    p.m_crMacd[1] = 0x040506;
    p.m_crMacd[2] = 0x070809;
    constexpr int kWidth = 400, kHeight = 600;   // 80 bars of 5 pixels
    CPixelCanvas picture(kWidth, kHeight);
    // The layout has to be computed before the first draw, and it also supplies m_nScrollWidth and
    // the area rectangle used below.
    m_view->RecalcLayout(kHeight, picture);
    // The y of every MACD element drawn (the lines' ends, the oscillator's bars).
    const auto drawn = [&](long long scroll) {
        m_rec.m_prims.clear();
        m_view->OnDraw(m_rec, {scroll, kWidth, kHeight});
        std::vector<double> ys;
        for (const Prim& prim : m_rec.m_prims) {
            const bool line = prim.kind == Prim::LINE && (prim.pen.colour == p.m_crMacd[0] || prim.pen.colour == p.m_crMacd[1]);
            if (line || (prim.kind == Prim::FILL && prim.colour == p.m_crMacd[2]))
                ys.insert(ys.end(), {prim.rc.top, prim.rc.bottom});
        }
        return ys;
    };
    const auto inArea = [&](const std::vector<double>& ys) {
        const SViewRect& rc = m_view->m_rcOpt[0];
        // The emptiness test matters because all_of is true for an empty list, so a view that drew
        // no MACD would otherwise count as lying inside.
        return !ys.empty() && std::all_of(ys.begin(), ys.end(), [&](double y) { return y >= rc.top && y <= rc.bottom; });
    };

    // Scrolled to bar 20, a window of at most about 80 bars ends well before the wild swings start
    // at bar 120.
    EXPECT_TRUE(inArea(drawn(m_view->BarLeftX(20))));
    EXPECT_EQ(m_view->ScaleMax(0), 10);
    EXPECT_EQ(m_view->ScaleMin(0), -10);
    EXPECT_EQ(m_view->ScaleStep(0), 5);

    const long long end = m_view->m_nScrollWidth - kWidth;   // the newest bars and the labels
    EXPECT_TRUE(inArea(drawn(end)));
    EXPECT_GT(m_view->ScaleMax(0), 10);
    EXPECT_LT(m_view->ScaleMin(0), -10);
    // A remainder of zero shows that the grown bounds are whole multiples of the step, so grid
    // labels fall exactly on them.
    EXPECT_EQ(std::fmod(m_view->ScaleMax(0), m_view->ScaleStep(0)), 0);
    EXPECT_EQ(std::fmod(m_view->ScaleMin(0), m_view->ScaleStep(0)), 0);
    EXPECT_LE(m_view->CalcLabelWidth(picture), m_view->m_nLabelWidth);
    // The labels the frame draws are those of the grown scale.
    const std::vector<std::string> labels = Texts();
    // Frame labels carry a leading space, so the text searched for needs one too.
    EXPECT_NE(std::find(labels.begin(), labels.end(), " " + CChartViewData::IntText(m_view->ScaleMin(0))), labels.end());

    // The order is maximum, minimum, step. Because this differs from the scale the period started
    // with, it is kept as it is, and the same bars that made the area grow before now run out of
    // it.
    p.Cur().m_Macd = {10, -10, 2};   // the user's own scale
    EXPECT_FALSE(inArea(drawn(end)));
    EXPECT_EQ(m_view->ScaleMax(0), 10);
    EXPECT_EQ(m_view->ScaleStep(0), 2);
}

// Every element of every indicator and price-overlay stage: the series it follows, its colour
// and its pen, from a table.
TEST_F(ChartDrawTest, EachStageDrawsEveryElementsSeriesInItsColourAndPen)
{
    constexpr int kLast = 119;
    // A sine on a rising trend makes the lines turn and cross, and the uneven highs, lows and
    // volumes keep related series apart. With flat or regular data a stage could draw the wrong
    // series and still match.
    for (int i = 0; i <= kLast; ++i) {
        const double c = 1000 + 80 * std::sin(i / 5.0) + 3 * i;
        AddBar(CDateTime(CDateTime(2020, 1, 1).GetDate() + i), c - 5, c + 15 + (i % 4) * 3, c - 15 - (i % 3) * 4, c,
               1000 + (i % 9) * 300);
    }
    SetPriceScale(600, 1600, 100, {10, 10, 2000, 300});
    m_view->m_rcOpt[0] = {10, 300, 2000, 500};
    CChartParam& p = m_doc->m_param;
    const CChartPeriodParam& cur = p.Cur();
    // These words hold one on/off bit per element, so all bits set switches on every line of the
    // four overlays.
    p.m_dwBolinger = p.m_dwPivot = p.m_dwIchimoku = p.m_dwIdou = 0xFFFFFFFFu;
    // No two elements share a colour.
    CanvasColour next = 0x102030;
    // Colour is the only link between a recorded line and its element, so a shared colour would
    // mix two series. The constant is added before each assignment, which gives a strictly rising
    // value. This has to happen before the stage table is built, because the table copies the
    // colours.
    for (CanvasColour* colour :
         {&p.m_crRci[0], &p.m_crRci[1], &p.m_crRsi[0], &p.m_crRsi[1], &p.m_crPhy[0], &p.m_crPhy[1], &p.m_crKairi[0],
          &p.m_crKairi[1], &p.m_crVr[0], &p.m_crVr[1], &p.m_crStcK, &p.m_crStcD, &p.m_crStcSD, &p.m_crDmi[0],
          &p.m_crDmi[1], &p.m_crDmi[2], &p.m_crMacd[0], &p.m_crMacd[1], &p.m_crMacd[2], &p.m_crBolingerAve,
          &p.m_crBolinger[0], &p.m_crBolinger[1], &p.m_crBolinger[2], &p.m_crPivot[0], &p.m_crPivot[1],
          &p.m_crPivot[2], &p.m_crPivot[3], &p.m_crPivot[4], &p.m_crPivot[5], &p.m_crTenkan, &p.m_crKijyun,
          &p.m_crSpan1, &p.m_crSpan2, &p.m_crTiko, &p.m_crIdou[0], &p.m_crIdou[1], &p.m_crIdou[2]})
        *colour = next += 0x030507;

    using Series = std::deque<double>;
    // A calculator's own output, or one of the quote series' result series after it ran.
    const auto out = [&](auto calc) {
        CHistQuotes2 q = m_doc->m_quotes;
        Series s;
        EXPECT_TRUE(calc(q, s));
        return s;
    };
    // For calculators that leave several series in m_work: k picks the one wanted, and each call
    // runs the calculation afresh on its own copy.
    const auto result = [&](auto calc, int k) {
        CHistQuotes2 q = m_doc->m_quotes;
        EXPECT_TRUE(calc(q));
        return q.m_work[size_t(k)];
    };
    const auto stc = [&](CHistQuotes2& q) { return q.CalStochas(0, kLast, cur.m_nStcKTerm, cur.m_nStcDTerm, cur.m_nStcSDTerm); };
    const auto dmi = [&](CHistQuotes2& q) { return q.CalDMI(0, kLast, cur.m_nDiTerm, cur.m_nAdxTerm); };
    const auto macd = [&](CHistQuotes2& q) {
        return q.CalMACD(0, kLast, cur.m_nEmaTerm0, cur.m_nEmaTerm1, cur.m_nSignalTerm, 0);
    };
    const auto bb = [&](CHistQuotes2& q) { return q.CalBB(0, kLast, cur.m_nBolingerTerm); };
    const auto pivot = [&](CHistQuotes2& q) { return q.CalPivot(0, kLast); };
    const auto ichimoku = [&](CHistQuotes2& q) {
        return q.CalIchimoku(0, kLast, cur.m_nTenkanTerm, cur.m_nKijyunTerm, cur.m_nSpanTerm, cur.m_nTikoTerm,
                             cur.m_nSenkoTerm);
    };
    // Builds the entries for indicators that draw the same calculation with two terms, pairing
    // terms[0] with colours[0] and terms[1] with colours[1]. Both are solid and one pixel wide.
    const auto two = [&](auto calc, const int* terms, const CanvasColour* colours) {
        return std::vector<std::tuple<std::vector<Series>, CanvasColour, int, int>>{
            {{out([&](CHistQuotes2& q, Series& s) { return calc(q, s, terms[0]); })}, colours[0], PEN_SOLID, 1},
            {{out([&](CHistQuotes2& q, Series& s) { return calc(q, s, terms[1]); })}, colours[1], PEN_SOLID, 1}};
    };
    using Elements = std::vector<std::tuple<std::vector<Series>, CanvasColour, int, int>>;   // series, colour, style, width
    // The bold setting widens only the Tenkan, Kijyun and Tiko lines to 2 pixels. The two span
    // lines stay at 1 in the table below.
    const int bold = p.m_nIchimokuBold == 1 ? 2 : 1;
    // The expected series are computed while this table is built, whereas the draw functions run
    // later, in the loop. An element may list two series, as with an upper and lower Bollinger
    // band sharing a colour and pen. MACD lists just its two lines, as its oscillator is drawn as
    // filled bars.
    const struct {
        const char* what;
        int pane;
        std::function<void()> draw;
        Elements elements;
    } kStages[] = {
        {"RCI", 0, [&] { m_view->DrawIndicator(m_rec, 0, CChartParam::KIND_RCI, 0, kLast); },
         two([&](CHistQuotes2& q, Series& s, int t) { return q.CalRCI(s, 0, kLast, t); }, cur.m_nRciTerm, p.m_crRci)},
        {"RSI", 0, [&] { m_view->DrawIndicator(m_rec, 0, CChartParam::KIND_RSI, 0, kLast); },
         two([&](CHistQuotes2& q, Series& s, int t) { return q.CalRSI(s, 0, kLast, t); }, cur.m_nRsiTerm, p.m_crRsi)},
        {"psychological", 0, [&] { m_view->DrawIndicator(m_rec, 0, CChartParam::KIND_PHY, 0, kLast); },
         two([&](CHistQuotes2& q, Series& s, int t) { return q.CalPhycholo(s, 0, kLast, t); }, cur.m_nPhyTerm, p.m_crPhy)},
        {"deviation", 0, [&] { m_view->DrawIndicator(m_rec, 0, CChartParam::KIND_KAIRI, 0, kLast); },
         two([&](CHistQuotes2& q, Series& s, int t) { return q.CalKairi(s, 0, kLast, t); }, cur.m_nKairiTerm, p.m_crKairi)},
        {"VR", 0, [&] { m_view->DrawIndicator(m_rec, 0, CChartParam::KIND_VR, 0, kLast); },
         two([&](CHistQuotes2& q, Series& s, int t) { return q.CalVR0(s, 0, kLast, t, 0); }, cur.m_nVrTerm, p.m_crVr)},
        {"stochastics", 0, [&] { m_view->DrawIndicator(m_rec, 0, CChartParam::KIND_STC, 0, kLast); },
         {{{result(stc, 4)}, p.m_crStcK, PEN_SOLID, 1},
          {{result(stc, 5)}, p.m_crStcD, PEN_SOLID, 1},
          {{result(stc, 6)}, p.m_crStcSD, PEN_SOLID, 1}}},
        {"DMI", 0, [&] { m_view->DrawIndicator(m_rec, 0, CChartParam::KIND_DMI, 0, kLast); },
         {{{result(dmi, 6)}, p.m_crDmi[0], PEN_SOLID, 1},     // +DI
          {{result(dmi, 7)}, p.m_crDmi[1], PEN_SOLID, 1},     // -DI
          {{result(dmi, 9)}, p.m_crDmi[2], PEN_SOLID, 1}}},   // ADX, not DX
        {"MACD", 0, [&] { m_view->DrawIndicator(m_rec, 0, CChartParam::KIND_MACD, 0, kLast); },
         {{{result(macd, 2)}, p.m_crMacd[0], PEN_SOLID, 1}, {{result(macd, 3)}, p.m_crMacd[1], PEN_SOLID, 1}}},
        {"Bollinger", CChartViewData::PANE_PRICE, [&] { m_view->DrawBollinger(m_rec, 0, kLast); },
         {{{result(bb, 0)}, p.m_crBolingerAve, PEN_SOLID, 1},
          {{result(bb, 1), result(bb, 2)}, p.m_crBolinger[0], PEN_DOT, 1},
          {{result(bb, 3), result(bb, 4)}, p.m_crBolinger[1], PEN_DOT, 1},
          {{result(bb, 5), result(bb, 6)}, p.m_crBolinger[2], PEN_SOLID, 1}}},
        {"pivot", CChartViewData::PANE_PRICE, [&] { m_view->DrawPivot(m_rec, 0, kLast); },
         {{{result(pivot, 0)}, p.m_crPivot[0], PEN_SOLID, 1}, {{result(pivot, 1)}, p.m_crPivot[1], PEN_SOLID, 1},
          {{result(pivot, 2)}, p.m_crPivot[2], PEN_SOLID, 1}, {{result(pivot, 3)}, p.m_crPivot[3], PEN_SOLID, 1},
          {{result(pivot, 4)}, p.m_crPivot[4], PEN_SOLID, 1}, {{result(pivot, 5)}, p.m_crPivot[5], PEN_SOLID, 1}}},
        {"Ichimoku", CChartViewData::PANE_PRICE, [&] { m_view->DrawIchimoku(m_rec, 0, kLast); },
         {{{result(ichimoku, 0)}, p.m_crTenkan, PEN_SOLID, bold},
          {{result(ichimoku, 1)}, p.m_crKijyun, PEN_SOLID, bold},
          {{result(ichimoku, 3)}, p.m_crSpan1, PEN_SOLID, 1},
          {{result(ichimoku, 4)}, p.m_crSpan2, PEN_SOLID, 1},
          {{result(ichimoku, 5)}, p.m_crTiko, PEN_SOLID, bold}}},
        {"moving averages", CChartViewData::PANE_PRICE, [&] { m_view->DrawMovingAverages(m_rec, 0, kLast); },
         {{{out([&](CHistQuotes2& q, Series& s) { return q.CalMA(s, 0, kLast, cur.m_nIdouTerm[0]); })}, p.m_crIdou[0], PEN_SOLID, 1},
          {{out([&](CHistQuotes2& q, Series& s) { return q.CalMA(s, 0, kLast, cur.m_nIdouTerm[1]); })}, p.m_crIdou[1], PEN_SOLID, 1},
          {{out([&](CHistQuotes2& q, Series& s) { return q.CalMA(s, 0, kLast, cur.m_nIdouTerm[2]); })}, p.m_crIdou[2], PEN_SOLID, 1}}},
    };
    // Turns x back into a bar index and compares that bar's value, mapped to a y, with the point.
    // The limit is the length of the series and not the last bar, since pivot and the Ichimoku
    // spans run past the end of the quotes. The tolerance allows for rounding in floating point.
    const auto onSeries = [&](int pane, const Series& s, double x, double y) {
        const int bar = m_view->BarFromX(static_cast<long long>(x));
        return bar >= 0 && static_cast<size_t>(bar) < s.size() && std::fabs(m_view->ValueToYD(pane, s[size_t(bar)]) - y) < 1e-6;
    };
    for (const auto& stage : kStages) {
        m_rec.m_prims.clear();
        stage.draw();
        for (const auto& [series, colour, style, width] : stage.elements) {
            int nLines = 0, nOff = 0, nWrongPen = 0;
            for (const Prim& line : m_rec.Of(Prim::LINE)) {
                if (line.pen.colour != colour)
                    continue;
                ++nLines;
                nWrongPen += line.pen.style != style || line.pen.width != width;
                const bool on = std::any_of(series.begin(), series.end(), [&](const Series& s) {
                    // Both ends must lie on the same series. Testing them separately would accept
                    // a line running from an upper band to the lower band of the same colour.
                    return onSeries(stage.pane, s, line.rc.left, line.rc.top) && onSeries(stage.pane, s, line.rc.right, line.rc.bottom);
                });
                // Counting mismatches and checking once per element gives one message for a broken
                // stage, not one for each segment.
                nOff += !on;
            }
            const std::string what = std::string(stage.what) + " colour " + std::to_string(colour);
            // Guards the two zero counts that follow, which would hold trivially if the element
            // had not been drawn.
            EXPECT_GT(nLines, 20) << what;
            EXPECT_EQ(nOff, 0) << what;
            EXPECT_EQ(nWrongPen, 0) << what;
        }
    }
}

TEST_F(ChartDrawTest, FailingIndicatorsDrawNothing)
{
    AddRising(10);   // fewer bars than DMI's terms need
    m_view->m_rcOpt[0] = {10, 300, 2000, 400};
    // The loop runs over the integers between the two constants, so it relies on the indicator
    // kinds being numbered from KIND_RCI up to KIND_MACD.
    for (int kind = CChartParam::KIND_RCI; kind <= CChartParam::KIND_MACD; ++kind)
        m_view->DrawIndicator(m_rec, 0, kind, 0, 9);
    for (const Prim& p : m_rec.m_prims)
        EXPECT_NE(p.kind, Prim::FILL);
    m_rec.m_prims.clear();
    m_doc->m_param.m_dwRsi = 0;   // both RSI lines off
    // Now there are enough bars for RSI, so it is the cleared switches that keep the record empty
    // and not a shortage of data.
    AddRising(100);
    m_view->DrawRsi(m_rec, 0, 0, 99);
    EXPECT_TRUE(m_rec.m_prims.empty());
}

TEST_F(ChartDrawTest, VolumeBarsOfSharesOrTradedValue)
{
    AddBar(Day(2024, 1, 4), 1, 1, 1, 100, 3'000'000'000LL);   // beyond int32
    AddBar(Day(2024, 1, 5), 1, 1, 1, 100, 0);                 // skipped
    // The volume scale is set by hand, so the expected heights follow directly from 0 to 6e9
    // spread over the 100 pixels between y = 400 and y = 500.
    m_doc->m_dVolScaleMin = 0;
    m_doc->m_dVolScaleMax = 6e9;
    m_view->m_rcVolume = {10, 400, 1000, 500};
    m_view->DrawVolumeBars(m_rec, 0, 1);
    std::vector<Prim> bars = m_rec.Of(Prim::RECTANGLE);
    ASSERT_EQ(bars.size(), 1u);
    // The rectangle is recorded from the base line up to the value, so bottom holds the smaller y
    // and top stays at 500.
    EXPECT_EQ(bars[0].rc.bottom, 450);   // half the scale
    EXPECT_EQ(bars[0].rc.top, 500);
    m_rec.m_prims.clear();
    m_doc->m_param.m_nVolMode = 1;   // traded value: 3e9 * 100 / 1000 = 3e8
    m_view->DrawVolumeBars(m_rec, 0, 1);
    bars = m_rec.Of(Prim::RECTANGLE);
    ASSERT_EQ(bars.size(), 1u);
    // 3e8 of 6e9 is a twentieth of the scale, which is 5 of the 100 pixels, so the bar ends at 500
    // - 5.
    EXPECT_EQ(bars[0].rc.bottom, 495);
}

TEST_F(ChartDrawTest, DrawnObjectsFollowTheirIndicatorToItsArea)
{
    AddRising(50);
    m_view->m_rcOpt[0] = {10, 300, 2000, 400};
    m_doc->m_param.SetAreaKind(0, CChartParam::KIND_RSI);
    CDrawLineData line;
    // The line remembers area 2 although RSI now sits in area 0. Its kind decides where it is
    // drawn, and drawing it updates the stored pane to match.
    line.m_nPane = 2;
    line.m_nKind = CChartParam::KIND_RSI;
    line.m_nStartBar = 5;
    line.m_nEndBar = 20;
    line.m_dStartValue = 50;
    line.m_dEndValue = 50;
    m_doc->m_lines.push_back(line);
    m_view->DrawDrawnObjects(m_rec, 0, CChartParam::KIND_RSI, 0, 49);
    ASSERT_EQ(m_rec.Of(Prim::LINE).size(), 1u);
    EXPECT_EQ(m_doc->m_lines.front().m_nPane, 0);
    EXPECT_EQ(m_rec.Of(Prim::LINE)[0].rc.top, 350);   // RSI 0..100 in area 0
    m_rec.m_prims.clear();
    // The line is now stored for area 0, the area being drawn, so only the difference in kind can
    // keep it out.
    m_view->DrawDrawnObjects(m_rec, 0, CChartParam::KIND_RCI, 0, 49);   // another kind
    EXPECT_TRUE(m_rec.m_prims.empty());
}

TEST_F(ChartDrawTest, ScriptPensDrawTheirPatterns)
{
    AddRising(20);
    m_doc->m_param.m_nCandleWidth = 5;
    SetPriceScale(0, 200, 50);
    auto pen = std::make_unique<CStdPenData>();
    pen->m_nArea = CChartViewData::PANE_PRICE;
    pen->m_nWidth = 8;
    pen->m_nRop = ROP_MASKPEN;
    pen->m_bars.resize(20);
    // Bars 8 to 14 have a first value, no second value and their own index as colour. The flag is
    // 0 for bars 10 to 12, and the entries left by resize are not flagged, so the drawn line
    // starts at 8 and ends at 14.
    for (int b = 8; b < 15; ++b)
        pen->m_bars[b] = {100.0 + b, NO_VALUE_MARK, b >= 10 && b <= 12 ? 0 : 1, CanvasColour(b)};
    m_doc->m_pens.m_std[0] = std::move(pen);
    m_view->DrawScriptSeries(m_rec, CChartViewData::PANE_PRICE, 0, 19);
    std::vector<Prim> lines = m_rec.Of(Prim::LINE);
    ASSERT_EQ(lines.size(), 3u);   // 8-9, 9-13 (bridging the unflagged bars), 13-14
    EXPECT_EQ(lines[1].rc.left, double(m_view->BarCenterX(9)));
    EXPECT_EQ(lines[1].rc.right, double(m_view->BarCenterX(13)));
    // A segment takes the colour of the bar where it ends, 13 here, not of bar 9 where it starts.
    EXPECT_EQ(lines[1].pen.colour, 13u);
    EXPECT_EQ(lines[1].pen.width, 5);   // never wider than a candle
    EXPECT_EQ(lines[1].rop, ROP_MASKPEN);

    // This refers to the object owned by m_std[0], so it must not be used after the reset further
    // down.
    CStdPenData& std0 = *m_doc->m_pens.m_std[0];
    m_rec.m_prims.clear();
    std0.m_nPattern = CStdPenData::PATTERN_BAR;   // data 2 unset: nothing
    m_view->DrawScriptSeries(m_rec, CChartViewData::PANE_PRICE, 0, 19);
    EXPECT_TRUE(m_rec.Of(Prim::LINE).empty());
    std0.m_nPattern = CStdPenData::PATTERN_FULL_BAR;   // every flagged bar, pane high
    // The record needs no clearing here because the previous draw left no lines in it. The four
    // flagged bars are 8, 9, 13 and 14, and the lines span the pane from 300 to 100 whatever the
    // bars' values are.
    m_view->DrawScriptSeries(m_rec, CChartViewData::PANE_PRICE, 0, 19);
    lines = m_rec.Of(Prim::LINE);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rc.top, 300);
    EXPECT_EQ(lines[0].rc.bottom, 100);

    m_rec.m_prims.clear();
    // A pen with area -1 belongs to no pane and is skipped, and the pen in the next slot must
    // still be drawn.
    auto hidden = std::make_unique<CLinePenData>();
    hidden->m_nArea = -1;
    m_doc->m_pens.m_line[0] = std::move(hidden);
    auto shown = std::make_unique<CLinePenData>();
    shown->m_nArea = CChartViewData::PANE_PRICE;
    // The ends lie billions of bars outside the chart, so the line has to be handled without
    // overflowing a pixel coordinate, and one line must still come out.
    shown->m_dX1 = -2e9;
    shown->m_dX2 = 2e9;
    shown->m_nWidth = 99;
    m_doc->m_pens.m_line[1] = std::move(shown);
    // With the bar pen gone, the single line counted below can only come from the line pen.
    m_doc->m_pens.m_std[0].reset();
    m_view->DrawScriptSeries(m_rec, CChartViewData::PANE_PRICE, 0, 19);
    lines = m_rec.Of(Prim::LINE);
    ASSERT_EQ(lines.size(), 1u);
    // The requested width of 99 is limited to 15. The rop was not set on this pen, so ROP_COPYPEN
    // is its default.
    EXPECT_EQ(lines[0].pen.width, 15);
    EXPECT_EQ(lines[0].rop, ROP_COPYPEN);
}

TEST_F(ChartDrawTest, TradesOnlyAtTheirBars)
{
    AddRising(20);
    SetPriceScale(0, 300, 50);
    m_doc->m_bTradeFound = true;
    // The trade lists run in parallel, one index per trade. The first date is five days after the
    // first bar and matches bar 5, while the second lies before all bars and must leave no mark of
    // either sort.
    m_doc->m_pTradeDate = {CDateTime(CDateTime(2020, 1, 1).GetDate() + 5), CDateTime(2019, 5, 5)};
    m_doc->m_pTradePrice = {104, 104};
    m_doc->m_pTradeKind = {0, 1};
    m_view->DrawTradeMarks(m_rec, 0, 19);
    // Both stages write to the same record without a clear between them, so the counts of one line
    // and one fill cover the two together.
    m_view->DrawTradeStrip(m_rec, 0, 19);
    ASSERT_EQ(m_rec.Of(Prim::LINE).size(), 1u);
    EXPECT_EQ(m_rec.Of(Prim::LINE)[0].pen.colour, m_doc->m_param.m_crPortBuy);
    ASSERT_EQ(m_rec.Of(Prim::FILL).size(), 1u);
    EXPECT_EQ(m_rec.Of(Prim::FILL)[0].rc.left, double(m_view->BarLeftX(5)));
}

// Every stage on data built to break arithmetic: nothing may divide by zero, overflow or read
// outside an array (the sanitizer build runs this too).
TEST_F(ChartDrawTest, HostileChartDrawsSafely)
{
    AddBar(Day(2024, 1, 4), 0, 0, 0, 0, 3'000'000'000LL);
    AddBar(Day(2024, 1, 5), 0, 100, 90, 95, 5'000'000'000LL);
    AddBar(CDateTime::Invalid(), 1e300, 1e308, -1e308, 1e-300, INT64_MAX);
    CChartDocData& doc = *m_doc;
    CChartParam& param = doc.m_param;
    for (int area = 0; area < 4; ++area)
        param.SetAreaKind(area, static_cast<unsigned>(area * 2 + 1));
    param.Cur().m_Rci = {5, 5, 0};   // max = min, no step
    param.m_dwLine = 7;
    doc.m_dScaleMin = doc.m_dScaleMax = 0;   // a script's range of 0, 0
    doc.m_dVolScaleMax = 0;
    doc.m_bCmp[0] = 1;
    doc.m_pCmpQuotes[0] = std::make_unique<CHistQuotes2>();   // anchor close 0: no line values
    doc.m_pCmpQuotes[0]->m_work[0].assign(3, NO_VALUE_MARK);
    // A base bar before the start of the chart, so it cannot be used as an index without a range
    // check.
    doc.m_nCmpBase = -5;
    doc.m_nRegistGroup = 3;
    doc.m_dRegistVal[0] = NAN;
    doc.m_bTradeFound = true;
    doc.m_pTradeDate = {CDateTime::Invalid()};
    doc.m_pTradePrice = {1};
    doc.m_pTradeKind = {1, 0, 1};   // longer than the other lists
    CDrawLineData line;
    // The start lies after the end, and the distance between these two does not fit in an int.
    line.m_nStartBar = INT_MAX;
    line.m_nEndBar = INT_MIN;
    line.m_dStartValue = 1e308;
    doc.m_lines.push_back(line);
    CDrawTextData text;
    text.m_nBar = INT_MAX - 1;
    text.m_nWidth = INT_MAX;
    text.m_font.lfHeight = 1'000'000;
    text.m_strText = "x";
    // push_back stores a copy, so the changes that follow affect only the second text. The first
    // sits at the far end of the int range, where adding its width to its bar would overflow, and
    // the second is on screen with a filled background of the same huge size.
    doc.m_texts.push_back(text);
    text.m_nBar = 0;
    text.m_nBackMode = CDrawTextData::BACK_FILLED;
    doc.m_texts.push_back(text);
    doc.m_bScriptOn = true;
    doc.m_bScriptDrawn = true;
    doc.m_bAreaByScript[1] = true;
    auto pen = std::make_unique<CLinePenData>();
    pen->m_nArea = 1;
    pen->m_dX1 = 2e9;
    pen->m_dX2 = -2e9;
    pen->m_dValue1 = 1e300;
    doc.m_pens.m_line[0] = std::move(pen);
    auto stdPen = std::make_unique<CStdPenData>();
    stdPen->m_nArea = CChartViewData::PANE_PRICE;
    stdPen->m_nWidth = -3;
    // One entry for a chart of three bars, so the drawing range reaches past the end of the pen's
    // data.
    stdPen->m_bars.assign(1, {1e308, -1e308, 1, 0});
    doc.m_pens.m_std[0] = std::move(stdPen);

    for (const int candle : {1, 4, 15}) {
        param.m_nCandleWidth = candle;
        // Zero and 40 leave little or no room for the panes, which puts areas of zero or negative
        // height into the scale arithmetic.
        for (const int height : {0, 40, 700}) {
            // The canvas is kept at least one pixel high, while the view is still told that the
            // height is 0.
            CPixelCanvas picture(300, std::max(height, 1));
            m_view->RecalcLayout(height, picture);
            m_view->OnDraw(picture, {0, 300, height});
            // A scroll of -50 starts left of the first bar, and 1LL << 40 in the next call lies
            // far beyond what a 32-bit pixel position can hold.
            m_view->OnDraw(picture, {-50, 300, height});
            m_view->OnDraw(m_rec, {1LL << 40, 300, height});
        }
    }
    // There is no result to compare: getting here without a crash or a sanitizer report is the
    // test.
    SUCCEED();
}

}  // namespace
