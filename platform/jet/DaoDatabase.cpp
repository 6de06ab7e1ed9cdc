#include "platform/jet/DaoDatabase.h"

#include "platform/FolderFlush.h"
#include "platform/ReplacingFile.h"
#include "platform/jet/FailedCommits.h"
#include "platform/jet/FailedFrames.h"
#include "platform/jet/JetCondition.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetStatementCache.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <cerrno>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zb::jet;

namespace {
bool FileExists(const std::string& path, int* err = nullptr);
void RefusePlantedLinks(const std::string& path);
void RefuseLinkAtNewName(const std::string& path);
bool IsRegularFile(const std::string& path);
} // namespace

namespace zb::jet {
std::string QuoteName(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    out += '"';
    return out;
}

std::string ImmutableUri(const std::string& path)
{
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            uri += buf;
        }
    }
    return uri + "?immutable=1";
}

int ConfigureEngine()
{
    // Counting every allocation for statistics nobody reads costs a global lock per malloc;
    // it can only be switched off before SQLite starts, i.e. before the first connection (a
    // refusal costs speed only). So can SQLite's log be taken, which alone tells the system's
    // error of some I/O failures; without it those are told by what the file and its disk
    // show afterwards (SqliteException).
    static const int rc = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return sqlite3_config(SQLITE_CONFIG_LOG, &NoteSqliteLog, nullptr);
    }();
    return rc;
}

std::string EngineLogProblem()
{
    const int rc = ConfigureEngine();
    if (rc == SQLITE_OK)
        return {};
    return std::string("データベースエンジン(SQLite)のログを受け取れません（") + sqlite3_errstr(rc) +
           "）。ディスクの空き不足などが、原因のわからない入出力エラーとして報告されることがあります。";
}

int OpenConnection(const std::string& path, int flags, sqlite3** db)
{
    ConfigureEngine();
    // A file in a folder we cannot write (read-only media, a protected program folder) cannot
    // get the shared-memory file that reading in WAL mode needs: read it as immutable.
    if ((flags & SQLITE_OPEN_READONLY) && !CanWriteBeside(path) && !FileExists(path + "-wal"))
        return sqlite3_open_v2(ImmutableUri(path).c_str(), db, flags | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    return sqlite3_open_v2(path.c_str(), db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
}

bool CanWriteBeside(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return ::access(dir.c_str(), W_OK) == 0;
}

bool CanWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0 && CanWriteBeside(path); }

bool EmptyLog(sqlite3* db)
{
    // A checkpoint copies no more than the log's index counts.
    return sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK;
}

bool DropUnflushedCommit(sqlite3* db, int rc)
{
    const int primary = rc & 0xff;
    if ((primary != SQLITE_IOERR && primary != SQLITE_FULL) || !sqlite3_get_autocommit(db) ||
        sqlite3_db_readonly(db, "main") != 0)
        return true;
    if (CFailedCommits* pLeftTo = CFailedCommits::OfThisThread()) {
        pLeftTo->Add(db);
        return true;
    }
    return ClearFailedFrames(db);
}
} // namespace zb::jet

namespace {

// A database is written in place, so a link that another account planted on its way (the file
// or one of its folders, in a sticky world-writable folder) would make the program write where
// that account chose: such a link is never followed, as the replace-by-rename writer's rule says.
void RefusePlantedLinks(const std::string& path)
{
    std::string link;
    if (!CReplacingFile::MayFollowEveryLink(path, link))
        throw CDaoException(kErrCannotOpen, CReplacingFile::RefusedLinkText(link));
}

// The engine makes a new file where a link at its name points, even one that names no file
// yet: in a folder others may write, the link may be anyone's, so a new file is never made
// through one. (The engine's own flag against links would refuse a linked folder on the way
// too, which users make.)
void RefuseLinkAtNewName(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        throw CDaoException(kErrCannotOpen,
                            path + " を使えません（シンボリックリンクです。新しいファイルはリンクの先に作りません）。");
}

// Why nothing can be made in the folder of `path` (its log, its index, a copy); empty when
// something can.
std::string FolderRefusal(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (::access(folder.c_str(), W_OK) == 0)
        return std::string();
    switch (errno) {
    case EROFS: return "読み取り専用のファイルシステムにあるフォルダです";
    case EACCES:
    case EPERM: return "読み取り専用のフォルダです（書き込む権限がありません）";
    default: return std::string();
    }
}

// A file SQLite cannot open (3051) in a folder where nothing can be made is told as that.
[[noreturn]] void RethrowWithFolder(const CDaoException& e, const std::string& path, const char* verb)
{
    const std::string why = e.m_nErrorCode == kErrCannotOpen ? FolderRefusal(path) : std::string();
    if (why.empty())
        throw e;
    throw CDaoException(kErrCannotOpen, path + " を" + verb + "（" + why + "）。");
}

bool FileExists(const std::string& path, int* err)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return true;
    if (err)
        *err = errno;
    return false;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string StripStatementEnd(std::string_view sql)
{
    while (!sql.empty() && (sql.back() == ';' || sql.back() == ' ' || sql.back() == '\t' || sql.back() == '\r' ||
                            sql.back() == '\n'))
        sql.remove_suffix(1);
    return std::string(sql);
}

} // namespace

