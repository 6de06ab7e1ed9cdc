#include "platform/jet/JetSalvage.h"

#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetPageRescue.h"
#include "platform/jet/JetTransaction.h"

#include <sqlite3.h>

#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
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

void ThrowOnWriteFailure(CDaoDatabase& db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW && IsWriteFailure(sqlite3_extended_errcode(db.Handle())))
        zb::jet::ThrowSqliteError(db.Handle(), rc, db.GetName());
}

std::string Text(sqlite3_stmt* st, int col)
{
    const unsigned char* t = sqlite3_column_text(st, col);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}

// What one schema entry's statement may do: make that entry in the new file's own database,
// and read there. No other database, no other name, no row written, no pragma, no trigger.
struct SOnlyCreate {
    int action;
    std::string name;
};

int OnlyCreate(void* arg, int action, const char* first, const char* second, const char* database, const char*)
{
    const auto* allowed = static_cast<const SOnlyCreate*>(arg);
    const bool main = database && std::string(database) == "main";
    const auto named = [first](const char* name) { return first && sqlite3_stricmp(first, name) == 0; };
    switch (action) {
    case SQLITE_CREATE_TABLE: // the table, and the counters' table that AUTOINCREMENT makes
        return main && action == allowed->action && (named(allowed->name.c_str()) || named("sqlite_sequence"))
                   ? SQLITE_OK
                   : SQLITE_DENY;
    case SQLITE_CREATE_INDEX:
        // The index of the table's own UNIQUE or PRIMARY KEY constraint.
        if (main && allowed->action == SQLITE_CREATE_TABLE && first && std::string(first).rfind("sqlite_autoindex_", 0) == 0 &&
            second && sqlite3_stricmp(second, allowed->name.c_str()) == 0)
            return SQLITE_OK;
        [[fallthrough]];
    case SQLITE_CREATE_VIEW:
    case SQLITE_REINDEX: // of the new index
        return main && (action == allowed->action || allowed->action == SQLITE_CREATE_INDEX) &&
                       named(allowed->name.c_str())
                   ? SQLITE_OK
                   : SQLITE_DENY;
    case SQLITE_INSERT: // the entry itself
    case SQLITE_UPDATE: return main && named("sqlite_master") ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_READ:
    case SQLITE_SELECT:
    case SQLITE_FUNCTION: return SQLITE_OK;
    default: return SQLITE_DENY;
    }
}

// Makes `entry` in the new file from its statement alone: false when the text is more than
// one statement or its statement does anything else (the file refuses it); throws when the
// new file cannot be written.
bool MakeEntry(CDaoDatabase& db, const SJetSchemaEntry& entry)
{
    const int action = entry.type == "table"   ? SQLITE_CREATE_TABLE
                       : entry.type == "index" ? SQLITE_CREATE_INDEX
                       : entry.type == "view"  ? SQLITE_CREATE_VIEW
                                               : 0;
    if (!action || entry.sql.empty())
        return false;
    SOnlyCreate allowed{action, entry.name};
    sqlite3_set_authorizer(db.Handle(), OnlyCreate, &allowed);
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db.Handle(), entry.sql.c_str(), static_cast<int>(entry.sql.size()), &st, &tail);
    bool alone = tail != nullptr;
    for (; alone && *tail; ++tail)
        alone = *tail == ';' || std::isspace(static_cast<unsigned char>(*tail));
    if (rc == SQLITE_OK && st && alone)
        rc = sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_set_authorizer(db.Handle(), nullptr, nullptr);
    ThrowOnWriteFailure(db, rc);
    return alone && rc == SQLITE_DONE;
}

// The entry of `name` of type `type` in `schema`, null for none.
const SJetSchemaEntry* Find(const std::vector<SJetSchemaEntry>& schema, const std::string& type, const std::string& name)
{
    for (const SJetSchemaEntry& e : schema)
        if (e.type == type && sqlite3_stricmp(e.name.c_str(), name.c_str()) == 0)
            return &e;
    return nullptr;
}

// Makes the entry from the file's statement, else from the program's own of that name.
bool MakeEntryOrOwn(CDaoDatabase& db, const SJetSchemaEntry& entry, const std::vector<SJetSchemaEntry>& own)
{
    if (MakeEntry(db, entry))
        return true;
    const SJetSchemaEntry* mine = Find(own, entry.type, entry.name);
    return mine && MakeEntry(db, *mine);
}

