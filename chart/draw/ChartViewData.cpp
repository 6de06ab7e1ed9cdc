/*
 * Turns a client height and the document's settings into the chart's geometry, and converts
 * between bars and x and between values and y. RecalcLayout comes first: it measures text, sets
 * the plot rectangle and has LayoutPanes stack the shown panes. The converters then combine those
 * stored rectangles with each pane's current scale. They work in strip coordinates, so a device x
 * needs the scroll position added; SnapToBarCenter does that itself.
 */
#include "chart/draw/ChartViewData.h"

#include "app/model/ZembraxAppCore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>

namespace {

// A double truncated toward zero into int, clamped; NaN gives 0.
int TruncInt(double v)
{
    if (std::isnan(v))
        return 0;
    // Both int limits are exact as doubles, so clamping before the cast keeps it defined even for
    // infinities.
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(v), lo, hi));
}

}  // namespace

CChartViewData::CChartViewData(CChartDocData& doc) : m_pDoc(&doc) {}

std::string CChartViewData::IntText(double v)
{
    // Just below the int64 maximum of about 9.22e18, so the cast below cannot overflow.
    constexpr double lim = 9.2e18;
    const double t = std::isnan(v) ? 0.0 : std::clamp(std::trunc(v), -lim, lim);
    return CZembraxAppCore::AddComma64(static_cast<int64_t>(t));
}

int CChartViewData::CandleWidth() const
{
    // At least 1, because BarFromX divides by this width.
    return std::clamp(m_pDoc->m_param.m_nCandleWidth, 1, 100);
}

SCanvasFont CChartViewData::ChartFont() const
{
    SCanvasFont font;
    font.face = m_pDoc->m_strChartFont;
    font.point = std::clamp(m_pDoc->m_nChartFontSize, 1, 72);
    return font;
}

// ---- layout

void CChartViewData::RecalcLayout(int nClientHeight, CCanvas& measure)
{
    {
        // A running script sets the areas it draws in and their scales meanwhile: the labels'
        // width and the panes are taken from one consistent state of them.
        std::lock_guard<std::mutex> scriptLock(m_pDoc->m_scriptMutex);
        m_nClientHeight = nClientHeight;
        // The size must be stored before ChartFont reads it. On screen it is a thirtieth of the
        // height within 6 to 11: a height of 240 gives 8.
        m_pDoc->m_nChartFontSize = m_pDoc->m_bPrinting ? kPrintPoint : std::clamp(nClientHeight / 30, 6, 11);
        const STextMetrics tm = measure.Metrics(ChartFont());
        m_nTextHeight = tm.height - tm.internalLeading + 1;
        // Must precede CalcScrollWidth, which adds the label width to the strip; taking it off
        // again leaves the plot ending where the bar slots end.
        m_nLabelWidth = CalcLabelWidth(measure);
        m_nLeftMargin = kLeftMargin;
        m_rcPlot.left = kLeftMargin;
        m_rcPlot.top = m_nTextHeight / 2;
        m_rcPlot.right = CalcScrollWidth() - m_nLabelWidth;
        m_rcPlot.bottom = nClientHeight - m_nTextHeight;
        LayoutPanes();
    }
    m_pDoc->SetScriptLayout(m_rcPlot.left, m_rcPlot.right);
}

int CChartViewData::CalcLabelWidth(CCanvas& measure)
{
    const SCanvasFont font = ChartFont();
    int widest = 0;
    // The leading blank is measured too, so the column is one blank wider than its widest number.
    auto take = [&](const std::string& text) { widest = std::max(widest, measure.TextWidth(" " + text, font)); };
    const double priceMax = m_pDoc->GetScaleMax(PANE_PRICE);
    if (priceMax <= 2) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.5f", priceMax);
        take(buf);
    } else {
        take(IntText(priceMax));
    }
    if (IsVolumeShown())
        take(IntText(m_pDoc->GetScaleMax(PANE_VOLUME)));
    // An indicator's labels fit wherever the chart is scrolled: its scale fitted to every bar.
    for (int area = 3; area >= 0; --area) {
        if (!IsAreaShown(area))
            continue;
        const SAreaScale whole = WholeAreaScale(area);
        // Minimums count as well: -100 can be wider than 50.
        for (double v : {whole.max, whole.min, ScaleMax(area), ScaleMin(area)})
            take(IntText(v));
    }
    return widest;
}

