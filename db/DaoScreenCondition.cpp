/*
 * Maps a saved screening condition, one record of table ScrCnd, to members: a type, a name, sorce
 * and 45 condition texts. DoFieldExchange serves both directions, so one list covers reading a
 * record as well as storing an edited one.
 */
#include "db/DaoScreenCondition.h"

std::string CDaoScreenCondition::GetDefaultSQL() { return "[ScrCnd]"; }

void CDaoScreenCondition::DoFieldExchange(CDaoFieldExchange* pFX)
{
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Short(pFX, "[type]", m_type);
    DFX_Text(pFX, "[name]", m_name);
    DFX_Text(pFX, "[cnd1]", m_cnd1);
    DFX_Text(pFX, "[cnd2]", m_cnd2);
    DFX_Text(pFX, "[cnd3]", m_cnd3);
    DFX_Text(pFX, "[cnd4]", m_cnd4);
    DFX_Text(pFX, "[cnd5]", m_cnd5);
    DFX_Text(pFX, "[cnd6]", m_cnd6);
    // The list jumps from cnd6 to cnd10; cnd7 to cnd9 follow after cnd27. Column and member are
    // paired within each line, so the jump does not shift any value.
    DFX_Text(pFX, "[cnd10]", m_cnd10);
    DFX_Text(pFX, "[cnd11]", m_cnd11);
    DFX_Text(pFX, "[cnd12]", m_cnd12);
    DFX_Text(pFX, "[cnd13]", m_cnd13);
    DFX_Text(pFX, "[cnd14]", m_cnd14);
    DFX_Text(pFX, "[cnd15]", m_cnd15);
    DFX_Text(pFX, "[cnd16]", m_cnd16);
    DFX_Text(pFX, "[cnd17]", m_cnd17);
    DFX_Text(pFX, "[cnd18]", m_cnd18);
    DFX_Text(pFX, "[cnd19]", m_cnd19);
    DFX_Text(pFX, "[cnd20]", m_cnd20);
    DFX_Text(pFX, "[cnd21]", m_cnd21);
    DFX_Text(pFX, "[cnd22]", m_cnd22);
    DFX_Text(pFX, "[cnd23]", m_cnd23);
    DFX_Text(pFX, "[cnd24]", m_cnd24);
    DFX_Text(pFX, "[cnd25]", m_cnd25);
    DFX_Text(pFX, "[cnd26]", m_cnd26);
    DFX_Text(pFX, "[cnd27]", m_cnd27);
    DFX_Text(pFX, "[cnd7]", m_cnd7);
    DFX_Text(pFX, "[cnd8]", m_cnd8);
    DFX_Text(pFX, "[cnd9]", m_cnd9);
    // The spelling is part of the query: a changed one here would ask the table for another
    // column.
    DFX_Short(pFX, "[sorce]", m_sorce);
    // With these 18 the texts add up to 45: 6 + 18 + 3 + 18. A new one needs a line here and a
    // member in the class.
    DFX_Text(pFX, "[cnd28]", m_cnd28);
    DFX_Text(pFX, "[cnd29]", m_cnd29);
    DFX_Text(pFX, "[cnd30]", m_cnd30);
    DFX_Text(pFX, "[cnd31]", m_cnd31);
    DFX_Text(pFX, "[cnd32]", m_cnd32);
    DFX_Text(pFX, "[cnd33]", m_cnd33);
    DFX_Text(pFX, "[cnd34]", m_cnd34);
    DFX_Text(pFX, "[cnd35]", m_cnd35);
    DFX_Text(pFX, "[cnd36]", m_cnd36);
    DFX_Text(pFX, "[cnd37]", m_cnd37);
    DFX_Text(pFX, "[cnd38]", m_cnd38);
    DFX_Text(pFX, "[cnd39]", m_cnd39);
    DFX_Text(pFX, "[cnd40]", m_cnd40);
    DFX_Text(pFX, "[cnd41]", m_cnd41);
    DFX_Text(pFX, "[cnd42]", m_cnd42);
    DFX_Text(pFX, "[cnd43]", m_cnd43);
    DFX_Text(pFX, "[cnd44]", m_cnd44);
    DFX_Text(pFX, "[cnd45]", m_cnd45);
}
