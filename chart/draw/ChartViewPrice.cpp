// The price pane: scale and grid, Ichimoku, pivot, Bollinger bands, moving averages, close
// line, candles, compared stocks and trade marks.
#include "chart/draw/ChartViewData.h"

#include "app/model/ZembraxAppCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The label of a price scale value for a grid step.
std::string PriceLabel(double v, double step)
{
    // The first limit above the step wins, so the rows must stay in rising order. Step 0.05 is
    // below 0.1 and gives two decimals; step 0.1 is not, falls to the next row and gives one.
    // Steps of 1 and more go to IntText.
    static const struct {
        double below;
        const char* fmt;
    } kFormats[] = {{0.00001, "%.6f"}, {0.0001, "%.5f"}, {0.001, "%.4f"}, {0.01, "%.3f"}, {0.1, "%.2f"}, {1, "%.1f"}};
    for (const auto& f : kFormats)
        if (step < f.below)
            return CZembraxAppCore::AddCommaFmt(v, f.fmt);
    return CChartViewData::IntText(v);
}

}  // namespace

void CChartViewData::DrawPriceFrame(CCanvas& dc, long long left, long long right)
{
    const double step = m_pDoc->GetScaleWidth(PANE_PRICE);
    const double lo = m_pDoc->GetScaleMin(PANE_PRICE), hi = m_pDoc->GetScaleMax(PANE_PRICE);
    const CanvasColour colour = m_pDoc->m_param.m_crFont;
    const bool labels = right >= m_rcPlot.right;
    // Stored as a side effect of painting: true while one more step below the lowest value stays
    // at 0 or above. With lo 100 and step 50 it is true, with lo 20 it is false.
    m_bCanScaleDown = lo - step >= 0;
    if (labels)
        DrawScaleLabel(dc, PriceLabel(lo, step), ValueToYD(PANE_PRICE, lo), colour);
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(lo))
        return;
    double v = lo;
    for (int k = 1; k <= 101; ++k) {
        v = lo + k * step;
        if (!(v < hi))
            break;
        const double y = ValueToYD(PANE_PRICE, v);
        DrawGridLine(dc, y, left, right);
        if (labels)
            DrawScaleLabel(dc, PriceLabel(v, step), y, colour);
    }
    // The top label appears only if the grid ends exactly on hi. From 100 to 200 by 25, v stops at
    // 200 and is labelled; with hi 210 it stops at 225 and nothing is added.
    if (labels && v == hi)
        DrawScaleLabel(dc, PriceLabel(hi, step), ValueToYD(PANE_PRICE, hi), colour);
}

// Fills the space between two series only where high lies above low, taking each pair of
// neighbouring bars as one piece. DrawIchimoku calls it with the series in both orders, which
// gives each side of the cloud its own colour.
void CChartViewData::DrawCloudPart(CCanvas& dc, const std::deque<double>& low, const std::deque<double>& high,
                                   int first, int last, CanvasColour colour)
{
    const int w = CandleWidth();
    const int end = std::min({last, static_cast<int>(low.size()) - 1, static_cast<int>(high.size()) - 1});
    // Stops one bar short of end, since each piece also reads bar i + 1.
    for (int i = std::max(first, 0); i < end; ++i) {
        const double l0 = low[size_t(i)], h0 = high[size_t(i)], l1 = low[size_t(i) + 1], h1 = high[size_t(i) + 1];
        if (!HasValue(l0) || !HasValue(h0) || !HasValue(l1) || !HasValue(h1))
            continue;
        const double d0 = h0 - l0, d1 = h1 - l1;
        if (!(d0 > 0) && !(d1 > 0))
            continue;
        const double x0 = double(BarCenterX(i)), x1 = x0 + w;
        auto y = [&](double v) { return ValueToYD(PANE_PRICE, v); };
        if (d0 > 0 && d1 > 0) {
            dc.Polygon({{x0, y(l0)}, {x0, y(h0)}, {x1, y(h1)}, {x1, y(l1)}}, colour);
            continue;
        }
        // The series meet inside this piece, and t is how far along. With low going 10 to 8 and
        // high 9 to 11, d0 is -1 and d1 is 3, so t = 0.25; at width 8 the crossing lies 2 pixels
        // in, at value 9.5 on both lines. One triangle remains to be filled.
        const double t = std::fabs(d0) / (std::fabs(d0) + std::fabs(d1));
        const double xc = x0 + std::trunc(t * w);
        if (d1 > 0)
            dc.Polygon({{xc, y((1 - t) * l0 + t * l1)}, {x1, y(l1)}, {x1, y(h1)}}, colour);
        else
            dc.Polygon({{x0, y(l0)}, {x0, y(h0)}, {xc, y((1 - t) * h0 + t * h1)}}, colour);
    }
}

