/*
 * Reads and writes the regist table and keeps the order numbers of a group's stocks. Both index
 * methods go the same way: OpenGroup selects one group sorted by index, the method walks the
 * records, and ResetQuery closes the recordset and takes back what OpenGroup set.
 */
#include "db/DaoRegist2.h"

std::string CDaoRegist2::GetDefaultSQL() { return "[regist]"; }

void CDaoRegist2::DoFieldExchange(CDaoFieldExchange* pFX)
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
    DFX_Long(pFX, "[index]", m_index);
    // From here the members are values sent to the query, not columns read from it; OpenGroup
    // therefore sets m_noticeParam before Open.
    pFX->SetFieldType(CDaoFieldExchange::param);
    DFX_Text(pFX, "codeParam", m_codeParam);
    DFX_Short(pFX, "noticeParam", m_noticeParam);
}

namespace {

// Leaves the recordset ready for a caller's own filter: no filter, no sort, noticeParam -1.
void ResetQuery(CDaoRegist2& rs)
{
    rs.Close();
    rs.m_strSort.clear();
    rs.m_strFilter.clear();
    rs.m_noticeParam = -1;
}

void OpenGroup(CDaoRegist2& rs, int16_t notice)
{
    rs.m_strSort = "index";
    rs.m_noticeParam = notice;
    rs.m_strFilter = "notice = noticeParam";
    rs.Open();
}

} // namespace

int32_t CDaoRegist2::GetMaxIndex(int16_t notice)
{
    OpenGroup(*this, notice);
    // Stays -1 for an empty group, so a caller that adds 1 gets 0 as the first index.
    int32_t result = -1;
    if (!IsBOF()) {
        // The sort is ascending, so the last record holds the largest index.
        MoveLast();
        if (!IsEOF())
            result = m_index;
    }
    ResetQuery(*this);
    return result;
}

bool CDaoRegist2::RenumberIndex(int16_t notice)
{
    OpenGroup(*this, notice);
    if (!IsBOF()) {
        MoveFirst();
        // Closes gaps while the order stays: indexes 2, 5, 9 become 0, 1, 2.
        for (int32_t counter = 0; !IsEOF(); ++counter) {
            Edit();
            m_index = counter;
            Update();
            MoveNext();
        }
    }
    ResetQuery(*this);
    return true;
}
