#include "platform/jet/FailedFrames.h"

#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetRetry.h"

#include <sqlite3.h>

#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace zb::jet {

namespace {

// A passive checkpoint that another connection runs meanwhile holds the checkpoint lock a
// short while; it is asked again this many times, 10 ms apart.
constexpr int kCheckpointTries = 200;

// The frames the log's shared index counts: its commits whose flush went through. A connection
// cannot checkpoint inside its own transaction, so a connection of its own asks, by a passive
// checkpoint, which reports the count without waiting for any reader. -1 when unknown.
int CommittedFrames(const char* path)
{
    sqlite3* probe = nullptr;
    int frames = -1;
    // A first read opens the log; a connection that has not read yet has no log to count.
    if (OpenConnection(path, SQLITE_OPEN_READWRITE, &probe) == SQLITE_OK &&
        sqlite3_exec(probe, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK) {
        for (int i = 0; i < kCheckpointTries && frames < 0; ++i) {
            int logged = -1;
            int folded = -1;
            const int rc = sqlite3_wal_checkpoint_v2(probe, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &folded);
            if (rc == SQLITE_OK)
                frames = logged;
            else if (rc != SQLITE_BUSY)
                break;
            else
                sqlite3_sleep(10);
        }
    }
    sqlite3_close_v2(probe);
    return frames;
}

int PageSize(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    int size = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        size = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return size;
}

// Cuts the log of `db` to `end` bytes where it is longer, through SQLite's own handle of it, and
// flushes it.
bool CutLog(sqlite3* db, sqlite3_int64 end)
{
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log || !log->pMethods)
        return false;
    sqlite3_int64 size = 0;
    if (log->pMethods->xFileSize(log, &size) != SQLITE_OK)
        return false;
    if (size > end && log->pMethods->xTruncate(log, end) != SQLITE_OK)
        return false;
    return log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK;
}

// Under the file's write lock no writer appends to the log, and the index's count of frames is
// the log's last commit. A commit that started the log over (new salts in its header, the count
// back at 0) leaves the header alone: recovery then finds a log without frames.
bool CutLogToLastCommit(sqlite3* db)
{
    const char* path = sqlite3_db_filename(db, "main");
    if (!path || !*path || sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    const int frames = CommittedFrames(path);
    const int pageSize = PageSize(db);
    const bool bCut = frames >= 0 && pageSize > 0 && CutLog(db, LogEndAfter(frames, pageSize));
    // Nothing was written: the write lock goes without a commit (and without its hook).
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return bCut;
}

struct SFinisher {
    std::mutex mutex;
    std::function<void()> finish;
    std::thread::id owner;   // the thread whose reads it finishes
    bool bFinishing = false; // a read that the finisher steps may fail and clear its own failure
};

SFinisher& OwnReadsFinisher()
{
    static SFinisher finisher;
    return finisher;
}

// On the thread that owns the reads only, and never within itself.
void FinishOwnReads()
{
    SFinisher& f = OwnReadsFinisher();
    std::function<void()> finish;
    {
        std::lock_guard<std::mutex> lock(f.mutex);
        if (!f.finish || f.bFinishing || f.owner != std::this_thread::get_id())
            return;
        f.bFinishing = true;
        finish = f.finish;
    }
    try {
        finish();
    } catch (...) {
        // a read that failed is over all the same
    }
    std::lock_guard<std::mutex> lock(f.mutex);
    f.bFinishing = false;
}

// The connection whose commit the calling thread began last.
thread_local sqlite3* t_pCommitting = nullptr;

} // namespace

bool ClearFailedFrames(sqlite3* db)
{
    if (EmptyLog(db))
        return true;
    FinishOwnReads();
    return EmptyLog(db) || CutLogToLastCommit(db);
}

bool ClearFailedFramesWaiting(sqlite3* db)
{
    return RetryOnLocked([db] {
        if (ClearFailedFrames(db))
            return true;
        if ((sqlite3_errcode(db) & 0xff) == SQLITE_BUSY)
            ThrowJetError(kErrLocked, sqlite3_db_filename(db, "main"));
        return false;
    });
}

void SetOwnReadsFinisher(std::function<void()> finish)
{
    SFinisher& f = OwnReadsFinisher();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.finish = std::move(finish);
    f.owner = std::this_thread::get_id();
}

void NoteCommitBegun(sqlite3* db) { t_pCommitting = db; }

bool TakeCommitBegun(sqlite3* db) { return std::exchange(t_pCommitting, nullptr) == db; }

} // namespace zb::jet
