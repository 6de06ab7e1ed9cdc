// The series that chart scripts draw with their standard and line pens.
#include "chart/draw/ChartViewData.h"

#include <algorithm>
#include <cmath>

// Standard pens go first, so line pens lie on top of them. Empty slots, pens that are not live and
// pens of other panes are passed over. A line pen gets no bar range, since its two end points fix
// it.
void CChartViewData::DrawScriptSeries(CCanvas& dc, int pane, int first, int last)
{
    for (const auto& pen : m_pDoc->m_pens.m_std)
        if (pen && pen->m_bLive && pen->m_nArea == pane)
            DrawStdPen(dc, *pen, first, last);
    for (const auto& pen : m_pDoc->m_pens.m_line)
        if (pen && pen->m_bLive && pen->m_nArea == pane)
            DrawLinePen(dc, *pen);
}

void CChartViewData::DrawLinePen(CCanvas& dc, const CLinePenData& pen)
{
    if (pen.m_nArea < 0 || pen.m_nArea > PANE_VOLUME)
        return;
    // The previous raster mode is kept and put back at the end, so that this pen's mode does not
    // carry over into later drawing.
    const int old = dc.SetRop(pen.m_nRop);
    const SCanvasPen p{pen.m_nStyle, std::clamp<int>(pen.m_nWidth, 1, 15), pen.m_crColour};
    dc.Line({pen.m_dX1, ValueToYD(pen.m_nArea, pen.m_dValue1)}, {pen.m_dX2, ValueToYD(pen.m_nArea, pen.m_dValue2)}, p);
    dc.SetRop(old);
}

void CChartViewData::DrawStdPen(CCanvas& dc, const CStdPenData& pen, int first, int last)
{
    const int pane = pen.m_nArea;
    if (pane < 0 || pane > PANE_VOLUME)
        return;
    // A stroke is 1 to 15 wide and no wider than a candle: width 8 with candles of 5 gives 5.
    const int width = std::min(std::clamp<int>(pen.m_nWidth, 1, 15), CandleWidth());
    const int old = dc.SetRop(pen.m_nRop);
    const SViewRect rc = GetPaneRect(pane);
    // The pen may hold fewer bars than the range asks for; with none, end is -1 and the loop does
    // not run.
    const int end = std::min(last, static_cast<int>(pen.m_bars.size()) - 1);
    bool started = false;
    SCanvasPoint prev;
    for (int b = std::max(first, 0); b <= end; ++b) {
        const CStdPenData::SBar& bar = pen.m_bars[size_t(b)];
        if (bar.m_nFlag == 0)
            continue;
        const SCanvasPen p{pen.m_nStyle, width, bar.m_crColour};
        const double x = double(BarCenterX(b));
        switch (pen.m_nPattern) {
        case CStdPenData::PATTERN_LINE: {
            // This leaves the switch with prev unchanged, so the line bridges a gap: with values
            // at bars 3 and 5 and none at 4, one segment runs from 3 to 5 in the colour of bar 5.
            if (!HasValue(bar.m_dData1))
                break;
            const SCanvasPoint pt{x, ValueToYD(pane, bar.m_dData1)};
            if (started)
                dc.Line(prev, pt, p);
            prev = pt;
            started = true;
            break;
        }
        case CStdPenData::PATTERN_BAR:
            if (HasValue(bar.m_dData1) && HasValue(bar.m_dData2))
                dc.Line({x, ValueToYD(pane, bar.m_dData1)}, {x, ValueToYD(pane, bar.m_dData2)}, p);
            break;
        case CStdPenData::PATTERN_FULL_BAR:
            dc.Line({x, double(rc.bottom)}, {x, double(rc.top)}, p);
            break;
        default:
            break;
        }
    }
    dc.SetRop(old);
}
