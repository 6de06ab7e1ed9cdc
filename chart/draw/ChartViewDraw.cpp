// The paint driver, the stages of the whole plot and the polyline helpers.
#include "chart/draw/ChartViewData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Paints the whole chart from one entry, OnDraw, which turns the scroll position into a range of
// pixels and bars and then calls the stages from back to front: backgrounds, date axis, option
// areas, volume, price, trade strip, and last the lines that cross several panes. Coordinates are
// in scrolled chart space, since the canvas origin is moved by the scroll offset. The visible
// pixel range is kept in members that DrawBackgrounds reads, so it must be set before the stages
// run. The two series helpers at the end turn a deque of values into a line or into bars, skipping
// missing values.
SCanvasRect Rect(long long l, long long t, long long r, long long b)
{
    return {double(l), double(t), double(r), double(b)};
}

}  // namespace

void CChartViewData::OnDraw(CCanvas& dc, const SPaintWindow& win)
{
    // A running script changes its pens and scales meanwhile.
    std::lock_guard<std::mutex> scriptLock(m_pDoc->m_scriptMutex);
    const long long sp = win.scroll;
    const long long right = sp + win.clientWidth;
    m_nPaintLeft = sp;
    m_nPaintRight = right;
    m_nVisLeft = std::max(sp, 0LL);
    m_nDrawLeft = std::max<long long>(sp, m_rcPlot.left);
    m_nVisRight = std::min<long long>(m_nScrollWidth, right);
    m_nDrawRight = std::min<long long>({m_rcPlot.right, right, m_nScrollWidth});
    const long long L = m_nDrawLeft, R = m_nDrawRight;

    const int count = static_cast<int>(m_pDoc->m_quotes.m_dqQuote.size());
    // lastOpen is not cut to the number of bars, so texts anchored in the empty space past the
    // last quote still count as visible; last is the same bar limited to real quotes.
    const long long lastOpen = static_cast<long long>(BarFromX(R)) + 1;
    // One bar before the left edge is included because a line segment starts at its earlier point;
    // without it the lines would begin inside the picture. With no quotes first is 0 and last is
    // -1, so loops from first to last do nothing.
    const int first = static_cast<int>(std::clamp<long long>(static_cast<long long>(BarFromX(L)) - 1, 0, std::max(count - 1, 0)));
    const int last = count == 0 ? -1 : static_cast<int>(std::clamp<long long>(lastOpen, 0, count - 1));

    // Fitted before the stages, because the area frames take their limits and steps from these
    // scales, which must match the bars now visible.
    FitAreaScales(first, last);
    dc.SetOrigin(static_cast<double>(sp), 0);
    dc.SetRop(ROP_COPYPEN);
    DrawBackgrounds(dc);

    dc.SetClip(Rect(L, m_rcPlot.top, R, win.clientHeight));
    DrawDateAxis(dc, first, last);
    dc.ResetClip();

    // A line drawn on an indicator takes over the number of the area it is painted in, so counting
    // down leaves it with the lowest area if several show the same indicator.
    for (int area = 3; area >= 0; --area) {
        const int kind = m_pDoc->GetPaneKind(static_cast<unsigned>(area));
        if (kind == 0)
            continue;
        // Drawn before the clip is set, as the scale labels lie to the right of the plot and would
        // be cut off.
        DrawAreaFrame(dc, area, L, R);
        dc.SetClip(Rect(L, m_rcOpt[area].top, R, m_rcOpt[area].bottom));
        if (kind == 2) {
            DrawScriptSeries(dc, area, first, last);
        } else {
            const int indicator = m_pDoc->m_param.GetAreaKind(area);
            DrawIndicator(dc, area, indicator, first, last);
            DrawDrawnObjects(dc, area, indicator, first, lastOpen);
        }
        dc.ResetClip();
    }

    if (IsVolumeShown()) {
        DrawVolumeFrame(dc, L, R);
        dc.SetClip(Rect(L, m_rcVolume.top, R, m_rcVolume.bottom));
        if (m_pDoc->m_param.IsDispVol())
            DrawVolumeBars(dc, first, last);
        if (m_pDoc->m_param.IsDispIdouVol(1000))
            DrawVolumeAverages(dc, first, last);
        if (m_pDoc->m_bScriptOn)
            DrawScriptSeries(dc, PANE_VOLUME, first, last);
        DrawDrawnObjects(dc, PANE_VOLUME, -1, first, lastOpen);
        dc.ResetClip();
    }

    const CChartParam& param = m_pDoc->m_param;
    DrawPriceFrame(dc, L, R);
    dc.SetClip(Rect(L, m_rcPrice.top, R, m_rcPrice.bottom - 1));
    if (param.IsDispIchimoku(50))
        DrawIchimoku(dc, first, last);
    if (param.IsDispPivot(40))
        DrawPivot(dc, first, last);
    if (param.IsDispBolinger(30))
        DrawBollinger(dc, first, last);
    if (param.IsDispIdou(20))
        DrawMovingAverages(dc, first, last);
    if (param.IsDispLine())
        DrawCloseLine(dc, first, last);
    if (param.IsDispRosoku())
        DrawCandles(dc, first, last);
    if (m_pDoc->m_bCmp[0] || m_pDoc->m_bCmp[1] || m_pDoc->m_bCmp[2])
        DrawCompare(dc, first, last);
    if (m_pDoc->m_bScriptOn)
        DrawScriptSeries(dc, PANE_PRICE, first, last);
    if (m_pDoc->m_bTradeFound)
        DrawTradeMarks(dc, first, last);
    DrawDrawnObjects(dc, PANE_PRICE, -1, first, lastOpen);
    dc.ResetClip();

    if (m_pDoc->m_bTradeFound) {
        dc.SetClip(Rect(L, 0, R, m_rcPlot.top));
        DrawTradeStrip(dc, first, last);
        dc.ResetClip();
    }

    dc.SetClip(Rect(L, 0, R, win.clientHeight));
    // Group -1 means "not registered" as much as 20 and above do.
    if (m_pDoc->m_nRegistGroup >= 0 && m_pDoc->m_nRegistGroup < CChartDocData::kGroupCount)
        DrawRegistLines(dc, first, last, L, R);
    DrawPaneFrames(dc, L, R);
    dc.ResetClip();
}

