// The volume pane, the option areas with their indicators, and the user's drawn lines and
// texts.
#include "chart/draw/ChartViewData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Fits the option area scales to the visible bars and paints those areas, the volume pane and the
// user's own objects. ForEachElement is the common source: it computes the series of an indicator
// that are switched on and hands them to a callback, which either draws them or collects their
// range for the scale, so both see the same lines. FitAreaScales must run before the frames, which
// read its result through ScaleMin, ScaleMax and ScaleStep. Series are passed by reference out of
// work arrays that later calculations reuse, so a callback must be done with one before it
// returns.
unsigned Term(int term)
{
    return static_cast<unsigned>(std::max(term, 0));
}

}  // namespace

void CChartViewData::DrawAreaFrame(CCanvas& dc, int area, long long left, long long right)
{
    const double hi = ScaleMax(area), lo = ScaleMin(area), step = ScaleStep(area);
    const bool labels = right >= m_rcPlot.right;
    const CanvasColour colour = area == PANE_VOLUME ? m_pDoc->m_param.m_crFontVol : m_pDoc->m_param.m_crFontOpt[area];
    if (labels)
        DrawScaleLabel(dc, IntText(lo), ValueToYD(area, lo), colour);
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(lo))
        return;
    // Each value is computed from lo and k, so rounding errors do not add up. With lo 0, hi 100
    // and step 25 the lines fall at 25, 50 and 75; the top gets neither line nor label. The limit
    // of 51 bounds the work if the step is tiny against the range.
    for (int k = 1; k <= 51; ++k) {
        const double v = lo + k * step;
        if (!(v < hi))
            break;
        const double y = ValueToYD(area, v);
        DrawGridLine(dc, y, left, right);
        if (labels)
            DrawScaleLabel(dc, IntText(v), y, colour);
    }
}

void CChartViewData::DrawVolumeFrame(CCanvas& dc, long long left, long long right)
{
    DrawAreaFrame(dc, PANE_VOLUME, left, right);
}

void CChartViewData::DrawVolumeBars(CCanvas& dc, int first, int last)
{
    const auto& bars = m_pDoc->m_quotes.m_dqQuote;
    const CChartParam& param = m_pDoc->m_param;
    const SCanvasPen pen{PEN_SOLID, 1, 0};
    // An even candle width keeps its first column free as a gap between bars: width 8 spans
    // offsets 1 to 8, width 7 spans 0 to 7.
    const int w = CandleWidth(), o = w % 2 == 0 ? 1 : 0;
    const double bottom = m_rcVolume.bottom;
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(bars.size()); ++i) {
        const double v = param.m_nVolMode == 1 ? bars[size_t(i)].value : static_cast<double>(bars[size_t(i)].volume);
        // Written as !(v > 0) so that NaN is skipped along with zero and negative values.
        if (!(v > 0) || !HasValue(v))
            continue;
        const double x = double(BarLeftX(i));
        dc.Rectangle({x + o, bottom, x + w, ValueToYD(PANE_VOLUME, v)}, pen, param.m_crVol);
    }
}

void CChartViewData::DrawVolumeAverages(CCanvas& dc, int first, int last)
{
    if (last < 0)
        return;
    const CChartParam& param = m_pDoc->m_param;
    CHistQuotes2& q = m_pDoc->m_quotes;
    for (int k = 0; k < 3; ++k) {
        if (!param.IsDispIdouVol(1001 + k))
            continue;
        const int term = param.Cur().m_nIdouVolTerm[k];
        // The mode picks the same quantity as in DrawVolumeBars, so averages and bars fit one
        // scale. m_work is overwritten by the next average and therefore drawn at once.
        const bool ok = param.m_nVolMode == 1 ? q.CalMAVol1(m_work, first, last, term) : q.CalMAVol0(m_work, first, last, term);
        if (ok)
            DrawVolumeLine(dc, m_work, first, last, {PEN_SOLID, 1, param.m_crIdouVol[k]});
    }
}

