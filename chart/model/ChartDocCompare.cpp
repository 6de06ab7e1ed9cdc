// The chart document's side of the compare dialog: stock names, the bar where the compared
// stocks meet the chart, and clearing the compare slots.
#include "chart/model/ChartDocData.h"

bool CChartDocData::LookupStockName(const std::string& code, std::string& name)
{
    std::string market, sector;
    return !code.empty() && FindStock(code, name, market, sector);
}

bool CChartDocData::SetCompareBase(long long bar)
{
    const long long count = static_cast<long long>(m_quotes.m_dqQuote.size());
    if (bar < 0 || bar >= count)
        return false;
    m_nCmpBase = static_cast<int>(count - bar - 1);
    return true;
}

void CChartDocData::ClearCompare()
{
    for (int slot = 0; slot < kCompareSlots; ++slot) {
        m_bCmp[slot] = 0;
        m_pCmpQuotes[slot].reset();
    }
}
