// What lies under the mouse: drawn lines and texts, and how far a pane's top edge may go.
#include "chart/draw/ChartViewData.h"

#include <algorithm>
#include <cmath>

namespace {

// End zones: 9 pixels on a line at least 18 pixels long along the tested axis, else 2.
double EndZone(double extent)
{
    return extent >= 18 ? 9 : 2;
}

// Which end zone a coordinate lies in along one axis: 2 near the first point, 3 near the
// second, else 1 (the body).
int ZoneKind(double p, double a, double b, double zone)
{
    if (std::fabs(p - a) <= zone)
        return 2;
    if (std::fabs(p - b) <= zone)
        return 3;
    return 1;
}

}  // namespace

int CChartViewData::HitTestDrawnLine(const CDrawLineData& line, int x, int y, long long scroll) const
{
    const double px = static_cast<double>(x + scroll), py = y;
    const double x1 = double(BarCenterX(line.m_nStartBar)), y1 = ValueToYD(line.m_nPane, line.m_dStartValue);
    const double x2 = double(BarCenterX(line.m_nEndBar)), y2 = ValueToYD(line.m_nPane, line.m_dEndValue);
    if (px < std::min(x1, x2) || px > std::max(x1, x2) || py < std::min(y1, y2) || py > std::max(y1, y2))
        return 0;
    const double dx = std::fabs(x2 - x1), dy = std::fabs(y2 - y1);
    if (dx == 0)
        return ZoneKind(py, y1, y2, EndZone(dy));
    if (dy >= dx) {   // steep: the distance is measured across, along x
        const double onLine = x1 + (py - y1) * (x2 - x1) / (y2 - y1);
        return std::fabs(px - onLine) > 1 ? 0 : ZoneKind(py, y1, y2, EndZone(dy));
    }
    const double onLine = y1 + (px - x1) * (y2 - y1) / (x2 - x1);
    return std::fabs(py - onLine) > 1 ? 0 : ZoneKind(px, x1, x2, EndZone(dx));
}

SCanvasRect CChartViewData::DrawnTextRect(const CDrawTextData& text) const
{
    const double x = double(BarCenterX(text.m_nBar)), y = ValueToYD(text.m_nPane, text.m_dValue);
    return {x, y, x + std::clamp(text.m_nWidth, 0, 100000), y + std::clamp(text.m_nHeight, 0, 100000)};
}

int CChartViewData::HitTestDrawnText(const CDrawTextData& text, int x, int y, long long scroll) const
{
    const SCanvasRect rc = DrawnTextRect(text);
    const double px = static_cast<double>(x + scroll);
    return px >= rc.left && px < rc.right && y >= rc.top && y < rc.bottom ? 4 : 0;
}

SCanvasRect CChartViewData::DrawnLineRect(const CDrawLineData& line) const
{
    const double x1 = double(BarCenterX(line.m_nStartBar)), y1 = ValueToYD(line.m_nPane, line.m_dStartValue);
    const double x2 = double(BarCenterX(line.m_nEndBar)), y2 = ValueToYD(line.m_nPane, line.m_dEndValue);
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

int CChartViewData::ClampBorderDrag(const SViewRect& pane, int y) const
{
    constexpr int kMin = 15;
    if (y > pane.bottom - kMin)
        return pane.bottom - kMin;
    const int priceHeight = m_rcPrice.Height();
    if ((y - pane.top) + priceHeight >= kMin)
        return y;
    return pane.top - priceHeight + kMin;
}
