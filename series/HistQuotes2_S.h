#pragma once

#include <deque>
#include <string>

#include "core/ErrorReporter.h"
#include "series/QuoteBars.h"

// The quote series that the scripting side fills from a recordset of its own thread's history
// connection. Its add rules behave exactly like those of CHistQuotes2.
class CAdoRecordset;

class CHistQuotes2_S {
public:
    CHistQuotes2_S();

    int AddData(const CQuoteRec& rec, int period);
    int AddDataDay(const CQuoteRec& rec);
    int AddDataWeek(const CQuoteRec& rec);
    int AddDataMonth(const CQuoteRec& rec);

    // `pRs` holds one stock's rows newest first (CHistDB_S::DBHistQuotesSQL); columns are read
    // by position. Returns -1 for no recordset, 0 for an empty one (the series unchanged), else
    // the bar count; the bar limit keeps the newest bars (0 or less: all).
    int ReadMdbAdo(CAdoRecordset*& pRs, const std::string& code, bool adjust, int limit, int period);
    int ReadMdbAdo0(CAdoRecordset* pRs, int period, int count, int limit);
    int ReadMdbAdo1(CAdoRecordset* pRs, int period, int count, int limit);

    CErrorReporter m_errReporter;
    std::string m_strErr;
    std::string m_strCode;
    bool m_bDateMsg = true;
    CQuoteBars m_dqQuote;  // index 0 the oldest bar
    std::deque<double> m_work[10];
    std::string m_strProvider;        // start of the connection text of the reader
};
