// Reads one stock's daily bars from the history files, newest first, on connections of its own
// (one per file, opened when first needed) and one recordset reused by every query. Each user
// (the search-script object, the price loader of the search scripts) makes its own object and
// uses it on its own thread.
#pragma once

#include "core/ErrorReporter.h"
#include "platform/DateTime.h"
#include "platform/jet/AdoRecordset.h"
#include "platform/jet/DaoDatabase.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Connection modes with ADO's numbers; every mode but adModeRead opens the file read-write.
enum : int { adModeRead = 1, adModeReadWrite = 3 };

class CHistDB_S : public CErrorReporter {
public:
    CHistDB_S();
    ~CHistDB_S() override;
    CHistDB_S(const CHistDB_S&) = delete;
    CHistDB_S& operator=(const CHistDB_S&) = delete;

    static int GetHistDBNo(std::string strCode);
    static int GetHistDBCount();

    // File n's connection is open in the mode (reopened when it was open in another mode).
    bool CheckHistConnect(int n, int nMode);
    // The recordset exists and is closed.
    bool CheckRecordSet();
    // Runs the query (values bound from `params`) on file n; the object's one recordset or null.
    CAdoRecordset* DBHistQuotesOpenRset(int n, const std::string& strQuery, const std::vector<CJetValue>& params,
                                        int nCursorType, int nLockType, int nMode);
    // The bars of one stock, newest first, limited by a condition such as MakeDateCondition's.
    CAdoRecordset* DBHistQuotesSQL(std::string strCode, std::string strCondition);
    // " ( date <= #yyyy/mm/dd# ) " for the end of the date's day, week (1) or month (2); empty
    // for a zero date or another period.
    static std::string MakeDateCondition(CDateTime date, int nPeriod);
    bool HistConnClose();

    std::vector<std::string> m_strHistPath;

private:
    std::vector<std::unique_ptr<CDaoDatabase>> m_pConnect;
    std::vector<int> m_nMode;
    // Rebuilt in place for each query, so callers always get the same object back.
    std::optional<CAdoRecordset> m_pRSet;
};