void CChartViewData::DrawBackgrounds(CCanvas& dc)
{
    const CChartParam& param = m_pDoc->m_param;
    const CanvasColour outer = param.m_crBack;
    const long long L = m_nDrawLeft, R = m_nDrawRight;
    // The whole window first: a chart narrower than the window leaves nothing of an earlier one.
    dc.FillRect(Rect(m_nPaintLeft, 0, m_nPaintRight, m_nClientHeight), outer);
    dc.FillRect(Rect(L, m_rcPrice.top, R, m_rcPrice.bottom), param.m_crBackVal);
    for (int area = 0; area < 4; ++area)
        if (IsAreaShown(area))
            dc.FillRect(Rect(L, m_rcOpt[area].top, R, m_rcOpt[area].bottom), param.m_crBackOpt[area]);
    if (IsVolumeShown())
        dc.FillRect(Rect(L, m_rcVolume.top, R, m_rcVolume.bottom), param.m_crBackSell);
}

void CChartViewData::DrawDateAxis(CCanvas& dc, int first, int last)
{
    const CChartParam& param = m_pDoc->m_param;
    const auto& bars = m_pDoc->m_quotes.m_dqQuote;
    if (last < 0 || bars.empty())
        return;
    const SCanvasFont font = ChartFont();
    const int w = CandleWidth();
    const int step = std::max(param.GetMonthStep(), 1);
    SCanvasPen pen{PEN_DOT, 1, param.m_crSubScale};
    // The scan starts early enough for a label whose month began left of the view but whose text
    // reaches into it. A 30 pixel text with 7 pixel candles gives 30 / 7 = 4, so it starts 5 bars
    // before first. Bar s itself just supplies the month to compare with and gets no line.
    const int s = std::max(first - dc.TextWidth("00/00", font) / w - 1, 0);
    auto yearOf = [&](int i) { return bars[size_t(i)].date.IsValid() ? bars[size_t(i)].date.GetYear() : -1; };
    auto monthOf = [&](int i) { return bars[size_t(i)].date.IsValid() ? bars[size_t(i)].date.GetMonth() : -1; };
    int prevYear = yearOf(s), prevMonth = monthOf(s);
    long long prevLabelX = 0;
    int prevLabelWidth = -1;   // no label yet
    for (int i = s + 1; i <= last; ++i) {
        const int year = yearOf(i), month = monthOf(i);
        if (month == prevMonth && year == prevYear)
            continue;
        // prevYear moves on only when a line is drawn, so the first line drawn in a new year is
        // solid even if January had no bars; the later ones return to dots.
        if (year != prevYear)
            pen.style = PEN_SOLID;
        else if (pen.style == PEN_SOLID)
            pen.style = PEN_DOT;
        // A step of 3 keeps months 1, 4, 7 and 10. Step 1 needs its own test because month % 1 is
        // 0 and would reject every month.
        if (step != 1 && month % step != 1)
            continue;
        const long long x = BarLeftX(i);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d/%02d", year, month);
        std::string label = buf;
        if (label.size() > 5)
            label = label.substr(label.size() - 5);
        // A label is left out if it would touch the one before: after a 30 pixel text at x = 100
        // the next needs an x of at least 131. The month line is drawn either way.
        if (prevLabelWidth < 0 || prevLabelWidth < x - prevLabelX) {
            dc.Text(Rect(x, m_rcPlot.bottom + 1, x, m_rcPlot.bottom + 1), label, font, param.m_crFontDate, TEXT_LEFT_TOP);
            prevLabelX = x;
            prevLabelWidth = dc.TextWidth(label, font);
        }
        dc.Line({double(x), double(m_rcPlot.bottom)}, {double(x), double(m_rcPlot.top)}, pen);
        prevYear = year;
        prevMonth = month;
    }
}

