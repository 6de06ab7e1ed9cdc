/*
 * Binds the regist table with the same columns and parameters as CDaoRegist2, except that index is
 * left out. The query therefore does not ask for that column, and the order numbers are out of
 * reach through this recordset.
 */
#include "db/DaoRegist2Old.h"

std::string CDaoRegist2Old::GetDefaultSQL() { return "[regist]"; }

void CDaoRegist2Old::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Text(pFX, "[code]", m_code);
    DFX_Short(pFX, "[notice]", m_notice);
    DFX_Double(pFX, "[val0]", m_val0);
    DFX_Double(pFX, "[val1]", m_val1);
    DFX_Double(pFX, "[val2]", m_val2);
    DFX_DateTime(pFX, "[date0]", m_date0);
    DFX_DateTime(pFX, "[date1]", m_date1);
    DFX_DateTime(pFX, "[date2]", m_date2);
    DFX_Byte(pFX, "[auto]", m_auto);
    DFX_Double(pFX, "[max]", m_max);
    DFX_Double(pFX, "[min]", m_min);
    DFX_Double(pFX, "[scale]", m_scale);
    DFX_Double(pFX, "[maxW]", m_maxW);
    DFX_Double(pFX, "[minW]", m_minW);
    DFX_Double(pFX, "[scaleW]", m_scaleW);
    DFX_Double(pFX, "[maxM]", m_maxM);
    DFX_Double(pFX, "[minM]", m_minM);
    DFX_Double(pFX, "[scaleM]", m_scaleM);
    // codeParam and noticeParam are inputs that a filter can name, not columns of the table.
    pFX->SetFieldType(CDaoFieldExchange::param);
    DFX_Text(pFX, "codeParam", m_codeParam);
    DFX_Short(pFX, "noticeParam", m_noticeParam);
}