// The columns of `table`, in their order.
std::vector<std::string> TableColumns(sqlite3* db, const std::string& table)
{
    std::vector<std::string> columns;
    CRawStatement info(db, "SELECT name FROM pragma_table_info(?)");
    if (!info.Prepared())
        return columns;
    sqlite3_bind_text(info.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(info.Get()) == SQLITE_ROW)
        columns.push_back(Text(info.Get(), 0));
    return columns;
}

// Whether `table` of the new file has rowids (not a WITHOUT ROWID table).
bool HasRowid(CDaoDatabase& db, const std::string& table)
{
    return CRawStatement(db.Handle(), "SELECT rowid FROM " + QuoteName(table)).Prepared();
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

// Steps `write` with its values bound: false when the table's own rules refuse the row
// (damaged content, or a row it already holds); throws when the new file cannot be written.
bool StepWrite(CDaoDatabase& dst, sqlite3_stmt* write)
{
    const int rc = sqlite3_step(write);
    sqlite3_reset(write);
    sqlite3_clear_bindings(write);
    ThrowOnWriteFailure(dst, rc);
    return rc == SQLITE_DONE;
}

// A value of the read row is text that is not valid UTF-8 (an overflow page overwritten, whose
// chain still reads).
bool HasBrokenText(sqlite3_stmt* read)
{
    for (int i = 0; i < sqlite3_column_count(read); ++i) {
        if (sqlite3_column_type(read, i) != SQLITE_TEXT)
            continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read, i));
        if (!zb::IsValidUtf8(std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(read, i)))))
            return true;
    }
    return false;
}

// Copies the rows a scan of `table` reads, each with its rowid (so that rows rescued later are
// told from those already copied); true when it read them all and the new file took every one.
bool CopyRows(sqlite3* src, CDaoDatabase& dst, SJetSalvagedTable& table, std::set<int64_t>& broken)
{
    const std::vector<std::string> made = TableColumns(dst.Handle(), table.m_strName);
    std::vector<std::string> columns;
    for (const std::string& c : TableColumns(src, table.m_strName))
        for (const std::string& m : made)
            if (sqlite3_stricmp(c.c_str(), m.c_str()) == 0)
                columns.push_back(c);
    const bool withRowid = HasRowid(dst, table.m_strName);
    CRawStatement read(src, "SELECT " + ColumnList(columns, withRowid) + " FROM " + QuoteName(table.m_strName) +
                                " NOT INDEXED");
    CRawStatement write(dst.Handle(), InsertSql(table.m_strName, columns, withRowid));
    if (columns.empty() || !read.Prepared() || !write.Prepared())
        return false;
    bool whole = true;
    int rc;
    while ((rc = sqlite3_step(read.Get())) == SQLITE_ROW) {
        if (HasBrokenText(read.Get())) {
            if (withRowid)
                broken.insert(sqlite3_column_int64(read.Get(), 0));
            ++table.m_nBroken;
            whole = false;
            continue;
        }
        for (int i = 0; i < sqlite3_column_count(read.Get()); ++i)
            sqlite3_bind_value(write.Get(), i + 1, sqlite3_column_value(read.Get(), i));
        if (StepWrite(dst, write.Get()))
            ++table.m_nRows;
        else
            whole = false; // a row the table's own rules refuse: damaged content
    }
    return whole && rc == SQLITE_DONE;
}

// The damaged file, only read: as immutable, so that nothing is made beside it or beside the
// target of a link to it, unless a log beside it holds content that belongs to it.
std::unique_ptr<sqlite3, int (*)(sqlite3*)> OpenSource(const std::string& path)
{
    struct stat st {};
    const bool log = ::stat((path + "-wal").c_str(), &st) == 0 && st.st_size > 0;
    sqlite3* db = nullptr;
    const int rc = log ? sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr)
                       : sqlite3_open_v2(zb::jet::ImmutableUri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                         nullptr);
    // Schema entries that the engine would refuse (a root page past the end of a cut file) are
    // skipped instead of failing the whole schema.
    if (rc != SQLITE_OK || sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
    return {db, sqlite3_close_v2};
}

