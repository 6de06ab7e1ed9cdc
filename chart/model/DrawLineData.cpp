/*
 * Turns drawn lines into one memo text and back. MakeMemo writes the head and one row of
 * comma-ended fields per line; ReadMemo checks the head, cuts the rest at line breaks and hands
 * each row to ParseRow. Fields are known by position alone, so MakeMemo and ParseRow must keep the
 * same order.
 */
#include "chart/model/DrawLineData.h"

#include "app/model/DecimalText.h"
#include "chart/model/DrawMemoReader.h"
#include "platform/Text.h"

#include <climits>

namespace {

constexpr int kMaxPane = 5;
constexpr int kMaxKind = 8;
// Colours are written as signed 32-bit numbers, but the unsigned form is accepted too: -1 and
// 4294967295 both read back as 0xFFFFFFFF.
constexpr long long kMinColour = INT32_MIN;
constexpr long long kMaxColour = UINT32_MAX;

} // namespace

std::string CDrawLineData::MakeMemo(const std::list<CDrawLineData>& lines)
{
    std::string memo =
        CDrawMemoReader::Head(lines.empty() ? std::string(kVersion) : lines.front().m_strVersion, lines.empty());
    for (const CDrawLineData& line : lines) {
        memo += zb::Sprintf("%d,%d,%d,", line.m_nStyle, line.m_nWidth, static_cast<int>(line.m_crColour));
        memo += zb::FormatFixedClassic(line.m_dStartValue, 6) + ',' + zb::FormatFixedClassic(line.m_dEndValue, 6) + ',';
        memo += zb::Sprintf("%d,%d,%d,%d,\r\n", line.m_nStartBar, line.m_nEndBar, line.m_nPane, line.m_nKind);
    }
    return memo;
}

bool CDrawLineData::ReadMemo(std::string_view memo, std::list<CDrawLineData>& lines)
{
    CDrawMemoReader reader(memo);
    bool objects = false;
    if (!reader.ReadHead(kVersion, objects))
        return false;
    if (!objects)
        return true;
    std::string_view row;
    while (!reader.AtEnd()) {
        CDrawLineData line;
        if (!reader.Line(row) || !line.ParseRow(row))
            return false;
        lines.push_back(line);
    }
    return true;
}

bool CDrawLineData::ParseRow(std::string_view row)
{
    // Each call consumes one field and && stops at the first bad one; the closing AtEnd refuses a
    // row with extra fields.
    CDrawMemoReader reader(row);
    return reader.Int(m_nStyle, 0, kMaxPenStyle) && reader.Int(m_nWidth, 1, kMaxPenWidth) &&
           reader.Int(m_crColour, kMinColour, kMaxColour) && reader.Double(m_dStartValue) &&
           reader.Double(m_dEndValue) && reader.Int(m_nStartBar, INT_MIN, INT_MAX) &&
           reader.Int(m_nEndBar, INT_MIN, INT_MAX) && reader.Int(m_nPane, 0, kMaxPane) &&
           reader.Int(m_nKind, 0, kMaxKind) && reader.AtEnd();
}
