/*
 * Computes one row of values per stock from its newest bars and builds the range filter for those
 * rows. Pass has each stock's bars read up to the date, with Need setting how many, and hands them
 * to Compute, which writes the values by the ordinals of the enum. The enum, ColumnTable and
 * kIndicators describe the same columns and have to agree. SameCalc ignores the ranges, since only
 * BuildCondition uses them.
 */
#include "screen/model/TecScreen.h"

#include "screen/model/SameMoment.h"
#include "screen/model/ScreenColumns.h"
#include "series/HistBarStream.h"
#include "series/HistQuotes2.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// Ordinals of the computed columns, counted from the first computed one (4).
enum { kToraku, kDiff, kKairi, kCross, kRci, kRsi, kPsy, kStc, kClose, kOpen, kHigh, kLow, kVolume, kSigma, kVr,
       kDmi, kMacd, kComputed };

// The rows from the fifth on stand in the order of the enum above. The number in the fourth place
// is not that position: 騰落率 is the first computed row and kToraku is 0, yet it carries 13. A new
// computed column needs its row and its enum entry at the same place.
const std::vector<SScreenColumn>& ColumnTable()
{
    static const std::vector<SScreenColumn> table = {
        {"ｺｰﾄﾞ", nullptr, SScreenColumn::kCode, 0, 1, "", false, 0, ""},
        {"銘柄", nullptr, SScreenColumn::kName, 1, 0, "", false, 3, "あいうえおかきくけ"},
        {"業種", nullptr, SScreenColumn::kField, 3, 0, "", false, 4, "あいうえお"},
        {"市場", nullptr, SScreenColumn::kMarket, 2, 0, "", false, 2, "あいうえ"},
        {"騰落率", nullptr, SScreenColumn::kDouble, 13, 1, "%+.2f", true, 11, ""},
        {"前日比", nullptr, SScreenColumn::kDouble, 14, 1, "%+.8g", true, 10, ""},
        {"乖離率", nullptr, SScreenColumn::kDouble, 4, 1, "%+.2f", true, -1, ""},
        {"クロス", nullptr, SScreenColumn::kDouble, 5, 1, "%+.2f", true, -1, ""},
        {"RCI", nullptr, SScreenColumn::kDouble, 6, 1, "%+.2f", true, -1, ""},
        {"RSI", nullptr, SScreenColumn::kDouble, 7, 1, "%+.2f", true, -1, ""},
        {"ｻｲｺﾛ", nullptr, SScreenColumn::kDouble, 8, 1, "%.2f", false, -1, ""},
        {"ｽﾄｷｬｽ", nullptr, SScreenColumn::kDouble, 9, 1, "%.2f", false, -1, ""},
        {"終値", nullptr, SScreenColumn::kDouble, 15, 1, "%.8g", false, 5, ""},
        {"始値", nullptr, SScreenColumn::kDouble, 16, 1, "%.8g", false, 6, ""},
        {"高値", nullptr, SScreenColumn::kDouble, 17, 1, "%.8g", false, 7, ""},
        {"安値", nullptr, SScreenColumn::kDouble, 18, 1, "%.8g", false, 8, ""},
        {"出来高", nullptr, SScreenColumn::kLong, 19, 1, "", false, 9, ""},
        {"σ", nullptr, SScreenColumn::kDouble, 10, 1, "%+.2f", true, -1, ""},
        {"VR", nullptr, SScreenColumn::kDouble, 11, 1, "%.2f", false, -1, ""},
        {"DMI", nullptr, SScreenColumn::kDouble, 12, 1, "%.2f", false, -1, ""},
        {"MACD", nullptr, SScreenColumn::kDouble, 20, 1, "%+.2f", true, -1, ""},
    };
    return table;
}


// The value at `i` when the calculator gave one.
void Store(bool ok, const std::deque<double>& line, size_t i, CJetValue& out)
{
    // Otherwise out keeps what it had, so a cell that starts Null stays Null; the size test covers
    // a line shorter than the bars.
    if (ok && i < line.size() && line[i] != NO_VALUE_MARK)
        out = CJetValue(line[i]);
}

