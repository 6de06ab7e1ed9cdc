/*
 * Reads the code column from whatever source m_strSource names, "[bord]" unless changed.
 */
#include "db/DaoBord.h"

std::string CDaoBord::GetDefaultSQL() { return m_strSource; }

void CDaoBord::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Text(pFX, "[code]", m_code);
}