void CChartViewData::DrawIndicator(CCanvas& dc, int area, int kind, int first, int last)
{
    // With no bars last is -1, which ForEachElement would turn into a huge unsigned index.
    if (last >= 0)
        DrawElements(dc, area, kind, first, last);
}

void CChartViewData::DrawElements(CCanvas& dc, int area, int kind, int first, int last)
{
    ForEachElement(kind, first, last, [&](const std::deque<double>& series, CanvasColour colour, bool bHistogram) {
        // Clearing the lowest bit makes the width even, so 7 becomes 6; a width of 8 stays 8 and
        // is then cut to 7 by DrawSeriesHistogram.
        if (bHistogram)
            DrawSeriesHistogram(dc, area, series, first, last, CandleWidth() & ~1, colour);
        else
            DrawSeriesLine(dc, area, series, first, last, {PEN_SOLID, 1, colour});
    });
}

template <class Fn>
void CChartViewData::ForEachElement(int kind, int first, int last, Fn fn)
{
    CHistQuotes2& q = m_pDoc->m_quotes;
    const CChartParam& param = m_pDoc->m_param;
    const CChartPeriodParam& cur = param.Cur();
    const unsigned a = unsigned(first), b = unsigned(last);
    // Two lines of one family, each computed into the work array.
    const auto two = [&](int id0, const int* terms, const CanvasColour* colours, bool (CChartParam::*isDisp)(int) const,
                         auto calc) {
        // A line that is switched off is not computed at all. Both lines use m_work, so the first
        // must be drawn or measured before the second is calculated. For KIND_RSI the switches are
        // 2010 and 2011.
        for (int k = 0; k < 2; ++k)
            if ((param.*isDisp)(id0 + k) && calc(m_work, Term(terms[k])))
                fn(m_work, colours[k], false);
    };
    switch (kind) {
    case CChartParam::KIND_RCI:
        two(2020, cur.m_nRciTerm, param.m_crRci, &CChartParam::IsDispRci,
            [&](std::deque<double>& out, unsigned t) { return q.CalRCI(out, a, b, t); });
        break;
    case CChartParam::KIND_RSI:
        two(2010, cur.m_nRsiTerm, param.m_crRsi, &CChartParam::IsDispRsi,
            [&](std::deque<double>& out, unsigned t) { return q.CalRSI(out, a, b, t); });
        break;
    case CChartParam::KIND_PHY:
        two(2030, cur.m_nPhyTerm, param.m_crPhy, &CChartParam::IsDispPhy,
            [&](std::deque<double>& out, unsigned t) { return q.CalPhycholo(out, a, b, t); });
        break;
    case CChartParam::KIND_KAIRI:
        two(2000, cur.m_nKairiTerm, param.m_crKairi, &CChartParam::IsDispKairi,
            [&](std::deque<double>& out, unsigned t) { return q.CalKairi(out, a, b, t); });
        break;
    case CChartParam::KIND_VR: {
        const int option = cur.m_nVrCalOpt;
        // The chart's volume ratio always weighs share volume.
        two(2050, cur.m_nVrTerm, param.m_crVr, &CChartParam::IsDispVr, [&](std::deque<double>& out, unsigned t) {
            return option == 0 ? q.CalVR0(out, a, b, t, 0) : option == 1 ? q.CalVR1(out, a, b, t, 0)
                                                                          : q.CalVR2(out, a, b, t, 0);
        });
        break;
    }
    case CChartParam::KIND_STC: {
        // One calculation fills all three series, in slots 4 to 6, so it runs before the switches
        // are looked at; if it fails, the callback gets nothing.
        if (!q.CalStochas(a, b, Term(cur.m_nStcKTerm), Term(cur.m_nStcDTerm), Term(cur.m_nStcSDTerm)))
            break;
        const CanvasColour colours[3] = {param.m_crStcK, param.m_crStcD, param.m_crStcSD};
        for (int k = 0; k < 3; ++k)
            if (param.IsDispStc(2040 + k))
                fn(q.m_work[size_t(4 + k)], colours[k], false);
        break;
    }
    case CChartParam::KIND_DMI: {
        if (!q.CalDMI(a, b, Term(cur.m_nDiTerm), Term(cur.m_nAdxTerm)))
            break;
        static const size_t kSeries[3] = {6, 7, 9};   // +DI, -DI, ADX
        for (int k = 0; k < 3; ++k)
            if (param.IsDispDmi(2060 + k))
                fn(q.m_work[kSeries[k]], param.m_crDmi[k], false);
        break;
    }
    case CChartParam::KIND_MACD:
        // Mode 0: MACD in percent of the long average. The oscillator first, under the lines.
        if (!q.CalMACD(a, b, Term(cur.m_nEmaTerm0), Term(cur.m_nEmaTerm1), Term(cur.m_nSignalTerm), 0))
            break;
        if (param.IsDispMacd(2072))
            fn(q.m_work[4], param.m_crMacd[2], true);
        if (param.IsDispMacd(2070))
            fn(q.m_work[2], param.m_crMacd[0], false);
        if (param.IsDispMacd(2071))
            fn(q.m_work[3], param.m_crMacd[1], false);
        break;
    // A kind without a case produces no callback, so drawing leaves the area without series and
    // fitting keeps the document's scale.
    default:
        break;
    }
}

