/*
 * Binds [group], whose name is an SQL keyword and therefore needs the brackets.
 */
#include "db/DaoGroup.h"

std::string CDaoGroup::GetDefaultSQL() { return "[group]"; }

void CDaoGroup::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Short(pFX, "[notice]", m_notice);
    DFX_Text(pFX, "[group]", m_group);
}
