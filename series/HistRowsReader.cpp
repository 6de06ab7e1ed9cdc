/*
 * Reads a statement's rows into a series in one go or in parts. Start steps to the first row, sets
 * up the state and runs the first Walk; ReadMore runs further ones from the same place. A non-null
 * m_pRows means that rows are left, so Walk clears it when the rows end, the limit stops the read
 * or a step fails.
 */
#include "series/HistRowsReader.h"

#include <climits>

#include "platform/DbException.h"
#include "platform/jet/JetStatement.h"
#include "series/HistQuotes2.h"
#include "series/HistRows.h"

using namespace zb::series;

int CHistRowsReader::Start(CJetStatement* pRows, CHistQuotes2& series, bool adjusted, int limit, int period,
                           int bars) {
    m_pRows = nullptr;
    m_nCount = 0;
    if (!pRows || !pRows->IsValid()) return -1;
    try {
        // This step has to come first, as ReadBarsToFront reads the current row before it steps
        // on.
        if (!pRows->Step()) return 0;
        series.m_dqQuote.clear_for_front();
        m_bAdjusted = adjusted;
        m_nLimit = limit;
        m_nPeriod = NormalPeriod(period);
        m_bDateMsg = series.m_bDateMsg;
        m_splits = CSplitFactor();
        if (adjusted) {
            // The rows' own spelling of the code finds the splits, as ReadMdb1 does (a statement
            // without the code column leaves the caller's spelling).
            if (HasCodeColumn(*pRows)) {
                std::string rowCode;
                ReadCodeCell(*pRows, rowCode);
                if (rowCode != series.m_strCode) series.m_strCode = rowCode;
            }
            m_splits.Load(MainDbPath(), series.m_strCode, CDateTime::Today());
        }
        m_strCode = series.m_strCode;
        // Set last, so a failure while loading the splits leaves the reader done and ReadMore
        // answers false.
        m_pRows = pRows;
    } catch (const CDaoException& e) {
        series.m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, "CHistQuotes2::ReadRows", "");
        return m_nCount;
    }
    Walk(series, bars > 0 ? bars : INT_MAX, INT_MAX);
    return m_nCount;
}

// `rows` counts rows, not bars: with weekly bars, five daily rows of one week give a single bar.
bool CHistRowsReader::ReadMore(CHistQuotes2& series, int rows) {
    return m_pRows && Walk(series, INT_MAX, rows > 0 ? rows : INT_MAX);
}

bool CHistRowsReader::Walk(CHistQuotes2& series, int stopCount, int stopRows) {
    bool more = false;
    try {
        more = ReadBarsToFront(*m_pRows, m_bAdjusted ? BarValue::Whole : BarValue::Exact,
                               m_bAdjusted ? &m_splits : nullptr, series.m_dqQuote,
                               {m_nPeriod, m_nLimit, m_strCode, m_bDateMsg, "CHistQuotes2"}, m_nCount, stopCount,
                               stopRows);
    } catch (const CDaoException& e) {
        series.m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, "CHistQuotes2::ReadRows", "");
    }
    series.m_bDateMsg = m_bDateMsg;
    if (!more) m_pRows = nullptr;
    return more;
}