// The pages of every tree of the schema that reads whole: the tables that were copied whole,
// their indexes, SQLite's own. False when they cannot be told.
bool ClaimWholeTrees(sqlite3* src, const SJetSalvage& kept, CJetPageRescue& rescue)
{
    CRawStatement names(src, "SELECT name FROM sqlite_master WHERE rootpage > 0 UNION ALL SELECT 'sqlite_schema'");
    CRawStatement pages(src, "SELECT pageno FROM dbstat WHERE name = ?");
    if (!names.Prepared() || !pages.Prepared())
        return false;
    std::set<std::string> incomplete;
    for (const SJetSalvagedTable& t : kept.m_arrTables)
        if (!t.m_bComplete)
            incomplete.insert(t.m_strName);
    while (sqlite3_step(names.Get()) == SQLITE_ROW) {
        const std::string name = Text(names.Get(), 0);
        if (incomplete.count(name))
            continue;
        sqlite3_bind_text(pages.Get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(pages.Get()) == SQLITE_ROW)
            rescue.Claim(static_cast<uint32_t>(sqlite3_column_int64(pages.Get(), 0)));
        sqlite3_reset(pages.Get());
    }
    return true;
}

// The affinity SQLite gives a column of declared type `type`.
char Affinity(std::string type)
{
    for (char& c : type)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (type.find("INT") != std::string::npos)
        return 'I';
    if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
        type.find("TEXT") != std::string::npos)
        return 'T';
    if (type.empty() || type.find("BLOB") != std::string::npos)
        return 'B';
    if (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
        type.find("DOUB") != std::string::npos)
        return 'R';
    return 'N';
}

// The layout of `table` in the new file; its columns' names in `stored`.
CJetPageRescue::SLayout Layout(sqlite3* db, const std::string& table, std::vector<std::string>& stored)
{
    CJetPageRescue::SLayout layout{table, {}};
    CRawStatement info(db, "SELECT name, type, \"notnull\", pk, (SELECT count(*) FROM pragma_table_info(?1) WHERE pk > 0) "
                           "FROM pragma_table_info(?1)");
    if (!info.Prepared())
        return layout;
    sqlite3_bind_text(info.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(info.Get()) == SQLITE_ROW) {
        const std::string type = Text(info.Get(), 1);
        CJetPageRescue::SColumn c;
        c.m_cAffinity = Affinity(type);
        c.m_bNotNull = sqlite3_column_int(info.Get(), 2) != 0;
        c.m_bRowid = sqlite3_column_int(info.Get(), 3) == 1 && sqlite3_column_int(info.Get(), 4) == 1 &&
                     sqlite3_stricmp(type.c_str(), "INTEGER") == 0;
        layout.m_arrColumns.push_back(c);
        stored.push_back(Text(info.Get(), 0));
    }
    return layout;
}

// The rows the page rescue finds, written into the tables of the new file.
class CRescuedRows {
public:
    // `broken`: by table, the rowids of rows already counted as not whole.
    CRescuedRows(CDaoDatabase& dst, SJetSalvage& kept, std::vector<std::set<int64_t>>& broken)
        : m_dst(dst), m_kept(kept), m_broken(broken)
    {
    }

    // The incomplete tables with rowids, as the rescue's layouts.
    std::vector<CJetPageRescue::SLayout> Layouts()
    {
        std::vector<CJetPageRescue::SLayout> layouts;
        for (size_t i = 0; i < m_kept.m_arrTables.size(); ++i) {
            const std::string& name = m_kept.m_arrTables[i].m_strName;
            if (m_kept.m_arrTables[i].m_bComplete || !HasRowid(m_dst, name))
                continue;
            STable t{i, {}, {}, std::make_unique<CRawStatement>(m_dst.Handle(), "SELECT count(*) FROM " + QuoteName(name) +
                                                                                      " WHERE rowid BETWEEN ? AND ?"),
                     {}};
            t.layout = Layout(m_dst.Handle(), name, t.columns);
            layouts.push_back(t.layout);
            m_tables.push_back(std::move(t));
        }
        return layouts;
    }

