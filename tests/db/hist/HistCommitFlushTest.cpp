// A history commit of one file is on the disk when it is reported done: its whole log is
// flushed by the commit, also while another connection keeps the file open (no close folds the log back).
#include "HistKill.h"
#include "HistTestFolder.h"
#include "support/FlushFaults.h"
#include "support/ReaderAtFailure.h"

#include "db/hist/HistDB.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/FailedFrames.h"
#include "platform/jet/JetStatement.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

TEST(HistCommitFlush, AOneFileCommitFlushesItsLogBeforeItIsDone)
{
    CHistTestFolder folder;
    CScriptedUserServices ui;
    CHistDB hist;
    ASSERT_TRUE(hist.MakeHistDBJ());
    CDaoDatabase reader;
    reader.Open(folder.Hist(1), false, true);
    int mode = HIST_ADD_ASK;
    ASSERT_EQ(hist.AddNew(&mode, "", "1301", CDateTime(45000.0), 1, 1, 1, 1, 10), HIST_ADD_ADDED);
    ASSERT_TRUE(hist.CommitBars());
    const std::string log = std::filesystem::canonical(folder.Hist(1) + "-wal");
    EXPECT_EQ(zbtest::CFlushFaults::FlushedSize(log), static_cast<long long>(std::filesystem::file_size(log)));
    EXPECT_EQ(reader.QueryValue("SELECT count(*) FROM data").AsInt64(), 1);
}

// A day's bars committed file by file, as the day's collection stores them: when the commit of a
// file fails at its log's flush while another connection (of the program, or of another program)
// reads that file and its log holds a commit, and the program is then killed, the next start
// finds the file without the day and with the bars committed before.
TEST(HistCommitFlush, ADayWhoseCommitFlushFailedStaysOutAfterAKill)
{
    using zbtest::EReader;
    const struct {
        const char* what;
        EReader reader;
        int nError;
    } cases[] = {
        {"a reader in the program, failing disk", EReader::Here, EIO},
        {"a reader in the program, full disk", EReader::Here, ENOSPC},
        {"a reader in another program, failing disk", EReader::Elsewhere, EIO},
    };
    const CDateTime before(45000.0), day(45001.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHistTestFolder folder;
        CScriptedUserServices ui;
        const std::string path = folder.Hist(1);
        {
            CHistDB hist;
            ASSERT_TRUE(hist.MakeHistDBJ());
            int mode = HIST_ADD_ASK;
            ASSERT_EQ(hist.AddNew(&mode, "", "1301", before, 1, 1, 1, 1, 10), HIST_ADD_ADDED);
            ASSERT_TRUE(hist.CommitBars());
            ASSERT_TRUE(hist.CloseDB());
        }
        // The commit in the log when the day fails: the day before's volume, corrected.
        const std::string correct = "UPDATE data SET sell = 11";
        zbtest::CReaderAtFailure reader(c.reader, path, correct, "SELECT code FROM data");
        ASSERT_TRUE(reader.Start());
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            reader.Hold();
            CHistDB hist;
            int mode = HIST_ADD_ASK;
            const bool bAdded = hist.MakeHistDBJ() && hist.AddNew(&mode, "", "1301", day, 2, 2, 2, 2, 20) == HIST_ADD_ADDED &&
                          hist.AddNew(&mode, "", "1332", day, 3, 3, 3, 3, 30) == HIST_ADD_ADDED;
            zbtest::CFlushFaults::FailNextCommitFlush("01.mdb-wal", c.nError);
            _exit(bAdded && !hist.CommitBars() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        reader.Stop();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the day's commit did not fail";
        CHistDB hist;
        ASSERT_TRUE(hist.MakeHistDBJ());
        ASSERT_TRUE(hist.CloseDB());
        CDaoDatabase db;
        db.Open(path, false, true);
        EXPECT_EQ(db.QueryValue("SELECT group_concat(code || ':' || sell) FROM data").AsString(), "1301:11");
        EXPECT_EQ(db.QueryValue("PRAGMA integrity_check").AsString(), "ok");
    }
}

namespace {

constexpr int kDayFiles = 8;   // files 01 to 08
const CDateTime kBefore(45000.0), kDay(45001.0);

// A code of history file n (1 to 18).
std::string CodeOfFile(int n) { return std::to_string(1000 + 500 * (n - 1) + 1); }

// Adds a bar of `day` to each of the day's files; false when one was not added.
bool AddDay(CHistDB& hist, CDateTime day, double price)
{
    int mode = HIST_ADD_ASK;
    for (int n = 1; n <= kDayFiles; ++n)
        if (hist.AddNew(&mode, "", CodeOfFile(n), day, price, price, price, price, 10) != HIST_ADD_ADDED)
            return false;
    return true;
}

// The days each of the day's files holds, "45000" per file, the files apart by "|".
std::string DaysOfFiles(const CHistTestFolder& folder)
{
    std::string days;
    for (int n = 1; n <= kDayFiles; ++n) {
        CDaoDatabase db;
        db.Open(folder.Hist(n), false, true);
        days += (n > 1 ? "|" : "") + db.QueryValue("SELECT group_concat(CAST(\"date\" AS INTEGER)) FROM data").AsString();
    }
    return days;
}

std::string DaysBefore()
{
    std::string days;
    for (int n = 1; n <= kDayFiles; ++n)
        days += n > 1 ? "|45000" : "45000";
    return days;
}

// A history folder whose day's files hold the day before.
void StoreDayBefore()
{
    CHistDB hist;
    ASSERT_TRUE(hist.MakeHistDBJ());
    ASSERT_TRUE(AddDay(hist, kBefore, 1));
    ASSERT_TRUE(hist.CommitBars());
    ASSERT_TRUE(hist.CloseDB());
}

// What the test's finisher of the program's own reads saw.
struct SFinished {
    std::atomic<int> nCalls{0};
    std::atomic<int> nOffThread{0};   // calls on another thread than the one that set the finisher
    std::atomic<int> nInside{0};
    std::atomic<int> nMostAtOnce{0};
};

// Another program holds the write lock of a file for `ms` milliseconds, from when it returns.
pid_t HoldWriteLock(const std::string& path, int ms)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        sqlite3* db = nullptr;
        const bool bHeld = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                           sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        const char ready = bHeld ? 'h' : 'n';
        (void)!::write(fds[1], &ready, 1);
        ::usleep(static_cast<useconds_t>(ms) * 1000);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ::_exit(0);
    }
    ::close(fds[1]);
    char answer = 0;
    const bool bHeld = pid > 0 && ::read(fds[0], &answer, 1) == 1 && answer == 'h';
    ::close(fds[0]);
    return bHeld ? pid : -1;
}

} // namespace

