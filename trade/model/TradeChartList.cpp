/*
 * Mirrors the trade list by position, so that a row number can serve as an index into the chart
 * list. Stock data comes from table code, with the row's own text as a fallback.
 */
#include "trade/model/TradeChartList.h"

#include "db/DownData.h"
#include "platform/jet/DaoDatabase.h"

#include <algorithm>
#include <set>

int CTradeChartList::Fill(CDaoDatabase& db, const std::vector<STradeListRow>& rows, std::vector<CDownData>& list)
{
    for (CDownData& entry : list)
        entry.Clear();
    const size_t count = std::min(rows.size(), list.size());
    CJetStatement st = db.Prepare("SELECT code, name, field, market, ratio, diff, valend, sell, valstart, valhight, "
                                  "vallow FROM code WHERE code = ?");
    std::set<std::string> seen;
    for (size_t i = 0; i < count; ++i) {
        const STradeListRow& row = rows[i];
        // Tested before the code is marked as seen, so a skipped row does not use up its code.
        if (row.cells[0].empty() || (row.kind != STradeListRow::TRADE && row.kind != STradeListRow::OPEN))
            continue;
        const std::string& code = row.cells[2];
        // A repeated code leaves a gap instead of moving later entries up: rows with codes A, A, B
        // fill entries 0 and 2.
        if (!seen.insert(code).second)
            continue;
        CDownData& entry = list[i];
        st.Reset();
        st.Bind(1, code);
        if (st.Step()) {
            entry.m_code = st.GetText(0);
            entry.m_name = st.GetText(1);
            entry.m_field = st.GetText(2);
            entry.m_market = st.GetText(3);
            entry.m_ratio = st.GetDouble(4);
            entry.m_diff = st.GetDouble(5);
            entry.m_valend = st.GetDouble(6);
            entry.m_sell = st.GetInt64(7);
            entry.m_valstart = st.GetDouble(8);
            entry.m_valhight = st.GetDouble(9);
            entry.m_vallow = st.GetDouble(10);
        } else {
            // The code is not in the table: only code and name are known, and the other fields
            // stay as Clear left them.
            entry.m_code = code;
            entry.m_name = row.cells[1];
        }
        entry.m_bStatus = true;
    }
    return static_cast<int>(count);
}
