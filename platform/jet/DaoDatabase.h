// One SQLite connection to a database file, in the role the Jet database object plays.
//
//   CDaoDatabase db;
//   db.Open(path);                                  // shared, read-write; 3024 when the file is missing
//   db.Execute("UPDATE code SET name = ? WHERE code = ?", {name, code});
//   CJetStatement st = db.Prepare("SELECT ...");    // prepared statement, see JetStatement.h
//   { CJetTransaction tr(db); ...; tr.Commit(); }   // see JetTransaction.h
//
// Rules:
// - One connection per thread: a CDaoDatabase and everything made from it (statements,
//   recordsets, transactions) is used by one thread at a time. Worker threads open their own.
// - Files are in WAL mode; a busy timeout (kDefaultBusyTimeoutMs) waits for short locks, and a
//   lock that outlasts it fails with Jet error 3050. zb::jet::RetryOnLocked (JetRetry.h) is the one
//   helper that applies the "wait 300 ms, retry at most 3 times, report the 4th" rule.
// - Every statement runs with bound parameters; each Execute is atomic on its own.
// - Names of tables, views and columns are compared exactly (letter case matters), as the
//   schema tests of the program expect; SQL itself resolves names without case.
// - Stored queries are views; their SQL text is kept as given (GetViewSql).
// - Every failure throws CDaoException with a Jet-like number (JetError.h).
#pragma once

#include "platform/jet/JetStatement.h"
#include "platform/jet/JetValue.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CJetStatementCache;
struct sqlite3;

// Attributes of a field as Jet reports them.
enum : long { dbFixedField = 1, dbVariableField = 2, dbAutoIncrField = 16 };

// One column of a table: what Jet's field info tells.
struct CDaoFieldInfo {
    std::string m_strName;
    JetType m_nType = JetType::Text;
    long m_lSize = 0;                 // characters for Text, byte width otherwise
    long m_lAttributes = 0;           // dbFixedField / dbVariableField, + dbAutoIncrField for counters
    bool m_bRequired = false;         // NOT NULL
    bool m_bAllowZeroLength = true;   // texts and memos: "" accepted
    std::string m_strDefaultValue;    // SQL default expression, "" for none
    int m_nPrimaryKey = 0;            // 1-based position in the primary key, 0 when not part of it
};

// One index of a table under its logical name (the primary index is named like the table).
struct CDaoIndexInfo {
    std::string m_strName;
    std::vector<std::string> m_fields;
    bool m_bPrimary = false;
    bool m_bUnique = false;
};

class CDaoDatabase {
public:
    static constexpr int kDefaultBusyTimeoutMs = 100;

    CDaoDatabase() = default;
    ~CDaoDatabase();
    CDaoDatabase(const CDaoDatabase&) = delete;
    CDaoDatabase& operator=(const CDaoDatabase&) = delete;

    // Opens an existing file. Exclusive keeps every other connection out until Close. A file that
    // cannot be written (or whose folder cannot) is opened for reading only (IsReadOnly). A file
    // that HardLinked names is not opened for writing (3051, naming it).
    void Open(const std::string& path, bool bExclusive = false, bool bReadOnly = false);
    // Creates a new, empty database file (3204 when the file exists) and leaves it open.
    void Create(const std::string& path);
    // A database and its logs are written in place: one that has another name too (a hard link,
    // which another account can make to a file of its choosing) would be written under that name
    // as well. The first of the database at `path` and its logs that has, or empty.
    static std::string HardLinked(const std::string& path);
    void Close();
    // Close for a connection whose file is about to be handed on: first folds the write-ahead
    // log back into the file and empties it, then closes, and throws when either fails (the
    // connection is closed all the same). Without it a log that cannot be folded back (a full
    // disk) stays beside the file unnoticed, and the file alone is not the database.
    void CloseFolded();
    // Folds the write-ahead log back into the file as far as it holds commits and empties it,
    // so that nothing else in it can ever be read back; false when it could not (another
    // connection is reading the file, or the disk failed).
    bool EmptyLog();
    bool IsOpen() const { return m_db != nullptr; }
    bool IsReadOnly() const { return m_bReadOnly; }
    const std::string& GetName() const { return m_strPath; }
    void SetBusyTimeout(int milliseconds);

    int64_t Execute(std::string_view sql);
    int64_t Execute(std::string_view sql, std::initializer_list<CJetValue> params);
    int64_t Execute(std::string_view sql, const std::vector<CJetValue>& params);
    // A SELECT comes from the connection's kept statements when it ran before (JetStatementCache.h);
    // `bFresh`: prepared now, for a caller that reads its columns without stepping it.
    CJetStatement Prepare(std::string_view sql, bool bFresh = false);
    // The first column of the first row, Null when there is no row.
    CJetValue QueryValue(std::string_view sql, const std::vector<CJetValue>& params = {});

