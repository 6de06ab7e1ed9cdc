/*
 * Turns failures into CDaoException objects with Jet's numbers and wording. For an SQLite failure,
 * SqliteException reads the connection's code and message, asks SystemErrorOf for the cause in the
 * system, lets JetCodeForSqlite choose the number, and picks the table, field or file that
 * JetErrorText puts into the sentence. NoteRefusedCommit and NoteSqliteLog leave details in
 * thread-local variables beforehand, so they help only when the exception is built on the same
 * thread. Each such note is dropped once it has been consulted.
 */
#include "platform/jet/JetError.h"

#include <sqlite3.h>

#include <sys/statvfs.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zb::jet {

namespace {

// The argument is copied in as it is and not scanned again, so a "%s" within a file name does no
// harm.
std::string Fill(std::string_view pattern, std::string_view arg)
{
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            out += arg;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

bool EndsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// Names the table/column part of "NOT NULL constraint failed: t.c" or a constraint name.
std::string AfterColon(std::string_view message)
{
    // Looks for a colon with a space after it, so the bare colon in a constraint name such as
    // "code:size" does not split it.
    auto pos = message.find(": ");
    return pos == std::string_view::npos ? std::string() : std::string(message.substr(pos + 2));
}

thread_local int t_nRefusedCommitError = 0;   // see NoteRefusedCommit
// The last I/O failure SQLite logged on this thread: its result code and the system's error.
thread_local int t_nLoggedRc = 0;
thread_local int t_nLoggedError = 0;

// The system's error that SQLite logged with the failure the connection `db` returns, once.
int LoggedErrorOf(sqlite3* db)
{
    // The logged error counts only if its extended code equals the connection's present one;
    // otherwise it came from another failure. Both values are cleared either way, so they cannot
    // explain a later error.
    const int err = t_nLoggedRc != 0 && t_nLoggedRc == sqlite3_extended_errcode(db) ? t_nLoggedError : 0;
    t_nLoggedRc = 0;
    t_nLoggedError = 0;
    return err;
}

// The error that the last failed call on the database file (or on its log) met, as SQLite keeps
// it with the file; 0 when none.
int LastErrorOfFile(sqlite3* db, bool bLog)
{
    sqlite3_file* file = nullptr;
    if (!bLog) {
        int err = 0;
        return sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &err) == SQLITE_OK ? err : 0;
    }
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return 0;
    // Asked of the log's own file object, because sqlite3_file_control with this request would
    // answer for the database file.
    int err = 0;
    return file->pMethods->xFileControl(file, SQLITE_FCNTL_LAST_ERRNO, &err) == SQLITE_OK ? err : 0;
}

// The system's error behind the connection's last failure. SQLite tells it for some failures
// only; for a commit whose flush failed it is kept with the file that failed (the log, or the
// database as a checkpoint writes it), and a disk without a free block tells it too.
int SystemErrorOf(sqlite3* db)
{
    // The sources run from the most specific to the least: the logged error, the connection's own,
    // the one kept with a file, and last the free space of the disk.
    if (!db)
        return 0;
    if (const int err = LoggedErrorOf(db))
        return err;
    if (const int err = sqlite3_system_errno(db))
        return err;
    if ((sqlite3_extended_errcode(db) & 0xff) != SQLITE_IOERR)
        return 0;
    // The error kept with a file may be left from an earlier call, so only a full disk or a
    // used-up quota is believed here.
    for (const bool bLog : {true, false})
        if (const int err = LastErrorOfFile(db, bLog); err == ENOSPC || err == EDQUOT)
            return err;
    const char* file = sqlite3_db_filename(db, "main");
    struct statvfs fs {};
    if (!file || !*file || statvfs(file, &fs) != 0)
        return 0;
    // No block left for ordinary users is taken as the cause of the I/O error. A database without
    // a file name has already returned 0 above.
    return fs.f_bavail == 0 ? ENOSPC : 0;
}

} // namespace