    CJetPageRescue::SSink Sink()
    {
        CJetPageRescue::SSink sink;
        sink.present = [this](size_t t, int64_t first, int64_t last, int64_t count) {
            return Count(t, first, last) == count;
        };
        sink.holds = [this](size_t t, int64_t rowid) {
            return Count(t, rowid, rowid) > 0 || m_broken[m_tables[t].at].count(rowid) > 0;
        };
        sink.row = [this](size_t t, const CJetPageRescue::SRow& row) { Add(t, row); };
        sink.broken = [this](size_t t, int64_t rowid) {
            if (rowid == std::numeric_limits<int64_t>::min() || m_broken[m_tables[t].at].insert(rowid).second)
                ++Table(t).m_nBroken;
        };
        sink.unplaced = [this](int64_t rows) { m_kept.m_nUnplaced += rows; };
        return sink;
    }

private:
    struct STable {
        size_t at; // in m_kept.m_arrTables
        CJetPageRescue::SLayout layout;
        std::vector<std::string> columns;
        std::unique_ptr<CRawStatement> count;
        std::map<size_t, std::unique_ptr<CRawStatement>> inserts; // by the number of values
    };

    SJetSalvagedTable& Table(size_t t) { return m_kept.m_arrTables[m_tables[t].at]; }

    int64_t Count(size_t t, int64_t first, int64_t last)
    {
        sqlite3_stmt* st = m_tables[t].count->Get();
        sqlite3_bind_int64(st, 1, first);
        sqlite3_bind_int64(st, 2, last);
        const int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_reset(st);
        return n;
    }

    // The row with its rowid; a column that stands for the rowid is left to it, and columns
    // the record lacks (added to the table after the row was written) to their defaults.
    void Add(size_t t, const CJetPageRescue::SRow& row)
    {
        STable& table = m_tables[t];
        const size_t n = row.m_arrValues.size();
        std::unique_ptr<CRawStatement>& insert = table.inserts[n];
        std::vector<size_t> bound;
        std::vector<std::string> names;
        for (size_t i = 0; i < n; ++i)
            if (!table.layout.m_arrColumns[i].m_bRowid)
                bound.push_back(i), names.push_back(table.columns[i]);
        if (!insert)
            insert = std::make_unique<CRawStatement>(m_dst.Handle(), InsertSql(Table(t).m_strName, names, true));
        if (!insert->Prepared())
            return;
        sqlite3_stmt* st = insert->Get();
        sqlite3_bind_int64(st, 1, row.m_nRowid);
        for (size_t i = 0; i < bound.size(); ++i)
            Bind(st, static_cast<int>(i + 2), row.m_arrValues[bound[i]]);
        if (StepWrite(m_dst, st)) {
            ++Table(t).m_nRows;
            ++Table(t).m_nRescued;
        }
    }

    static void Bind(sqlite3_stmt* st, int at, const CJetPageRescue::SValue& v)
    {
        switch (v.m_eType) {
        case CJetPageRescue::SValue::Null: sqlite3_bind_null(st, at); break;
        case CJetPageRescue::SValue::Integer: sqlite3_bind_int64(st, at, v.m_nInt); break;
        case CJetPageRescue::SValue::Real: sqlite3_bind_double(st, at, v.m_dReal); break;
        case CJetPageRescue::SValue::Text:
            sqlite3_bind_text(st, at, v.m_strBytes.data(), static_cast<int>(v.m_strBytes.size()), SQLITE_STATIC);
            break;
        case CJetPageRescue::SValue::Blob:
            sqlite3_bind_blob(st, at, v.m_strBytes.data(), static_cast<int>(v.m_strBytes.size()), SQLITE_STATIC);
            break;
        }
    }

    CDaoDatabase& m_dst;
    SJetSalvage& m_kept;
    std::vector<STable> m_tables;
    std::vector<std::set<int64_t>>& m_broken;
};

// The counters of AUTOINCREMENT tables, so that no number is given twice.
void CopyCounters(sqlite3* src, CDaoDatabase& dst)
{
    CRawStatement read(src, "SELECT name, seq FROM sqlite_sequence");
    CRawStatement update(dst.Handle(), "UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1");
    CRawStatement insert(dst.Handle(), "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE ?1 IN "
                                       "(SELECT name FROM sqlite_master WHERE type = 'table') AND changes() = 0");
    if (!read.Prepared() || !update.Prepared() || !insert.Prepared())
        return;
    while (sqlite3_step(read.Get()) == SQLITE_ROW) {
        for (sqlite3_stmt* st : {update.Get(), insert.Get()}) {
            sqlite3_bind_value(st, 1, sqlite3_column_value(read.Get(), 0));
            sqlite3_bind_int64(st, 2, sqlite3_column_int64(read.Get(), 1));
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE)
                zb::jet::ThrowSqliteError(dst.Handle(), rc, dst.GetName());
        }
    }
}

