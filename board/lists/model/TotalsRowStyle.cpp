/*
 * Reads the totals list's colours from the profile store and picks a row's text and line colour by
 * comparing its cell texts.
 */
#include "board/lists/model/TotalsRowStyle.h"

#include "app/model/DecimalText.h"
#include "platform/ProfileStore.h"

void STotalsColours::Read()
{
    const CProfileStore store;
    m_colTextD = static_cast<Colour>(store.GetInt("Config", "ListColTextD", 0));
    m_colTextP = static_cast<Colour>(store.GetInt("Config", "ListColTextP", 0x9F00));
    m_colTextN = static_cast<Colour>(store.GetInt("Config", "ListColTextN", 0xFF));
    m_colTextE1 = static_cast<Colour>(store.GetInt("Config", "ListColTextE1", 0xFF0000));
    m_colLine1 = static_cast<Colour>(store.GetInt("Config", "ListColLine1", 0));
    m_colLine2 = static_cast<Colour>(store.GetInt("Config", "ListColLine2", 0xBFBFBF));
}

CTotalsRowStyle::Colour CTotalsRowStyle::TextColour(const STotalsColours& colours, const SRow& row)
{
    // The empty first column is tested before the markers, so such a row is coloured by its amount
    // alone; an amount of 0 takes m_colTextP.
    if (row.strCol0.empty())
        return zb::AtoiClassic(row.strCol6) < 0 ? colours.m_colTextN : colours.m_colTextP;
    if (row.strCol5 == "未" || row.strCol1 == "未確定分")
        return colours.m_colTextE1;
    return colours.m_colTextD;
}

CTotalsRowStyle::Colour CTotalsRowStyle::LineColour(const STotalsColours& colours, const SRow& row)
{
    // The texts must match exactly; 合計 with anything added gets m_colLine2.
    return row.strCol5 == "合計" || row.strCol5 == "小計" ? colours.m_colLine1 : colours.m_colLine2;
}