std::string JetErrorText(long nCode, std::string_view arg)
{
    switch (nCode) {
    case kErrInvalidArgument: return "Invalid argument.";
    case kErrTableExists: return Fill("Table '%s' already exists.", arg);
    case kErrObjectNotFound:
        return Fill("The Microsoft Jet database engine could not find the object '%s'. Make sure the object exists "
                    "and that you spell its name and the path name correctly.",
                    arg);
    case kErrUpdateWithoutEdit: return "Update or CancelUpdate without AddNew or Edit.";
    case kErrNoCurrentRecord: return "No current record.";
    case kErrDuplicateKey:
        return "The changes you requested to the table were not successful because they would create duplicate "
               "values in the index, primary key, or relationship. Change the data in the field or fields that "
               "contain duplicate data, remove the index, or redefine the index to permit duplicate entries and "
               "try again.";
    case kErrFileNotFound: return Fill("Could not find file '%s'.", arg);
    case kErrDiskFull: return "Not enough space on disk.";
    case kErrReadOnly:
        return arg.empty() ? "Cannot update. Database or object is read-only."
                           : Fill("Cannot update. Database or object is read-only. (the file '%s' is read-only)", arg);
    case kErrInvalidPath: return Fill("'%s' is not a valid path.", arg);
    case kErrLocked: return "Could not lock file.";
    case kErrCannotOpen:
        return Fill("The Microsoft Jet database engine cannot open the file '%s'. It is already opened exclusively "
                    "by another user, or you need permission to view its data.",
                    arg);
    case kErrTooFewParameters: return Fill("Too few parameters. Expected 1. (%s)", arg);
    case kErrSyntax: return Fill("Syntax error in query expression '%s'.", arg);
    case kErrFieldTooSmall:
        return Fill("The field '%s' is too small to accept the amount of data you attempted to add. Try inserting "
                    "or pasting less data.",
                    arg);
    case kErrRecordDeleted: return "Record is deleted.";
    case kErrFieldExists: return Fill("Cannot define field more than once. (%s)", arg);
    case kErrDatabaseExists: return Fill("Database '%s' already exists.", arg);
    case kErrInvalidOperation: return "Invalid operation.";
    case kErrNotSupported: return "Operation is not supported for this type of object.";
    case kErrQueryTimeout:
        return "The condition ran longer than its time limit and was stopped. Use a simpler condition.";
    case kErrItemNotFound: return Fill("Item not found in this collection. (%s)", arg);
    case kErrRequired:
        return Fill("The field '%s' cannot contain a Null value because the Required property for this field is "
                    "set to True. Enter a value in this field.",
                    arg);
    case kErrZeroLength: return Fill("Field '%s' cannot be a zero-length string.", arg);
    case kErrUnrecognizedFormat: return Fill("Unrecognized database format '%s'.", arg);
    default: return Fill("Reserved error; there is no message for this error. (%s)", arg);
    }
}

CDaoException JetException(long nCode, std::string_view arg)
{
    return CDaoException(nCode, JetErrorText(nCode, arg));
}

void ThrowJetError(long nCode, std::string_view arg) { throw JetException(nCode, arg); }

long JetCodeForSqlite(int extendedRc, std::string_view message, int nSystemError)
{
    // A disk without room shows as SQLite's "disk I/O error" wherever SQLite met it outside a
    // write (a flush, a growing log index, a truncation); the system's error tells it apart.
    if ((extendedRc & 0xff) == SQLITE_IOERR && (nSystemError == ENOSPC || nSystemError == EDQUOT))
        return kErrDiskFull;
    // The low byte is the primary code, the rest the detail: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xff is 19, SQLITE_CONSTRAINT.
    switch (extendedRc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return kErrLocked;
    case SQLITE_FULL: return kErrDiskFull;
    case SQLITE_READONLY: return kErrReadOnly;
    case SQLITE_CANTOPEN: return kErrCannotOpen;
    case SQLITE_INTERRUPT: return kErrQueryTimeout; // only the time budget of conditions interrupts
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return kErrUnrecognizedFormat;
    case SQLITE_CONSTRAINT:
        // The detail code separates these cases, which share one primary code.
        if (extendedRc == SQLITE_CONSTRAINT_PRIMARYKEY || extendedRc == SQLITE_CONSTRAINT_UNIQUE)
            return kErrDuplicateKey;
        if (extendedRc == SQLITE_CONSTRAINT_NOTNULL)
            return kErrRequired;
        if (extendedRc == SQLITE_CONSTRAINT_CHECK) {
            // The name of a CHECK constraint ends in the rule it guards, and SQLite puts that name
            // at the end of its message. This suffix is the only thing that tells an empty text
            // from one that is too long.
            if (EndsWith(message, ":zero"))
                return kErrZeroLength;
            if (EndsWith(message, ":size"))
                return kErrFieldTooSmall;
        }
        return kErrReserved;
    default: break;
    }
    // SQLite reports these with the same general error code, so only the wording of its message
    // can tell them apart.
    if (Contains(message, "no such table") || Contains(message, "no such view") || Contains(message, "no such index"))
        return kErrObjectNotFound;
    if (Contains(message, "already exists"))
        return kErrTableExists;
    // Jet takes a name it does not know for a parameter without a value, hence this code for a
    // missing column.
    if (Contains(message, "no such column"))
        return kErrTooFewParameters;
    if (Contains(message, "syntax error") || Contains(message, "incomplete input") || Contains(message, "unrecognized token"))
        return kErrSyntax;
    return kErrReserved;
}