void RemoveFile(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        ::unlink((path + suffix).c_str());
}

} // namespace

std::vector<SJetSchemaEntry> CJetSalvage::ReadSchema(sqlite3* src)
{
    std::vector<SJetSchemaEntry> rows;
    CRawStatement read(src, "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                            "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
    if (!read.Prepared())
        return rows;
    int rc;
    while ((rc = sqlite3_step(read.Get())) == SQLITE_ROW)
        rows.push_back({Text(read.Get(), 0), Text(read.Get(), 1), Text(read.Get(), 2), Text(read.Get(), 3)});
    return rc == SQLITE_DONE ? rows : std::vector<SJetSchemaEntry>();
}

void CJetSalvage::MakeTables(CDaoDatabase& dst, const std::vector<SJetSchemaEntry>& schema,
                             const std::vector<SJetSchemaEntry>& own, SJetSalvage& kept)
{
    for (const SJetSchemaEntry& e : kept.m_bSchemaRead ? schema : own) {
        if (e.type != "table")
            continue;
        SJetSalvagedTable t{e.name};
        // A table that cannot be made is named with no row.
        t.m_bComplete = MakeEntryOrOwn(dst, e, own) && kept.m_bSchemaRead;
        kept.m_arrTables.push_back(t);
    }
}

void CJetSalvage::MakeIndexes(CDaoDatabase& dst, const std::vector<SJetSchemaEntry>& schema,
                              const std::vector<SJetSchemaEntry>& own, SJetSalvage& kept)
{
    for (const SJetSchemaEntry& e : kept.m_bSchemaRead ? schema : own) {
        if (e.type == "table")
            continue;
        // One the rows no longer fit leaves its table incomplete.
        if (MakeEntryOrOwn(dst, e, own))
            continue;
        for (SJetSalvagedTable& t : kept.m_arrTables)
            if (sqlite3_stricmp(t.m_strName.c_str(), e.tableName.c_str()) == 0)
                t.m_bComplete = false;
    }
}

void CJetSalvage::Rescue(sqlite3* src, const std::string& source, CDaoDatabase& dst, SJetSalvage& kept,
                         std::vector<std::set<int64_t>>& broken)
{
    CRescuedRows rows(dst, kept, broken);
    const std::vector<CJetPageRescue::SLayout> layouts = rows.Layouts();
    CJetPageRescue rescue(source);
    if (layouts.empty() || !rescue.Open())
        return;
    // Where the schema reads, pages of its whole trees are never another table's; where it
    // does not, no tree is whole.
    if (kept.m_bSchemaRead && !(src && ClaimWholeTrees(src, kept, rescue)))
        return;
    rescue.Scan(layouts, rows.Sink());
}

SJetSalvage CJetSalvage::CopyReadable(const std::string& source, const std::string& target,
                                      const std::vector<SJetSchemaEntry>& own)
{
    const auto src = OpenSource(source);
    const std::vector<SJetSchemaEntry> schema = src ? ReadSchema(src.get()) : std::vector<SJetSchemaEntry>();
    SJetSalvage kept;
    kept.m_bSchemaRead = !schema.empty();
    CDaoDatabase dst;
    try {
        dst.Create(target);
        CJetTransaction tr(dst);
        MakeTables(dst, schema, own, kept);
        std::vector<std::set<int64_t>> broken(kept.m_arrTables.size());
        for (size_t i = 0; i < kept.m_arrTables.size(); ++i)
            if (kept.m_arrTables[i].m_bComplete)
                kept.m_arrTables[i].m_bComplete = CopyRows(src.get(), dst, kept.m_arrTables[i], broken[i]);
        Rescue(src.get(), source, dst, kept, broken);
        MakeIndexes(dst, schema, own, kept);
        if (src)
            CopyCounters(src.get(), dst);
        tr.Commit();
        dst.CloseFolded();
    } catch (...) {
        dst.Close();
        RemoveFile(target);
        throw;
    }
    // Nothing at all read: no table is worth naming.
    int64_t rows = 0;
    for (const SJetSalvagedTable& t : kept.m_arrTables)
        rows += t.m_nRows;
    if (!kept.m_bSchemaRead && rows == 0)
        kept.m_arrTables.clear();
    return kept;
}