CDaoDatabase::~CDaoDatabase() { Close(); }

std::string CDaoDatabase::HardLinked(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string file = path + suffix;
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1)
            return file;
    }
    return {};
}

void CDaoDatabase::RefuseHardLinks(const std::string& path)
{
    const std::string linked = HardLinked(path);
    if (!linked.empty())
        throw CDaoException(kErrCannotOpen, linked + " を使えません（ほかのファイルへのハードリンクです）。");
}

void CDaoDatabase::Open(const std::string& path, bool bExclusive, bool bReadOnly)
{
    Close();
    RefusePlantedLinks(path);
    int err = 0;
    if (!FileExists(path, &err))
        ThrowJetError(err == ENOENT ? kErrFileNotFound : kErrInvalidPath, path);
    // A folder or a named pipe is no database; reading a pipe would wait for a writer.
    if (!IsRegularFile(path))
        ThrowJetError(kErrUnrecognizedFormat, path);
    if (!bReadOnly)
        RefuseHardLinks(path);
    // A file we cannot write is opened for reading: its data stays readable, and a write
    // fails with 3027 naming the file.
    bReadOnly = bReadOnly || !CanWrite(path);
    sqlite3* db = nullptr;
    const int rc = OpenConnection(path, bReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, &db);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        ThrowSqliteError(nullptr, rc, path);
    }
    try {
        Attach(db, path, bReadOnly, bExclusive);
    } catch (const CDaoException& e) {
        RethrowWithFolder(e, path, "開けません");
    }
}

void CDaoDatabase::Create(const std::string& path)
{
    Close();
    RefusePlantedLinks(path);
    if (FileExists(path))
        ThrowJetError(kErrDatabaseExists, path);
    RefuseLinkAtNewName(path);
    RefuseHardLinks(path);
    sqlite3* db = nullptr;
    const int rc = OpenConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        ThrowJetError(kErrInvalidPath, path);
    }
    Attach(db, path, false, false);
}

void CDaoDatabase::Attach(sqlite3* db, const std::string& path, bool bReadOnly, bool bExclusive)
{
    m_db = db;
    m_statements = std::make_shared<CJetStatementCache>();
    m_strPath = path;
    m_bReadOnly = bReadOnly;
    try {
        Configure(bExclusive);
    } catch (...) {
        Close();
        throw;
    }
    // SQLite flushes the folder after it makes a log, but keeps that flush's result to itself;
    // and a log that another connection made (one that only read, say) may never have had it.
    m_bLogNameUnflushed = !m_bReadOnly;
    if (m_bLogNameUnflushed)
        sqlite3_commit_hook(m_db, OnCommit, this);
}

int CDaoDatabase::OnCommit(void* self)
{
    zb::jet::NoteCommitBegun(static_cast<CDaoDatabase*>(self)->m_db);
    return FlushLogFolder(self);
}

int CDaoDatabase::FlushLogFolder(void* self)
{
    auto* pDb = static_cast<CDaoDatabase*>(self);
    if (!pDb->m_bLogNameUnflushed)
        return 0;
    if (!CFolderFlush::FlushFolderOf(pDb->m_strPath)) {
        NoteRefusedCommit(errno);
        return 1;
    }
    pDb->m_bLogNameUnflushed = false;
    return 0;
}

void CDaoDatabase::Configure(bool bExclusive)
{
    sqlite3_extended_result_codes(m_db, 1);
    // A double-quoted name is always a name, never a string that SQLite guesses instead.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(m_db, kDefaultBusyTimeoutMs);
    // Reading the schema proves that the file is a database at all: SQLite reads and parses
    // the whole schema before it tells whether the schema table is there, without a statement.
    const int rc = sqlite3_table_column_metadata(m_db, "main", "sqlite_master", nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr);
    if (rc != SQLITE_OK)
        ThrowSqliteError(m_db, rc, m_strPath);
    if (!m_bReadOnly) {
        Execute("PRAGMA journal_mode=WAL");
        // Each commit flushes its log before it returns: what the program then calls saved is
        // on the disk, and a flush that fails fails the commit.
        Execute("PRAGMA synchronous=FULL");
    }
    if (bExclusive) {
        Execute("PRAGMA locking_mode=EXCLUSIVE");
        Execute("BEGIN EXCLUSIVE");
        Execute("COMMIT");
    }
}