void NoteRefusedCommit(int nSystemError) { t_nRefusedCommitError = nSystemError; }

// Keeps the code and the system's error together until LoggedErrorOf compares them. A message that
// is no I/O error, or has no number in parentheses, leaves an earlier note as it was.
void NoteSqliteLog(void*, int extendedRc, const char* message)
{
    // "os_unix.c:41234: (28) full_fsync(/path/05.mdb-journal) - No space left on device"
    const char* error = message && (extendedRc & 0xff) == SQLITE_IOERR ? std::strstr(message, ": (") : nullptr;
    if (!error)
        return;
    t_nLoggedRc = extendedRc;
    // Skips the three characters of ": (" and stops at the closing parenthesis, which gives 28 for
    // the message above.
    t_nLoggedError = std::atoi(error + 3);
}

void ThrowSqliteError(sqlite3* db, int rc, std::string_view context) { throw SqliteException(db, rc, context); }

CDaoException SqliteException(sqlite3* db, int rc, std::string_view context)
{
    int ext = db ? sqlite3_extended_errcode(db) : rc;
    // Copied before SystemErrorOf makes further calls on the connection, since SQLite may reuse
    // the message's memory.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int nSystemError = 0;
    // A commit hook that refuses a commit shows up as a constraint failure. When NoteRefusedCommit
    // left a reason, the failure is recast as an I/O error, so that ENOSPC becomes kErrDiskFull in
    // JetCodeForSqlite instead of a reserved error.
    if (ext == SQLITE_CONSTRAINT_COMMITHOOK && t_nRefusedCommitError != 0) {
        ext = SQLITE_IOERR_DIR_FSYNC;
        message = sqlite3_errstr(SQLITE_IOERR);
        nSystemError = t_nRefusedCommitError;
    } else {
        nSystemError = SystemErrorOf(db);
    }
    // Cleared on both paths, so the reason of one refused commit is not attached to the next
    // failure.
    t_nRefusedCommitError = 0;
    // The caller's rc decides when the connection itself has recorded no error.
    const long code = JetCodeForSqlite(ext ? ext : rc, message, nSystemError);
    std::string arg;
    switch (code) {
    case kErrRequired:
    case kErrZeroLength:
    case kErrFieldTooSmall: {
        arg = AfterColon(message);
        auto colon = arg.rfind(':');
        // Cuts the rule off the constraint name, "code:size" to "code". A NOT NULL message has no
        // such suffix and is kept whole.
        if (code != kErrRequired && colon != std::string::npos)
            arg.resize(colon);
        break;
    }
    case kErrObjectNotFound:
    case kErrTableExists: arg = AfterColon(message); break;
    case kErrReadOnly: {
        const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
        // The file is named only when the connection is read-only; an empty argument selects the
        // shorter sentence in JetErrorText.
        arg = file && *file && sqlite3_db_readonly(db, "main") == 1 ? std::string(file) : std::string();
        break;
    }
    case kErrCannotOpen:
    case kErrUnrecognizedFormat: {
        // These name the file, also when a statement found it unusable.
        const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
        arg = file && *file ? std::string(file) : std::string(context);
        break;
    }
    default: arg = message; break;
    }
    // Without ": " in the message AfterColon returns nothing, and the whole message is better than
    // an empty name.
    if (code == kErrObjectNotFound && arg.empty())
        arg = message;
    CDaoException e = JetException(code, arg);
    if (code == kErrTableExists) {
        // "table x already exists" names the table before the verb
        auto pos = message.find(' ');
        auto end = message.find(" already exists");
        // For "table bord already exists" pos is 5 and end is 10, so four characters from position
        // 6 give "bord".
        if (pos != std::string::npos && end != std::string::npos && end > pos)
            e = JetException(code, message.substr(pos + 1, end - pos - 1));
    }
    // The two excluded codes name the file already, or have used the context as their argument.
    if (!context.empty() && code != kErrCannotOpen && code != kErrUnrecognizedFormat) {
        // Start and length mark the added part, blank and brackets included, so it can be found in
        // the description again: the context "bord" gives a length of 7.
        e.m_nContextAt = e.m_strDescription.size();
        e.m_strDescription += " [" + std::string(context) + "]";
        e.m_nContextLength = e.m_strDescription.size() - e.m_nContextAt;
    }
    return e;
}

} // namespace zb::jet
