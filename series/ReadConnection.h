#pragma once

#include <string>

struct sqlite3;

// A read-only connection for one read of a series reader: the split query of the main database,
// or the rows of one code in its history file. Screening reads thousands of series, so this skips
// what a general connection sets up (the Jet functions, the journal settings, the per-call mutex:
// the connection never leaves the reading thread) and that these plain queries never use. It lives
// only as long as the read, so it never holds a file against an exclusive open (compaction,
// deletion) nor outlives a replaced file. Opening throws CDaoException as the database layer does
// (3024 for a missing file).
class CReadConnection {
public:
    explicit CReadConnection(const std::string& path);
    ~CReadConnection();
    CReadConnection(const CReadConnection&) = delete;
    CReadConnection& operator=(const CReadConnection&) = delete;

    sqlite3* Handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};