    bool TableExists(std::string_view name);
    bool ViewExists(std::string_view name);
    std::vector<std::string> GetTableNames();   // user tables, without SQLite's own
    std::vector<std::string> GetViewNames();
    std::vector<CDaoFieldInfo> GetFieldInfos(std::string_view table);   // 3011 when missing
    bool FieldExists(std::string_view table, std::string_view field);
    std::vector<CDaoIndexInfo> GetIndexInfos(std::string_view table);
    std::string GetTableSql(std::string_view table);

    void DropTable(std::string_view name);                     // 3011 when missing
    void CreateView(std::string_view name, std::string_view sql); // 3010 when the name is taken
    void DropView(std::string_view name);                      // 3011 when missing
    std::string GetViewSql(std::string_view name);             // the text given to CreateView

    // From now on this connection may only read `table` (and call the functions that translated
    // conditions use): any other table, any write, ATTACH or PRAGMA is refused when prepared.
    // Each statement prepared afterwards must end within the condition time budget
    // (CJetConditionSettings); one that runs longer stops with error 3234.
    // Meant for a read-only connection that runs conditions a user supplied.
    void RestrictToReading(std::string table);

    // Writes a compacted copy of the database to `path` (which must not exist).
    void VacuumInto(const std::string& path);
    // Makes the content of this database, in place, that of the database at `path` (the same
    // page size, its pages taken as they are), in one write transaction of this connection:
    // a failure or a kill on the way leaves the old content, and the file stays the file that
    // every other connection has open. `onStep` runs between the steps of the copy, with the
    // transaction open.
    void ReplaceWith(const std::string& path, const std::function<void()>& onStep = {});

    int64_t GetLastInsertRowId() const;
    int64_t GetChanges() const;
    bool InTransaction() const;
    sqlite3* Handle() const { return m_db; }

private:
    static void RefuseHardLinks(const std::string& path);
    void RequireOpen() const;
    void Configure(bool bExclusive);
    bool SchemaHas(std::string_view type, std::string_view name);

    void Attach(sqlite3* db, const std::string& path, bool bReadOnly, bool bExclusive);
    // Of the commit hook: the connection's first commit flushes the folder first, so that the
    // name of the log it writes into is on the disk with what it writes (a failed flush fails it).
    static int FlushLogFolder(void* self);
    // The commit hook of a read-write connection: notes the commit (zb::jet::NoteCommitBegun),
    // then flushes the log's folder where that is due.
    static int OnCommit(void* self);

    sqlite3* m_db = nullptr;
    std::shared_ptr<CJetStatementCache> m_statements;
    std::string m_strPath;
    bool m_bReadOnly = false;
    bool m_bLogNameUnflushed = false;   // no commit of this connection has flushed the folder yet
    std::string m_strReadableTable; // the one table RestrictToReading allows
    int m_nBudgetMs = 0;            // time budget of each statement, 0: none
    int64_t m_nDeadlineMs = 0;      // when the statement prepared last must have ended (steady clock)
    static int StopPastDeadline(void* self);
};

namespace zb::jet {
// "name" with embedded quotes doubled: the only way names enter SQL text.
std::string QuoteName(std::string_view name);
// Configures SQLite for the program, once and before its first use (every connection is opened
// through OpenConnection, which calls it): SQLite's result of taking its log (SQLITE_OK when
// taken; it is refused once SQLite has started, e.g. by another library in the process).
int ConfigureEngine();
// What a refused log means for the user, empty when the log is taken.
std::string EngineLogProblem();
// Opens an SQLite connection (`flags` as for sqlite3_open_v2) for the one-thread-at-a-time use
// every connection of the program follows, so SQLite takes no lock of its own per call; returns
// SQLite's result code, and `*db` must be closed even when the open failed.
// A read-only open of a file in a folder that cannot be written reads it as immutable.
int OpenConnection(const std::string& path, int flags, sqlite3** db);
// "file:<path>?immutable=1" with every byte of the path that a URI reserves percent-encoded: a
// file opened by it is only read, and nothing is made beside it (no log, no index of one).
std::string ImmutableUri(const std::string& path);
// True when files can be made in the file's folder (the journals of a database).
bool CanWriteBeside(const std::string& path);
// True when the file and its folder can be written.
bool CanWrite(const std::string& path);
// CDaoDatabase::EmptyLog of connection `db` (read-write, outside a transaction).
bool EmptyLog(sqlite3* db);
// After failure `rc` of a commit of connection `db`: a commit whose log flush failed has left its
// frames in the log, whole and with valid checksums, which the next recovery of the log (after
// a kill, or when another connection on the file dies) would read back in. They are cleared out
// of the log (ClearFailedFrames, FailedFrames.h), or left to the thread that joins a helper
// (CFailedCommits); false when they may still be read back.
bool DropUnflushedCommit(sqlite3* db, int rc);
} // namespace zb::jet
