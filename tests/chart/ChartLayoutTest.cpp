/*
 * Checks the chart view's layout arithmetic: font size, label column, scroll width, pane stacking,
 * and the conversions between bars, values and pixels. Each test puts parameters, quotes or a
 * scale into the shared document and view, makes the view compute, and compares the result with
 * numbers worked out by hand. Results that the view stores, such as its rectangles and label
 * width, change only through RecalcLayout or LayoutPanes, so inputs must be set before those
 * calls. The conversion functions are called directly and follow a changed candle width or price
 * scale at once. The recording canvas supplies the text widths, which keeps the pixel counts
 * predictable.
 */
#include "ChartViewFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// GoogleTest builds a new object for each test, so changes to the document or view don't carry
// over. Protected inheritance still lets the test bodies use the fixture's members by name.
class ChartLayoutTest : public ::testing::Test, protected zbtest::CChartViewFixture {};

TEST_F(ChartLayoutTest, FontSizeFollowsTheClientHeight)
{
    // The expected sizes fit height / 30 held within 6 to 11: 300 gives 10, 330 gives 11, 600
    // would give 20 and is held to 11, and 179 stays at the minimum.
    const struct {
        int height, point;
    } cases[] = {{300, 10}, {100, 6}, {600, 11}, {0, 6}, {179, 6}, {330, 11}};
    for (const auto& c : cases) {
        m_view->RecalcLayout(c.height, m_rec);
        EXPECT_EQ(m_doc->m_nChartFontSize, c.point) << c.height;
    }
    // Printing goes beyond the screen limit of 11: the same height of 300 now gives 16 instead of
    // 10.
    m_doc->m_bPrinting = true;
    m_view->RecalcLayout(300, m_rec);
    EXPECT_EQ(m_doc->m_nChartFontSize, 16);
}

TEST_F(ChartLayoutTest, PlotAndScrollWidthFromBarsAndLabels)
{
    AddRising(100);
    m_doc->m_param.m_nCandleWidth = 5;
    m_doc->m_dScaleMax = 250;
    m_doc->m_param.SetDispIchimoku(true, 50);
    m_doc->m_param.SetDispPivot(true, 40);
    m_view->RecalcLayout(300, m_rec);   // 10 points: cells 14 high, 7 wide a byte
    EXPECT_EQ(m_view->m_nTextHeight, 15);
    EXPECT_EQ(m_view->m_rcPlot.top, 7);
    // 285 is the height of 300 less one text row of 15.
    EXPECT_EQ(m_view->m_rcPlot.bottom, 285);
    // " 250", the volume maximum " 0" and RCI's " 100" / " -100" in area 0: the widest is
    // five bytes.
    EXPECT_EQ(m_view->m_nLabelWidth, 35);
    // Pivot and Ichimoku on: room for the spans 25 bars beyond the last bar.
    EXPECT_EQ(m_view->m_nScrollWidth, 35 + 10 + 5 * (100 + 25 + 2));
    // The scroll width is 680, so the plot ends at 645 and the label column fills the last 35
    // pixels.
    EXPECT_EQ(m_view->m_rcPlot.right, m_view->m_nScrollWidth - 35);

    // CalcScrollWidth takes no canvas and so works with the label width of 35 found above. Without
    // the 25 bars of room it gives 555, and without quotes the two spare bars still leave 55.
    m_doc->m_param.SetDispIchimoku(false, 50);
    m_doc->m_param.SetDispPivot(false, 40);
    EXPECT_EQ(m_view->CalcScrollWidth(), 35 + 10 + 5 * 102);
    m_doc->m_quotes.m_dqQuote.clear();
    EXPECT_EQ(m_view->CalcScrollWidth(), 35 + 10 + 5 * 2);
    m_doc->m_dScaleMax = 1.5;   // small prices show five decimals: " 1.50000"
    EXPECT_EQ(m_view->CalcLabelWidth(m_rec), 8 * 7);
}

