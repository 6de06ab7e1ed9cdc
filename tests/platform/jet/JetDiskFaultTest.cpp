// What a connection tells when the disk fails below SQLite, the failure injected into the
// flushes of the database's files: a full disk is 3026 "Not enough space on disk." whichever way
// SQLite meets it, and a commit is on the disk before it returns.
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/FailedFrames.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetTransaction.h"
#include "support/FlushFaults.h"
#include "support/OwnDisk.h"
#include "support/ReaderAtFailure.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

using namespace zb::jet;

namespace {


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
    const zbtest::EOwnDisk result = zbtest::RunOnOwnDisk(dir.Path(), "256k", [&] {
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
        return failure.nCode == kErrDiskFull;
    });
    if (result == zbtest::EOwnDisk::NoRight)
        GTEST_SKIP() << zbtest::NoMountRightText();
    EXPECT_EQ(result, zbtest::EOwnDisk::Passed);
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
// closed and another one on the file is killed later, nor when another connection (of the same
// process or another) was reading a log that held commits, so that the log could not be emptied.
// What was committed before stays.
TEST(JetDiskFault, ACommitWhoseLogFlushFailedStaysFailedAfterAKill)
{
    using zbtest::EReader;
    const struct {
        const char* what;
        bool bTransaction;     // COMMIT of a transaction, else a statement on its own
        bool bOtherKilled;     // the failing connection closes; another one is open at the kill
        EReader reader;
    } cases[] = {
        {"statement, killed", false, false, EReader::None},
        {"transaction, killed", true, false, EReader::None},
        {"statement, another connection killed", false, true, EReader::None},
        {"transaction, another connection killed", true, true, EReader::None},
        {"statement, a reader of the log in this process", false, false, EReader::Here},
        {"transaction, a reader of the log in this process", true, false, EReader::Here},
        {"statement, a reader of the log in another process", false, false, EReader::Elsewhere},
        {"transaction, a reader of the log in another process", true, false, EReader::Elsewhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zbtest::CTempDir dir;
        const std::string path = dir.File("t.db");
        {
            CDaoDatabase db;
            db.Create(path);
            db.Execute("CREATE TABLE t (n INTEGER)");
            db.Execute("INSERT INTO t VALUES (1)");
        }
        // The log holds a commit (10) when the failing one is written: a reader that began after
        // it keeps the log from being emptied.
        zbtest::CReaderAtFailure reader(c.reader, path, "INSERT INTO t VALUES (10)", "SELECT n FROM t");
        ASSERT_TRUE(reader.Start());
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            CDaoDatabase other;
            if (c.bOtherKilled)
                other.Open(path);
            auto db = std::make_unique<CDaoDatabase>();
            db->Open(path);
            reader.Hold();
            if (c.reader == EReader::None)
                db->Execute("INSERT INTO t VALUES (10)");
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
            // Nothing of the failure is left to tell: the failed frames are gone from the log.
            const bool bToldAsCleared = failure.strText.find(kFailedFramesLeft) == std::string::npos;
            _exit(failure.nCode != 0 && bToldAsCleared ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        reader.Stop();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the commit did not fail, or was told as left in the log";
        CDaoDatabase db;
        db.Open(path);
        EXPECT_EQ(db.QueryValue("SELECT group_concat(n) FROM (SELECT n FROM t ORDER BY n)").AsString(), "1,10");
        EXPECT_EQ(db.QueryValue("PRAGMA integrity_check").AsString(), "ok");
        // The file takes the next commit as usual.
        db.Execute("INSERT INTO t VALUES (4)");
        EXPECT_EQ(db.QueryValue("SELECT count(*) FROM t").AsInt64(), 3);
    }
}

// A read of the failing connection itself (a chart that reads its older bars a step at a time on
// the file's connection) keeps the log from being emptied: the program's own reads are finished
// first and the log is then emptied; without a way to finish them the log is cut back to its
// last commit and the read goes on. Either way the failed commit never comes back.
TEST(JetDiskFault, TheFailingConnectionsOwnReadIsFinishedBeforeItsLogIsCleared)
{
    for (const bool bFinisher : {true, false}) {
        SCOPED_TRACE(bFinisher ? "with a finisher" : "without");
        zbtest::CTempDir dir;
        const std::string path = dir.File("t.db");
        {
            CDaoDatabase db;
            db.Create(path);
            db.Execute("CREATE TABLE t (n INTEGER)");
            db.Execute("INSERT INTO t VALUES (1)");
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            CDaoDatabase db;
            db.Open(path);
            db.Execute("INSERT INTO t VALUES (10)");
            CJetStatement reading = db.Prepare("SELECT n FROM t ORDER BY n", true);
            reading.Step();
            int nFinished = 0;
            if (bFinisher)
                SetOwnReadsFinisher([&] {
                    ++nFinished;
                    while (reading.Step()) {
                    }
                });
            zbtest::CFlushFaults::FailNextCommitFlush("t.db-wal", EIO);
            const SFailure failure = FailureOf([&] { db.Execute("INSERT INTO t VALUES (2)"); });
            SetOwnReadsFinisher(nullptr);
            const bool bTold = failure.nCode != 0 && failure.strText.find(kFailedFramesLeft) == std::string::npos;
            const auto logSize = std::filesystem::file_size(path + "-wal");
            // The read that was not finished goes on where it was.
            const bool bReadOn = bFinisher || (reading.Step() && reading.GetInt64(0) == 10 && !reading.Step());
            _exit(bTold && nFinished == (bFinisher ? 1 : 0) && (logSize == 0) == bFinisher && bReadOn ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        CDaoDatabase db;
        db.Open(path);
        EXPECT_EQ(db.QueryValue("SELECT group_concat(n) FROM (SELECT n FROM t ORDER BY n)").AsString(), "1,10");
    }
}

namespace {

// Reads of the file whose path ends with `name` fail as on a network share whose server lost the
// file's handle (ESTALE; SQLite takes EIO for a damaged file system), through the system calls of
// SQLite's own file system, while one lives.
class CFailingReads {
public:
    explicit CFailingReads(std::string name)
    {
        s_name = std::move(name);
        m_pVfs = sqlite3_vfs_find(nullptr);
        for (SCall& call : s_calls) {
            call.real = m_pVfs->xGetSystemCall(m_pVfs, call.name);
            if (call.real)
                m_pVfs->xSetSystemCall(m_pVfs, call.name, call.failing);
        }
    }
    ~CFailingReads()
    {
        for (SCall& call : s_calls)
            if (call.real)
                m_pVfs->xSetSystemCall(m_pVfs, call.name, call.real);
    }
    CFailingReads(const CFailingReads&) = delete;
    CFailingReads& operator=(const CFailingReads&) = delete;

private:
    struct SCall {
        const char* name;
        sqlite3_syscall_ptr failing;
        sqlite3_syscall_ptr real;
    };
    static bool Fails(int fd)
    {
        char link[64];
        char target[4096] = {};
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t size = ::readlink(link, target, sizeof target - 1);
        return size >= ssize_t(s_name.size()) && s_name == target + (size - ssize_t(s_name.size()));
    }
    static ssize_t Read(int fd, void* buf, size_t size)
    {
        return Fails(fd) ? (errno = ESTALE, -1) : reinterpret_cast<ssize_t (*)(int, void*, size_t)>(s_calls[0].real)(fd, buf, size);
    }
    static ssize_t Pread(int fd, void* buf, size_t size, off_t off)
    {
        return Fails(fd) ? (errno = ESTALE, -1)
                         : reinterpret_cast<ssize_t (*)(int, void*, size_t, off_t)>(s_calls[1].real)(fd, buf, size, off);
    }
    static ssize_t Pread64(int fd, void* buf, size_t size, off64_t off)
    {
        return Fails(fd) ? (errno = ESTALE, -1)
                         : reinterpret_cast<ssize_t (*)(int, void*, size_t, off64_t)>(s_calls[2].real)(fd, buf, size, off);
    }

    sqlite3_vfs* m_pVfs = nullptr;
    static inline std::string s_name;
    static inline SCall s_calls[] = {
        {"read", reinterpret_cast<sqlite3_syscall_ptr>(&Read), nullptr},
        {"pread", reinterpret_cast<sqlite3_syscall_ptr>(&Pread), nullptr},
        {"pread64", reinterpret_cast<sqlite3_syscall_ptr>(&Pread64), nullptr},
    };
};

} // namespace

// A read that fails on the disk left nothing in the log: it is told as the read failure it is,
// never as a failed commit left in the log, also while another connection holds the file's write
// lock, so that nothing could be cleared out of the log.
TEST(JetDiskFault, AReadThatFailedIsNoFailedCommit)
{
    zbtest::CTempDir dir;
    const std::string path = dir.File("t.db");
    CDaoDatabase db, other;
    db.Create(path);
    db.Execute("CREATE TABLE t (n INTEGER)");
    db.Execute("INSERT INTO t VALUES (1)");
    // The table in the file itself, where a connection that has not read it yet reads it.
    db.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    db.Close();
    db.Open(path);
    other.Open(path);
    other.Execute("BEGIN IMMEDIATE");
    SFailure failure;
    {
        CFailingReads failing("/t.db");
        failure = FailureOf([&] { db.QueryValue("SELECT count(*) FROM t"); });
    }
    other.Execute("ROLLBACK");
    EXPECT_EQ(failure.nCode, kErrReserved) << failure.strText;
    EXPECT_EQ(failure.strText.find(kFailedFramesLeft), std::string::npos) << failure.strText;
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM t").AsInt64(), 1);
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
