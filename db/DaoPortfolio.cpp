/*
 * Binds the twelve columns of [portfolio], with no parameters.
 */
#include "db/DaoPortfolio.h"

std::string CDaoPortfolio::GetDefaultSQL() { return "[portfolio]"; }

void CDaoPortfolio::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Text(pFX, "[name]", m_name);
    DFX_Double(pFX, "[coefficient1]", m_coefficient1);
    // Exchanged as a 32-bit integer, unlike [coefficient1], so the member must have that type.
    DFX_Long(pFX, "[coefficient2]", m_coefficient2);
    DFX_Long(pFX, "[flg]", m_flg);
    DFX_Text(pFX, "[kind]", m_kind);
    DFX_Double(pFX, "[price]", m_price);
    DFX_Text(pFX, "[tax]", m_tax);
    // The code, date and unit columns carry a 2 in this table.
    DFX_Text(pFX, "[code2]", m_code2);
    DFX_DateTime(pFX, "[date2]", m_date2);
    DFX_Long(pFX, "[unit2]", m_unit2);
    DFX_Long(pFX, "[index]", m_index);
    DFX_Double(pFX, "[ctaxratio]", m_ctaxratio);
}
