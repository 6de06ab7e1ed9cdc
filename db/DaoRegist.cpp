/*
 * Ties the members to a row made of two tables, regist and code. GetDefaultSQL names the tables
 * and DoFieldExchange pairs each column with its member.
 */
#include "db/DaoRegist.h"

// Two tables without a join condition give each pairing of their rows: 3 registered stocks and
// 4000 codes would read as 12000 records.
std::string CDaoRegist::GetDefaultSQL() { return "[regist],[code]"; }

void CDaoRegist::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Short(pFX, "[notice]", m_notice);
    DFX_Double(pFX, "[val0]", m_val0);
    DFX_Double(pFX, "[val1]", m_val1);
    DFX_Double(pFX, "[val2]", m_val2);
    DFX_DateTime(pFX, "[date0]", m_date0);
    DFX_DateTime(pFX, "[date1]", m_date1);
    DFX_DateTime(pFX, "[date2]", m_date2);
    // Both tables have a code column, so this one and m_code2 below carry the table name; a bare
    // [code] would be ambiguous.
    DFX_Text(pFX, "[regist].[code]", m_code);
    DFX_Byte(pFX, "[auto]", m_auto);
    DFX_Double(pFX, "[max]", m_max);
    DFX_Double(pFX, "[min]", m_min);
    DFX_Double(pFX, "[scale]", m_scale);
    DFX_Text(pFX, "[code].[code]", m_code2);
    DFX_Text(pFX, "[name]", m_name);
    DFX_Text(pFX, "[field]", m_field);
    DFX_Text(pFX, "[market]", m_market);
    DFX_Double(pFX, "[ratio]", m_ratio);
    DFX_Double(pFX, "[diff]", m_diff);
    DFX_Double(pFX, "[valend]", m_valend);
    DFX_BigInt(pFX, "[sell]", m_sell);
    DFX_Double(pFX, "[valstart]", m_valstart);
    DFX_Double(pFX, "[valhight]", m_valhight);
    DFX_Double(pFX, "[vallow]", m_vallow);
    DFX_Double(pFX, "[sell2]", m_sell2);
    DFX_Text(pFX, "[composition]", m_composition);
    DFX_Double(pFX, "[dividend]", m_dividend);
    DFX_Double(pFX, "[roe]", m_roe);
    DFX_Double(pFX, "[pbr]", m_pbr);
    DFX_Double(pFX, "[per]", m_per);
    DFX_Double(pFX, "[roa]", m_roa);
}