void CChartViewData::DrawIchimoku(CCanvas& dc, int first, int last)
{
    if (last < 0)
        return;
    const CChartParam& param = m_pDoc->m_param;
    const CChartPeriodParam& cur = param.Cur();
    CHistQuotes2& q = m_pDoc->m_quotes;
    const int senko = std::max(cur.m_nSenkoTerm, 1);
    if (!q.CalIchimoku(first, last, cur.m_nTenkanTerm, cur.m_nKijyunTerm, cur.m_nSpanTerm, cur.m_nTikoTerm, senko))
        return;
    const int width = param.m_nIchimokuBold == 1 ? 2 : 1;
    // The two spans run on past the last visible bar: with senko 26 and last 100 they are drawn up
    // to bar 125.
    const int cloudLast = senko + last - 1;
    const std::deque<double>& span1 = q.m_work[3];
    const std::deque<double>& span2 = q.m_work[4];
    // The clouds go first so that the lines stay visible on top of them.
    if (param.IsDispIchimoku(56))
        DrawCloudPart(dc, span1, span2, first, cloudLast, param.m_crKumo1);
    if (param.IsDispIchimoku(57))
        DrawCloudPart(dc, span2, span1, first, cloudLast, param.m_crKumo2);
    if (param.IsDispIchimoku(51))
        DrawPriceLine(dc, q.m_work[0], first, last, {PEN_SOLID, width, param.m_crTenkan});
    if (param.IsDispIchimoku(52))
        DrawPriceLine(dc, q.m_work[1], first, last, {PEN_SOLID, width, param.m_crKijyun});
    if (param.IsDispIchimoku(53))
        DrawPriceLine(dc, span1, first, cloudLast, {PEN_SOLID, 1, param.m_crSpan1});
    if (param.IsDispIchimoku(54))
        DrawPriceLine(dc, span2, first, cloudLast, {PEN_SOLID, 1, param.m_crSpan2});
    if (param.IsDispIchimoku(55))
        DrawPriceLine(dc, q.m_work[5], first, last, {PEN_SOLID, width, param.m_crTiko});
}

void CChartViewData::DrawPivot(CCanvas& dc, int first, int last)
{
    CHistQuotes2& q = m_pDoc->m_quotes;
    if (last < 0 || !q.CalPivot(first, last))
        return;
    const CChartParam& param = m_pDoc->m_param;
    // Switches 41 to 46 belong to series 0 to 5, each requested up to one bar beyond last.
    for (int k = 0; k < 6; ++k)
        if (param.IsDispPivot(41 + k))
            DrawPriceLine(dc, q.m_work[k], first, static_cast<long long>(last) + 1, {PEN_SOLID, 1, param.m_crPivot[k]});
}

void CChartViewData::DrawBollinger(CCanvas& dc, int first, int last)
{
    CHistQuotes2& q = m_pDoc->m_quotes;
    const CChartParam& param = m_pDoc->m_param;
    if (last < 0 || !q.CalBB(first, last, param.Cur().m_nBolingerTerm))
        return;
    if (param.IsDispBolinger(31))
        DrawPriceLine(dc, q.m_work[0], first, last, {PEN_SOLID, 1, param.m_crBolingerAve});
    static const int kStyles[3] = {PEN_DOT, PEN_DOT, PEN_SOLID};
    // Each switch shows a pair of bands: k = 2 is switch 34 with series 5 and 6. Series 0 is the
    // average drawn above.
    for (int k = 0; k < 3; ++k) {
        if (!param.IsDispBolinger(32 + k))
            continue;
        const SCanvasPen pen{kStyles[k], 1, param.m_crBolinger[k]};
        DrawPriceLine(dc, q.m_work[1 + 2 * k], first, last, pen);
        DrawPriceLine(dc, q.m_work[2 + 2 * k], first, last, pen);
    }
}

void CChartViewData::DrawMovingAverages(CCanvas& dc, int first, int last)
{
    if (last < 0)
        return;
    const CChartParam& param = m_pDoc->m_param;
    for (int k = 0; k < 3; ++k) {
        if (!param.IsDispIdou(21 + k))
            continue;
        const int term = param.Cur().m_nIdouTerm[k];
        // The term is tested before the cast, as a negative one would become a huge unsigned
        // number. m_work holds one average at a time and is drawn before the next overwrites it.
        if (term > 0 && m_pDoc->m_quotes.CalMA(m_work, unsigned(first), unsigned(last), unsigned(term)))
            DrawPriceLine(dc, m_work, first, last, {PEN_SOLID, 1, param.m_crIdou[k]});
    }
}

void CChartViewData::DrawCloseLine(CCanvas& dc, int first, int last)
{
    const auto& bars = m_pDoc->m_quotes.m_dqQuote;
    const CChartParam& param = m_pDoc->m_param;
    const SCanvasPen pen{PEN_SOLID, param.m_nLineBold == 1 ? 2 : 1, param.m_crLine};
    bool started = false;
    SCanvasPoint prev;
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(bars.size()); ++i) {
        const double c = bars[size_t(i)].close;
        if (!HasValue(c))
            continue;
        const SCanvasPoint pt{double(BarCenterX(i)), ValueToYD(PANE_PRICE, c)};
        if (started)
            dc.Line(prev, pt, pen);
        prev = pt;
        started = true;
    }
}