// Goes to DrawElements without the check made in DrawIndicator, as do the other single-indicator
// methods that follow, so last must be 0 or more.
void CChartViewData::DrawRci(CCanvas& dc, int area, int first, int last)
{
    DrawElements(dc, area, CChartParam::KIND_RCI, first, last);
}

void CChartViewData::DrawRsi(CCanvas& dc, int area, int first, int last)
{
    DrawElements(dc, area, CChartParam::KIND_RSI, first, last);
}

void CChartViewData::DrawPhy(CCanvas& dc, int area, int first, int last)
{
    DrawElements(dc, area, CChartParam::KIND_PHY, first, last);
}

void CChartViewData::DrawKairi(CCanvas& dc, int area, int first, int last)
{
    DrawElements(dc, area, CChartParam::KIND_KAIRI, first, last);
}

void CChartViewData::DrawVr(CCanvas& dc, int area, int first, int last)
{
    DrawElements(dc, area, CChartParam::KIND_VR, first, last);
}

void CChartViewData::DrawStc(CCanvas& dc, int area, int first, int last)
{
    DrawElements(dc, area, CChartParam::KIND_STC, first, last);
}

void CChartViewData::DrawDmi(CCanvas& dc, int area, int first, int last)
{
    DrawElements(dc, area, CChartParam::KIND_DMI, first, last);
}

void CChartViewData::DrawMacd(CCanvas& dc, int area, int first, int last)
{
    DrawElements(dc, area, CChartParam::KIND_MACD, first, last);
}

// ---- the scales of the option areas

CChartViewData::SAreaScale CChartViewData::CoverValues(SAreaScale scale, double lo, double hi)
{
    // Two cases keep the scale as it was: no values were found, which leaves lo above hi, or the
    // values already lie inside the limits.
    if (!(lo <= hi) || (lo >= scale.min && hi <= scale.max))
        return scale;
    lo = std::min(lo, scale.min);
    hi = std::max(hi, scale.max);
    double step = scale.step;
    // The old step is kept while the wider range needs few enough of them; otherwise, or if the
    // step is unusable, CalHaba supplies one for the new range.
    if (!(step > 0) || !std::isfinite(step) || (hi - lo) / step > kMaxFittedSteps)
        step = CChartDocData::CalHaba(hi - lo, 5);
    // Both ends move outward to multiples of the step. With a scale of 0 to 100, step 25 kept and
    // values from -10 to 130, floor(-0.4) gives -25 and ceil(5.2) gives 150.
    scale.min = std::floor(lo / step) * step;
    scale.max = std::ceil(hi / step) * step;
    scale.step = step;
    return scale;
}

