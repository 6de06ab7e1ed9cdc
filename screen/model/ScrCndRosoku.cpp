/*
 * Converts the script screening's setting to the texts of a saved row and back. ToRow is strict:
 * it checks the whole setting first and leaves the row untouched when something cannot be stored.
 * FromRow is lenient: it reports no error and replaces numbers outside their range with defaults.
 * Both use CalcCol for the blocks of the four computed values, which keeps the two directions on
 * the same columns.
 */
#include "screen/model/ScrCndRosoku.h"

#include "platform/Text.h"

using namespace zb::scrcnd;

namespace {

constexpr int kFirstCalcCol = 7;  // name, check, lower, upper, decimals of each value from here
constexpr int kCalcCols = 5;

// Both arguments count from 0. The last decimals column is 7 + 3 * 5 + 4 = 26, directly before the
// function file flag in cnd27, so a fifth value or a sixth field would collide with it.
int CalcCol(int nCalc, int nField) { return kFirstCalcCol + nCalc * kCalcCols + nField; }

// Returns the message for the first problem found in the order of the values, or an empty text
// when the setting can be kept.
std::string CheckSetting(const SRosokuSetting& s)
{
    for (const SRosokuCalc& c : s.calc) {
        // A break inside an expression would be read back as the end of a piece and push the
        // following expressions onto the wrong values.
        if (c.strCalExpr.find_first_of("\r\n") != std::string::npos)
            return "計算式に改行を含めることはできません。";
        // The limit counts CP932 bytes, not characters: eight bytes hold four full-width
        // characters.
        if (zb::Cp932Length(c.strCalName) > SRosokuSetting::kMaxNameBytes)
            return std::to_string(SRosokuSetting::kMaxNameBytes) + " 文字以内で入力してください。";
    }
    return {};
}

std::string Flag(bool b) { return b ? "1" : "0"; }

} // namespace

bool CScrCndRosoku::ToRow(const SRosokuSetting& s, const std::string& strName, CScrCndRow& row, std::string& strError)
{
    // Also clears a message left from an earlier call when the check succeeds.
    strError = CheckSetting(s);
    if (!strError.empty())
        return false;
    // Assigning a new row drops texts the caller's row may have held, so columns not set below
    // stay unset.
    row = CScrCndRow(kType, strName, s.bBoard ? 0 : 1);
    std::vector<std::string> exprs;
    for (const SRosokuCalc& c : s.calc)
        exprs.push_back(c.strCalExpr);
    row.Set(1, JoinLines(exprs));
    row.Set(2, s.strFuncFile);
    row.Set(3, "");
    row.Set(4, std::to_string(s.nBarKind));
    row.Set(5, std::to_string(s.nDateMode));
    row.Set(6, FormatDate(s.date));
    for (int i = 0; i < SRosokuSetting::kCalcs; ++i) {
        const SRosokuCalc& c = s.calc[i];
        row.Set(CalcCol(i, 0), c.strCalName);
        row.Set(CalcCol(i, 1), Flag(c.bCalc));
        row.SetBounds(CalcCol(i, 2), c.bounds);
        row.Set(CalcCol(i, 4), std::to_string(c.nDecimals));
    }
    row.Set(27, Flag(s.bUseFuncFile));
    return true;
}

void CScrCndRosoku::FromRow(const CScrCndRow& row, bool bBoardEnabled, SRosokuSetting& s)
{
    // Any code other than 1 is taken as the board.
    if (bBoardEnabled)
        s.bBoard = row.m_nSorce != 1;
    const std::vector<std::string> exprs = SplitLines(row.Get(1));
    // Stops at the shorter side: surplus pieces are ignored, and missing ones leave the present
    // expression.
    for (size_t i = 0; i < exprs.size() && i < s.calc.size(); ++i)
        s.calc[i].strCalExpr = exprs[i];
    s.strFuncFile = row.Get(2);
    const int nBarKind = LeadingInt(row.Get(4));
    s.nBarKind = nBarKind >= 0 && nBarKind <= 2 ? nBarKind : 0;
    s.nDateMode = row.Get(5) == "1" ? 1 : 0;
    ReadDate(row.Get(6), s.date);
    for (int i = 0; i < SRosokuSetting::kCalcs; ++i) {
        SRosokuCalc& c = s.calc[i];
        c.strCalName = row.Get(CalcCol(i, 0));
        c.bCalc = row.Get(CalcCol(i, 1)) == "1";
        c.bounds = row.GetBounds(CalcCol(i, 2));
        // A number outside 0 to 3 becomes 2, so a stored "9" shows two decimals.
        const int nDecimals = LeadingInt(row.Get(CalcCol(i, 4)));
        c.nDecimals = nDecimals >= 0 && nDecimals <= 3 ? nDecimals : 2;
    }
    s.bUseFuncFile = row.Get(27) == "1";
}
