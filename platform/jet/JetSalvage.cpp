#include "platform/jet/JetSalvage.h"

#include "platform/DbException.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetTransaction.h"

#include <sqlite3.h>

#include <map>
#include <unistd.h>

using zb::jet::QuoteName;

namespace {

// One statement of a raw connection, finalised on every path.
class CRawStatement {
public:
    CRawStatement(sqlite3* db, const std::string& sql) : m_rc(sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr)) {}
    ~CRawStatement() { sqlite3_finalize(m_stmt); }
    CRawStatement(const CRawStatement&) = delete;
    CRawStatement& operator=(const CRawStatement&) = delete;
    bool Prepared() const { return m_rc == SQLITE_OK && m_stmt; }
    sqlite3_stmt* Get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc;
};

// A failure of the new file itself (its disk, its log), as opposed to content that the new
// file refuses (a row that breaks a constraint, a definition it cannot take).
bool IsWriteFailure(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_NOMEM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return true;
    default: return false;
    }
}

// Runs one statement on the new file: false when the file refuses its content, throws when the
// file cannot be written.
bool Run(CDaoDatabase& db, const std::string& sql)
{
    const int rc = sqlite3_exec(db.Handle(), sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && IsWriteFailure(sqlite3_extended_errcode(db.Handle())))
        zb::jet::ThrowSqliteError(db.Handle(), rc, db.GetName());
    return rc == SQLITE_OK;
}

// Copies the rows a scan of `table` reads; true when it read them all and the new file took
// every one.
bool CopyRows(sqlite3* src, CDaoDatabase& dst, const std::string& table, int64_t& rows)
{
    CRawStatement read(src, "SELECT * FROM " + QuoteName(table) + " NOT INDEXED");
    if (!read.Prepared())
        return false;
    const int columns = sqlite3_column_count(read.Get());
    std::string sql = "INSERT INTO " + QuoteName(table) + " VALUES (";
    for (int i = 0; i < columns; ++i)
        sql += i ? ", ?" : "?";
    CRawStatement write(dst.Handle(), sql + ")");
    if (!write.Prepared())
        return false;
    bool whole = true;
    int rc;
    while ((rc = sqlite3_step(read.Get())) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i)
            sqlite3_bind_value(write.Get(), i + 1, sqlite3_column_value(read.Get(), i));
        const int wrc = sqlite3_step(write.Get());
        sqlite3_reset(write.Get());
        if (wrc == SQLITE_DONE)
            ++rows;
        else if (IsWriteFailure(sqlite3_extended_errcode(dst.Handle())))
            zb::jet::ThrowSqliteError(dst.Handle(), wrc, dst.GetName());
        else
            whole = false; // a row the table's own rules refuse: damaged content
    }
    return whole && rc == SQLITE_DONE;
}

// The counters of AUTOINCREMENT tables, so that no number is given twice.
void CopyCounters(sqlite3* src, CDaoDatabase& dst)
{
    CRawStatement read(src, "SELECT name, seq FROM sqlite_sequence");
    if (!read.Prepared())
        return;
    while (sqlite3_step(read.Get()) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(read.Get(), 0));
        const std::string seq = std::to_string(sqlite3_column_int64(read.Get(), 1));
        CRawStatement update(dst.Handle(), "UPDATE sqlite_sequence SET seq = max(seq, " + seq + ") WHERE name = ?");
        if (!update.Prepared())
            return;
        sqlite3_bind_text(update.Get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(update.Get()) != SQLITE_DONE)
            zb::jet::ThrowSqliteError(dst.Handle(), sqlite3_errcode(dst.Handle()), dst.GetName());
        if (sqlite3_changes(dst.Handle()) > 0)
            continue;
        CRawStatement insert(dst.Handle(), "INSERT INTO sqlite_sequence (name, seq) VALUES (?, " + seq + ")");
        if (!insert.Prepared())
            return;
        sqlite3_bind_text(insert.Get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(insert.Get()) != SQLITE_DONE)
            zb::jet::ThrowSqliteError(dst.Handle(), sqlite3_errcode(dst.Handle()), dst.GetName());
    }
}

void RemoveFile(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        ::unlink((path + suffix).c_str());
}

} // namespace

std::vector<CJetSalvage::SSchemaRow> CJetSalvage::ReadSchema(sqlite3* src)
{
    std::vector<SSchemaRow> rows;
    CRawStatement read(src, "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                            "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
    if (!read.Prepared())
        return rows;
    auto text = [&](int col) {
        const unsigned char* t = sqlite3_column_text(read.Get(), col);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    int rc;
    while ((rc = sqlite3_step(read.Get())) == SQLITE_ROW)
        rows.push_back({text(0), text(1), text(2), text(3)});
    return rc == SQLITE_DONE ? rows : std::vector<SSchemaRow>();
}

std::vector<SJetSalvagedTable> CJetSalvage::CopyReadable(const std::string& source, const std::string& target)
{
    CDaoDatabase src;
    std::vector<SSchemaRow> schema;
    try {
        src.Open(source, false, true);
        schema = ReadSchema(src.Handle());
    } catch (const CDaoException&) {
        // Not even the schema can be read: nothing to copy.
    }
    std::vector<SJetSalvagedTable> tables;
    CDaoDatabase dst;
    try {
        dst.Create(target);
        CJetTransaction tr(dst);
        std::map<std::string, size_t> tableAt;
        for (const SSchemaRow& row : schema) {
            if (row.type != "table")
                continue;
            SJetSalvagedTable t{row.name};
            if (Run(dst, row.sql))
                t.m_bComplete = CopyRows(src.Handle(), dst, row.name, t.m_nRows);
            tableAt[row.name] = tables.size();
            tables.push_back(t);
        }
        // Indexes over the copied rows; one the rows no longer fit leaves its table incomplete.
        for (const SSchemaRow& row : schema) {
            if (row.type != "table" && !Run(dst, row.sql) && tableAt.count(row.tableName))
                tables[tableAt[row.tableName]].m_bComplete = false;
        }
        CopyCounters(src.Handle(), dst);
        tr.Commit();
        dst.CloseFolded();
    } catch (...) {
        dst.Close();
        RemoveFile(target);
        throw;
    }
    return tables;
}
