/*
 * Ties the columns of [ChartList] to the members of the recordset. The status travels twice, as a
 * 16-bit number in [status] and as text in [strstatus].
 */
#include "db/DaoChartList.h"

std::string CDaoChartList::GetDefaultSQL() { return "[ChartList]"; }

void CDaoChartList::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Text(pFX, "[filename]", m_filename);
    DFX_Text(pFX, "[code]", m_code);
    DFX_DateTime(pFX, "[date]", m_date);
    DFX_Short(pFX, "[status]", m_status);
    DFX_Text(pFX, "[strstatus]", m_strstatus);
    DFX_Text(pFX, "[site]", m_site);
    DFX_Text(pFX, "[type]", m_type);
}
