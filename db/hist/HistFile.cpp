#include "db/hist/HistFile.h"

#include "platform/jet/JetError.h"
#include "platform/jet/JetTransaction.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr const char* kDataTableColumns =
    "(code VARCHAR(16) NOT NULL COLLATE NOCASE CHECK(length(code) <= 16) CHECK(code <> ''),"
    " \"date\" DATETIME NOT NULL,"
    " valend DOUBLE, valstart DOUBLE, valhight DOUBLE, vallow DOUBLE,"
    " sell BIGINT,"
    " PRIMARY KEY(code, \"date\")) WITHOUT ROWID";

constexpr const char* kColumnList = "code, \"date\", valend, valstart, valhight, vallow, sell";

// Binds the code without a copy: the caller's text outlives the statement's step.
void BindCode(CJetStatement& st, const std::string& code)
{
    if (sqlite3_bind_text(st.Handle(), 1, code.data(), static_cast<int>(code.size()), SQLITE_STATIC) != SQLITE_OK)
        st.Bind(1, code);
}

double ReadPrice(const CJetStatement& st, int col, bool& bNull)
{
    if (st.IsNull(col)) {
        bNull = true;
        return std::nan("");
    }
    return st.GetDouble(col);
}

// A bar from its five columns (open, high, low, close, volume), the first at nFirst.
CHistBar ReadBar(const CJetStatement& st, int nFirst)
{
    CHistBar bar;
    bar.m_dOpen = ReadPrice(st, nFirst, bar.m_bHasNull);
    bar.m_dHigh = ReadPrice(st, nFirst + 1, bar.m_bHasNull);
    bar.m_dLow = ReadPrice(st, nFirst + 2, bar.m_bHasNull);
    bar.m_dClose = ReadPrice(st, nFirst + 3, bar.m_bHasNull);
    if (st.IsNull(nFirst + 4))
        bar.m_bHasNull = bar.m_bNullVolume = true;
    else
        bar.m_nVolume = st.GetInt64(nFirst + 4);
    return bar;
}

} // namespace

CHistFile::CHistFile(std::string strPath) : m_strPath(std::move(strPath)) {}

CHistFile::~CHistFile()
{
    try {
        Close();
    } catch (...) {
        // The owner reports failing commits through Close before it lets a file go.
    }
}

void CHistFile::Open(bool bReadOnly)
{
    Close();
    m_db.Open(m_strPath, false, bReadOnly);
    // A small page cache for the connection that adds bars. A day's collection touches a few
    // hundred pages per file once each; with a large cache every one of them takes a fresh buffer
    // (a page fault each), while a small one reuses its buffers. The files are always in WAL mode,
    // so a page that leaves the cache during the run's transaction is only written to the log
    // as an uncommitted frame: no flush, and the run stays one transaction.
    if (!bReadOnly)
        m_db.Execute("PRAGMA cache_size=64");
}

void CHistFile::Close()
{
    if (!m_db.IsOpen())
        return;
    m_stFind = CJetStatement();
    m_stInsert = CJetStatement();
    m_stUpdate = CJetStatement();
    try {
        CommitBars();
    } catch (...) {
        if (m_db.InTransaction())
            m_db.Execute("ROLLBACK");
        m_db.Close();
        throw;
    }
    m_db.Close();
}

std::optional<CHistBar> CHistFile::FindBar(const std::string& code, double date)
{
    if (!m_stFind.IsValid())
        m_stFind = m_db.Prepare(
            "SELECT valstart, valhight, vallow, valend, sell FROM data WHERE code = ?1 AND \"date\" = ?2");
    m_stFind.Reset();
    BindCode(m_stFind, code);
    m_stFind.Bind(2, date);
    if (!m_stFind.Step())
        return std::nullopt;
    CHistBar bar = ReadBar(m_stFind, 0);
    m_stFind.Reset();
    return bar;
}