CChartViewData::SAreaScale CChartViewData::FitAreaScale(int area, int first, int last)
{
    const unsigned pane = static_cast<unsigned>(area);
    const CChartParam& param = m_pDoc->m_param;
    // Kind and period are stored with the scale, so FittedScale can tell later whether it still
    // belongs to what the area shows.
    const SAreaScale scale{true,
                           param.GetAreaKind(area),
                           param.GetPeriod(),
                           m_pDoc->GetScaleMax(pane),
                           m_pDoc->GetScaleMin(pane),
                           m_pDoc->GetScaleWidth(pane)};
    // The document's scale is returned unchanged if there are no bars, the area holds no indicator
    // or its scale is fixed.
    if (last < 0 || m_pDoc->GetPaneKind(pane) != 1 || param.IsOptScaleFixed(pane))
        return scale;
    // Starting with lo above hi marks that nothing has been found yet; CoverValues relies on it.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    ForEachElement(scale.kind, first, last, [&](const std::deque<double>& series, CanvasColour, bool) {
        for (size_t i = size_t(std::max(first, 0)); i <= size_t(last) && i < series.size(); ++i) {
            if (HasValue(series[i])) {
                lo = std::min(lo, series[i]);
                hi = std::max(hi, series[i]);
            }
        }
    });
    return CoverValues(scale, lo, hi);
}

CChartViewData::SAreaScale CChartViewData::WholeAreaScale(int area)
{
    // The values an indicator can take at all, whatever the bars: the rank correlation's
    // -100 .. 100 and the 0 .. 100 of the relative strength, the stochastics and the
    // psychological line. A scale that covers them covers every bar without computing one.
    struct SBounds {
        int kind;
        double lo, hi;
    };
    static constexpr SBounds kBounded[] = {{CChartParam::KIND_RCI, -100, 100},
                                           {CChartParam::KIND_RSI, 0, 100},
                                           {CChartParam::KIND_STC, 0, 100},
                                           {CChartParam::KIND_PHY, 0, 100}};
    // A last of -1 makes FitAreaScale return the document's scale without running a calculation.
    const SAreaScale scale = FitAreaScale(area, 0, -1);
    for (const SBounds& bounds : kBounded)
        if (bounds.kind == scale.kind && scale.min <= bounds.lo && scale.max >= bounds.hi)
            return scale;
    return FitAreaScale(area, 0, static_cast<int>(m_pDoc->m_quotes.m_dqQuote.size()) - 1);
}

void CChartViewData::FitAreaScales(int first, int last)
{
    for (int area = 0; area < 4; ++area)
        m_areaScale[area] = FitAreaScale(area, first, last);
}

const CChartViewData::SAreaScale* CChartViewData::FittedScale(int pane) const
{
    if (pane < 0 || pane > 3)
        return nullptr;
    const SAreaScale& scale = m_areaScale[pane];
    const CChartParam& param = m_pDoc->m_param;
    // A stored scale counts only while the area still shows the same indicator in the same period.
    // After a change the callers fall back to the document's limits until the next paint fits the
    // area again.
    const bool current = scale.fitted && scale.kind == param.GetAreaKind(pane) && scale.period == param.GetPeriod() &&
                         m_pDoc->GetPaneKind(static_cast<unsigned>(pane)) == 1;
    return current ? &scale : nullptr;
}

double CChartViewData::ScaleMax(int pane) const
{
    const SAreaScale* scale = FittedScale(pane);
    return scale ? scale->max : m_pDoc->GetScaleMax(static_cast<unsigned>(pane));
}

double CChartViewData::ScaleMin(int pane) const
{
    const SAreaScale* scale = FittedScale(pane);
    return scale ? scale->min : m_pDoc->GetScaleMin(static_cast<unsigned>(pane));
}

