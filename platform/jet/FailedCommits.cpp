/*
 * Collects commits that fail on helper threads. CLeftTo points the calling thread at a collector
 * and puts the earlier one back when it ends, so scopes can nest. Add notes a failed connection,
 * Closing blanks its handle, and Clear later works through the notes, reopening by path what has
 * closed.
 */
#include "platform/jet/FailedCommits.h"

#include "platform/jet/DaoDatabase.h"
#include "platform/jet/FailedFrames.h"

#include <sqlite3.h>

namespace {

thread_local CFailedCommits* t_pLeftTo = nullptr;

} // namespace

CFailedCommits::CLeftTo::CLeftTo(CFailedCommits& commits) : m_pBefore(t_pLeftTo) { t_pLeftTo = &commits; }

CFailedCommits::CLeftTo::~CLeftTo() { t_pLeftTo = m_pBefore; }

CFailedCommits* CFailedCommits::OfThisThread() { return t_pLeftTo; }

void CFailedCommits::Add(sqlite3* db)
{
    // Copied while the connection is open: once Closing has blanked the handle, the path is the
    // only way back to the log.
    const char* path = sqlite3_db_filename(db, "main");
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failed.push_back({db, path ? path : ""});
}

void CFailedCommits::Closing(sqlite3* db)
{
    if (!t_pLeftTo)
        return;
    std::lock_guard<std::mutex> lock(t_pLeftTo->m_mutex);
    for (SFailed& failed : t_pLeftTo->m_failed)
        if (failed.db == db)
            failed.db = nullptr;
}

std::set<sqlite3*> CFailedCommits::Clear()
{
    std::vector<SFailed> failed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        failed.swap(m_failed);
    }
    // One null entry stands for every closed connection that stayed uncleared, so the set can be
    // smaller than the number of failures.
    std::set<sqlite3*> left;
    for (const SFailed& f : failed) {
        if (f.db && !zb::jet::ClearFailedFrames(f.db))
            left.insert(f.db);
        else if (!f.db && !ClearClosed(f.path))
            left.insert(nullptr);
    }
    return left;
}

bool CFailedCommits::ClearClosed(const std::string& path)
{
    sqlite3* db = nullptr;
    const bool bCleared =
        !path.empty() && zb::jet::OpenConnection(path, SQLITE_OPEN_READWRITE, &db) == SQLITE_OK &&
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK &&
        zb::jet::ClearFailedFrames(db);
    sqlite3_close_v2(db);
    return bCleared;
}