void CDaoDatabase::Close()
{
    if (m_statements) {
        m_statements->Clear(true);
        m_statements.reset();
    }
    if (m_db) {
        CFailedCommits::Closing(m_db);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_strReadableTable.clear();
    m_nBudgetMs = 0;
    m_strPath.clear();
    m_bReadOnly = false;
    m_bLogNameUnflushed = false;
}

void CDaoDatabase::CloseFolded()
{
    RequireOpen();
    const std::string path = m_strPath;
    try {
        if (!m_bReadOnly) {
            CJetStatement st = Prepare("PRAGMA wal_checkpoint(TRUNCATE)", true);
            // One row: busy, frames in the log, frames folded back (-1, -1 outside WAL mode).
            if (!st.Step() || st.GetInt64(0) != 0 || st.GetInt64(1) != st.GetInt64(2))
                ThrowJetError(kErrLocked, path);
        }
    } catch (...) {
        Close();
        throw;
    }
    if (m_statements) {
        m_statements->Clear(true);
        m_statements.reset();
    }
    sqlite3* db = m_db;
    m_db = nullptr;
    Close();
    const int rc = sqlite3_close(db);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        ThrowSqliteError(nullptr, rc, path);
    }
}

bool CDaoDatabase::EmptyLog()
{
    RequireOpen();
    return m_bReadOnly || zb::jet::EmptyLog(m_db);
}

void CDaoDatabase::SetBusyTimeout(int milliseconds)
{
    RequireOpen();
    sqlite3_busy_timeout(m_db, milliseconds);
}

void CDaoDatabase::RequireOpen() const
{
    if (!m_db)
        ThrowJetError(kErrInvalidOperation);
}

namespace {
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

CJetStatement CDaoDatabase::Prepare(std::string_view sql, bool bFresh)
{
    RequireOpen();
    if (m_nBudgetMs > 0)
        m_nDeadlineMs = SteadyMs() + m_nBudgetMs;
    return CJetStatement(m_db, sql, bFresh ? nullptr : m_statements);
}

int CDaoDatabase::StopPastDeadline(void* self)
{
    return SteadyMs() > static_cast<CDaoDatabase*>(self)->m_nDeadlineMs ? 1 : 0;
}

int64_t CDaoDatabase::Execute(std::string_view sql) { return Execute(sql, std::vector<CJetValue>{}); }

int64_t CDaoDatabase::Execute(std::string_view sql, std::initializer_list<CJetValue> params)
{
    return Execute(sql, std::vector<CJetValue>(params));
}

int64_t CDaoDatabase::Execute(std::string_view sql, const std::vector<CJetValue>& params)
{
    CJetStatement st = Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i)
        st.Bind(static_cast<int>(i + 1), params[i]);
    return st.Execute();
}

CJetValue CDaoDatabase::QueryValue(std::string_view sql, const std::vector<CJetValue>& params)
{
    CJetStatement st = Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i)
        st.Bind(static_cast<int>(i + 1), params[i]);
    return st.Step() ? st.GetValue(0) : CJetValue();
}

bool CDaoDatabase::SchemaHas(std::string_view type, std::string_view name)
{
    // GLOB compares exactly; the name is matched with = after the case-blind index lookup.
    CJetStatement st = Prepare("SELECT name FROM sqlite_master WHERE type = ? AND name = ?");
    st.Bind(1, type);
    st.Bind(2, name);
    while (st.Step()) {
        if (st.GetText(0) == name)
            return true;
    }
    return false;
}

bool CDaoDatabase::TableExists(std::string_view name) { return SchemaHas("table", name); }

bool CDaoDatabase::ViewExists(std::string_view name) { return SchemaHas("view", name); }

std::vector<std::string> CDaoDatabase::GetTableNames()
{
    std::vector<std::string> names;
    CJetStatement st = Prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                               "ESCAPE '\\' ORDER BY rowid");
    while (st.Step())
        names.push_back(st.GetText(0));
    return names;
}

std::vector<std::string> CDaoDatabase::GetViewNames()
{
    std::vector<std::string> names;
    CJetStatement st = Prepare("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY rowid");
    while (st.Step())
        names.push_back(st.GetText(0));
    return names;
}

