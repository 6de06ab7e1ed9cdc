/*
 * Binds the [code] table, both its columns and the parameters a query on it may use.
 * DoFieldExchange runs in two parts: the output columns come first, then SetFieldType switches to
 * parameters.
 */
#include "db/DaoCode.h"

std::string CDaoCode::GetDefaultSQL() { return "[code]"; }

void CDaoCode::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Text(pFX, "[code]", m_code);
    DFX_Text(pFX, "[name]", m_name);
    DFX_Text(pFX, "[field]", m_field);
    DFX_Text(pFX, "[market]", m_market);
    DFX_Double(pFX, "[ratio]", m_ratio);
    DFX_Double(pFX, "[diff]", m_diff);
    DFX_Double(pFX, "[valend]", m_valend);
    // Bound as a 64-bit integer, so values above 2,147,483,647 fit; [sell2] is a double.
    DFX_BigInt(pFX, "[sell]", m_sell);
    DFX_Double(pFX, "[valstart]", m_valstart);
    DFX_Double(pFX, "[valhight]", m_valhight);
    DFX_Double(pFX, "[vallow]", m_vallow);
    DFX_Double(pFX, "[sell2]", m_sell2);
    DFX_Double(pFX, "[roa]", m_roa);
    DFX_Double(pFX, "[roe]", m_roe);
    DFX_Double(pFX, "[dividend]", m_dividend);
    DFX_Double(pFX, "[pbr]", m_pbr);
    DFX_Double(pFX, "[per]", m_per);
    DFX_Text(pFX, "[composition]", m_composition);
    DFX_Double(pFX, "[ratingL]", m_ratingL);
    DFX_Double(pFX, "[ratingY]", m_ratingY);
    DFX_Long(pFX, "[unit]", m_unit);
    DFX_Double(pFX, "[ser]", m_ser);
    DFX_Double(pFX, "[jika]", m_jika);
    DFX_Double(pFX, "[sss]", m_sss);
    DFX_Double(pFX, "[sssd]", m_sssd);
    DFX_Double(pFX, "[sbm]", m_sbm);
    DFX_Double(pFX, "[sbmd]", m_sbmd);
    // From here on the names are query parameters, not columns, so they carry no brackets and must
    // match the names used in the query text.
    pFX->SetFieldType(CDaoFieldExchange::param);
    DFX_Text(pFX, "codeParam", m_codeParam);
    DFX_Text(pFX, "nameParam", m_nameParam);
    DFX_Text(pFX, "marketParam", m_marketParam);
    DFX_Text(pFX, "fieldParam", m_fieldParam);
}
