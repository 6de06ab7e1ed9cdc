/*
 * Binds the columns of [data] and two query parameters, a code and a date.
 */
#include "db/DaoData.h"

std::string CDaoData::GetDefaultSQL() { return "[data]"; }

void CDaoData::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Text(pFX, "[code]", m_code);
    DFX_DateTime(pFX, "[date]", m_date);
    DFX_Double(pFX, "[valend]", m_valend);
    DFX_BigInt(pFX, "[sell]", m_sell);
    DFX_Double(pFX, "[valstart]", m_valstart);
    DFX_Double(pFX, "[valhight]", m_valhight);
    DFX_Double(pFX, "[vallow]", m_vallow);
    // The parameters have members of their own, so reading a row does not overwrite the values
    // searched for.
    pFX->SetFieldType(CDaoFieldExchange::param);
    DFX_Text(pFX, "codeParam", m_codeParam);
    DFX_DateTime(pFX, "dateParam", m_dateParam);
}
