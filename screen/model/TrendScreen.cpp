/*
 * Fits a straight line through each stock's prices over a period and stores its slope in percent
 * per day. Pass reads the bars between FirstDay and LastDay; Compute turns the usable ones into
 * points relative to the first, gets the slope from GetSlope and adds the figures of the last
 * usable bar. SameCalc leaves out the trend range, which does not enter the computation.
 */
#include "screen/model/TrendScreen.h"

#include "screen/model/SameMoment.h"
#include "screen/model/ScreenColumns.h"
#include "series/HistBarStream.h"
#include "series/HistQuotes2.h"

#include <cmath>

namespace {

constexpr double kHalfSecond = 0.5 / 86400.0;

// Same order as the rows of ColumnTable from the fifth on; v is indexed by these.
enum { kTrend, kDiff, kToraku, kClose, kOpen, kHigh, kLow, kVolume };

const std::vector<SScreenColumn>& ColumnTable()
{
    static const std::vector<SScreenColumn> table = {
        {"ｺｰﾄﾞ", nullptr, SScreenColumn::kCode, 0, 1, "", false, 0, ""},
        {"銘柄", nullptr, SScreenColumn::kName, 1, 0, "", false, 3, "あいうえおかきくけ"},
        {"業種", nullptr, SScreenColumn::kField, 2, 0, "", false, 4, "あいうえお"},
        {"市場", nullptr, SScreenColumn::kMarket, 3, 0, "", false, 2, "あいうえ"},
        {CTrendScreen::kTrendColumn, nullptr, SScreenColumn::kDouble, 4, 1, "%+.2f", true, -1, ""},
        {"前日比", nullptr, SScreenColumn::kDouble, 5, 1, "%+.8g", true, 10, ""},
        {"騰落率", nullptr, SScreenColumn::kDouble, 6, 1, "%+.2f", true, 11, ""},
        {"終値", nullptr, SScreenColumn::kDouble, 7, 1, "%.8g", false, 5, ""},
        {"始値", nullptr, SScreenColumn::kDouble, 8, 1, "%.8g", false, 6, ""},
        {"高値", nullptr, SScreenColumn::kDouble, 9, 1, "%.8g", false, 7, ""},
        {"安値", nullptr, SScreenColumn::kDouble, 10, 1, "%.8g", false, 8, ""},
        {"出来高", nullptr, SScreenColumn::kLong, 11, 1, "", false, 9, ""},
    };
    return table;
}


// Whole days between two bar dates, half a second counting as the same moment.
double DayNumber(const CDateTime& date, const CDateTime& base)
{
    const double span = date - base;
    // Truncation alone would turn a span of 2.999998 days, a fraction of a second short, into 2;
    // the added half second makes it 3. The sign follows the span so that negative ones round
    // alike.
    return std::trunc(span + (span >= 0 ? kHalfSecond : -kHalfSecond));
}

void WriteLastBar(const CQuoteRec& bar, std::vector<CJetValue>& v)
{
    v[kClose] = CJetValue(bar.close);
    v[kOpen] = CJetValue(bar.open);
    v[kHigh] = CJetValue(bar.high);
    v[kLow] = CJetValue(bar.low);
    v[kVolume] = CJetValue(static_cast<int64_t>(bar.volume));
}

} // namespace

bool CTrendScreen::SameCalc(const STrendSetting& a, const STrendSetting& b)
{
    STrendSetting x = a, y = b;
    x.trend = y.trend = SBoundTexts();
    x.dateStart = y.dateStart = x.dateEnd = y.dateEnd = CDateTime();
    return x == y && SameMoment(a.dateStart, b.dateStart) && SameMoment(a.dateEnd, b.dateEnd);
}

CDateTime CTrendScreen::FirstDay(const STrendSetting& s)
{
    // Days are counted back from dateEnd even when nEndMode is not 1, so dateEnd must hold a date
    // in that case too.
    return s.nStartMode == 1 ? s.dateStart : s.dateEnd - double(s.nStartDays);
}

CDateTime CTrendScreen::LastDay(const STrendSetting& s) { return s.nEndMode == 1 ? s.dateEnd : CDateTime(0.0); }

std::vector<SInfoFields> CTrendScreen::Columns() { return MakeScreenColumns(ColumnTable()); }

