/*
 * Binds the three text columns of [CollectChart]; it declares no parameters.
 */
#include "db/DaoCollectChart.h"

std::string CDaoCollectChart::GetDefaultSQL() { return "[CollectChart]"; }

void CDaoCollectChart::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Text(pFX, "[code]", m_code);
    DFX_Text(pFX, "[site]", m_site);
    DFX_Text(pFX, "[type]", m_type);
}