// A long history whose wildest bars lie far from the newest: the label column is as wide as the
// widest label of the scale each shown area takes over every bar, whatever the indicator, and
// the labels of the oldest and the newest bars fit it.
TEST_F(ChartLayoutTest, LabelColumnOfALongHistoryHoldsTheAreaScalesOfEveryBar)
{
    constexpr int kBars = 30000;
    for (int i = 0; i < kBars; ++i) {
        // Only bars 2001 to 2399 swing widely, with closes between about 120 and 1920. The others
        // stay within 1000 to 1040, so a scale fitted to the newest bars alone would miss the
        // extremes.
        const double swing = i > 2000 && i < 2400 ? 0.9 : 0.02;
        const double c = 1000 * (1 + swing * std::sin(i / 7.0)) + 20;
        AddBar(CDateTime(CDateTime(1930, 1, 1).GetDate() + i), c, c + 5, c - 5, c, 1000 + (i * 7919) % 5000);
    }
    m_doc->m_dScaleMax = 50;   // labels narrower than any area's
    CChartParam& param = m_doc->m_param;
    // With area 0 off, area 2 is the one indicator area that can widen the label column.
    param.SetAreaKind(0, CChartParam::KIND_NONE);
    const struct {
        int kind, vrOption = 0;
    } cases[] = {{CChartParam::KIND_RCI}, {CChartParam::KIND_RSI},    {CChartParam::KIND_PHY},
                 {CChartParam::KIND_STC}, {CChartParam::KIND_KAIRI},  {CChartParam::KIND_VR, 0},
                 {CChartParam::KIND_VR, 1}, {CChartParam::KIND_VR, 2}, {CChartParam::KIND_DMI},
                 {CChartParam::KIND_MACD}};
    constexpr int kWidth = 600, kHeight = 400;
    const int last = kBars - 1;
    for (const auto& c : cases) {
        param.SetAreaKind(2, c.kind);
        param.Cur().m_nVrCalOpt = c.vrOption;
        // The layout has to follow the change of kind and option, because the stored label width
        // is compared below.
        m_view->RecalcLayout(kHeight, m_rec);
        // Today's rule: the price and volume maxima, and each shown area's own scale and the
        // one it takes over all bars.
        const SCanvasFont font = m_view->ChartFont();
        const auto width = [&](double v) { return m_rec.TextWidth(" " + CChartViewData::IntText(v), font); };
        int expected = std::max(width(m_doc->GetScaleMax(CChartViewData::PANE_PRICE)),
                                width(m_doc->GetScaleMax(CChartViewData::PANE_VOLUME)));
        const CChartViewData::SAreaScale whole = m_view->FitAreaScale(2, 0, last);
        expected = std::max({expected, width(whole.max), width(whole.min), width(m_view->ScaleMax(2)),
                             width(m_view->ScaleMin(2))});
        EXPECT_EQ(m_view->m_nLabelWidth, expected) << c.kind << " " << c.vrOption;
        // The first position puts bar 2100, amid the wild bars, at the left edge; the second shows
        // the newest bars at the right end.
        for (const long long scroll : {m_view->BarLeftX(2100), static_cast<long long>(m_view->m_nScrollWidth - kWidth)}) {
            m_rec.m_prims.clear();
            m_view->OnDraw(m_rec, {scroll, kWidth, kHeight});
            // The scale is read after OnDraw, so the labels measured belong to the scale in force
            // for this scroll position.
            for (double v : {m_view->ScaleMax(2), m_view->ScaleMin(2)})
                EXPECT_LE(width(v), m_view->m_nLabelWidth) << c.kind << " " << c.vrOption << " " << scroll;
        }
    }
}

