/*
 * Binds the [drawdata] columns, then three parameters that mirror symbol, daymode and type, the
 * values by which a query can pick out drawings.
 */
#include "db/DaoDrawData.h"

std::string CDaoDrawData::GetDefaultSQL() { return "[drawdata]"; }

void CDaoDrawData::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Text(pFX, "[symbol]", m_symbol);
    DFX_Long(pFX, "[daymode]", m_daymode);
    DFX_Long(pFX, "[type]", m_type);
    DFX_Text(pFX, "[data]", m_data);
    pFX->SetFieldType(CDaoFieldExchange::param);
    DFX_Text(pFX, "SymbolParam", m_SymbolParam);
    DFX_Long(pFX, "DayModeParam", m_DayModeParam);
    DFX_Long(pFX, "TypeParam", m_TypeParam);
}