double CChartViewData::ScaleStep(int pane) const
{
    const SAreaScale* scale = FittedScale(pane);
    return scale ? scale->step : m_pDoc->GetScaleWidth(static_cast<unsigned>(pane));
}

// ---- drawn lines and texts

bool CChartViewData::IsDrawnObjectShown(int pane, int kind) const
{
    if (pane < 0 || pane > 3)
        return true;
    return m_pDoc->GetPaneKind(static_cast<unsigned>(pane)) == 1 && m_pDoc->m_param.GetAreaKind(pane) == kind;
}

void CChartViewData::DrawDrawnObjects(CCanvas& dc, int pane, int kind, int first, long long last)
{
    for (CDrawLineData& line : m_pDoc->m_lines) {
        // With kind -1 the pane decides; otherwise the indicator does, whatever pane number the
        // object carries so far.
        if (kind == -1 ? line.m_nPane != pane : line.m_nKind != kind)
            continue;
        line.m_nPane = pane;   // lines drawn on an indicator follow it to its area
        DrawDrawnLine(dc, line);
    }
    for (CDrawTextData& text : m_pDoc->m_texts) {
        if (kind == -1 ? text.m_nPane != pane : text.m_nKind != kind)
            continue;
        text.m_nPane = pane;
        DrawDrawnText(dc, text, first, last);
    }
}

void CChartViewData::DrawDrawnLine(CCanvas& dc, const CDrawLineData& line)
{
    const int old = dc.SetRop(ROP_COPYPEN);
    const SCanvasPen pen{line.m_nStyle, std::clamp(line.m_nWidth, 1, 15), line.m_crColour};
    // Neither end is cut to the bars or the view; the clip set by OnDraw trims the line, so one
    // that merely crosses the view is still painted.
    dc.Line({double(BarCenterX(line.m_nStartBar)), ValueToYD(line.m_nPane, line.m_dStartValue)},
            {double(BarCenterX(line.m_nEndBar)), ValueToYD(line.m_nPane, line.m_dEndValue)}, pen);
    dc.SetRop(old);
}

void CChartViewData::DrawDrawnText(CCanvas& dc, const CDrawTextData& text, int first, long long last)
{
    const int w = CandleWidth();
    // The last bar the text's width reaches. With 8 pixel candles a width of 100 gives 12.5,
    // rounded to 13, so a text at bar 20 reaches bar 33 and drops out on the left once first is 34
    // or more.
    const long long reach = text.m_nBar + std::llround(static_cast<double>(text.m_nWidth) / w);
    if (reach < first || text.m_nBar > last)
        return;
    const double x = double(BarCenterX(text.m_nBar)), y = ValueToYD(text.m_nPane, text.m_dValue);
    // Same anchor and limits as in DrawnTextRect, so the painted box and the one tested for mouse
    // hits agree.
    const SCanvasRect rc{x, y, x + std::clamp(text.m_nWidth, 0, 100000), y + std::clamp(text.m_nHeight, 0, 100000)};
    if (text.m_nBackMode == CDrawTextData::BACK_FILLED)
        dc.FillRect(rc, text.m_crBack == CDrawTextData::kPaneBackground ? GetPaneBackColour(text.m_nPane) : text.m_crBack);
    SCanvasFont font;
    font.face = text.m_font.lfFaceName;
    // A negative lfHeight is valid in a LOGFONT and asks for a character height, so the sign is
    // dropped here. The cast to a wider type comes before taking the absolute value.
    const long long height = std::llabs(static_cast<long long>(text.m_font.lfHeight));
    font.pixelHeight = static_cast<int>(std::clamp<long long>(height, 1, SDrawFont::kMaxHeight));
    font.weight = std::clamp(static_cast<int>(text.m_font.lfWeight), 0, 1000);
    font.italic = text.m_font.lfItalic != 0;
    font.underline = text.m_font.lfUnderline != 0;
    font.strikeOut = text.m_font.lfStrikeOut != 0;
    dc.Text(rc, text.m_strText, font, text.m_crText, TEXT_LEFT_TOP);
}