TEST_F(ChartLayoutTest, PaneHeightsStackUpFromThePlotBottom)
{
    m_view->m_rcPlot = {10, 0, 500, 400};
    // 12 % of 400 is 48, so the volume pane takes 352..400, area 0 takes 304..352 and the price
    // pane keeps the remaining 304 pixels.
    m_view->LayoutPanes();   // defaults: area 0 and volume at 12 %
    EXPECT_EQ(m_view->m_rcVolume.Height(), 48);
    EXPECT_EQ(m_view->m_rcVolume.bottom, 400);
    EXPECT_EQ(m_view->m_rcOpt[0].Height(), 48);
    EXPECT_EQ(m_view->m_rcOpt[0].bottom, 352);
    EXPECT_EQ(m_view->m_rcPrice.top, 0);
    EXPECT_EQ(m_view->m_rcPrice.Height(), 304);
    EXPECT_FALSE(m_view->TakeAreaResetNotice());

    // Area 2 shown at 10 %: it sits between area 0 and the volume pane.
    m_doc->m_param.SetAreaKind(2, CChartParam::KIND_RSI);
    // The ratio comes first and the area second, the reverse of SetAreaKind. The 40 pixels of area
    // 2 push area 0 up to end at 312 and the price pane to end at 264.
    m_doc->m_param.SetAreaRatio(10, 2);
    m_view->LayoutPanes();
    EXPECT_EQ(m_view->m_rcOpt[2].bottom, 352);
    EXPECT_EQ(m_view->m_rcOpt[2].Height(), 40);
    EXPECT_EQ(m_view->m_rcOpt[0].bottom, 312);
    EXPECT_EQ(m_view->m_rcPrice.bottom, 264);
}

TEST_F(ChartLayoutTest, TooManyPanesGoBackToTheDefaultsUnlessTheBorderIsDragged)
{
    m_view->m_rcPlot = {10, 0, 500, 400};
    CChartParam& param = m_doc->m_param;
    for (int area = 0; area < 4; ++area) {
        param.SetAreaKind(area, CChartParam::KIND_RCI);
        param.SetAreaRatio(20, area);
    }
    // Five panes at 20 % use up the whole plot and leave the price pane no height.
    param.SetVolRatio(20);

    // During a border drag the ratios must stay as the user is setting them, even with the price
    // pane squeezed to nothing.
    m_view->m_bSizingFrame = true;
    m_view->LayoutPanes();
    EXPECT_EQ(param.GetAreaRatio(0), 20);
    EXPECT_EQ(m_view->m_rcOpt[0].top, 0);
    EXPECT_EQ(m_view->m_rcPrice.Height(), 0);
    EXPECT_FALSE(m_view->TakeAreaResetNotice());

    m_view->m_bSizingFrame = false;
    m_view->LayoutPanes();
    // Only the ratios go back. All four areas stay shown, so five panes of 48 pixels leave 160 for
    // the price pane.
    EXPECT_EQ(param.GetAreaRatio(0), 12);
    EXPECT_EQ(param.GetVolRatio(), 12);
    EXPECT_EQ(m_view->m_rcPrice.Height(), 400 - 5 * 48);
    EXPECT_TRUE(m_view->TakeAreaResetNotice());
    EXPECT_FALSE(m_view->TakeAreaResetNotice());   // told once
}

TEST_F(ChartLayoutTest, BarsAndXConvertBothWays)
{
    // Bar 0 starts at x 10 and the division truncates toward zero: at width 5, x 7 gives -3 / 5 =
    // 0, while x 4 gives -6 / 5 = -1. A little space left of the first bar therefore still counts
    // as bar 0.
    const struct {
        int width;
        long long x;
        int bar;
    } fromX[] = {{5, 10, 0}, {5, 14, 0}, {5, 15, 1}, {5, 7, 0}, {5, 4, -1}, {4, 50, 10}, {1, 10 + 6000, 6000}};
    for (const auto& c : fromX) {
        m_doc->m_param.m_nCandleWidth = c.width;
        EXPECT_EQ(m_view->BarFromX(c.x), c.bar) << c.width << " " << c.x;
    }
    // The centre is the left edge plus half the width rounded down, 10 + 5 / 2 = 12. The INT_MAX
    // row needs 64-bit arithmetic, as 15 times that bar number doesn't fit an int.
    const struct {
        int width;
        long long bar, left, center;
    } toX[] = {{5, 0, 10, 12}, {4, 0, 10, 12}, {4, 3, 22, 24}, {15, INT_MAX, 15LL * INT_MAX + 10, 15LL * INT_MAX + 17}};
    for (const auto& c : toX) {
        m_doc->m_param.m_nCandleWidth = c.width;
        EXPECT_EQ(m_view->BarLeftX(c.bar), c.left);
        EXPECT_EQ(m_view->BarCenterX(c.bar), c.center);
    }
    m_doc->m_param.m_nCandleWidth = 5;
    // The result is relative to the scrolled view again: 102 - 100 = 2.
    EXPECT_EQ(m_view->SnapToBarCenter(3, 100), 2);   // x 103 is bar 18, centre 102
    // A width of 0 acts like 1 here, so x 12 is bar 2.
    m_doc->m_param.m_nCandleWidth = 0;              // never divides by zero
    EXPECT_EQ(m_view->BarFromX(12), 2);
}