// The statement is ready: Execute leaves it reset, after a failed step too. The values go
// straight to SQLite with one check at the end: on a day's thousands of bars a wrapper's call
// and check per value cost more than the binds.
void CHistFile::BindBar(CJetStatement& st, const std::string& code, double date, const CHistBar& bar)
{
    sqlite3_stmt* h = st.Handle();
    const double values[] = {date, bar.m_dClose, bar.m_dOpen, bar.m_dHigh, bar.m_dLow};
    int rc = sqlite3_bind_text(h, 1, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
    for (int i = 0; i < 5 && rc == SQLITE_OK; ++i)
        rc = sqlite3_bind_double(h, i + 2, values[i]);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int64(h, 7, bar.m_nVolume);
    if (rc != SQLITE_OK)
        zb::jet::ThrowSqliteError(sqlite3_db_handle(h), rc, st.GetSql());
}

bool CHistFile::InsertBarIfNew(const std::string& code, double date, const CHistBar& bar)
{
    BeginBars();
    if (!m_stInsert.IsValid())
        m_stInsert = m_db.Prepare(std::string("INSERT INTO data(") + kColumnList +
                                  ") VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(code, \"date\") DO NOTHING");
    BindBar(m_stInsert, code, date, bar);
    return m_stInsert.Execute() == 1;
}

void CHistFile::UpdateBar(const std::string& code, double date, const CHistBar& bar)
{
    BeginBars();
    if (!m_stUpdate.IsValid())
        m_stUpdate = m_db.Prepare("UPDATE data SET valend = ?3, valstart = ?4, valhight = ?5, vallow = ?6,"
                                  " sell = ?7 WHERE code = ?1 AND \"date\" = ?2");
    BindBar(m_stUpdate, code, date, bar);
    m_stUpdate.Execute();
}

void CHistFile::ExecuteInBars(const std::string& sql, const std::vector<CJetValue>& params,
                              const std::function<void(const std::string&, double, const CHistBar&)>& deleted)
{
    BeginBars();
    static const std::string kDelete = "DELETE FROM data";
    if (sql.size() >= kDelete.size() && sqlite3_strnicmp(sql.c_str(), kDelete.c_str(), int(kDelete.size())) == 0 &&
        (sql.size() == kDelete.size() || std::isspace(static_cast<unsigned char>(sql[kDelete.size()])) ||
         sql[kDelete.size()] == ';')) {
        CJetStatement st =
            m_db.Prepare("SELECT code, \"date\", valstart, valhight, vallow, valend, sell FROM data" + sql.substr(kDelete.size()));
        for (size_t i = 0; i < params.size(); ++i)
            st.Bind(static_cast<int>(i) + 1, params[i]);
        while (st.Step()) {
            deleted(st.GetText(0), st.GetDouble(1), ReadBar(st, 2));
        }
    }
    m_db.Execute(sql, params);
}

void CHistFile::BeginBars()
{
    if (!m_db.InTransaction())
        m_db.Execute("BEGIN IMMEDIATE");
}

void CHistFile::CommitBars()
{
    if (m_db.IsOpen() && m_db.InTransaction())
        m_db.Execute("COMMIT");
}

void CHistFile::RollbackBars()
{
    if (m_db.IsOpen() && m_db.InTransaction())
        m_db.Execute("ROLLBACK");
}

void CHistFile::CreateDataTable(CDaoDatabase& db)
{
    CJetTransaction tr(db);
    if (db.TableExists("data")) {
        // A table without its key (left by other tools) is rebuilt around the key; of rows
        // that share a key the last one stays.
        db.Execute(std::string("CREATE TABLE data_rebuild ") + kDataTableColumns);
        db.Execute(std::string("INSERT OR REPLACE INTO data_rebuild(") + kColumnList + ") SELECT " +
                   kColumnList + " FROM data WHERE code IS NOT NULL AND code <> '' AND \"date\" IS NOT NULL");
        db.Execute("DROP TABLE data");
        db.Execute("ALTER TABLE data_rebuild RENAME TO data");
    } else {
        db.Execute(std::string("CREATE TABLE data ") + kDataTableColumns);
    }
    tr.Commit();
}

bool CHistFile::HasDataTable(CDaoDatabase& db)
{
    if (!db.TableExists("data"))
        return false;
    for (const CDaoIndexInfo& index : db.GetIndexInfos("data"))
        if (index.m_bPrimary)
            return index.m_fields == std::vector<std::string>{"code", "date"};
    return false;
}