void CChartViewData::DrawScaleLabel(CCanvas& dc, const std::string& text, double y, CanvasColour colour)
{
    const double half = m_nTextHeight / 2;
    dc.Text({double(m_rcPlot.right + 1), y - half, double(m_rcPlot.right + m_nLabelWidth), y + half}, " " + text,
            ChartFont(), colour, TEXT_RIGHT_VCENTER);
}

void CChartViewData::DrawGridLine(CCanvas& dc, double y, long long left, long long right)
{
    const SCanvasPen pen{PEN_DOT, 1, m_pDoc->m_param.m_crSubScale};
    dc.Line({double(std::max<long long>(left - 1, m_rcPlot.left)), y}, {double(right - 1), y}, pen);
}

// Scans the bars from first to last and returns the index of the first match, or -1. Dates count
// as equal within half a second, which absorbs rounding in the day fractions; an invalid date
// matches the first bar whose date is invalid too.
int CChartViewData::FindBar(const CDateTime& date, int first, int last) const
{
    const auto& bars = m_pDoc->m_quotes.m_dqQuote;
    constexpr double kHalfSecond = 0.5 / 86400.0;
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(bars.size()); ++i) {
        const CDateTime& d = bars[size_t(i)].date;
        if (d.IsValid() && date.IsValid() ? std::fabs(d.GetDate() - date.GetDate()) < kHalfSecond
                                          : !d.IsValid() && !date.IsValid())
            return i;
    }
    return -1;
}

void CChartViewData::DrawTradeStrip(CCanvas& dc, int first, int last)
{
    const CChartDocData& doc = *m_pDoc;
    const int w = CandleWidth(), o = w % 2 == 0 ? 1 : 0;
    const int half = m_rcPlot.top / 2;
    const size_t n = std::min({doc.m_pTradeDate.size(), doc.m_pTradeKind.size()});
    for (size_t t = 0; t < n; ++t) {
        const int bar = FindBar(doc.m_pTradeDate[t], first, last);
        if (bar < 0)
            continue;
        const bool sell = doc.m_pTradeKind[t] != 0;
        // Buys fill the upper half of the strip and sells the lower, so both can show on one bar.
        const long long x = BarLeftX(bar) + o, top = sell ? half : 0;
        dc.FillRect(Rect(x, top, x + w, top + half), sell ? doc.m_param.m_crPortSell : doc.m_param.m_crPortBuy);
    }
}

