/*
 * Checks the path with stat before SQLite opens it; either failure throws, so a constructed object
 * holds an open handle until its destructor closes it.
 */
#include "series/ReadConnection.h"

#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetError.h"

CReadConnection::CReadConnection(const std::string& path) {
    struct stat st {};
    // A failure other than ENOENT, such as EACCES, counts as an invalid path.
    if (::stat(path.c_str(), &st) != 0)
        zb::jet::ThrowJetError(errno == ENOENT ? zb::jet::kErrFileNotFound : zb::jet::kErrInvalidPath,
                               path);
    const int rc = zb::jet::OpenConnection(path, SQLITE_OPEN_READONLY, &m_db);
    if (rc != SQLITE_OK) {
        // The destructor does not run when the constructor throws, so a handle left by the failed
        // open is released here.
        sqlite3_close_v2(m_db);
        zb::jet::ThrowSqliteError(nullptr, rc, path);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // A double-quoted name stays a name, as on every connection of the program.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_busy_timeout(m_db, CDaoDatabase::kDefaultBusyTimeoutMs);
}

CReadConnection::~CReadConnection() { sqlite3_close_v2(m_db); }
