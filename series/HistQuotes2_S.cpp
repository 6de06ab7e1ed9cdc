/*
 * Fills a bar series from a recordset whose rows come newest first. ReadMdbAdo checks the
 * recordset, moves it to the first row, empties the series and picks the plain or the
 * split-adjusted walk. Both walks start at the current row and hand each bar to AddData, which
 * applies the add rule of the period, while CountAdded keeps the count and ends the walk at the
 * limit. A failure during a walk is reported and the bars added before it stay.
 */
#include "series/HistQuotes2_S.h"

#include "platform/DbException.h"
#include "platform/jet/AdoRecordset.h"
#include "series/HistRows.h"
#include "series/QuoteAddRule.h"

using namespace zb::series;

CHistQuotes2_S::CHistQuotes2_S() : m_strProvider("Provider=Microsoft.Jet.OLEDB.4.0;") {}

// Any period but 1 and 2 builds daily bars, so 5 acts like 0.
int CHistQuotes2_S::AddData(const CQuoteRec& rec, int period) {
    if (period == 1) return AddDataWeek(rec);
    if (period == 2) return AddDataMonth(rec);
    return AddDataDay(rec);
}

int CHistQuotes2_S::AddDataDay(const CQuoteRec& rec) {
    return AddQuoteBar(m_dqQuote, rec, 0, m_strCode, m_bDateMsg, "CHistQuotes2_S");
}

int CHistQuotes2_S::AddDataWeek(const CQuoteRec& rec) {
    return AddQuoteBar(m_dqQuote, rec, 1, m_strCode, m_bDateMsg, "CHistQuotes2_S");
}

int CHistQuotes2_S::AddDataMonth(const CQuoteRec& rec) {
    return AddQuoteBar(m_dqQuote, rec, 2, m_strCode, m_bDateMsg, "CHistQuotes2_S");
}

// The code is stored before the checks, so it changes even when the answer is -1 or 0. The index
// test and the split lookup both read it from m_strCode.
int CHistQuotes2_S::ReadMdbAdo(CAdoRecordset*& pRs, const std::string& code, bool adjust,
                               int limit, int period) {
    m_strCode = code;
    if (!pRs) return -1;
    period = NormalPeriod(period);
    try {
        if (pRs->GetRecordCount() == 0) return 0;
        pRs->MoveFirst();
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, "CHistQuotes2_S::ReadMdbAdo", "");
        return 0;
    }
    m_dqQuote.clear();
    return adjust && !IsIndexCode(m_strCode, false) ? ReadMdbAdo1(pRs, period, 0, limit)
                                                    : ReadMdbAdo0(pRs, period, 0, limit);
}

int CHistQuotes2_S::ReadMdbAdo0(CAdoRecordset* pRs, int period, int count, int limit) {
    try {
        WalkRows(*pRs, true, HistColumns::ByPosition(), false, BarValue::Exact, nullptr,
                 [&](const CQuoteRec& bar) {
                     return CountAdded(m_dqQuote, AddData(bar, period), count, limit);
                 });
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, "CHistQuotes2_S::ReadMdbAdo0", "");
    }
    return count;
}

int CHistQuotes2_S::ReadMdbAdo1(CAdoRecordset* pRs, int period, int count, int limit) {
    try {
        CSplitFactor splits;
        splits.Load(MainDbPath(), m_strCode, CDateTime::Today());
        // Rows come newest first, so the factor is carried along as with the other readers.
        while (!pRs->IsEOF()) {
            // Adjust works out the traded value anew, so the one set here does not last.
            CQuoteRec bar = ReadBar(*pRs, HistColumns::ByPosition(), false, BarValue::Whole);
            CSplitFactor::Adjust(bar, splits.Next(bar.date));
            // Stopping comes before the move, so the recordset stays on the row that ended the
            // walk.
            if (!CountAdded(m_dqQuote, AddData(bar, period), count, limit)) break;
            pRs->MoveNext();
        }
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, "CHistQuotes2_S::ReadMdbAdo1", "");
    }
    return count;
}
