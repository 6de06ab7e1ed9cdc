// The tooltip texts: the bar and value under the mouse, and the measure of a drag.
#include "chart/draw/ChartViewData.h"

#include "app/model/ZembraxAppCore.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Half a second in days: day differences are rounded away from zero by it.
constexpr double kHalfSecond = 5.787037037037037e-6;

// 2 decimals: 0.005 added, cut after the second decimal.
double Round2(double v)
{
    const double t = std::trunc((v + 0.005) * 100);
    // NaN, or a product that overflows, is handed back unrounded; otherwise 1.236 becomes 124.1,
    // is cut to 124 and gives 1.24.
    return std::isfinite(t) ? t / 100 : v;
}

std::string TwoDecimals(double v)
{
    return CZembraxAppCore::AddCommaDbl(Round2(v));
}

std::string FormatValue(double v, bool twoDecimals)
{
    return twoDecimals ? TwoDecimals(v) : CChartViewData::IntText(v);
}

// The date of a bar with its weekday, "*" outside the series.
std::string BarDateText(const CQuoteBars& bars, long long bar)
{
    if (bar < 0 || bar >= static_cast<long long>(bars.size()))
        return "*";
    const CDateTime& date = bars[static_cast<size_t>(bar)].date;
    return date.Format("%Y/%m/%d") + CChartViewData::DayOfWeekText(date.GetDayOfWeek());
}

// Calendar days between two bar dates, rounded away from zero by half a second.
long long DaysBetween(const CDateTime& from, const CDateTime& to)
{
    const double d = to - from;
    // A difference can land just short of a whole day: 2.999999 plus the half second is 3.0000048,
    // which is cut to 3, and -2.999999 gives -3 in the same way.
    const double t = std::trunc(d + (d < 0 ? -kHalfSecond : kHalfSecond));
    // The clamp keeps the cast within long long, beyond which it is undefined; a NaN or infinite
    // difference counts as 0 days.
    return std::isfinite(t) ? static_cast<long long>(std::clamp(t, -1e15, 1e15)) : 0;
}

// Decimals shown for the four prices of a bar: the longest "%g" text of their fractional
// parts, less the leading "0.".
int PriceDecimals(const CQuoteRec& q)
{
    size_t longest = 0;
    for (double v : {q.open, q.close, q.high, q.low}) {
        double whole = 0;
        const double frac = std::isfinite(v) ? std::modf(v, &whole) : 0.0;
        // Six significant digits drop the binary noise of the fraction: 1234.5 gives "0.5", three
        // characters and so 1 decimal. A whole price gives "0", and the -1 this leads to below is
        // raised to 0.
        longest = std::max(longest, zb::Sprintf("%g", frac).size());
    }
    return std::max(static_cast<int>(longest) - 2, 0);
}

}  // namespace

// Empty when there are no quotes or the point is in no pane; outside the series only the "*" and
// the value remain. It takes the script mutex itself, so the caller must not already hold it.
std::vector<std::string> CChartViewData::MakeBarTip(int x, int y, long long scroll) const
{
    // A running script sets its areas' scales and titles meanwhile.
    std::lock_guard<std::mutex> scriptLock(m_pDoc->m_scriptMutex);
    const CQuoteBars& bars = m_pDoc->m_quotes.m_dqQuote;
    if (bars.empty())
        return {};
    const long long bar = BarFromX(x + scroll);
    const int pane = HitTestPane(x + scroll, y);
    std::string value;
    if (pane == PANE_PRICE) {
        const double v = YToValue(y, pane);
        value = "株  価：" + FormatValue(v, m_pDoc->GetScaleMax(PANE_PRICE) < 10);
    } else if (pane == PANE_VOLUME) {
        value = (m_pDoc->m_param.m_nVolMode == 1 ? "金  額：" : "株  数：") + IntText(YToValue(y, pane));
    } else if (pane >= 0) {
        value = m_pDoc->GetPaneTitle(pane) + "：" + IntText(YToValue(y, pane));
    } else {
        return {};
    }
    std::vector<std::string> lines{BarDateText(bars, bar), value};
    if (bar < 0 || bar >= static_cast<long long>(bars.size()))
        return lines;

    const CQuoteRec& q = bars[static_cast<size_t>(bar)];
    // A format that builds a format: 2 decimals become "%.2f", shared by the four prices so that
    // their decimal points line up.
    const std::string fmt = zb::Sprintf("%%.%df", PriceDecimals(q));
    std::vector<std::string> values;
    // The order open, close, high, low and then volume must match kLabels below, which is paired
    // with the values by index.
    for (double v : {q.open, q.close, q.high, q.low})
        values.push_back(CZembraxAppCore::AddCommaFmt(v, fmt));
    values.push_back(m_pDoc->m_param.m_nVolMode == 1 ? CZembraxAppCore::AddCommaDbl(q.value)
                                                     : CZembraxAppCore::AddComma64(q.volume));
    size_t width = 0;
    // The longest value sets the column for all five: next to a volume of 120,300 a price of 980
    // is padded to 7.
    for (const std::string& v : values)
        width = std::max(width, zb::Cp932Length(v));
    static const char* const kLabels[] = {"始　値：", "終　値：", "高　値：", "安　値：", "出来高："};
    lines.push_back("-------------");
    for (size_t i = 0; i < values.size(); ++i)
        lines.push_back(kLabels[i] + CZembraxAppCore::PadLeft(static_cast<int>(width), values[i]));
    return lines;
}

