#include "platform/jet/JetSalvage.h"

#include "platform/DbException.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetPageRescue.h"
#include "platform/jet/JetTransaction.h"

#include <sqlite3.h>

#include <map>
#include <memory>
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

// The columns of `table` in the damaged file, in their order.
std::vector<std::string> TableColumns(sqlite3* src, const std::string& table)
{
    std::vector<std::string> columns;
    CRawStatement info(src, "SELECT name FROM pragma_table_info(?)");
    if (!info.Prepared())
        return columns;
    sqlite3_bind_text(info.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(info.Get()) == SQLITE_ROW)
        columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.Get(), 0)));
    return columns;
}

// The column that stands for the rowid of `table` (its INTEGER PRIMARY KEY), empty for none.
std::string RowidColumn(sqlite3* src, const std::string& table)
{
    CRawStatement key(src, "SELECT name FROM pragma_table_info(?1) WHERE pk = 1 AND upper(type) = 'INTEGER' "
                           "AND (SELECT count(*) FROM pragma_table_info(?1) WHERE pk > 0) = 1");
    if (!key.Prepared())
        return {};
    sqlite3_bind_text(key.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(key.Get()) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(key.Get(), 0))
                                                : std::string();
}

// "rowid, c1, c2, ..." or, for a table without rowids, the columns alone.
std::string ColumnList(const std::vector<std::string>& columns, bool withRowid)
{
    std::string list = withRowid ? "rowid" : "";
    for (const std::string& c : columns)
        list += (list.empty() ? "" : ", ") + QuoteName(c);
    return list;
}

// The statement that adds one row of `table`, its values in the order of ColumnList.
std::string InsertSql(const std::string& table, const std::vector<std::string>& columns, bool withRowid)
{
    std::string sql = "INSERT INTO " + QuoteName(table) + " (" + ColumnList(columns, withRowid) + ") VALUES (";
    for (size_t i = 0; i < columns.size() + (withRowid ? 1 : 0); ++i)
        sql += i ? ", ?" : "?";
    return sql + ")";
}

// Adds the row that `read` stands on through `write`: false when the table's own rules refuse
// it (damaged content, or a row it already holds); throws when the new file cannot be written.
bool AddRow(CDaoDatabase& dst, sqlite3_stmt* write, sqlite3_stmt* read)
{
    const int columns = sqlite3_column_count(read);
    for (int i = 0; i < columns; ++i)
        sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
    const int rc = sqlite3_step(write);
    sqlite3_reset(write);
    if (rc != SQLITE_DONE && IsWriteFailure(sqlite3_extended_errcode(dst.Handle())))
        zb::jet::ThrowSqliteError(dst.Handle(), rc, dst.GetName());
    return rc == SQLITE_DONE;
}

// Copies the rows a scan of `table` reads, each with its rowid (so that rows rescued later are
// told from those already copied); true when it read them all and the new file took every one.
bool CopyRows(sqlite3* src, CDaoDatabase& dst, const std::string& table, int64_t& rows)
{
    const std::vector<std::string> columns = TableColumns(src, table);
    bool withRowid = true;
    auto read = std::make_unique<CRawStatement>(
        src, "SELECT " + ColumnList(columns, true) + " FROM " + QuoteName(table) + " NOT INDEXED");
    if (!read->Prepared()) { // a table without rowids
        withRowid = false;
        read = std::make_unique<CRawStatement>(src, "SELECT " + ColumnList(columns, false) + " FROM " +
                                                        QuoteName(table) + " NOT INDEXED");
    }
    CRawStatement write(dst.Handle(), InsertSql(table, columns, withRowid));
    if (columns.empty() || !read->Prepared() || !write.Prepared())
        return false;
    bool whole = true;
    int rc;
    while ((rc = sqlite3_step(read->Get())) == SQLITE_ROW) {
        if (AddRow(dst, write.Get(), read->Get()))
            ++rows;
        else
            whole = false; // a row the table's own rules refuse: damaged content
    }
    return whole && rc == SQLITE_DONE;
}

// The damaged file, opened for reading only.
std::unique_ptr<sqlite3, int (*)(sqlite3*)> OpenSource(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
    // Schema entries that the engine would refuse (a root page past the end of a cut file) are
    // skipped instead of failing the whole schema.
    if (db && sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
    return {db, sqlite3_close_v2};
}

// Every table and index of the schema, SQLite's own included, but those in `incomplete`.
std::vector<std::string> WholeTrees(sqlite3* src, const std::vector<SJetSalvagedTable>& tables)
{
    std::vector<std::string> names;
    CRawStatement read(src, "SELECT name FROM sqlite_master WHERE rootpage > 0");
    while (read.Prepared() && sqlite3_step(read.Get()) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(read.Get(), 0));
        bool whole = true;
        for (const SJetSalvagedTable& t : tables)
            whole = whole && !(t.m_strName == name && !t.m_bComplete);
        if (whole)
            names.push_back(name);
    }
    return names;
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

void CJetSalvage::Rescue(sqlite3* src, const std::string& source, CDaoDatabase& dst, const std::string& scratch,
                         std::vector<SJetSalvagedTable>& tables)
{
    std::vector<CJetPageRescue::SLostTable> lost;
    std::vector<size_t> lostAt;
    for (size_t i = 0; i < tables.size(); ++i) {
        if (tables[i].m_bComplete)
            continue;
        CRawStatement rowids(src, "SELECT rowid FROM " + QuoteName(tables[i].m_strName));
        if (!rowids.Prepared())
            continue; // a table without rowids keeps its rows in pages of another kind
        lost.push_back({tables[i].m_strName, TableColumns(src, tables[i].m_strName)});
        lostAt.push_back(i);
    }
    CJetPageRescue rescue(source, scratch);
    if (!rescue.Find(src, lost, WholeTrees(src, tables)))
        return;
    for (size_t n = 0; n < lost.size(); ++n) {
        SJetSalvagedTable& table = tables[lostAt[n]];
        // The rowid's own column is left to the rowid, which tells rows already copied.
        std::vector<std::string> columns = lost[n].m_arrColumns;
        std::erase(columns, RowidColumn(src, table.m_strName));
        CRawStatement write(dst.Handle(), InsertSql(table.m_strName, columns, true));
        if (!write.Prepared())
            continue;
        rescue.Read(n, ColumnList(columns, true), [&](sqlite3_stmt* row) {
            if (AddRow(dst, write.Get(), row)) {
                ++table.m_nRows;
                ++table.m_nRescued;
            }
        });
    }
}

std::vector<SJetSalvagedTable> CJetSalvage::CopyReadable(const std::string& source, const std::string& target)
{
    const auto src = OpenSource(source);
    const std::vector<SSchemaRow> schema = src ? ReadSchema(src.get()) : std::vector<SSchemaRow>();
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
                t.m_bComplete = CopyRows(src.get(), dst, row.name, t.m_nRows);
            tableAt[row.name] = tables.size();
            tables.push_back(t);
        }
        Rescue(src.get(), source, dst, target + ".pages", tables);
        // Indexes over the copied rows; one the rows no longer fit leaves its table incomplete.
        for (const SSchemaRow& row : schema) {
            if (row.type != "table" && !Run(dst, row.sql) && tableAt.count(row.tableName))
                tables[tableAt[row.tableName]].m_bComplete = false;
        }
        CopyCounters(src.get(), dst);
        tr.Commit();
        dst.CloseFolded();
    } catch (...) {
        dst.Close();
        RemoveFile(target);
        throw;
    }
    return tables;
}