std::string CDaoDatabase::GetTableSql(std::string_view table)
{
    CJetStatement st = Prepare("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ?");
    st.Bind(1, table);
    while (st.Step()) {
        if (st.GetText(0) == table)
            return st.GetText(1);
    }
    ThrowJetError(kErrObjectNotFound, table);
}

std::vector<CDaoFieldInfo> CDaoDatabase::GetFieldInfos(std::string_view table)
{
    const std::string sql = GetTableSql(table);
    const bool autoIncrement = sql.find("AUTOINCREMENT") != std::string::npos;
    std::vector<CDaoFieldInfo> fields;
    CJetStatement st = Prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
    st.Bind(1, table);
    while (st.Step()) {
        CDaoFieldInfo f;
        f.m_strName = st.GetText(0);
        f.m_nType = JetTypeFromDeclared(st.GetText(1), &f.m_lSize);
        f.m_bRequired = st.GetInt64(2) != 0;
        f.m_strDefaultValue = st.IsNull(3) ? std::string() : st.GetText(3);
        f.m_nPrimaryKey = static_cast<int>(st.GetInt64(4));
        const bool textual = f.m_nType == JetType::Text || f.m_nType == JetType::Memo;
        f.m_bAllowZeroLength = textual && sql.find(QuoteName(f.m_strName + ":zero")) == std::string::npos;
        f.m_lAttributes = textual ? dbVariableField : dbFixedField;
        if (autoIncrement && f.m_nPrimaryKey == 1 && JetTypeFromDeclared(st.GetText(1)) == JetType::Long &&
            sql.find(QuoteName(f.m_strName) + " INTEGER") != std::string::npos)
            f.m_lAttributes |= dbAutoIncrField;
        fields.push_back(std::move(f));
    }
    return fields;
}

bool CDaoDatabase::FieldExists(std::string_view table, std::string_view field)
{
    for (const CDaoFieldInfo& f : GetFieldInfos(table)) {
        if (f.m_strName == field)
            return true;
    }
    return false;
}

std::vector<CDaoIndexInfo> CDaoDatabase::GetIndexInfos(std::string_view table)
{
    std::vector<CDaoIndexInfo> out;
    std::vector<std::pair<int, std::string>> pk;
    for (const CDaoFieldInfo& f : GetFieldInfos(table)) {
        if (f.m_nPrimaryKey > 0)
            pk.emplace_back(f.m_nPrimaryKey, f.m_strName);
    }
    if (!pk.empty()) {
        std::sort(pk.begin(), pk.end());
        CDaoIndexInfo primary;
        primary.m_strName = std::string(table);
        primary.m_bPrimary = primary.m_bUnique = true;
        for (auto& p : pk)
            primary.m_fields.push_back(p.second);
        out.push_back(std::move(primary));
    }
    // Secondary indexes are named "<table>.<logical name>".
    const std::string prefix = std::string(table) + ".";
    CJetStatement st = Prepare("SELECT name, \"unique\" FROM pragma_index_list(?) WHERE origin = 'c'");
    st.Bind(1, table);
    while (st.Step()) {
        const std::string physical = st.GetText(0);
        CDaoIndexInfo idx;
        idx.m_strName = physical.rfind(prefix, 0) == 0 ? physical.substr(prefix.size()) : physical;
        idx.m_bUnique = st.GetInt64(1) != 0;
        CJetStatement cols = Prepare("SELECT name FROM pragma_index_info(?) ORDER BY seqno");
        cols.Bind(1, physical);
        while (cols.Step())
            idx.m_fields.push_back(cols.GetText(0));
        out.push_back(std::move(idx));
    }
    return out;
}

void CDaoDatabase::DropTable(std::string_view name)
{
    if (!TableExists(name))
        ThrowJetError(kErrObjectNotFound, name);
    Execute("DROP TABLE " + QuoteName(name));
}

void CDaoDatabase::CreateView(std::string_view name, std::string_view sql)
{
    if (TableExists(name) || ViewExists(name))
        ThrowJetError(kErrTableExists, name);
    Execute("CREATE VIEW " + QuoteName(name) + " AS " + StripStatementEnd(sql));
}

void CDaoDatabase::DropView(std::string_view name)
{
    if (!ViewExists(name))
        ThrowJetError(kErrObjectNotFound, name);
    Execute("DROP VIEW " + QuoteName(name));
}

