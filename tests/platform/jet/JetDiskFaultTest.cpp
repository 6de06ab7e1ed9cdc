// What a connection tells when the disk fails below SQLite, the failure injected into the
// flushes of the database's files: a full disk is 3026 "Not enough space on disk." whichever way
// SQLite meets it, and a commit is on the disk before it returns.
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetTransaction.h"
#include "support/FlushFaults.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

using namespace zb::jet;

namespace {

constexpr int kSkipped = 77;   // a child's exit status: the test cannot run here

struct SFailure {
    long nCode = 0;
    std::string strText;
};

SFailure FailureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CDaoException& e) {
        return {e.m_nErrorCode, e.m_strDescription};
    }
    return {};
}

} // namespace

// The disk fails while a statement flushes the log: folding it back, or a commit's own flush
// (where the disk still shows free blocks, as on a network share or under a quota).
TEST(JetDiskFault, AFullDiskIsNotEnoughSpaceAndOtherFaultsStayReserved)
{
    const struct {
        int nError;
        long nCode;
        const char* text;
    } cases[] = {
        {ENOSPC, kErrDiskFull, "Not enough space on disk."},
        {EDQUOT, kErrDiskFull, "Not enough space on disk."},
        {EIO, kErrReserved, "Reserved error; there is no message for this error. (disk I/O error)"},
    };
    for (const char* statement : {"PRAGMA wal_checkpoint(TRUNCATE)", "INSERT INTO t VALUES (2)"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(statement) + " " + std::to_string(c.nError));
            zbtest::CTempDir dir;
            CDaoDatabase db;
            db.Create(dir.File("t.db"));
            db.Execute("CREATE TABLE t (n INTEGER)");
            db.Execute("INSERT INTO t VALUES (1)");
            zbtest::CFlushFaults::FailNext("t.db-wal", c.nError);
            const SFailure failure = FailureOf([&] { db.Execute(statement); });
            EXPECT_EQ(failure.nCode, c.nCode);
            EXPECT_EQ(failure.strText.rfind(c.text, 0), 0u) << failure.strText;
        }
    }
    EXPECT_EQ(JetCodeForSqlite(SQLITE_FULL, "database or disk is full"), kErrDiskFull);
}

// A disk that is really full (a small file system of its own, filled up): opening a database
// there needs room for its log index, which SQLite reports as a "disk I/O error".
TEST(JetDiskFault, ADatabaseOnAFullDiskIsNotEnoughSpace)
{
    zbtest::CTempDir dir;
    const pid_t child = fork();
    if (child == 0) {
        // A mount of this process's own, gone with it.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=256k") != 0)
            _exit(kSkipped);
        {
            CDaoDatabase db;
            db.Create(dir.File("t.db"));
            db.Execute("CREATE TABLE t (n INTEGER)");
            db.Execute("INSERT INTO t VALUES (1)");
        }
        std::ofstream filler(dir.File("filler"), std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), long(block.size())) && filler.flush()) {
        }
        CDaoDatabase db;
        const SFailure failure = FailureOf([&] { db.Open(dir.File("t.db")); });
        if (failure.nCode != kErrDiskFull)
            std::fprintf(stderr, "%ld %s\n", failure.nCode, failure.strText.c_str());
        _exit(failure.nCode == kErrDiskFull ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kSkipped)
        GTEST_SKIP() << "a file system of its own needs the right to mount (uid " << geteuid() << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A commit that returns is on the disk: its log is flushed by the commit itself, also while
// another connection keeps the file open (so no close folds the log back).
TEST(JetDiskFault, ACommitFlushesItsLogBeforeItReturns)
{
    zbtest::CTempDir dir;
    CDaoDatabase db, other;
    db.Create(dir.File("t.db"));
    db.Execute("CREATE TABLE t (n INTEGER)");
    other.Open(dir.File("t.db"));
    {
        CJetTransaction tx(db);
        db.Execute("INSERT INTO t VALUES (1)");
        tx.Commit();
    }
    const std::string log = std::filesystem::canonical(dir.File("t.db-wal"));
    EXPECT_EQ(zbtest::CFlushFaults::FlushedSize(log), static_cast<long long>(std::filesystem::file_size(log)));
    // A flush that fails fails the commit, which then keeps nothing.
    zbtest::CFlushFaults::FailNext("t.db-wal", EIO);
    EXPECT_NE(FailureOf([&] { db.Execute("INSERT INTO t VALUES (2)"); }).nCode, 0);
    EXPECT_EQ(other.QueryValue("SELECT count(*) FROM t").AsInt64(), 1);
}