CScreenPass::SLayout CTrendScreen::Layout() { return MakeScreenLayout(kTable, ColumnTable(), false); }

double CTrendScreen::PriceOf(const CQuoteRec& bar, int nPriceKind)
{
    switch (nPriceKind) {
    case 1: return bar.open;
    case 2: return bar.low;
    case 3: return bar.high;
    // A midpoint with one side missing would be half the real price, so 0 is returned and Compute
    // skips the bar.
    case 4: return bar.high != 0 && bar.low != 0 ? (bar.high + bar.low) * 0.5 : 0;
    case 5: return bar.open != 0 && bar.close != 0 ? (bar.open + bar.close) * 0.5 : 0;
    default: return bar.close;
    }
}

// Least squares: the sum of products of the deviations over the sum of squared day deviations.
// Prices 200, 202 and 210 on days 0, 1 and 2 are 0, 1 and 5 percent; the means are 2 and 1, sxy is
// 5, sxx is 2 and the slope is 2.5. Both lists of p must be equally long.
double CTrendScreen::GetSlope(const STrendPoints& p)
{
    const size_t n = p.pct.size();
    if (n == 0)
        return NO_VALUE_MARK;
    double sumPct = 0, sumDay = 0;
    for (size_t i = 0; i < n; ++i) {
        sumPct += p.pct[i];
        sumDay += p.day[i];
    }
    const double meanPct = sumPct / double(n), meanDay = sumDay / double(n);
    double sxx = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
        const double dx = p.day[i] - meanDay;
        sxx += dx * dx;
        sxy += (p.pct[i] - meanPct) * dx;
    }
    // One point, or points all on the same day, leave no spread to divide by; Compute then does
    // not write the trend.
    return sxx == 0 ? NO_VALUE_MARK : sxy / sxx;
}

void CTrendScreen::Compute(const CHistQuotes2& series, int nPriceKind, STrendPoints& points,
                           std::vector<CJetValue>& v)
{
    points.pct.clear();
    points.day.clear();
    const CQuoteRec* last = nullptr;
    const CQuoteRec* earlier = nullptr;
    double base = 0;
    CDateTime baseDate;
    for (const CQuoteRec& bar : series.m_dqQuote) {
        const double value = PriceOf(bar, nPriceKind);
        if (value == 0)
            continue;
        if (!last) {
            // The first usable price becomes the zero point, which makes slopes of cheap and
            // expensive stocks comparable; it is not 0 here, so the division below holds.
            base = value;
            baseDate = bar.date;
        }
        points.pct.push_back((value - base) / base * 100);
        points.day.push_back(DayNumber(bar.date, baseDate));
        earlier = last;
        last = &bar;
    }
    if (!last) {
        // Bars without a usable price still show that the period had bars: prices 0.
        if (!series.m_dqQuote.empty())
            WriteLastBar(CQuoteRec(), v);
        return;
    }
    const double slope = GetSlope(points);
    if (slope != NO_VALUE_MARK)
        v[kTrend] = CJetValue(slope);
    if (earlier) {
        // Closes are compared whatever nPriceKind is, but both bars are ones whose chosen price
        // was usable, so a skipped bar between them is passed over. A single usable bar has no
        // earlier one and gets neither figure.
        const double diff = last->close - earlier->close;
        v[kDiff] = CJetValue(diff);
        if (last->close != 0 && earlier->close != 0)
            v[kToraku] = CJetValue(diff / earlier->close * 100);
    }
    WriteLastBar(*last, v);
}

bool CTrendScreen::Pass(CDaoDatabase& db, const STrendSetting& calc, const CScreenPass::Progress& progress,
                        std::string& strError)
{
    // One buffer serves all stocks and Compute empties it first, so the callback must not run for
    // two stocks at once.
    STrendPoints points;
    return CScreenPass::RunOverHistories(
        db, Layout(), calc.bBoard ? EScreenUniverse::Board : EScreenUniverse::All,
        [&](const SPassStock& stock, CHistBarStream& stream, CHistQuotes2& series, bool bAdjust,
            std::vector<CJetValue>& values) {
            stream.Read(series, stock.strCode, 0, LastDay(calc), FirstDay(calc), bAdjust, 0);
            Compute(series, calc.nPriceKind, points, values);
        },
        progress, strError);
}
