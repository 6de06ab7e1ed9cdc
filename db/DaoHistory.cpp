/*
 * Binds the twelve columns of [history], with no parameters.
 */
#include "db/DaoHistory.h"

std::string CDaoHistory::GetDefaultSQL() { return "[history]"; }

void CDaoHistory::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    // "index" here and "group" below are SQL keywords, so the brackets must stay for them to be
    // read as column names.
    DFX_Long(pFX, "[index]", m_index);
    DFX_DateTime(pFX, "[date]", m_date);
    DFX_Text(pFX, "[code]", m_code);
    DFX_Double(pFX, "[price]", m_price);
    DFX_Long(pFX, "[unit]", m_unit);
    DFX_Text(pFX, "[kind]", m_kind);
    DFX_Double(pFX, "[coefficient1]", m_coefficient1);
    DFX_Double(pFX, "[coefficient2]", m_coefficient2);
    DFX_Text(pFX, "[tax]", m_tax);
    DFX_Short(pFX, "[group]", m_group);
    DFX_Text(pFX, "[name]", m_name);
    DFX_Double(pFX, "[ctaxratio]", m_ctaxratio);
}
