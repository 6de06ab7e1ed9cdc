/*
 * Works out the axis range and grid step of the price and volume panes and answers scale queries
 * for the panes. CalcPriceScale and CalcVolumeScale take the extremes of the bars or the manual
 * limits, get a step from CalHaba, count its lines with GridLines and try other divisions until
 * the count suits. The getters only read the stored results, so both must run again after the bars
 * or limits change. Areas 0 to 3 get their scale from the script or from m_param.
 */
#include "chart/model/ChartDocData.h"

#include "platform/Text.h"

#include <cmath>

namespace {

// Grid steps from large to small below 1e9: 5, 2.5, 2 and 1 of every decade.
constexpr double kStepLadder[] = {
    5e8, 2.5e8, 2e8, 1e8, 5e7, 2.5e7, 2e7, 1e7,
    5e6, 2.5e6, 2e6, 1e6, 5e5, 2.5e5, 2e5, 1e5,
    5e4, 2.5e4, 2e4, 1e4, 5e3, 2.5e3, 2e3, 1e3,
    5e2, 2.5e2, 2e2, 1e2, 5e1, 2.5e1, 2e1, 1e1,
    5e0, 2.5e0, 2e0, 1e0, 5e-1, 2.5e-1, 2e-1, 1e-1,
    5e-2, 2.5e-2, 2e-2, 1e-2, 5e-3, 2.5e-3, 2e-3, 1e-3,
    5e-4, 2.5e-4, 2e-4, 1e-4, 5e-5, 2.5e-5, 2e-5, 1e-5,
    5e-6, 2.5e-6, 2e-6, 1e-6, 5e-7, 2.5e-7, 2e-7,
};

bool IsPrice(double v)
{
    return v > 0.0 && v != NO_VALUE_MARK && std::isfinite(v);
}

// The grid of an axis from `lo` to `hi` with `step`: the first line at or above lo (0 when lo
// is not above 0) is `first` steps up, and `lines` lines lie from there up to hi. Found by
// division and mended by at most two steps each way, so that any finite range ends at once.
void GridLines(double lo, double hi, double step, double& first, double& lines)
{
    first = lo > 0.0 ? std::ceil(lo / step) : 0.0;
    // The quotient can round to just above a whole number, and ceil then lands one line too high;
    // this steps back while the line below still lies at or above lo.
    for (int i = 0; i < 2 && first > 0.0 && (first - 1.0) * step >= lo; ++i)
        first -= 1.0;
    for (int i = 0; i < 2 && first * step < lo; ++i)
        first += 1.0;
    lines = hi >= first * step ? std::floor(hi / step) - first + 1.0 : 0.0;
    if (lines < 0.0)
        lines = 0.0;
    for (int i = 0; i < 2 && (first + lines) * step <= hi; ++i)
        lines += 1.0;
    for (int i = 0; i < 2 && lines > 0.0 && (first + lines - 1.0) * step > hi; ++i)
        lines -= 1.0;
}

} // namespace

// Picks the largest step not above range / divisions: 1000 over 6 is 166.7 and gives 100, 100 over
// 4 gives 25. The result is above 0 for any input, as GridLines divides by it.
double CChartDocData::CalHaba(double range, double divisions)
{
    // Written as a negation so that NaN is caught together with zero and negatives.
    if (!(divisions > 0.0))
        return 2000000000.0;
    const double x = range / divisions;
    if (std::isnan(x))
        return 1e-5;
    if (x >= 2e9)
        return 2e9;
    if (x >= 1e9)
        return 1e9;
    for (double step : kStepLadder) {
        if (step <= x)
            return step;
    }
    // A zero or negative range passes the whole ladder and ends here.
    return 1e-7;
}

void CChartDocData::CalcPriceRange()
{
    const size_t count = m_quotes.m_dqQuote.size();
    if (count == 0) {
        m_dPriceHigh = 10.0;
        m_dPriceLow = 0.0;
        return;
    }
    double high = 0.0, low = 1000000000.0;
    const int term = m_param.GetScaleTerm();
    // With auto scale on, only the newest `term` bars count: 300 bars and a term of 60 start at
    // index 240.
    const size_t first = term >= 1 && m_bAutoScale && count > static_cast<size_t>(term) ? count - term : 0;
    for (size_t i = count; i-- > first;) {
        const CQuoteRec& q = m_quotes.m_dqQuote[i];
        // A bar without a usable close is left out whole, even if it has a high and a low.
        if (!IsPrice(q.close))
            continue;
        high = std::max(high, IsPrice(q.high) ? q.high : q.close);
        low = std::min(low, IsPrice(q.low) ? q.low : q.close);
    }
    m_dPriceHigh = high;
    m_dPriceLow = low;
}

void CChartDocData::CalcVolumeRange()
{
    const size_t count = m_quotes.m_dqQuote.size();
    if (count == 0) {
        m_dVolumeHigh = 100.0;
        return;
    }
    double high = 0.0;
    const int term = m_param.GetScaleTerm();
    const size_t first = term >= 1 && m_bAutoScale && count > static_cast<size_t>(term) ? count - term : 0;
    const bool byValue = m_param.m_nVolMode == 1;
    for (size_t i = first; i < count; ++i) {
        const CQuoteRec& q = m_quotes.m_dqQuote[i];
        const double v = byValue ? q.value : static_cast<double>(q.volume);
        if (std::isfinite(v))
            high = std::max(high, v);
    }
    m_dVolumeHigh = high;
}