// A negative term becomes 0, as a plain cast would turn -1 into 4294967295.
unsigned U(int n) { return static_cast<unsigned>(std::max(n, 0)); }

} // namespace

// The rows follow ETecIndicator and the texts equal headings of ColumnTable; BuildCondition passes
// the text both as the column and as the label.
const std::array<STecIndicator, kTecIndicators> CTecScreen::kIndicators = {{
    {&STecSetting::bKairi, &STecSetting::kairi, "乖離率"},
    {&STecSetting::bKairi2, &STecSetting::kairi2, "クロス"},
    {&STecSetting::bRci, &STecSetting::rci, "RCI"},
    {&STecSetting::bRsi, &STecSetting::rsi, "RSI"},
    {&STecSetting::bPsy, &STecSetting::psy, "ｻｲｺﾛ"},
    {&STecSetting::bStc, &STecSetting::stc, "ｽﾄｷｬｽ"},
    {&STecSetting::bBB, &STecSetting::bb, "σ"},
    {&STecSetting::bVr, &STecSetting::vr, "VR"},
    {&STecSetting::bDmi, &STecSetting::dmi, "DMI"},
    {&STecSetting::bMacd, &STecSetting::macd, "MACD"},
}};

int CTecScreen::Need(const STecSetting& s)
{
    // The longest demand wins. Each smoothing shares one bar with the step before it, so
    // stochastic terms 9, 3 and 3 need 9 + 3 + 3 - 2 = 13 bars. The + 1 is for figures built on
    // bar-to-bar changes: 14 changes take 15 bars.
    return std::max({0, s.nStcKTerm + s.nStcDTerm + s.nStcSDTerm - 2, s.nRsiTerm + 1, s.nRciTerm, s.nPsyTerm + 1,
                     s.nKairiTerm, s.nKairi2Term2, s.nKairi2Term1, s.nBBTerm, s.nVrTerm + 1, s.nDiTerm + s.nAdxTerm});
}

bool CTecScreen::SameCalc(const STecSetting& a, const STecSetting& b)
{
    // Ranges and date are blanked in copies so that == compares the rest, the check boxes
    // included; the real dates are then compared with a tolerance.
    STecSetting x = a, y = b;
    for (const STecIndicator& indicator : kIndicators)
        x.*indicator.pBounds = y.*indicator.pBounds = SBoundTexts();
    x.date = y.date = CDateTime();
    return x == y && SameMoment(a.date, b.date);
}

std::vector<SInfoFields> CTecScreen::Columns() { return MakeScreenColumns(ColumnTable()); }

CScreenPass::SLayout CTecScreen::Layout() { return MakeScreenLayout(kTable, ColumnTable(), false); }

