/*
 * Binds [PortName], which pairs a 16-bit number with a name.
 */
#include "db/DaoPortName.h"

std::string CDaoPortName::GetDefaultSQL() { return "[PortName]"; }

void CDaoPortName::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Short(pFX, "[no]", m_no);
    DFX_Text(pFX, "[name]", m_name);
}
