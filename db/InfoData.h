// Reader of fundamentals rows of the table of stocks by a condition that a script supplies in
// Jet syntax. The condition is translated (platform/jet/JetCondition.h) into exactly one
// SELECT on table code and run on a read-only connection whose authorizer allows reading that
// table only: a condition that tries another statement, a write, another table or ATTACH fails
// like any invalid condition. At most 10000 rows are accepted.
#pragma once

#include "db/DownData2.h"

#include <deque>
#include <memory>
#include <string>

class CErrorReporter;

class CInfoData {
public:
    static constexpr long kMaxRows = 10000;

    // Reports go to `reporter`, or to a private reporter when none is given.
    explicit CInfoData(CErrorReporter* reporter = nullptr);
    ~CInfoData();

    // True with 0 to 10000 rows; false on failure or when more rows match (the rows are then
    // empty). The rows are replaced by each successful start of a read.
    bool ReadAdo(const std::string& condition);
    // The rows of one code, the code bound as a value, on a read-only connection and statement
    // that the reader keeps for its later calls (a screening asks once per stock). True also
    // with no row; false on failure, the rows then empty.
    bool ReadCode(const std::string& code);

    std::deque<CDownData2> m_rows;

private:
    struct SCodeQuery;

    CErrorReporter* m_pErr;
    std::unique_ptr<SCodeQuery> m_pCodeQuery;
    bool m_bOwnReporter;
};
