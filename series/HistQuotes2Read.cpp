// Reading a series from the history databases, optionally adjusted for stock splits.
#include "platform/DbException.h"
#include "platform/jet/AdoRecordset.h"
#include "platform/jet/JetStatement.h"
#include "series/HistQuotes2.h"
#include "series/HistRows.h"
#include "series/HistRowsReader.h"
#include "series/QuoteAddRule.h"

using namespace zb::series;

namespace {

bool IsEmpty(const CDaoRecordset& rs) { return rs.GetRecordCount() == 0; }

bool SameDay(const CDateTime& a, const CDateTime& b) {
    return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay();
}

}  // namespace

bool CHistQuotes2::Adjusted(bool adjust) const { return adjust && !IsIndexCode(m_strCode, false); }

// Rows have to come oldest first: the walk starts at the last row and goes back, so the newest
// bars go in first and a limit cuts off the oldest ones.
int CHistQuotes2::ReadMdb(CDaoRecordset* pRs, bool adjust, int limit, int period) {
    if (!pRs) return -1;
    try {
        if (IsEmpty(*pRs)) return 0;
        pRs->MoveLast();
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, "CHistQuotes2::ReadMdb", "");
        return 0;
    }
    // Cleared only after the move has succeeded, so an empty or failing recordset leaves the old
    // bars in place.
    m_dqQuote.clear();
    period = NormalPeriod(period);
    return Adjusted(adjust) ? ReadMdb1(pRs, period, 0, limit) : ReadMdb0(pRs, period, 0, limit);
}

// Puts `rec` in as the newest bar, then fills in the stored bars behind it. With stored bars up to
// 5 March, a bar of 5 March replaces the stored one and the walk starts a row earlier; one of 6
// March goes in ahead of them all; one of 4 March is dropped. `rec` is added as given, without
// split adjustment.
int CHistQuotes2::ReadMdbEx(CDaoRecordset* pRs, bool adjust, int limit, int period,
                            const CQuoteRec& rec) {
    if (!pRs) return -1;
    int count = 0;
    try {
        if (IsEmpty(*pRs)) return 0;
        pRs->MoveLast();
        m_dqQuote.clear();
        period = NormalPeriod(period);
        const CDateTime newest(pRs->GetFieldValue("date").AsDouble());
        if (SameDay(newest, rec.date)) {
            pRs->MovePrev();  // the caller's bar stands for the stored bar of its day
        }
        // A caller's bar older than the stored bars would refuse them all: it is left out.
        if (SameDay(newest, rec.date) || rec.date > newest) count = AddData(rec, period);
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, "CHistQuotes2::ReadMdbEx", "");
        return count;
    }
    return Adjusted(adjust) ? ReadMdb1(pRs, period, count, limit)
                            : ReadMdb0(pRs, period, count, limit);
}

int CHistQuotes2::ReadRows(CJetStatement* pRows, bool adjust, int limit, int period) {
    CHistRowsReader reader;
    return reader.Start(pRows, *this, Adjusted(adjust), limit, period, 0);
}

// No bar limit applies here; `bars` only says where to pause. `rest` keeps the place, and its
// ReadMore goes on from there.
int CHistQuotes2::ReadRowsNewest(CJetStatement* pRows, bool adjust, int period, int bars, CHistRowsReader& rest) {
    return rest.Start(pRows, *this, Adjusted(adjust), 0, period, bars);
}

// Counting goes on from `count`, which covers the bar ReadMdbEx may have added. A failure midway
// keeps the bars read so far and returns their count.
int CHistQuotes2::ReadMdb0(CDaoRecordset* pRs, int period, int count, int limit) {
    try {
        WalkRows(*pRs, false, HistColumns::ByName(*pRs), false, BarValue::Exact, nullptr,
                 [&](const CQuoteRec& bar) {
                     return CountAdded(m_dqQuote, AddData(bar, period), count, limit);
                 });
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, "CHistQuotes2::ReadMdb0", "");
    }
    return count;
}

int CHistQuotes2::ReadMdb1(CDaoRecordset* pRs, int period, int count, int limit) {
    const char* name = "CHistQuotes2::ReadMdb1";
    if (pRs->IsBOF()) return count;  // the caller's bar took the only row's place
    CSplitFactor splits;
    HistColumns columns{};
    try {
        columns = HistColumns::ByName(*pRs);
        const std::string rowCode = pRs->GetFieldValue(columns.code).AsString();
        if (rowCode != m_strCode) m_strCode = rowCode;  // the rows' own spelling
        // The splits are looked up by this spelling, so the code has to be settled first.
        splits.Load(MainDbPath(), m_strCode, CDateTime::Today());
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, name, "");
        return count;
    }
    try {
        WalkRows(*pRs, false, columns, false, BarValue::Whole, &splits, [&](const CQuoteRec& bar) {
            return CountAdded(m_dqQuote, AddData(bar, period), count, limit);
        });
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, name, "");
    }
    return count;
}

// Appends the rows from the current one forward without the add rule: nothing is merged into weeks
// or months, no limit applies, and bars already in the series stay. Returns 1 even when there was
// no row, and 0 on a failure, which leaves the bars appended before it.
int CHistQuotes2::ReadAdo0(CAdoRecordset* pRs) {
    try {
        WalkRows(*pRs, true, HistColumns::ByName(*pRs), true, BarValue::Whole, nullptr,
                 [&](const CQuoteRec& bar) {
                     m_dqQuote.push_back(bar);
                     return true;
                 });
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, "CHistQuotes2::ReadAdo0", "");
        return 0;
    }
    return 1;
}

// As ReadAdo0, but adjusted. The walk runs forward, so the factor is worked out for each bar's
// date instead of being carried along.
int CHistQuotes2::ReadAdo1(CAdoRecordset* pRs, const std::string& code) {
    try {
        CSplitFactor splits;
        splits.Load(MainDbPath(), code, CDateTime::Today());
        WalkRows(*pRs, true, HistColumns::ByName(*pRs), true, BarValue::Whole, &splits,
                 [&](const CQuoteRec& bar) {
                     m_dqQuote.push_back(bar);
                     return true;
                 });
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, "CHistQuotes2::ReadAdo1", "");
        return 0;
    }
    return 1;
}

// Walks backward from the current row, so the caller has to place the recordset on its last row to
// get them all. `type` goes to AddData without NormalPeriod. A negative answer from AddData ends
// the walk, yet the result is still 1.
int CHistQuotes2::ReadRosokuAdo0(CAdoRecordset* pRs, int type) {
    try {
        WalkRows(*pRs, false, HistColumns::ByName(*pRs), true, BarValue::Whole, nullptr,
                 [&](const CQuoteRec& bar) { return AddData(bar, type) >= 0; });
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, "CHistQuotes2::ReadRosokuAdo0", "");
        return 0;
    }
    return 1;
}

// The factor is carried from bar to bar, which relies on meeting the rows newest first, from the
// last row backward.
int CHistQuotes2::ReadRosokuAdo1(const std::string& code, CAdoRecordset* pRs, int type) {
    try {
        CSplitFactor splits;
        splits.Load(MainDbPath(), code, CDateTime::Today());
        WalkRows(*pRs, false, HistColumns::ByName(*pRs), true, BarValue::Whole, &splits,
                 [&](const CQuoteRec& bar) { return AddData(bar, type) >= 0; });
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, "CHistQuotes2::ReadRosokuAdo1", "");
        return 0;
    }
    return 1;
}