void CChartDocData::CalcPriceScale()
{
    // A registered scale is used as stored, with no search for a step; m_dPriceHigh and
    // m_dPriceLow then keep their earlier values.
    if (m_bAutoScale && m_bRegistAuto == 0 && !m_bManualScale && m_nRegistGroup >= 0 &&
        m_nRegistGroup < kGroupCount) {
        m_dScaleMax = m_dRegistMax;
        m_dScaleMin = m_dRegistMin;
        m_dScaleStep = m_dRegistStep;
        return;
    }
    CalcPriceRange();
    double hi = m_bManualScale ? m_dManualHigh : m_dPriceHigh;
    double lo = m_bManualScale ? m_dManualLow : m_dPriceLow;
    if (!std::isfinite(hi) || !std::isfinite(lo))
        hi = lo = 0.0;
    // A flat series at 500 would give a range of 0, so its axis starts from 0 instead.
    if (lo == hi)
        lo = 0.0;
    // If no bar had a usable close, CalcPriceRange leaves 0 and 1e9, and the axis becomes 0 to
    // 100.
    if (hi == 0.0) {
        hi = 100.0;
        lo = 0.0;
    } else if (lo > hi) {
        lo = 0.0;
    }
    double divisions = 6.0;
    // For 0 to 100 the steps 10 and 20 give 11 and 6 lines, then 4 divisions give step 25 and 5
    // lines. The scale reaches one step beyond the outer lines, here -25 to 125. After six rounds
    // the last try stands.
    for (int round = 0; round < 6; ++round) {
        const double step = CalHaba(hi - lo, divisions);
        double first = 0.0, lines = 0.0;
        GridLines(lo, hi, step, first, lines);
        m_dScaleStep = step;
        m_dScaleMin = (first - 1.0) * step;
        m_dScaleMax = (first + lines) * step;
        if (lines == 4.0 || lines == 5.0)
            break;
        divisions += lines >= 6.0 ? -1.0 : 1.0;
    }
}

void CChartDocData::CalcVolumeScale()
{
    CalcVolumeRange();
    double hi = m_bManualScale ? m_dManualVolume : m_dVolumeHigh;
    if (!(hi > 0.0) || !std::isfinite(hi))
        hi = 100.0;
    double divisions = 5.0;
    for (int round = 0; round < 6; ++round) {
        const double step = CalHaba(hi, divisions);
        double first = 0.0, lines = 0.0;
        GridLines(0.0, hi, step, first, lines);
        m_dVolScaleStep = step;
        m_dVolScaleMax = lines * step;
        if (lines == 3.0 || lines == 4.0)
            break;
        divisions += lines >= 5.0 ? -1.0 : 1.0;
    }
    m_dVolScaleMin = 0.0;
}

double CChartDocData::GetScaleWidth(unsigned pane) const
{
    if (pane == PANE_PRICE)
        return m_dScaleStep;
    if (pane == PANE_VOLUME)
        return m_dVolScaleStep;
    if (pane > PANE_VOLUME)
        return 0.0;
    // Kind 2 occurs only for panes 0 to 3, which keeps the index into the script arrays in range.
    return GetPaneKind(pane) == 2 ? m_dScriptWidth[pane] : m_param.GetOptScaleWidth(pane);
}

double CChartDocData::GetScaleMax(unsigned pane) const
{
    if (pane == PANE_PRICE)
        return m_dScaleMax;
    if (pane == PANE_VOLUME)
        return m_dVolScaleMax;
    if (pane > PANE_VOLUME)
        return 0.0;
    return GetPaneKind(pane) == 2 ? m_dScriptMax[pane] : m_param.GetOptScaleMax(pane);
}

double CChartDocData::GetScaleMin(unsigned pane) const
{
    if (pane == PANE_PRICE)
        return m_dScaleMin;
    if (pane == PANE_VOLUME)
        return m_dVolScaleMin;
    if (pane > PANE_VOLUME)
        return 0.0;
    return GetPaneKind(pane) == 2 ? m_dScriptMin[pane] : m_param.GetOptScaleMin(pane);
}

int CChartDocData::GetPaneKind(unsigned pane) const
{
    if (pane < 4) {
        // A script's drawing takes the area over from the indicator chosen in m_param, but only
        // while m_bScriptDrawn is set.
        if (m_bScriptDrawn && m_bAreaByScript[pane])
            return 2;
        return m_param.GetAreaKind(static_cast<int>(pane)) != CChartParam::KIND_NONE ? 1 : 0;
    }
    if (pane == PANE_PRICE)
        return 1;
    if (pane == PANE_VOLUME)
        return m_param.IsDispVol() || m_param.IsDispIdouVol(1000) ? 1 : 0;
    return 0;
}

std::string CChartDocData::GetPaneTitle(int pane) const
{
    if (pane >= 0 && pane < 4 && m_bScriptDrawn && m_bAreaByScript[pane])
        return zb::Sprintf("VBScript%d", pane + 1);
    return CChartParam::GetKindName(m_param.GetAreaKind(pane));
}
