// The fundamentals functions of the search object: columns of the current stock's row of table
// code, read once per stock.
#include "script/search/MyScriptObject2.h"

#include "db/InfoData.h"
#include "series/HistRows.h"

namespace {

// The no-data texts of the margin balances, selectors 11 to 14.
const char* MissingText(int selector)
{
    switch (selector) {
    case 11: return " 売残データ無";
    case 12: return " 前週売残データ無";
    case 13: return " 買残データ無";
    default: return " 前週買残データ無";
    }
}

// The column of a selector; false for 7 and anything outside 1 to 14.
bool ColumnOf(const CDownData2& row, int selector, double& value)
{
    switch (selector) {
    case 1: value = row.m_roa; return true;
    case 2: value = row.m_roe; return true;
    case 3: value = row.m_per; return true;
    case 4: value = row.m_pbr; return true;
    case 5: value = row.m_ratingY; return true;
    case 6: value = row.m_ratingL; return true;
    case 8: value = double(row.m_unit); return true;
    case 9: value = row.m_dividend; return true;
    case 10: value = row.m_jika; return true;
    case 11: value = row.m_sss; return true;
    case 12: value = row.m_sssd; return true;
    case 13: value = row.m_sbm; return true;
    case 14: value = row.m_sbmd; return true;
    default: return false;
    }
}

} // namespace

const CDownData2* CMyScriptObject2::CodeRow()
{
    if (!m_bCodeRowRead) {
        m_bCodeRowRead = true;
        m_codeRow.reset();
        if (!m_pInfo)
            m_pInfo = std::make_unique<CInfoData>();
        if (zb::series::IsScriptCode(m_strCurCode) && m_pInfo->ReadCode(m_strCurCode) && !m_pInfo->m_rows.empty())
            m_codeRow = m_pInfo->m_rows.front();
    }
    return m_codeRow ? &*m_codeRow : nullptr;
}

double CMyScriptObject2::GetInfoValue(int selector, const std::string& name)
{
    const CDownData2* row = CodeRow();
    if (!row) {
        m_bError = true;
        m_strError = name + " 該当無1";
        return 0.0;
    }
    double value = 0.0;
    if (!ColumnOf(*row, selector, value)) {
        m_bError = true;
        m_strError = name + " 該当無2";
        return 0.0;
    }
    if (selector >= 11 && value == CDownData2::kMissingValue) {
        m_bError = true;
        m_strError = name + MissingText(selector);
        return 0.0;
    }
    return value;
}