std::string CDaoDatabase::GetViewSql(std::string_view name)
{
    CJetStatement st = Prepare("SELECT name, sql FROM sqlite_master WHERE type = 'view' AND name = ?");
    st.Bind(1, name);
    while (st.Step()) {
        if (st.GetText(0) != name)
            continue;
        const std::string sql = st.GetText(1);
        const std::string head = "CREATE VIEW " + QuoteName(name) + " AS ";
        return sql.rfind(head, 0) == 0 ? sql.substr(head.size()) : sql;
    }
    ThrowJetError(kErrObjectNotFound, name);
}

namespace {

bool AllowedFunction(const char* name)
{
    if (!name)
        return false;
    if (::strncasecmp(name, "jet_", 4) == 0)
        return true;
    for (const char* allowed : {"length", "abs", "upper", "lower", "trim", "ltrim", "rtrim", "count", "like"}) {
        if (::strcasecmp(name, allowed) == 0)
            return true;
    }
    return false;
}

int AuthorizeReading(void* table, int action, const char* arg1, const char* arg2, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT: return SQLITE_OK;
    case SQLITE_READ:
        return arg1 && ::strcasecmp(arg1, static_cast<const std::string*>(table)->c_str()) == 0 ? SQLITE_OK
                                                                                                : SQLITE_DENY;
    case SQLITE_FUNCTION: return AllowedFunction(arg2) ? SQLITE_OK : SQLITE_DENY;
    default: return SQLITE_DENY;
    }
}

} // namespace

void CDaoDatabase::RestrictToReading(std::string table)
{
    RequireOpen();
    m_strReadableTable = std::move(table);
    // Statements are prepared anew under the new rules: those still lent are finalized when they end.
    m_statements->Clear(true);
    m_statements = std::make_shared<CJetStatementCache>();
    sqlite3_set_authorizer(m_db, AuthorizeReading, &m_strReadableTable);
    m_nBudgetMs = CJetConditionSettings::Current().nTimeBudgetMs;
    if (m_nBudgetMs > 0) {
        m_nDeadlineMs = SteadyMs() + m_nBudgetMs;
        sqlite3_progress_handler(m_db, 1000, StopPastDeadline, this);
    }
}

void CDaoDatabase::VacuumInto(const std::string& path)
{
    if (FileExists(path))
        ThrowJetError(kErrDatabaseExists, path);
    RefuseLinkAtNewName(path);
    try {
        Execute("VACUUM INTO ?", {CJetValue(path)});
    } catch (const CDaoException& e) {
        RethrowWithFolder(e, path, "作れません");
    }
}

void CDaoDatabase::ReplaceWith(const std::string& path, const std::function<void()>& onStep)
{
    // A step copies this many pages: a few hundred kilobytes.
    constexpr int kPagesPerStep = 64;
    RequireOpen();
    if (m_bReadOnly)
        ThrowJetError(kErrReadOnly, m_strPath);
    // The new content goes into the log first and from there into the file: the log's name
    // must be on the disk before the file is written from it.
    if (FlushLogFolder(this) != 0)
        ThrowSqliteError(nullptr, SQLITE_CONSTRAINT_COMMITHOOK, m_strPath);
    sqlite3* source = nullptr;
    const int rcOpen = OpenConnection(path, SQLITE_OPEN_READONLY, &source);
    if (rcOpen != SQLITE_OK) {
        sqlite3_close_v2(source);
        ThrowSqliteError(nullptr, rcOpen, path);
    }
    sqlite3_backup* backup = sqlite3_backup_init(m_db, "main", source, "main");
    if (!backup) {
        const CDaoException e = SqliteException(m_db, sqlite3_errcode(m_db), m_strPath);
        sqlite3_close_v2(source);
        throw e;
    }
    int rc = SQLITE_OK;
    try {
        while ((rc = sqlite3_backup_step(backup, kPagesPerStep)) == SQLITE_OK)
            if (onStep)
                onStep();
    } catch (...) {
        sqlite3_backup_finish(backup);   // rolls this database back
        sqlite3_close_v2(source);
        throw;
    }
    sqlite3_backup_finish(backup);
    sqlite3_close_v2(source);
    if (rc == SQLITE_DONE)
        return;
    const CDaoException e = SqliteException(m_db, rc, m_strPath);
    DropUnflushedCommit(m_db, rc);
    throw e;
}

int64_t CDaoDatabase::GetLastInsertRowId() const
{
    RequireOpen();
    return sqlite3_last_insert_rowid(m_db);
}

int64_t CDaoDatabase::GetChanges() const
{
    RequireOpen();
    return sqlite3_changes64(m_db);
}

bool CDaoDatabase::InTransaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0; }
