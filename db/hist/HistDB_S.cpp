/*
 * A stock code picks the file, the search condition is translated from Jet's dialect and joined to
 * the query, and the file's connection is brought into the right mode before the recordset opens
 * on it. All files share that one recordset, so a new query ends the previous result, even one
 * from another file. Database errors are caught here, reported, and returned as null or false.
 */
#include "db/hist/HistDB_S.h"

#include "db/hist/HistDB.h"
#include "platform/DbException.h"
#include "platform/jet/JetCondition.h"
#include "platform/jet/JetRetry.h"

#include <cstdio>

CHistDB_S::CHistDB_S()
{
    const std::string dir = m_strProgramFolder + "HistDBJ";
    // Paths, connections and modes are parallel lists indexed by file number; a connection opens
    // only when a query needs it.
    for (int n = 0; n < GetHistDBCount(); ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "/%02d.mdb", n);
        m_strHistPath.push_back(dir + name);
        m_pConnect.push_back(std::make_unique<CDaoDatabase>());
        m_nMode.push_back(0);
    }
}

CHistDB_S::~CHistDB_S()
{
    m_pRSet.reset();
    HistConnClose();
}

int CHistDB_S::GetHistDBNo(std::string strCode)
{
    return CHistDB::GetHistDBNo(std::move(strCode));
}

int CHistDB_S::GetHistDBCount()
{
    // The highest code, 9999, lies in file 18, which gives 19 files.
    return GetHistDBNo("9999") + 1;
}

bool CHistDB_S::CheckHistConnect(int n, int nMode)
{
    CDaoDatabase& db = *m_pConnect[n];
    try {
        // A mode change needs a reopen, and the recordset goes first because it may still be
        // reading from this connection.
        if (db.IsOpen() && m_nMode[n] != nMode) {
            m_pRSet.reset();
            db.Close();
        }
        if (!db.IsOpen()) {
            zb::jet::RetryOnLocked([&] { db.Open(m_strHistPath[n], false, nMode == adModeRead); });
            // Reading runs the conditions of search scripts: only the bars, within the time budget.
            if (nMode == adModeRead)
                db.RestrictToReading("data");
            m_nMode[n] = nMode;
        }
        return true;
    } catch (const CDaoException& e) {
        ReportDaoException(&e, ZB_HERE, "CHistDB_S::CheckHistConnect", "Connect:" + m_strHistPath[n]);
    }
    return false;
}

bool CHistDB_S::CheckRecordSet()
{
    // Having no recordset yet also counts as success, since the caller builds a new one next.
    if (m_pRSet)
        m_pRSet->Close();
    return true;
}

CAdoRecordset* CHistDB_S::DBHistQuotesOpenRset(int n, const std::string& strQuery,
                                               const std::vector<CJetValue>& params, int nCursorType,
                                               int nLockType, int nMode)
{
    if (!CheckHistConnect(n, nMode) || !CheckRecordSet())
        return nullptr;
    try {
        m_pRSet.emplace(m_pConnect[n].get());
        m_pRSet->Open(strQuery, params, nCursorType, nLockType);
        return &*m_pRSet;
    } catch (const CDaoException& e) {
        ReportDaoException(&e, ZB_HERE, "CHistDB_S::DBHistQuotesOpenRset",
                           m_strHistPath[n] + "\nbstrQuery: " + strQuery);
    }
    // A recordset that failed to open is dropped, so pointers from earlier queries are invalid
    // after a null result.
    m_pRSet.reset();
    return nullptr;
}

CAdoRecordset* CHistDB_S::DBHistQuotesSQL(std::string strCode, std::string strCondition)
{
    const int n = GetHistDBNo(strCode);
    std::string query = "SELECT * FROM data WHERE code = ?";
    if (!strCondition.empty()) {
        try {
            // The parentheses keep an OR inside the condition from reaching past the code filter
            // to other stocks.
            query += " AND (" + zb::jet::TranslateJetCondition(strCondition) + ")";
        } catch (const CDaoException& e) {
            ReportDaoException(&e, ZB_HERE, "CHistDB_S::DBHistQuotesOpenRset",
                               m_strHistPath[n] + "\nbstrQuery: " + strCondition);
            return nullptr;
        }
    }
    query += " ORDER BY \"date\" DESC";
    return DBHistQuotesOpenRset(n, query, {CJetValue(strCode)}, CAdoRecordset::adOpenForwardOnly,
                                CAdoRecordset::adLockReadOnly, adModeRead);
}

std::string CHistDB_S::MakeDateCondition(CDateTime date, int nPeriod)
{
    if (date.GetDate() <= 0)
        return {};
    CDateTime end;
    switch (nPeriod) {
    case 0:
        end = date;
        break;
    case 1:
        end = date.DatePart().WeekEnd();
        break;
    case 2:
        // For period 2, 2024-02-10 gives " ( date <= #2024/02/29# ) ".
        end = date.DatePart().MonthEnd();
        break;
    default:
        return {};
    }
    return " ( date <= " + end.Format("#%Y/%m/%d#") + " ) ";
}

bool CHistDB_S::HistConnClose()
{
    // The connection objects survive closing, so a later query simply reopens its file.
    m_pRSet.reset();
    for (auto& db : m_pConnect)
        db->Close();
    return true;
}
