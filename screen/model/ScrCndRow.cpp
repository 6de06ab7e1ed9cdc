/*
 * Moves one saved condition between memory and the current row of a recordset. Each of the 45
 * texts is optional, so a column never set stays distinct from one set to the empty text: Write
 * passes over the former and stores the latter. The caller positions the recordset before Write or
 * Read.
 */
#include "screen/model/ScrCndRow.h"

#include "platform/jet/AdoRecordset.h"
#include "screen/model/ScrCndText.h"

// The empty text is static because a reference is returned. A number outside 1 to 45 throws
// std::out_of_range.
const std::string& CScrCndRow::Get(int n) const
{
    static const std::string kEmpty;
    const std::optional<std::string>& text = m_cnd.at(n - 1);
    return text ? *text : kEmpty;
}

void CScrCndRow::Fill(int nFirst, int nLast, const std::string& text)
{
    for (int n = nFirst; n <= nLast; ++n)
        Set(n, text);
}

void CScrCndRow::SetBounds(int n, const SBoundTexts& bounds)
{
    Set(n, bounds.strLower);
    Set(n + 1, bounds.strUpper);
}

SBoundTexts CScrCndRow::GetBounds(int n) const { return {Get(n), Get(n + 1)}; }

void CScrCndRow::Write(CAdoRecordset& rs) const
{
    rs.PutCollect("type", CJetValue(static_cast<int>(m_nType)));
    rs.PutCollect("name", CJetValue(m_strName));
    rs.PutCollect("sorce", CJetValue(static_cast<int>(m_nSorce)));
    for (int n = 1; n <= kColumns; ++n) {
        if (IsSet(n))
            rs.PutCollect(ColumnName(n), CJetValue(Get(n)));
    }
    // Comes after all the fields, so they are stored together.
    rs.Update();
}

CScrCndRow CScrCndRow::Read(const CAdoRecordset& rs)
{
    CScrCndRow row;
    row.m_nType = rs.GetCollect("type").AsShort();
    row.m_strName = rs.GetCollect("name").AsString();
    row.m_nSorce = rs.GetCollect("sorce").AsShort();
    for (int n = 1; n <= kColumns; ++n) {
        const CJetValue value = rs.GetCollect(ColumnName(n));
        // A value that is not text leaves its column unset, so a later Write of this row does not
        // turn it into an empty text.
        if (value.IsText())
            row.Set(n, value.AsString());
    }
    return row;
}