void CChartViewData::DrawRegistLines(CCanvas& dc, int first, int last, long long left, long long right)
{
    const CChartDocData& doc = *m_pDoc;
    for (int k = 0; k < 3; ++k) {
        const double y = ValueToYD(PANE_PRICE, doc.m_dRegistVal[k]);
        // The clip set by OnDraw covers the full height here, so this test is what keeps a value
        // off the scale from being drawn across another pane.
        if (y >= m_rcPrice.top && y <= m_rcPrice.bottom)
            dc.Line({double(left), y}, {double(right), y}, {PEN_DOT, 1, doc.m_param.m_crRegistVal[k]});
    }
    if (doc.m_param.GetPeriod() != CChartParam::PERIOD_DAY)
        return;
    for (int k = 0; k < 3; ++k) {
        const int bar = FindBar(doc.m_registDate[k], first, last);
        // The validity test is needed because FindBar would pair an unset date with a bar that has
        // no valid date.
        if (bar < 0 || !doc.m_registDate[k].IsValid())
            continue;
        const double x = double(BarCenterX(bar));
        dc.Line({x, double(m_rcPlot.top)}, {x, double(m_rcPlot.bottom)}, {PEN_DOT, 1, doc.m_param.m_crRegistDate[k]});
    }
}

void CChartViewData::DrawPaneFrames(CCanvas& dc, long long left, long long right)
{
    const SCanvasPen pen{PEN_SOLID, 2, m_pDoc->m_param.m_crFrame};
    const double a = double(std::max<long long>(left - 1, m_rcPlot.left)), b = double(right - 1);
    int lowest = m_rcPrice.bottom;
    auto hline = [&](int y) {
        dc.Line({a, double(y)}, {b, double(y)}, pen);
        // Remembers the lowest border drawn, so the vertical edges end at the last pane shown,
        // whichever panes are on.
        lowest = std::max(lowest, y);
    };
    hline(m_rcPrice.top);
    hline(m_rcPrice.bottom);
    for (int area = 0; area < 4; ++area)
        if (IsAreaShown(area))
            hline(m_rcOpt[area].bottom);
    if (IsVolumeShown())
        hline(m_rcVolume.bottom);
    for (const int x : {m_rcPrice.left, m_rcPrice.right})
        if (x >= a && x <= right)
            dc.Line({double(x), double(m_rcPrice.top)}, {double(x), double(lowest)}, pen);
}

// ---- polyline helpers

void CChartViewData::DrawSeriesLine(CCanvas& dc, int pane, const std::deque<double>& series, long long first,
                                    long long last, const SCanvasPen& pen)
{
    const long long end = std::min<long long>(last, static_cast<long long>(series.size()) - 1);
    bool started = false;
    SCanvasPoint prev;
    for (long long i = std::max(first, 0LL); i <= end; ++i) {
        const double v = series[size_t(i)];
        // A missing value is bridged, not left as a break: with values at bars 3 and 6 only, one
        // segment joins them. A lone value draws nothing.
        if (!HasValue(v))
            continue;
        const SCanvasPoint pt{double(BarCenterX(i)), ValueToYD(pane, v)};
        if (started)
            dc.Line(prev, pt, pen);
        prev = pt;
        started = true;
    }
}

void CChartViewData::DrawSeriesHistogram(CCanvas& dc, int pane, const std::deque<double>& series, int first, int last,
                                         int width, CanvasColour colour)
{
    const int w = CandleWidth();
    // Even candle widths give up one pixel as a gap. With CandleWidth 8 and width 8, slot is 7, bw
    // is cut to 7 and shift is 0 + 1 = 1; with 7 and 6, slot is 7, bw is 6 and shift is 0.
    const int slot = w % 2 == 1 ? w : std::max(w - 1, 1);
    const int bw = std::clamp(width, 1, slot);
    const int shift = (slot - bw) / 2 + (w % 2 == 0 ? 1 : 0);
    const double y0 = ValueToYD(pane, 0.0);
    const int end = std::min(last, static_cast<int>(series.size()) - 1);
    for (int i = std::max(first, 0); i <= end; ++i) {
        const double v = series[size_t(i)];
        if (!HasValue(v))
            continue;
        const double y = ValueToYD(pane, v);
        const double x = double(BarLeftX(i) + shift);
        // Bars grow from the zero line in either direction; ordering the two y values keeps the
        // rectangle's top above its bottom for negative values too.
        dc.FillRect({x, std::min(y, y0), x + bw, std::max(y, y0)}, colour);
    }
}
