#include "screen/model/ScrCndTrend.h"

using namespace zb::scrcnd;

namespace {

constexpr size_t kDateLength = 10;
constexpr int kMaxDays = 99;

void ReadDate(const std::string& text, CDateTime& date)
{
    if (const auto parsed = ParseDate(text))
        date = *parsed;
}

} // namespace

CScrCndRow CScrCndTrend::ToRow(const STrendSetting& s, const std::string& strName)
{
    CScrCndRow row;
    row.m_nType = kType;
    row.m_strName = strName;
    row.m_nSorce = s.bBoard ? 1 : 0;
    for (int n = 1; n <= 27; ++n)
        row.Set(n, "0");
    row.Set(4, s.nStartMode == 1 ? FormatDate(s.dateStart) : std::to_string(s.nStartDays));
    row.Set(5, std::to_string(s.nEndMode));
    row.Set(6, FormatDate(s.dateEnd));
    row.Set(7, s.trend.strLower);
    row.Set(8, s.trend.strUpper);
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
    s.trend = {row.Get(7), row.Get(8)};
    if (!row.Get(9).empty()) {
        const int nKind = LeadingInt(row.Get(9));
        s.nPriceKind = nKind >= 0 && nKind < STrendSetting::kPriceKinds ? nKind : -1;
    }
}
