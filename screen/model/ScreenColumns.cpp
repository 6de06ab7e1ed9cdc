/*
 * Turns one column list into two matching views of a result table: field descriptions with their
 * database types, and the layout that a screening pass fills. In both, a null pszField falls back
 * to the title, so the names in the pass's statements agree with the fields. The order of the list
 * matters to the layout, which sorts columns by position and not by nType.
 */
#include "screen/model/ScreenColumns.h"

#include "app/model/ZembraxAppCore.h"
#include "platform/Text.h"

namespace {

std::string TypeText(int nType)
{
    // Without an application object the fixed widths below stand in.
    const CZembraxAppCore* app = GetAppCore();
    switch (nType) {
    case SScreenColumn::kCode: return zb::Sprintf("TEXT(%d)", app ? app->m_nLenCode : 16);
    case SScreenColumn::kName: return zb::Sprintf("TEXT(%d)", app ? app->m_nLenName : 64);
    case SScreenColumn::kField: return zb::Sprintf("TEXT(%d)", app ? app->m_nLenField : 32);
    case SScreenColumn::kMarket: return zb::Sprintf("TEXT(%d)", app ? app->m_nLenMarket : 32);
    case SScreenColumn::kLong: return "LONG";
    case SScreenColumn::kMemo: return "TEXT(255)";
    default: return "DOUBLE";
    }
}

} // namespace

std::vector<SInfoFields> MakeScreenColumns(const std::vector<SScreenColumn>& columns)
{
    std::vector<SInfoFields> fields;
    for (const SScreenColumn& c : columns)
        fields.emplace_back().Set(c.pszTitle, c.pszField ? c.pszField : c.pszTitle, TypeText(c.nType), c.nPos,
                                  c.nAlign, c.pszFormat, c.bSign, true, -1, c.nBoardField, c.pszSample);
    return fields;
}

CScreenPass::SLayout MakeScreenLayout(const char* pszTable, const std::vector<SScreenColumn>& columns, bool bUnitLast)
{
    CScreenPass::SLayout layout;
    layout.strTable = pszTable;
    // With ten columns and the unit last this is 9: indexes 4 to 8 are computed and 9 is the unit.
    const size_t nComputedEnd = columns.size() - (bUnitLast ? 1 : 0);
    for (size_t i = 0; i < columns.size(); ++i) {
        const char* pszName = columns[i].pszField ? columns[i].pszField : columns[i].pszTitle;
        if (i < 4)
            layout.names.push_back(pszName);
        else if (i < nComputedEnd)
            layout.computed.push_back(pszName);
        else
            layout.strUnitColumn = pszName;
    }
    return layout;
}