int CChartViewData::CalcScrollWidth()
{
    const CChartParam& param = m_pDoc->m_param;
    const int p = param.IsDispPivot(40) ? 1 : 0;
    // The cloud reaches beyond the last bar, so the strip gets that many extra slots. With 100
    // bars, a term of 26, candle width 5 and label width 40, the width is 40 + 10 + 5 * (100 + 25
    // + 2) = 685.
    const int k = param.IsDispIchimoku(50) ? std::max(param.Cur().m_nSenkoTerm - 1, 0) : 0;
    const long long slots = static_cast<long long>(m_pDoc->m_quotes.m_dqQuote.size()) + std::max(p, k) + 2;
    const long long width = m_nLabelWidth + kLeftMargin + CandleWidth() * slots;
    // A strip beyond int cannot be scrolled; no series comes near it.
    m_nScrollWidth = static_cast<int>(std::min<long long>(width, std::numeric_limits<int>::max() / 2));
    return m_nScrollWidth;
}

int CChartViewData::PaneHeight(double ratio, int height) const
{
    // The ratio is a percentage of the plot height: 20 of 333 gives 66.
    return TruncInt(ratio * height / 100);
}

void CChartViewData::LayoutPanes()
{
    CChartParam& param = m_pDoc->m_param;
    const int h = m_rcPlot.bottom - m_rcPlot.top;
    auto freeHeight = [&] {
        int free = h;
        for (int area = 0; area < 4; ++area)
            if (IsAreaShown(area))
                free -= PaneHeight(param.GetAreaRatio(area), h);
        if (IsVolumeShown())
            free -= PaneHeight(param.GetVolRatio(), h);
        return free;
    };
    // At height 300, a volume ratio of 20 and three areas of 26 leave 300 - 60 - 234 = 6 for the
    // price pane, so the ratios are reset. The flag stays set until TakeAreaResetNotice collects
    // it.
    if (freeHeight() < 15 && !m_bSizingFrame && !m_pDoc->m_bPrinting) {
        param.ResetAreaRatios();
        m_bAreaReset = true;
    }
    int bottom = m_rcPlot.bottom;
    auto stack = [&](SViewRect& rc, double ratio) {
        rc.left = m_rcPlot.left;
        rc.right = m_rcPlot.right;
        rc.bottom = bottom;
        // Once the stack reaches 0, the panes still to come get no height.
        rc.top = std::max(bottom - PaneHeight(ratio, h), 0);
        bottom = rc.top;
    };
    if (IsVolumeShown())
        stack(m_rcVolume, param.GetVolRatio());
    for (int area = 3; area >= 0; --area)
        if (IsAreaShown(area))
            stack(m_rcOpt[area], param.GetAreaRatio(area));
    // Price takes whatever is left above the stack, including pixels lost to truncation, so the
    // panes meet without gaps.
    m_rcPrice = {m_rcPlot.left, m_rcPlot.top, m_rcPlot.right, bottom};
}

bool CChartViewData::TakeAreaResetNotice()
{
    const bool b = m_bAreaReset;
    m_bAreaReset = false;
    return b;
}

// ---- coordinates

long long CChartViewData::BarLeftX(long long bar) const
{
    return bar * CandleWidth() + m_nLeftMargin;
}

long long CChartViewData::BarCenterX(long long bar) const
{
    const int w = CandleWidth();
    return bar * w + w / 2 + m_nLeftMargin;
}

