/*
 * Compares two periods of daily bars per stock. CalcOf first turns the user's setting into fixed
 * period ends, and Pass then reads each period, reduces it to one figure with cal2 and lets
 * ComputeRow write the differences and rates. A stock without a usable bar in either period gets
 * no computed values. CheckTurnover and BuildCondition look only at the limits, which are not part
 * of STorakuCalc, so changing a limit leaves two calculations equal.
 */
#include "screen/model/TorakuScreen.h"

#include "app/model/WebServices.h"
#include "app/model/ZembraxAppCore.h"
#include "screen/model/SameMoment.h"
#include "screen/model/ScreenColumns.h"
#include "series/HistBarStream.h"
#include "series/HistQuotes2.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Positions among the computed columns, in the row order of ColumnTable from 差(②-①) on. The last
// row, 単元数, lies past them and ComputeRow does not write it.
enum { kDiff, kToraku, kVolToraku, kAve1, kAve2, kSell2, kDiff2, kComputed };

const std::vector<SScreenColumn>& ColumnTable()
{
    static const std::vector<SScreenColumn> table = {
        {"ｺｰﾄﾞ", "symbol", SScreenColumn::kCode, 0, 1, "", false, 0, ""},
        {"銘柄", "name", SScreenColumn::kName, 1, 0, "", false, 3, "あいうえおかきくけ"},
        {"業種", "field", SScreenColumn::kField, 3, 0, "", false, 4, "あいうえお"},
        {"市場", "market", SScreenColumn::kMarket, 2, 0, "", false, 2, "あいうえ"},
        {"差(②-①)", "diff", SScreenColumn::kDouble, 6, 1, "%+.8g", true, 10, ""},
        {"騰落率", "toraku", SScreenColumn::kDouble, 4, 1, "%+.2f", true, 11, ""},
        {"騰落率(出)", "vol_toraku", SScreenColumn::kDouble, 5, 1, "%+.2f", true, -1, ""},
        {"①", "ave1", SScreenColumn::kDouble, 9, 1, "%.8g", false, 5, ""},
        {"②", "ave2", SScreenColumn::kDouble, 10, 1, "%.8g", false, 6, ""},
        {"出来高(万円)③", "sell2", SScreenColumn::kDouble, 8, 1, "", false, 9, ""},
        {"価格差", "diff2", SScreenColumn::kDouble, 7, 1, "%+.8g", true, -1, ""},
        {"単元数", "unit", SScreenColumn::kLong, 11, 1, "", false, 14, ""},
    };
    return table;
}


// A later end than start; equal or reversed ends are swapped, as the user may pick either way.
void Order(CDateTime& start, CDateTime& end)
{
    if (!(end > start))
        std::swap(start, end);
}

double Price(const CQuoteRec& bar, int nKind)
{
    switch (nKind) {
    case 1: return bar.open;
    case 2: return bar.low;
    case 3: return bar.high;
    default: return bar.close;
    }
}

// Rounded to whole yen, halves up (prices are positive).
double Whole(double value) { return std::trunc(value + 0.5); }

} // namespace

bool STorakuCalc::operator==(const STorakuCalc& o) const
{
    // The dates are compared with a tolerance, so a tiny residue of the day arithmetic in CalcOf
    // does not count as another input.
    return universe == o.universe && SameMoment(a0, o.a0) && SameMoment(a1, o.a1) && SameMoment(b0, o.b0) &&
           SameMoment(b1, o.b1) && nKind1 == o.nKind1 && nMethod1 == o.nMethod1 && nKind2 == o.nKind2 &&
           nMethod2 == o.nMethod2;
}

bool STorakuCalc::AllEqual() const
{
    // a0 must also equal a1, which narrows this to a single day. The methods are left out because
    // average, maximum and minimum of one bar agree; over several days they differ, so equal
    // longer periods can still be worth comparing.
    return SameMoment(a0, b0) && SameMoment(a1, b1) && SameMoment(a0, a1) && nKind1 == nKind2;
}

std::vector<SInfoFields> CTorakuScreen::Columns() { return MakeScreenColumns(ColumnTable()); }

CScreenPass::SLayout CTorakuScreen::Layout()
{
    CScreenPass::SLayout layout = MakeScreenLayout(kTable, ColumnTable(), true);
    layout.bSearchingText = true;
    return layout;
}

STorakuCalc CTorakuScreen::CalcOf(const STorakuSetting& in, const CDateTime& now)
{
    STorakuCalc calc;
    calc.universe = in.bBoard ? EScreenUniverse::Board : EScreenUniverse::All;
    calc.nKind1 = in.nKind1, calc.nMethod1 = in.nMethod1, calc.nKind2 = in.nKind2, calc.nMethod2 = in.nMethod2;
    // Bars are read by whole days, so "本日" is today's date: a search a second later reads
    // the same bars and need not compute again.
    calc.b1 = in.nEnd2Mode == 0 ? now.DatePart() : in.dtEnd2;
    // Counted days chain backwards from b1. With today as day 100, a start 5 days back, and 30 and
    // 5 days for period 1, the results are b0 = 95, a1 = 70 and a0 = 65.
    calc.b0 = in.nStart2Mode == 1 ? in.dtStart2 : calc.b1 - double(in.nStart2Days);
    // This has to come before a1 is derived: a fixed start on day 110 with an end on day 100 is
    // swapped, and period 1 then counts back from 110.
    Order(calc.b0, calc.b1);
    calc.a1 = in.nEnd1Mode == 1 ? in.dtEnd1 : calc.b1 - double(in.nEnd1Days);
    calc.a0 = in.nStart1Mode == 1 ? in.dtStart1 : calc.a1 - double(in.nStart1Days);
    Order(calc.a0, calc.a1);
    return calc;
}

