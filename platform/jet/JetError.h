// Jet-like error numbers of the database layer and the mapping of SQLite failures onto them.
// Every failure of the layer is thrown as CDaoException (platform/DbException.h).
#pragma once

#include "platform/DbException.h"

#include <string>
#include <string_view>

struct sqlite3;

namespace zb::jet {

enum JetError : long {
    kErrReserved = 3000,            // an engine failure without a Jet counterpart
    kErrInvalidArgument = 3001,
    kErrTableExists = 3010,         // "Table '%s' already exists."
    kErrObjectNotFound = 3011,      // table, view, index or column not found
    kErrUpdateWithoutEdit = 3020,
    kErrNoCurrentRecord = 3021,
    kErrDuplicateKey = 3022,        // unique or primary key violated
    kErrFileNotFound = 3024,
    kErrDiskFull = 3026,
    kErrReadOnly = 3027,            // database or recordset cannot be updated
    kErrInvalidPath = 3044,
    kErrLocked = 3050,              // the file is locked by another connection
    kErrCannotOpen = 3051,
    kErrTooFewParameters = 3061,    // an unknown name in a statement
    kErrSyntax = 3075,
    kErrFieldTooSmall = 3163,       // a text longer than its column allows
    kErrRecordDeleted = 3167,
    kErrFieldExists = 3191,         // "Cannot define field more than once."
    kErrDatabaseExists = 3204,
    kErrInvalidOperation = 3219,
    kErrNotSupported = 3251,
    kErrQueryTimeout = 3234,        // a condition's statement ran past its time budget
    kErrItemNotFound = 3265,        // a field name or position that the recordset lacks
    kErrRequired = 3314,            // Null in a required column
    kErrZeroLength = 3315,          // "" in a column that refuses zero-length strings
    kErrUnrecognizedFormat = 3343,
};

// The description Jet gives for an error number; `arg` fills the object name where it has one.
std::string JetErrorText(long nCode, std::string_view arg = {});

// Builds the exception for an error number.
CDaoException JetException(long nCode, std::string_view arg = {});
[[noreturn]] void ThrowJetError(long nCode, std::string_view arg = {});

// Maps the last failure `rc` of connection `db` (may be null) onto a Jet error and throws it.
// `context` (a statement text or a path) is appended to the description for the reporter.
[[noreturn]] void ThrowSqliteError(sqlite3* db, int rc, std::string_view context = {});
// The exception ThrowSqliteError throws, for a caller that has more to do before it throws.
CDaoException SqliteException(sqlite3* db, int rc, std::string_view context = {});

// A connection's commit hook refused the commit because a flush it needed failed with
// `nSystemError`: the failure that the refused commit gives next on this thread is told as
// that flush's failure (a disk I/O error, or a full disk), not as a refused commit.
void NoteRefusedCommit(int nSystemError);

// SQLite's log (SQLITE_CONFIG_LOG): an I/O failure is logged with the system's error as SQLite met
// it, which the connection may no longer hold when the failure comes back (a journal that failed
// to flush is closed on the way back); the thread keeps it for the failure's exception.
void NoteSqliteLog(void* unused, int extendedRc, const char* message);

// The Jet number for an SQLite result code and message, and the system's error (errno) that
// SQLite met, 0 when unknown (exposed for the tests).
long JetCodeForSqlite(int extendedRc, std::string_view message, int nSystemError = 0);

} // namespace zb::jet