int CChartViewData::BarFromX(long long x) const
{
    // Division truncates toward zero, so an x less than one candle width left of the margin still
    // gives bar 0.
    const long long bar = (x - m_nLeftMargin) / CandleWidth();
    return static_cast<int>(std::clamp<long long>(bar, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int CChartViewData::SnapToBarCenter(int deviceX, long long scroll) const
{
    // With width 5 and scroll 100, device x 33 is strip x 133, bar 24, centre 132, so 32 comes
    // back.
    return static_cast<int>(BarCenterX(BarFromX(deviceX + scroll)) - scroll);
}

CChartViewData::SScale CChartViewData::PaneScale(int pane) const
{
    double lo = ScaleMin(pane);
    double hi = ScaleMax(pane);
    if (!std::isfinite(lo))
        lo = std::isfinite(hi) ? hi - 1 : 0.0;
    // Adding 1 to a very large minimum can be lost in rounding, so beyond 1e15 the scale widens by
    // a millionth of it instead.
    if (!std::isfinite(hi) || !(hi > lo) || !std::isfinite(hi - lo))
        hi = lo + (std::fabs(lo) > 1e15 ? std::fabs(lo) * 1e-6 : 1.0);
    return {lo, hi};
}

double CChartViewData::ValueToYD(int pane, double value) const
{
    if (pane == PANE_NONE)
        return 0;
    const SViewRect rc = GetPaneRect(pane);
    const SScale s = PaneScale(pane);
    // The height factor is negative because y grows downward. In a pane from 100 to 300 with scale
    // 0 to 50, value 20 gives -80, hence y 220; YToValue turns 220 back into 20.
    const double y = std::trunc((value - s.min) / (s.max - s.min) * (rc.top - rc.bottom));
    if (std::isnan(y))
        return 0;
    return rc.bottom + std::clamp(y, -1e12, 1e12);
}

int CChartViewData::ValueToY(int pane, double value) const
{
    return TruncInt(ValueToYD(pane, value));
}

double CChartViewData::YToValue(int y, int pane) const
{
    const SViewRect rc = GetPaneRect(pane);
    const SScale s = PaneScale(pane);
    if (rc.bottom == rc.top)
        return s.min;
    return static_cast<double>(rc.bottom - y) * (s.max - s.min) / (rc.bottom - rc.top) + s.min;
}

SViewRect CChartViewData::GetPaneRect(int pane) const
{
    if (pane == PANE_PRICE)
        return m_rcPrice;
    if (pane == PANE_VOLUME)
        return m_rcVolume;
    if (pane >= 0 && pane < 4)
        return m_rcOpt[pane];
    return {};
}

int CChartViewData::HitTestPane(long long x, long long y) const
{
    if (!m_rcPlot.Contains(x, y))
        return PANE_NONE;
    if (m_rcPrice.Contains(x, y))
        return PANE_PRICE;
    // A hidden pane keeps the rectangle of its last layout, so the rectangle alone would report
    // panes that are no longer there.
    if (IsVolumeShown() && m_rcVolume.Contains(x, y))
        return PANE_VOLUME;
    for (int area = 0; area < 4; ++area)
        if (IsAreaShown(area) && m_rcOpt[area].Contains(x, y))
            return area;
    return PANE_NONE;
}

CanvasColour CChartViewData::GetPaneBackColour(int pane) const
{
    const CChartParam& param = m_pDoc->m_param;
    if (pane >= 0 && pane < 4)
        return param.m_crBackOpt[pane];
    if (pane == PANE_PRICE)
        return param.m_crBackVal;
    if (pane == PANE_VOLUME)
        return param.m_crBackSell;
    return param.m_crBack;
}

std::string CChartViewData::DayOfWeekText(int day)
{
    static const char* const kDays[] = {"(日)", "(月)", "(火)", "(水)", "(木)", "(金)", "(土)"};
    // Days count from 1 for Sunday to 7 for Saturday; other numbers give an empty text.
    return day >= 1 && day <= 7 ? kDays[day - 1] : "";
}
