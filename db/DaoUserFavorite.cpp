/*
 * Pairs the columns of table UserFavorite with the members of the recordset, a 32-bit number and
 * five texts, for reading and storing.
 */
#include "db/DaoUserFavorite.h"

std::string CDaoUserFavorite::GetDefaultSQL() { return "[UserFavorite]"; }

void CDaoUserFavorite::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Long(pFX, "[no]", m_no);
    DFX_Text(pFX, "[name]", m_name);
    DFX_Text(pFX, "[address]", m_address);
    DFX_Text(pFX, "[nikkei]", m_nikkei);
    DFX_Text(pFX, "[topix]", m_topix);
    DFX_Text(pFX, "[jasdaq]", m_jasdaq);
}