// A commit whose log flush failed was told as failed: its rows never come back, neither when the
// program is killed right after (its connection still open) nor when the failing connection has
// closed and another one on the file is killed later.
TEST(JetDiskFault, ACommitWhoseLogFlushFailedStaysFailedAfterAKill)
{
    const struct {
        const char* what;
        bool bTransaction;     // COMMIT of a transaction, else a statement on its own
        bool bOtherKilled;     // the failing connection closes; another one is open at the kill
    } cases[] = {
        {"statement, killed", false, false},
        {"transaction, killed", true, false},
        {"statement, another connection killed", false, true},
        {"transaction, another connection killed", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zbtest::CTempDir dir;
        {
            CDaoDatabase db;
            db.Create(dir.File("t.db"));
            db.Execute("CREATE TABLE t (n INTEGER)");
            db.Execute("INSERT INTO t VALUES (1)");
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            CDaoDatabase other;
            if (c.bOtherKilled)
                other.Open(dir.File("t.db"));
            auto db = std::make_unique<CDaoDatabase>();
            db->Open(dir.File("t.db"));
            zbtest::CFlushFaults::FailNextCommitFlush("t.db-wal", EIO);
            const SFailure failure = FailureOf([&] {
                if (!c.bTransaction) {
                    db->Execute("INSERT INTO t VALUES (2)");
                    return;
                }
                CJetTransaction tx(*db);
                db->Execute("INSERT INTO t VALUES (2)");
                db->Execute("INSERT INTO t VALUES (3)");
                tx.Commit();
            });
            if (c.bOtherKilled)
                db.reset();
            _exit(failure.nCode != 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the commit did not fail";
        CDaoDatabase db;
        db.Open(dir.File("t.db"));
        EXPECT_EQ(db.QueryValue("SELECT group_concat(n) FROM t").AsString(), "1");
    }
}

// SQLite flushes the folder after it makes a log but keeps that flush's result to itself: a
// connection's first commit flushes the folder again, and fails with it.
TEST(JetDiskFault, AFailedFolderFlushAfterTheLogIsMadeFailsTheCommit)
{
    const struct {
        int nError;
        long nCode;
        bool bLogByReader;   // another connection, which only reads, made the log
    } cases[] = {{EIO, kErrReserved, false}, {ENOSPC, kErrDiskFull, false}, {EIO, kErrReserved, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nError) + (c.bLogByReader ? " reader" : ""));
        zbtest::CTempDir dir;
        {
            CDaoDatabase db;
            db.Create(dir.File("t.db"));
            db.Execute("CREATE TABLE t (n INTEGER)");
        }
        ASSERT_FALSE(std::filesystem::exists(dir.File("t.db-wal")));
        const std::string folder = std::filesystem::canonical(dir.Path()).string();
        CDaoDatabase reader;
        if (c.bLogByReader) {
            reader.Open(dir.File("t.db"));
            reader.QueryValue("SELECT count(*) FROM t");
        }
        CDaoDatabase db;
        db.Open(dir.File("t.db"));
        zbtest::CFlushFaults::SetChooser(
            [&](const std::string& path, bool) { return path == folder ? c.nError : 0; });
        const SFailure failure = FailureOf([&] { db.Execute("INSERT INTO t VALUES (1)"); });
        zbtest::CFlushFaults::SetChooser(nullptr);
        EXPECT_EQ(failure.nCode, c.nCode) << failure.strText;
        EXPECT_EQ(db.QueryValue("SELECT count(*) FROM t").AsInt64(), 0);
        // The next commit flushes the folder again before it keeps anything.
        const int before = zbtest::CFlushFaults::Count(folder);
        db.Execute("INSERT INTO t VALUES (2)");
        EXPECT_GT(zbtest::CFlushFaults::Count(folder), before);
        EXPECT_EQ(db.QueryValue("SELECT count(*) FROM t").AsInt64(), 1);
    }
}

// On a file system without a flush for folders (EINVAL; EBADF or EISDIR elsewhere) the first
// commit's folder flush is done, and the commit with it; a failing disk's answer at the same
// flush (EDQUOT: full, like ENOSPC) still fails it. The log's own flush has no such excuse.
TEST(JetDiskFault, AFolderWithoutAFlushDoesNotFailTheFirstCommitButAFailingDiskDoes)
{
    const struct {
        int nError;
        bool bFolder;   // the folder's flush fails, else the log's
        long nCode;     // 0: committed
    } cases[] = {{EINVAL, true, 0},  {EBADF, true, 0},  {EISDIR, true, 0},
                 {EDQUOT, true, kErrDiskFull}, {EINVAL, false, kErrReserved}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nError) + (c.bFolder ? " folder" : " log"));
        zbtest::CTempDir dir;
        {
            CDaoDatabase db;
            db.Create(dir.File("t.db"));
            db.Execute("CREATE TABLE t (n INTEGER)");
        }
        const std::string folder = std::filesystem::canonical(dir.Path()).string();
        CDaoDatabase db;
        db.Open(dir.File("t.db"));
        if (c.bFolder)
            zbtest::CFlushFaults::SetChooser(
                [&](const std::string& path, bool) { return path == folder ? c.nError : 0; });
        else
            zbtest::CFlushFaults::FailNextCommitFlush("t.db-wal", c.nError);
        const SFailure failure = FailureOf([&] { db.Execute("INSERT INTO t VALUES (1)"); });
        zbtest::CFlushFaults::SetChooser(nullptr);
        EXPECT_EQ(failure.nCode, c.nCode) << failure.strText;
        db.Close();
        db.Open(dir.File("t.db"));
        EXPECT_EQ(db.QueryValue("SELECT count(*) FROM t").AsInt64(), c.nCode ? 0 : 1);
    }
}