// A day committed over eight files, the files on helper threads, while other programs read files
// 05 and 06, whose logs hold a commit, and the flushes of both commits fail. The program's own
// reads are finished on the thread that set the finisher (the interface thread) only, one at a
// time, and after a kill the next start finds the day in no file.
TEST(HistCommitFlush, FailedCommitsOfHelpersAreClearedOnTheThreadThatJoinsThem)
{
    CHistTestFolder folder;
    CScriptedUserServices ui;
    StoreDayBefore();
    const std::string correct = "UPDATE data SET sell = 11";
    zbtest::CReaderAtFailure reader05(zbtest::EReader::Elsewhere, folder.Hist(5), correct, "SELECT code FROM data");
    zbtest::CReaderAtFailure reader06(zbtest::EReader::Elsewhere, folder.Hist(6), correct, "SELECT code FROM data");
    ASSERT_TRUE(reader05.Start());
    ASSERT_TRUE(reader06.Start());
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        SFinished finished;
        const std::thread::id owner = std::this_thread::get_id();
        zb::jet::SetOwnReadsFinisher([&] {
            const int inside = ++finished.nInside;
            for (int most = finished.nMostAtOnce; inside > most && !finished.nMostAtOnce.compare_exchange_weak(most, inside);) {
            }
            ++finished.nCalls;
            finished.nOffThread += std::this_thread::get_id() != owner;
            --finished.nInside;
        });
        CHistDB hist;
        const bool bAdded = hist.MakeHistDBJ() && AddDay(hist, kDay, 2);
        // The first flush of each file's commit, past its log's header, fails.
        std::atomic<bool> bFailed05{false}, bFailed06{false};
        zbtest::CFlushFaults::SetChooser([&](const std::string& flushed, bool bBySqlite) {
            std::error_code ec;
            if (!bBySqlite || std::filesystem::file_size(flushed, ec) <= 32 || ec)
                return 0;
            const bool bFirst = (flushed.ends_with("05.mdb-wal") && !bFailed05.exchange(true)) ||
                                (flushed.ends_with("06.mdb-wal") && !bFailed06.exchange(true));
            return bFirst ? EIO : 0;
        });
        const bool bFailed = bAdded && !hist.CommitBars();
        zbtest::CFlushFaults::SetChooser(nullptr);
        // 1: the commit did not fail; 2: no read was finished; 3: a helper finished them; 4: twice at once.
        _exit(!bFailed ? 1 : finished.nCalls == 0 ? 2 : finished.nOffThread > 0 ? 3 : finished.nMostAtOnce > 1 ? 4 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    reader05.Stop();
    reader06.Stop();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not failed, 2: not finished, 3: finished on a helper, 4: twice at once";
    CHistDB hist;
    ASSERT_TRUE(hist.MakeHistDBJ());
    ASSERT_TRUE(hist.CloseDB());
    EXPECT_EQ(DaysOfFiles(folder), DaysBefore());
}

// A start finds the journal of a day's commit that was killed (before any file committed, or
// after file 05 did) while another program holds 05's write lock for a moment: it waits for the
// lock as the program's writers do, takes the day back, and clears no log, as no commit failed.
TEST(HistCommitFlush, RecoveryWaitsForABrieflyHeldWriteLockAndClearsOnlyFailedLogs)
{
    for (const char* step : {"commit:journal", "commit:05.mdb"}) {
        SCOPED_TRACE(step);
        CHistTestFolder folder;
        CScriptedUserServices ui;
        StoreDayBefore();
        ASSERT_TRUE(RunKilledAt(step, [] {
            CHistDB hist;
            if (hist.MakeHistDBJ() && AddDay(hist, kDay, 2))
                hist.CommitBars();
        }));
        ASSERT_TRUE(std::filesystem::exists(folder.File("HistDBJ/~commit.journal")));
        const pid_t holder = HoldWriteLock(folder.Hist(5), 300);
        ASSERT_GT(holder, 0);
        CHistDB hist;
        const bool bRecovered = hist.MakeHistDBJ();
        ::waitpid(holder, nullptr, 0);
        EXPECT_TRUE(bRecovered);
        for (const std::string& report : hist.m_arrReport) {
            EXPECT_EQ(report.find("ログに書き込めなかった"), std::string::npos) << report;
            EXPECT_EQ(report.find(zb::jet::kFailedFramesLeft), std::string::npos) << report;
        }
        ASSERT_TRUE(hist.CloseDB());
        EXPECT_FALSE(std::filesystem::exists(folder.File("HistDBJ/~commit.journal")));
        EXPECT_EQ(DaysOfFiles(folder), DaysBefore());
    }
}