void CChartViewData::DrawCandles(CCanvas& dc, int first, int last)
{
    const auto& bars = m_pDoc->m_quotes.m_dqQuote;
    const CChartParam& param = m_pDoc->m_param;
    const int w = CandleWidth(), o = w % 2 == 0 ? 1 : 0;
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(bars.size()); ++i) {
        const CQuoteRec& b = bars[size_t(i)];
        const double c = b.close, op = b.open, h = b.high, l = b.low;
        if (!HasValue(c) || c <= 0)
            continue;
        // Equal open and close count as not rising and take the colour of a falling bar.
        const bool up = c > op;
        const SCanvasPen pen{PEN_SOLID, 1, up ? param.m_crHige : param.m_crInsen};
        const CanvasColour brush = up ? param.m_crYosen : param.m_crInsen;
        const double x = double(BarLeftX(i));
        auto tick = [&](double y) { dc.Line({x + o, y}, {x + w, y}, pen); };
        // With a usable close but no complete set of other prices, the bar is reduced to a short
        // mark at the close.
        if (op <= 0 || h <= 0 || !HasValue(op) || !HasValue(h) || !HasValue(l)) {
            tick(ValueToYD(PANE_PRICE, c));
            continue;
        }
        // Integer division keeps the wick on a whole pixel: width 7 gives offset 3, width 8 gives
        // 4. It is drawn before the body, which then covers its middle part.
        const double xw = x + w / 2;
        dc.Line({xw, ValueToYD(PANE_PRICE, h)}, {xw, ValueToYD(PANE_PRICE, l)}, pen);
        const double top = ValueToYD(PANE_PRICE, std::max(op, c)), bottom = ValueToYD(PANE_PRICE, std::min(op, c));
        // Open and close at the same height leave no body to fill, so a flat mark is drawn
        // instead.
        if (top == bottom)
            tick(top);
        else
            dc.Rectangle({x + o, top, x + w, bottom}, pen, brush);
    }
}

void CChartViewData::DrawCompare(CCanvas& dc, int first, int last)
{
    CChartDocData& doc = *m_pDoc;
    const int w = CandleWidth();
    // m_nCmpBase counts back from the last bar: with 100 bars, 0 means index 99 and 20 means index
    // 79.
    const long long base = static_cast<long long>(doc.m_quotes.m_dqQuote.size()) - doc.m_nCmpBase - 1;
    if (first <= base && base <= last) {
        const double x = double(BarCenterX(base));
        // Inverting keeps the candles under the column visible. The mode must be set back, or the
        // lines that follow would invert too.
        const int old = dc.SetRop(ROP_NOT);
        dc.Line({x, double(m_rcPrice.bottom)}, {x, double(m_rcPrice.top)}, {PEN_SOLID, w, 0});
        dc.SetRop(old);
    }
    const int width = doc.m_param.m_nCmpLineBold == 1 ? 2 : 1;
    // The compared series are read as they stand; nothing is calculated here, so a slot must be
    // filled before painting.
    for (int k = 0; k < CChartDocData::kCompareSlots; ++k)
        if (doc.m_bCmp[k] && doc.m_pCmpQuotes[k])
            DrawPriceLine(dc, doc.m_pCmpQuotes[k]->m_work[0], first, last, {PEN_SOLID, width, doc.m_param.m_crCmp[k]});
}

void CChartViewData::DrawTradeMarks(CCanvas& dc, int first, int last)
{
    const CChartDocData& doc = *m_pDoc;
    const int w = CandleWidth(), o = w % 2 == 0 ? 1 : 0;
    const double lo = doc.GetScaleMin(PANE_PRICE), hi = doc.GetScaleMax(PANE_PRICE);
    const size_t n = std::min({doc.m_pTradeDate.size(), doc.m_pTradeKind.size(), doc.m_pTradePrice.size()});
    for (size_t t = 0; t < n; ++t) {
        const int bar = FindBar(doc.m_pTradeDate[t], first, last);
        const double price = doc.m_pTradePrice[t];
        // Prices on or beyond the scale's limits get no mark here; DrawTradeStrip does not look at
        // the price, so such a trade still shows in the strip.
        if (bar < 0 || !(price > lo && price < hi))
            continue;
        const double x = double(BarLeftX(bar)), y = ValueToYD(PANE_PRICE, price);
        const CanvasColour colour = doc.m_pTradeKind[t] != 0 ? doc.m_param.m_crPortSell : doc.m_param.m_crPortBuy;
        dc.Line({x + o - 1, y}, {x + w, y}, {PEN_SOLID, 2, colour});
    }
}