TEST_F(ChartLayoutTest, ValuesAndYConvertBothWays)
{
    // The scale 100..200 spans y 300 up to 100, two pixels a unit. The pixel offset is truncated
    // before it is subtracted: 125.9 gives 51.8, cut to 51, hence 249. Values outside the scale
    // are extrapolated, and a result too large for an int is held at its limit.
    SetPriceScale(100, 200, 25);
    const struct {
        double value;
        int y;
    } cases[] = {{100, 300}, {200, 100}, {150, 200}, {125.9, 249}, {0, 500}, {1e300, INT_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(m_view->ValueToY(CChartViewData::PANE_PRICE, c.value), c.y) << c.value;
    EXPECT_EQ(m_view->ValueToY(CChartViewData::PANE_NONE, 150), 0);
    EXPECT_DOUBLE_EQ(m_view->YToValue(200, CChartViewData::PANE_PRICE), 150);
    EXPECT_DOUBLE_EQ(m_view->YToValue(100, CChartViewData::PANE_PRICE), 200);

    // Degenerate scales are widened; NaN and infinities still give a finite place.
    const struct {
        double lo, hi;
    } bad[] = {{0, 0}, {5, 5}, {7, 3}, {NAN, NAN}, {0, INFINITY}, {-INFINITY, 1}};
    for (const auto& b : bad) {
        SetPriceScale(b.lo, b.hi, 0);
        EXPECT_TRUE(std::isfinite(m_view->ValueToYD(CChartViewData::PANE_PRICE, 1.0))) << b.lo << " " << b.hi;
        EXPECT_TRUE(std::isfinite(m_view->YToValue(150, CChartViewData::PANE_PRICE)));
    }
    // An empty scale is widened so that its low value keeps its place at the pane's bottom, y 300.
    SetPriceScale(0, 0, 0);
    EXPECT_EQ(m_view->ValueToY(CChartViewData::PANE_PRICE, 0), 300);
}

TEST_F(ChartLayoutTest, PanesByPointAndNumber)
{
    m_view->m_rcPlot = {10, 0, 500, 400};
    m_view->LayoutPanes();
    // Panes 0 to 3 are the option areas, 4 is the price pane, 5 the volume pane and -1 none. Top
    // edges belong to a pane and bottom edges don't: y 303 is still price, y 304 is area 0, and x
    // 500 and y 400 lie outside.
    const struct {
        long long x, y;
        int pane;
    } cases[] = {{100, 10, 4}, {100, 303, 4}, {100, 304, 0}, {100, 360, 5}, {5, 10, -1}, {500, 10, -1}, {100, 400, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(m_view->HitTestPane(c.x, c.y), c.pane) << c.x << "," << c.y;
    EXPECT_TRUE(m_view->GetPaneRect(6).IsEmpty());
    EXPECT_TRUE(m_view->GetPaneRect(-1).IsEmpty());
    m_doc->m_param.m_crBackOpt[2] = 0x123456;
    EXPECT_EQ(m_view->GetPaneBackColour(2), 0x123456u);
    // A number that names no pane falls back to the chart's general background colour.
    EXPECT_EQ(m_view->GetPaneBackColour(9), m_doc->m_param.m_crBack);
    EXPECT_EQ(CChartViewData::DayOfWeekText(1), "(日)");
    EXPECT_EQ(CChartViewData::DayOfWeekText(7), "(土)");
    // Days run from 1 for Sunday to 7 for Saturday; the numbers just outside give an empty text.
    EXPECT_EQ(CChartViewData::DayOfWeekText(0), "");
    EXPECT_EQ(CChartViewData::DayOfWeekText(8), "");
}

}  // namespace
