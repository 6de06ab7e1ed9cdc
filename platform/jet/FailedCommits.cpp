#include "platform/jet/FailedCommits.h"

#include "platform/jet/FailedFrames.h"

namespace {

thread_local CFailedCommits* t_pLeftTo = nullptr;

} // namespace

CFailedCommits::CLeftTo::CLeftTo(CFailedCommits& commits) : m_pBefore(t_pLeftTo) { t_pLeftTo = &commits; }

CFailedCommits::CLeftTo::~CLeftTo() { t_pLeftTo = m_pBefore; }

CFailedCommits* CFailedCommits::OfThisThread() { return t_pLeftTo; }

void CFailedCommits::Add(sqlite3* db)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dbs.push_back(db);
}

std::set<sqlite3*> CFailedCommits::Clear()
{
    std::vector<sqlite3*> dbs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dbs.swap(m_dbs);
    }
    std::set<sqlite3*> left;
    for (sqlite3* db : dbs)
        if (!zb::jet::ClearFailedFrames(db))
            left.insert(db);
    return left;
}
