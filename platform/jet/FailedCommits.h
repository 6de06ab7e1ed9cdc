// Commits that failed on helper threads (the threads that commit several history files side by
// side), left for the thread that joins the helpers. Clearing a failed commit out of its log may
// have to finish the program's own reads, which belong to the interface thread and its
// connections: a helper only records its failed connection, and the joining thread clears them
// all once every helper has ended.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

class CFailedCommits {
public:
    // While one lives on a thread, the commits that fail there are left to `commits`.
    class CLeftTo {
    public:
        explicit CLeftTo(CFailedCommits& commits);
        ~CLeftTo();
        CLeftTo(const CLeftTo&) = delete;
        CLeftTo& operator=(const CLeftTo&) = delete;

    private:
        CFailedCommits* m_pBefore;
    };

    // Where the calling thread leaves its failed commits; none when it clears them itself.
    static CFailedCommits* OfThisThread();
    // Records a connection whose commit failed (any thread).
    void Add(sqlite3* db);
    // Connection `db` closes on the calling thread: a failed commit of it left to the thread's
    // collector is cleared at the join through a connection of its own to the file.
    static void Closing(sqlite3* db);
    // On the joining thread, once no helper runs: clears each recorded commit out of its log
    // (zb::jet::ClearFailedFrames) and answers the connections where that could not be done.
    std::set<sqlite3*> Clear();

private:
    struct SFailed {
        sqlite3* db;        // null once it closed
        std::string path;   // the database file
    };
    static bool ClearClosed(const std::string& path);

    std::mutex m_mutex;
    std::vector<SFailed> m_failed;
};
