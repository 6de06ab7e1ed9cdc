/*
 * Binds the four columns of [memo]; [index] is bracketed because it is an SQL keyword.
 */
#include "db/DaoMemo.h"

std::string CDaoMemo::GetDefaultSQL() { return "[memo]"; }

void CDaoMemo::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Text(pFX, "[code]", m_code);
    DFX_DateTime(pFX, "[date]", m_date);
    DFX_Text(pFX, "[memo]", m_memo);
    DFX_Long(pFX, "[index]", m_index);
}