// v[0] is the first computed column, so v must hold at least kComputed cells. The calculators get
// the newest bar as both first and last index. Each result is stored before the next calculator
// runs, because out and the m_work slots are shared: slot 6 serves the stochastics and DMI, slot 7
// serves σ and DMI.
void CTecScreen::Compute(CHistQuotes2& s, const STecSetting& c, std::vector<CJetValue>& v)
{
    const size_t n = s.m_dqQuote.size();
    if (n < 1)
        return;
    const size_t i = n - 1;
    const unsigned u = static_cast<unsigned>(i);
    const int k = static_cast<int>(i);
    std::deque<double> out, ma1, ma2;
    Store(s.CalDiff(out, k, k), out, i, v[kDiff]);
    Store(s.CalToraku(out, k, k), out, i, v[kToraku]);
    if (c.bKairi)
        Store(s.CalKairi(out, u, u, U(c.nKairiTerm)), out, i, v[kKairi]);
    if (c.bPsy)
        Store(s.CalPhycholo(out, u, u, U(c.nPsyTerm)), out, i, v[kPsy]);
    if (c.bStc) {
        const bool ok = s.CalStochas(u, u, U(c.nStcKTerm), U(c.nStcDTerm), U(c.nStcSDTerm));
        Store(ok, s.m_work[c.nStcLine == 1 ? 5 : c.nStcLine == 2 ? 4 : 6], i, v[kStc]);
    }
    if (c.bKairi2) {
        // The chain stops at the first average that fails, so CalKairi does not run on a missing
        // one.
        const bool ok = s.CalMA(ma1, u, u, U(c.nKairi2Term1)) && s.CalMA(ma2, u, u, U(c.nKairi2Term2)) &&
                        s.CalKairi(ma1, ma2, out, k, k);
        Store(ok, out, i, v[kCross]);
    }
    if (c.bRci)
        Store(s.CalRCI(out, u, u, U(c.nRciTerm)), out, i, v[kRci]);
    if (c.bRsi)
        Store(s.CalRSI(out, u, u, U(c.nRsiTerm)), out, i, v[kRsi]);
    if (c.bBB)
        Store(s.CalBB(k, k, c.nBBTerm), s.m_work[7], i, v[kSigma]);
    if (c.bVr) {
        const bool ok = c.nVrCalc == 1   ? s.CalVR1(out, u, u, U(c.nVrTerm), 0)
                        : c.nVrCalc == 2 ? s.CalVR2(out, u, u, U(c.nVrTerm), 0)
                                         : s.CalVR0(out, u, u, U(c.nVrTerm), 0);
        Store(ok, out, i, v[kVr]);
    }
    if (c.bDmi) {
        const bool ok = s.CalDMI(u, u, U(c.nDiTerm), U(c.nAdxTerm));
        Store(ok, s.m_work[c.nDmiLine == 1 ? 7 : c.nDmiLine == 2 ? 9 : 6], i, v[kDmi]);
    }
    if (c.bMacd) {
        const bool ok = s.CalMACD(u, u, U(c.nMacdEma1), U(c.nMacdEma2), U(c.nMacdSignal), 0);
        Store(ok, s.m_work[c.nMacdLine == 1 ? 3 : c.nMacdLine == 2 ? 4 : 2], i, v[kMacd]);
    }
    const CQuoteRec& bar = s.m_dqQuote[i];
    v[kClose] = CJetValue(bar.close);
    v[kOpen] = CJetValue(bar.open);
    v[kHigh] = CJetValue(bar.high);
    v[kLow] = CJetValue(bar.low);
    v[kVolume] = CJetValue(static_cast<int64_t>(bar.volume));
}

bool CTecScreen::BuildCondition(const STecSetting& s, CScreenCondition& cond)
{
    for (const STecIndicator& k : kIndicators) {
        const SBoundTexts& bounds = s.*k.pBounds;
        // An indicator switched off is skipped before its bounds are looked at, so a text that is
        // no number in its range does not fail the search.
        if (s.*k.pCheck && !cond.AddRange(kRangeDecimal, k.pszColumn, bounds.strLower, bounds.strUpper, k.pszColumn))
            return false;
    }
    return true;
}

bool CTecScreen::Pass(CDaoDatabase& db, const STecSetting& calc, const CDateTime& date,
                      const CScreenPass::Progress& progress, std::string& strError)
{
    // The exponential averages of MACD reach back to the first bar.
    const int nLimit = calc.bMacd ? 0 : Need(calc);
    return CScreenPass::RunOverHistories(
        db, Layout(), calc.bBoard ? EScreenUniverse::Board : EScreenUniverse::All,
        [&](const SPassStock& stock, CHistBarStream& stream, CHistQuotes2& series, bool bAdjust,
            std::vector<CJetValue>& values) {
            stream.Read(series, stock.strCode, calc.nBarKind, date, CDateTime(0.0), bAdjust, nLimit);
            Compute(series, calc, values);
        },
        progress, strError);
}