SPeriodStat CTorakuScreen::cal2(const CHistQuotes2& series, int nKind, int nMethod)
{
    SPeriodStat s;
    for (const CQuoteRec& bar : series.m_dqQuote) {
        const double price = Price(bar, nKind);
        // Such a bar is left out of n, the volume and the turnover as well.
        if (price <= 0)
            continue;
        const double volume = static_cast<double>(bar.volume);
        if (s.n++ == 0) {
            // The first used bar seeds the figures; a minimum started from 0 would stay 0.
            s.value = price;
            s.volume = volume;
        } else if (nMethod == 1) {
            s.value = std::max(s.value, price);
            s.volume = std::max(s.volume, volume);
        } else if (nMethod == 2) {
            s.value = std::min(s.value, price);
            s.volume = std::min(s.volume, volume);
        } else {
            s.value += price;
            s.volume += volume;
        }
        // Turnover uses the close whatever nKind is, and is averaged under every method. Closes of
        // 100, 110 and 120 with volumes of 1000, 2000 and 3000 add 10, 22 and 36, and 68 / 3 gives
        // about 22.67.
        s.turnover += volume * bar.close / 10000;
    }
    if (s.n > 0) {
        if (nMethod != 1 && nMethod != 2) {
            s.value /= s.n;
            s.volume /= s.n;
        }
        s.turnover /= s.n;
    }
    return s;
}

void CTorakuScreen::ComputeRow(const SPeriodStat& s1, const SPeriodStat& s2, const CJetValue& unit, bool bIndex,
                               std::vector<CJetValue>& v)
{
    // The difference is taken from the rounded figures so that it matches the ① and ② shown, while
    // the rate uses the exact ones: 100.4 and 100.6 give 100, 101 and a difference of 1, but a
    // rate of about 0.2.
    const double r1 = Whole(s1.value), r2 = Whole(s2.value);
    // An index is a level, not a price in yen: its difference keeps the fraction.
    const double diff = bIndex ? s2.value - s1.value : r2 - r1;
    v[kDiff] = CJetValue(diff);
    if (s1.value != 0)
        v[kToraku] = CJetValue((s2.value - s1.value) / s1.value * 100);
    if (s1.volume != 0)
        v[kVolToraku] = CJetValue((s2.volume - s1.volume) / s1.volume * 100);
    v[kAve1] = CJetValue(bIndex ? s1.value : r1);
    v[kAve2] = CJetValue(bIndex ? s2.value : r2);
    v[kSell2] = CJetValue(Whole(s2.turnover));
    // With a unit of 100 a difference of 3 becomes 300; an index, or a stock whose unit is Null or
    // below 2, keeps the plain difference.
    const bool bPerShare = bIndex || unit.IsNull() || unit.AsDouble() < 2;
    v[kDiff2] = CJetValue(bPerShare ? diff : unit.AsDouble() * diff);
}

std::string CTorakuScreen::CheckTurnover(const STorakuSetting& s)
{
    // A limit of 0 (or a fraction of it, or no number) would make the turnover term pointless.
    if (!s.turnover.strLower.empty() && std::atoi(s.turnover.strLower.c_str()) == 0)
        return "入力した出来高金額の下限値が不正です。";
    if (!s.turnover.strUpper.empty() && std::atoi(s.turnover.strUpper.c_str()) == 0)
        return "入力した出来高金額の上限値が不正です。";
    return {};
}

bool CTorakuScreen::BuildCondition(const STorakuSetting& s, CScreenCondition& cond)
{
    return cond.AddRange(kRangeDecimal, "toraku", s.rate.strLower, s.rate.strUpper, "騰落率") &&
           cond.AddRange(kRangeDecimal, "vol_toraku", s.volRate.strLower, s.volRate.strUpper, "騰落率(出来高)") &&
           cond.AddRange(kRangeInteger, "sell2", s.turnover.strLower, s.turnover.strUpper, "出来高金額") &&
           cond.AddRange(kRangeInteger, "diff2", s.diff.strLower, s.diff.strUpper, "価格差");
}

bool CTorakuScreen::Pass(CDaoDatabase& db, const STorakuCalc& calc, const CScreenPass::Progress& progress,
                         std::string& strError)
{
    // Split adjustment knows only the configured index codes; the rounding to whole yen
    // must spare every index ("^..." and the Shanghai ones too).
    const CWebServices web(*GetAppCore());
    return CScreenPass::RunOverHistories(
        db, Layout(), calc.universe,
        [&](const SPassStock& stock, CHistBarStream& stream, CHistQuotes2& series, bool bAdjust,
            std::vector<CJetValue>& values) {
            // Read takes the later end first. Both periods go through the same series object, so
            // the first must be reduced to s1 before the second is read.
            stream.Read(series, stock.strCode, 0, calc.a1, calc.a0, bAdjust, 0);
            const SPeriodStat s1 = cal2(series, calc.nKind1, calc.nMethod1);
            if (s1.n == 0)
                return;
            stream.Read(series, stock.strCode, 0, calc.b1, calc.b0, bAdjust, 0);
            const SPeriodStat s2 = cal2(series, calc.nKind2, calc.nMethod2);
            if (s2.n > 0)
                ComputeRow(s1, s2, stock.unit, web.IsIndexCode(stock.strCode), values);
        },
        progress, strError);
}
