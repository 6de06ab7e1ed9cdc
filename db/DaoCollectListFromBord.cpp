/*
 * Reads the same three columns from whichever stored query is chosen by name.
 */
#include "db/DaoCollectListFromBord.h"

std::string CDaoCollectListFromBord::GetDefaultSQL()
{
    // An empty name gives "[CollectList_FromBord]"; "CollectList_FromAll" gives
    // "[CollectList_FromAll]".
    return "[" + (m_strQueryName.empty() ? std::string("CollectList_FromBord") : m_strQueryName) + "]";
}

void CDaoCollectListFromBord::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Text(pFX, "[code]", m_code);
    DFX_Text(pFX, "[name]", m_name);
    DFX_Text(pFX, "[site]", m_site);
}