// Measures from the press to the mouse or, while one end of a drawn line is dragged, from the
// line's other end. The pane pressed in settles the label and the decimals; the result is empty if
// that pane offers no measure.
std::vector<std::string> CChartViewData::MakeMeasureTip(int pressX, int pressY, long long pressScroll, int x, int y,
                                                        long long scroll) const
{
    std::lock_guard<std::mutex> scriptLock(m_pDoc->m_scriptMutex);
    const CChartDocData& doc = *m_pDoc;
    const int pane = HitTestPane(pressX + scroll, pressY);
    std::string label;
    bool twoDecimals = false;
    if (pane == PANE_PRICE) {
        label = "株  価：";
        twoDecimals = doc.GetScaleMax(PANE_PRICE) < 10;
    } else if (pane == PANE_VOLUME) {
        label = "出来高：";
    } else if (pane >= 0 && doc.m_bDrawMode) {
        label = doc.GetPaneTitle(pane) + "：";
    } else {
        return {};
    }
    static const char* const kUnits[] = {"日", "週", "月"};
    const std::string unit = kUnits[std::clamp(doc.m_param.GetPeriod(), 0, 2)];

    // Each x goes with the scroll of its own moment, so the start bar stays the one pressed even
    // if the chart scrolls during the drag.
    long long startBar = BarFromX(pressX + pressScroll);
    double startValue = YToValue(pressY, pane);
    const long long endBar = BarFromX(x + scroll);
    double endValue = YToValue(y, pane);
    const bool endDrag = doc.m_bDrawMode && doc.m_bSelLine && (doc.m_nHitKind == 2 || doc.m_nHitKind == 3);
    if (endDrag) {   // one end of a line moves: measured from its other end, in the line's pane
        // m_posSelLine is followed only while m_bSelLine holds. Kind 2 measures from the line's
        // end point, kind 3 from its start point.
        const CDrawLineData& line = *doc.m_posSelLine;
        startBar = doc.m_nHitKind == 2 ? line.m_nEndBar : line.m_nStartBar;
        startValue = doc.m_nHitKind == 2 ? line.m_dEndValue : line.m_dStartValue;
        endValue = YToValue(y, line.m_nPane);
    }
    const double d = endValue - startValue;
    // From 1000 to 1050 the difference is 50 and the percentage 5; a start value of 0 cannot be
    // divided by and shows 0.
    const double percent = startValue == 0 ? 0.0 : d / startValue * 100;

    const CQuoteBars& bars = doc.m_quotes.m_dqQuote;
    const long long count = static_cast<long long>(bars.size());
    const auto inSeries = [count](long long bar) { return bar >= 0 && bar < count; };
    std::string first = zb::Sprintf("差 [%lld営業%s, ", endBar - startBar, unit.c_str());
    if (inSeries(startBar) && inSeries(endBar))
        first += std::to_string(DaysBetween(bars[size_t(startBar)].date, bars[size_t(endBar)].date)) + unit;
    else
        first += "*";
    first += ", " + FormatValue(d, twoDecimals) + zb::Sprintf("(%+.2f", percent) + "%)]";
    return {first, BarDateText(bars, endBar) + " ～ " + BarDateText(bars, startBar),
            label + FormatValue(endValue, twoDecimals) + " ～ " + FormatValue(startValue, twoDecimals)};
}
