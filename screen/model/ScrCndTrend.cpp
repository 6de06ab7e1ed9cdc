/*
 * Stores the trend setting in a condition row and restores it over an existing setting. ToRow
 * writes the end date in either mode, while FromRow takes it only in mode 1. The start has no mode
 * column and is told by its length.
 */
#include "screen/model/ScrCndTrend.h"

using namespace zb::scrcnd;

namespace {

constexpr size_t kDateLength = 10;
constexpr int kMaxDays = 99;

} // namespace

CScrCndRow CScrCndTrend::ToRow(const STrendSetting& s, const std::string& strName)
{
    CScrCndRow row(kType, strName, s.bBoard ? 1 : 0);
    row.Fill(1, 27, "0");
    row.Set(4, s.nStartMode == 1 ? FormatDate(s.dateStart) : std::to_string(s.nStartDays));
    row.Set(5, std::to_string(s.nEndMode));
    row.Set(6, FormatDate(s.dateEnd));
    row.SetBounds(7, s.trend);
    row.Set(9, std::to_string(s.nPriceKind));
    return row;
}

void CScrCndTrend::FromRow(const CScrCndRow& row, bool bBoardEnabled, STrendSetting& s)
{
    if (bBoardEnabled)
        s.bBoard = row.m_nSorce != 0;
    const std::string& start = row.Get(4);
    s.nStartMode = start.size() == kDateLength ? 1 : 0;
    if (s.nStartMode == 1)
        ReadDate(start, s.dateStart);
    else
        s.nStartDays = LeadingIntIn(start, 0, kMaxDays);
    s.nEndMode = LeadingInt(row.Get(5)) == 1 ? 1 : 0;
    if (s.nEndMode == 1)
        ReadDate(row.Get(6), s.dateEnd);
    s.trend = row.GetBounds(7);
    if (!row.Get(9).empty()) {
        const int nKind = LeadingInt(row.Get(9));
        // An index of 9 or above, or a negative one, becomes -1; an empty column keeps the present
        // selection.
        s.nPriceKind = nKind >= 0 && nKind < STrendSetting::kPriceKinds ? nKind : -1;
    }
}
