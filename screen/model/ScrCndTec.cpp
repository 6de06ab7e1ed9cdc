/*
 * Converts the technical screening's setting to a saved row and back, driven by tables that tie
 * column numbers to members of STecSetting. ToRow and FromRow loop over the same tables, so an
 * entry added to one is both written and read. MACD does not fit the tables, because one of its
 * columns holds two values, and is handled apart, with ReadMacd for the way back. ToRow sets all
 * 45 columns, so its rows have no unset ones.
 */
#include "screen/model/ScrCndTec.h"

using namespace zb::scrcnd;

namespace {

// Applied when periods are read through LeadingIntIn here; ToRow writes the setting's numbers
// without this limit.
constexpr int kMinPeriod = 1, kMaxPeriod = 500;
constexpr int kMacdEma1 = 39, kMacdEma2 = 40, kMacdSignal = 41, kMacdBounds = 42;
constexpr int kVrCalc = 44, kBarKind = 45;

// An indicator with its check box in a period column and its two bounds.
struct SIndicatorColumns {
    int nPeriodCol;
    // Pointers to members let one loop reach a different field of the setting for each entry.
    int STecSetting::*pTerm;
    bool STecSetting::*pCheck;
    int nBoundCol;
    SBoundTexts STecSetting::*pBounds;
};

// The columns skipped between a period and its bounds belong to the other tables: for the entry at
// 22, cnd23 and cnd24 are in kPeriods and cnd25 is in kChoices.
constexpr SIndicatorColumns kIndicators[] = {
    {6, &STecSetting::nKairiTerm, &STecSetting::bKairi, 7, &STecSetting::kairi},
    {9, &STecSetting::nKairi2Term1, &STecSetting::bKairi2, 11, &STecSetting::kairi2},
    {13, &STecSetting::nPsyTerm, &STecSetting::bPsy, 14, &STecSetting::psy},
    {16, &STecSetting::nRciTerm, &STecSetting::bRci, 17, &STecSetting::rci},
    {19, &STecSetting::nRsiTerm, &STecSetting::bRsi, 20, &STecSetting::rsi},
    {22, &STecSetting::nStcKTerm, &STecSetting::bStc, 26, &STecSetting::stc},
    {28, &STecSetting::nBBTerm, &STecSetting::bBB, 29, &STecSetting::bb},
    {31, &STecSetting::nVrTerm, &STecSetting::bVr, 32, &STecSetting::vr},
    {34, &STecSetting::nDiTerm, &STecSetting::bDmi, 37, &STecSetting::dmi},
};

// Periods without a check box of their own.
struct SPeriodColumn {
    int nCol;
    int STecSetting::*pTerm;
};

constexpr SPeriodColumn kPeriods[] = {
    {10, &STecSetting::nKairi2Term2},
    {23, &STecSetting::nStcDTerm},
    {24, &STecSetting::nStcSDTerm},
    {35, &STecSetting::nAdxTerm},
};

// The line choices, their lists and the formula of the volume ratio: 0 to 2, else 0.
struct SChoiceColumn {
    int nCol;
    int STecSetting::*pValue;
};

constexpr SChoiceColumn kChoices[] = {
    {25, &STecSetting::nStcLine},
    {36, &STecSetting::nDmiLine},
    {kVrCalc, &STecSetting::nVrCalc},
    {kBarKind, &STecSetting::nBarKind},
};

// Used in both directions, so neither a row nor the setting receives a choice outside 0 to 2 from
// here.
int Choice(int n) { return n >= 0 && n <= 2 ? n : 0; }

// The MACD columns: EMA1 with the check box, EMA2 x 10 + the line, the signal period. Periods
// come back only from non-empty texts; the line only when the EMA1 column is not empty.
void ReadMacd(const CScrCndRow& row, STecSetting& s)
{
    const std::string& ema1 = row.Get(kMacdEma1);
    // The period is decoded into a local so that an empty text cannot disturb the present EMA1,
    // while the check box is set directly.
    int nPeriod = 0;
    DecodePeriodCheck(ema1, nPeriod, s.bMacd);
    if (!ema1.empty())
        s.nMacdEma1 = nPeriod;
    const std::string& ema2 = row.Get(kMacdEma2);
    if (!ema2.empty())
        s.nMacdEma2 = LeadingIntIn(std::string_view(ema2).substr(0, ema2.size() - 1), kMinPeriod, kMaxPeriod);
    // With EMA1 present but EMA2 empty the line goes back to 0. A last character that is no digit
    // falls outside 0 to 2 and also gives 0.
    if (!ema1.empty())
        s.nMacdLine = ema2.empty() ? 0 : Choice(ema2.back() - '0');
    if (!row.Get(kMacdSignal).empty())
        s.nMacdSignal = LeadingIntIn(row.Get(kMacdSignal), kMinPeriod, kMaxPeriod);
}

} // namespace

CScrCndRow CScrCndTec::ToRow(const STecSetting& s, const std::string& strName)
{
    // The target is coded the other way round than in the script and snapshot screenings: here 1
    // is the board and 0 all stocks.
    CScrCndRow row(kType, strName, s.bBoard ? 1 : 0);
    row.Fill(1, 3, "");
    row.Set(4, s.bGivenDate ? "1" : "0");
    row.Set(5, FormatDate(s.date));
    for (const SIndicatorColumns& c : kIndicators) {
        row.Set(c.nPeriodCol, EncodePeriodCheck(s.*c.pTerm, s.*c.pCheck));
        row.SetBounds(c.nBoundCol, s.*c.pBounds);
    }
    for (const SPeriodColumn& c : kPeriods)
        row.Set(c.nCol, std::to_string(s.*c.pTerm));
    for (const SChoiceColumn& c : kChoices)
        row.Set(c.nCol, std::to_string(Choice(s.*c.pValue)));
    row.Set(kMacdEma1, EncodePeriodCheck(s.nMacdEma1, s.bMacd));
    row.Set(kMacdEma2, std::to_string(static_cast<long long>(s.nMacdEma2) * 10 + Choice(s.nMacdLine)));
    row.Set(kMacdSignal, std::to_string(s.nMacdSignal));
    row.SetBounds(kMacdBounds, s.macd);
    return row;
}

void CScrCndTec::FromRow(const CScrCndRow& row, bool bBoardEnabled, STecSetting& s)
{
    // Any code other than 1 means all stocks, matching the coding in ToRow.
    if (bBoardEnabled)
        s.bBoard = row.m_nSorce == 1;
    s.bGivenDate = LeadingInt(row.Get(4)) == 1;
    ReadDate(row.Get(5), s.date);
    for (const SIndicatorColumns& c : kIndicators) {
        // Decodes straight into the setting, without the guard for empty texts that ReadMacd has
        // for its periods.
        DecodePeriodCheck(row.Get(c.nPeriodCol), s.*c.pTerm, s.*c.pCheck);
        s.*c.pBounds = row.GetBounds(c.nBoundCol);
    }
    for (const SPeriodColumn& c : kPeriods)
        s.*c.pTerm = LeadingIntIn(row.Get(c.nCol), kMinPeriod, kMaxPeriod);
    for (const SChoiceColumn& c : kChoices)
        s.*c.pValue = Choice(LeadingInt(row.Get(c.nCol)));
    ReadMacd(row, s);
    s.macd = row.GetBounds(kMacdBounds);
}
