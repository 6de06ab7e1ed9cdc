// A history commit of one file is on the disk when it is reported done: its whole log is
// flushed by the commit, also while another connection keeps the file open (no close folds the log back).
#include "EarlierJournal.h"
#include "HistKill.h"
#include "HistTestFolder.h"
#include "WriteLockHolder.h"
#include "support/FlushFaults.h"
#include "support/ReaderAtFailure.h"

#include "db/hist/FileWorkers.h"
#include "db/hist/HistDB.h"
#include "db/hist/HistFile.h"
#include "platform/ConsoleUserServices.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/FailedFrames.h"
#include "platform/jet/JetStatement.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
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

// The history files a day's bars go to: a day's collection over eight, an import over every one.
struct SFiles {
    int nFirst;
    int nLast;
};
constexpr SFiles kDayFiles{1, 8};
constexpr SFiles kImportFiles{0, 18};
const CDateTime kBefore(45000.0), kDay(45001.0);

// A code of history file n (file 0 takes the codes below 1000).
std::string CodeOfFile(int n) { return n == 0 ? "101" : std::to_string(1000 + 500 * (n - 1) + 1); }

// Adds a bar of `day` to each of the files; false when one was not added.
bool AddDay(CHistDB& hist, CDateTime day, double price, SFiles files = kDayFiles)
{
    int mode = HIST_ADD_ASK;
    for (int n = files.nFirst; n <= files.nLast; ++n)
        if (hist.AddNew(&mode, "", CodeOfFile(n), day, price, price, price, price, 10) != HIST_ADD_ADDED)
            return false;
    return true;
}

// The days each of the files holds, "45000" per file, the files apart by "|".
std::string DaysOfFiles(const CHistTestFolder& folder, SFiles files = kDayFiles)
{
    std::string days;
    for (int n = files.nFirst; n <= files.nLast; ++n) {
        CDaoDatabase db;
        db.Open(folder.Hist(n), false, true);
        days += (n > files.nFirst ? "|" : "") +
                db.QueryValue("SELECT group_concat(CAST(\"date\" AS INTEGER)) FROM data").AsString();
    }
    return days;
}

std::string DaysBefore(SFiles files = kDayFiles)
{
    std::string days;
    for (int n = files.nFirst; n <= files.nLast; ++n)
        days += n > files.nFirst ? "|45000" : "45000";
    return days;
}

// A history folder whose files hold the day before.
void StoreDayBefore(SFiles files = kDayFiles)
{
    CHistDB hist;
    ASSERT_TRUE(hist.MakeHistDBJ());
    ASSERT_TRUE(AddDay(hist, kBefore, 1, files));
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
// lock as the program's writers do and takes the day back. The journal names every file as one
// whose commit may have failed, as the commits had not ended: clearing their logs finds nothing
// left, whole commits and all.
TEST(HistCommitFlush, RecoveryWaitsForABrieflyHeldWriteLockAndClearsEveryLogOfTheRun)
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

namespace {

// User services whose every box ends the process, as a kill while the box is open does.
class CKilledInBox : public CScriptedUserServices {
public:
    int MessageBox(const std::string&, const std::string&, int) override
    {
        ::raise(SIGKILL);
        return IDCANCEL;
    }
};

// Every flush that SQLite makes of 05's log past its header fails with EIO: the commit of 05, and
// the cut at the join that would clear it out of the log. `bFailed05` is set at the first.
void FailEveryCommitFlushOf05(std::atomic<bool>& bFailed05)
{
    zbtest::CFlushFaults::SetChooser([&bFailed05](const std::string& flushed, bool bBySqlite) {
        std::error_code ec;
        if (!bBySqlite || !flushed.ends_with("05.mdb-wal") || std::filesystem::file_size(flushed, ec) <= 32 || ec)
            return 0;
        bFailed05 = true;
        return EIO;
    });
}

// An import of a day into every file, in a process that is killed at `step` once 05's commit has
// failed at its log's flush ("box": in the first box the import shows). True when it was killed.
bool ImportKilledAfter05Failed(const std::string& step)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        std::atomic<bool> bFailed05{false};
        FailEveryCommitFlushOf05(bFailed05);
        // Files after 05 are taken after it: their helpers wait for its failure, never the other way.
        SetHistStepHook([&](const std::string& at) {
            if (at != step)
                return;
            while (!bFailed05)
                std::this_thread::yield();
            ::raise(SIGKILL);
        });
        std::unique_ptr<CScriptedUserServices> killer;
        if (step == "box")
            killer = std::make_unique<CKilledInBox>();
        CHistDB hist;
        if (hist.MakeHistDBJ() && AddDay(hist, kDay, 2, kImportFiles))
            hist.CommitBars();
        _exit(0);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The import killed at the step after 05's failed commit, with another program reading 05; when
// asked, its journal is made into the one the build before would have left. The next start takes
// the day back while the reader still reads, and once the reader lets go every file holds the day
// before only.
void ExpectTakenBackOnceTheReaderLetsGo(const std::string& step, bool bJournalOfTheBuildBefore)
{
    CHistTestFolder folder;
    CScriptedUserServices ui;
    StoreDayBefore(kImportFiles);
    zbtest::CReaderAtFailure reader(zbtest::EReader::Elsewhere, folder.Hist(5), "UPDATE data SET sell = 11",
                                    "SELECT code FROM data");
    ASSERT_TRUE(reader.Start());
    ASSERT_TRUE(ImportKilledAfter05Failed(step));
    if (bJournalOfTheBuildBefore) {
        ASSERT_TRUE(MakeJournalOfTheBuildBefore(folder.File("HistDBJ/~commit.journal")));
    }
    {
        CHistDB hist;
        EXPECT_TRUE(hist.MakeHistDBJ());
        ASSERT_TRUE(hist.CloseDB());
    }
    reader.Stop();
    EXPECT_FALSE(std::filesystem::exists(folder.File("HistDBJ/~commit.journal")));
    EXPECT_EQ(DaysOfFiles(folder, kImportFiles), DaysBefore(kImportFiles));
}

} // namespace

// A day imported into every file while another program reads 05 (its log holds a commit), and
// 05's commit fails at its log's flush (a failing disk). The program is killed after the failure,
// at each later step: after another file's commit, at the join of the helpers, once the failures
// are written down, and while the failure's box is open. The next start takes the day back while
// the reader still reads; once the reader lets go (killed, so that its log is read back), every
// file holds the day before only.
TEST(HistCommitFlush, AnImportKilledAfterAFailedCommitStaysOutOnceTheReaderLetsGo)
{
    std::vector<std::string> steps;
    for (int n = 6; n <= 18; ++n) {
        char step[32];
        std::snprintf(step, sizeof step, "commit:%02d.mdb", n);
        steps.emplace_back(step);
    }
    for (const char* step : {"box", "commit:joined", "commit:failures noted"})
        steps.emplace_back(step);
    for (const std::string& step : steps) {
        SCOPED_TRACE(step);
        ExpectTakenBackOnceTheReaderLetsGo(step, false);
    }
}

// The same import killed after 05's failed commit by the build before, which left its journal
// (ZBHJ6) naming no file whose commit failed until it narrowed that record: this build, started
// on it, still clears 05's log, and once the reader lets go every file holds the day before only.
TEST(HistCommitFlush, AnImportTheBuildBeforeLeftAfterAFailedCommitStaysOut)
{
    for (const char* step : {"commit:06.mdb", "commit:18.mdb", "commit:joined"}) {
        SCOPED_TRACE(step);
        ExpectTakenBackOnceTheReaderLetsGo(step, true);
    }
}

namespace {

// A user who answers the questions to try again with IDRETRY, or IDCANCEL (`bCancel`); the first
// question to try again has the program that holds the lock end before it is answered, unless
// the user cancels.
class CUserWhoClosesTheHolder : public CScriptedUserServices {
public:
    CUserWhoClosesTheHolder(CWriteLockHolder& holder, bool bCancel) : m_holder(holder), m_bCancel(bCancel) {}
    int MessageBox(const std::string& text, const std::string& caption, int style) override
    {
        if ((style & MB_TYPEMASK) != MB_RETRYCANCEL)
            return CScriptedUserServices::MessageBox(text, caption, style);
        if (!m_bCancel)
            m_holder.LetGo();
        QueueAnswer(m_bCancel ? IDCANCEL : IDRETRY);
        return CScriptedUserServices::MessageBox(text, caption, style);
    }
    std::vector<std::string> Questions() const
    {
        std::vector<std::string> texts;
        for (const Entry& e : Entries())
            if (e.kind == "message" && (e.style & MB_TYPEMASK) == MB_RETRYCANCEL)
                texts.push_back(e.text);
        return texts;
    }

private:
    CWriteLockHolder& m_holder;
    bool m_bCancel;
};

// A folder whose day's files hold the day before and the journal of a day's commit killed after
// 05 committed.
void StoreKilledDay(const CHistTestFolder& folder)
{
    StoreDayBefore();
    ASSERT_TRUE(RunKilledAt("commit:05.mdb", [] {
        CHistDB hist;
        if (hist.MakeHistDBJ() && AddDay(hist, kDay, 2))
            hist.CommitBars();
    }));
    ASSERT_TRUE(std::filesystem::exists(folder.File("HistDBJ/~commit.journal")));
}

// A text a user reads about the wait: it names 05 and the program that holds it, and what waits
// (every run that writes the history, one stock's too, not only runs over several files), and
// holds no error number or system text.
void ExpectNamesTheWait(const std::string& text)
{
    EXPECT_NE(text.find("05.mdb"), std::string::npos) << text;
    EXPECT_NE(text.find(kHolderName), std::string::npos) << text;
    EXPECT_NE(text.find("途中で終わった取込"), std::string::npos) << text;
    EXPECT_NE(text.find("取り消しが済むまで、履歴への書き込み（1銘柄の取込も含むすべての取込、データ収集、データの削除）は行いません。"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("複数の履歴ファイルにわたる"), std::string::npos) << text;
    for (const char* raw : {"3050", "Could not lock", "err code", "エラー番号", "次回の起動時に元に戻します"})
        EXPECT_EQ(text.find(raw), std::string::npos) << text;
}

} // namespace

// A start finds the journal of a killed day's commit while another program holds 05's write lock
// past the program's retries: the box names 05 and that program, says that the day waits to be
// taken back, and offers to try again. The user ends that program and tries again: the day is
// taken back.
TEST(HistCommitFlush, RecoveryHeldOffByALockAsksToTryAgainAndTakesBackOnceItIsFree)
{
    CHistTestFolder folder;
    CScriptedUserServices quiet;
    StoreKilledDay(folder);
    CWriteLockHolder holder(folder.Hist(5));
    ASSERT_TRUE(holder.Held());
    CUserWhoClosesTheHolder user(holder, false);
    CHistDB hist;
    EXPECT_TRUE(hist.MakeHistDBJ());
    const std::vector<std::string> questions = user.Questions();
    ASSERT_EQ(questions.size(), 1u);
    ExpectNamesTheWait(questions[0]);
    ASSERT_TRUE(hist.CloseDB());
    EXPECT_FALSE(std::filesystem::exists(folder.File("HistDBJ/~commit.journal")));
    EXPECT_EQ(DaysOfFiles(folder), DaysBefore());
}

// The same start where the user goes on without the take-back: the program runs with the journal
// kept. While the lock stays, every run that writes asks once more and, let go on, refuses with the
// wait in plain words, writing nothing: an import over several files, one of a single stock, and a
// deletion; none of them says that the next start restores the history (they changed nothing).
// The start after the other program ended takes the day back.
TEST(HistCommitFlush, RecoveryHeldOffByALockKeepsTheJournalAndRunsSayWhyTheyWait)
{
    CHistTestFolder folder;
    CScriptedUserServices quiet;
    StoreKilledDay(folder);
    CWriteLockHolder holder(folder.Hist(5));
    ASSERT_TRUE(holder.Held());
    {
        CUserWhoClosesTheHolder user(holder, true);
        CHistDB hist;
        EXPECT_FALSE(hist.MakeHistDBJ());
        EXPECT_TRUE(hist.RecoveryHeldOff());
        EXPECT_FALSE(hist.UndoLeftForStart());
        // The files before 05 took their part back; 05 and after wait with the journal.
        const std::string waiting = DaysOfFiles(folder);
        const struct {
            const char* what;
            std::vector<int> files;   // the files whose stock the import adds (none: a deletion)
        } runs[] = {{"an import over two files", {1, 2}}, {"an import of one stock", {3}}, {"a deletion", {}}};
        for (const auto& r : runs) {
            SCOPED_TRACE(r.what);
            const CHistDB::CRun run(hist, true);
            if (r.files.empty()) {
                EXPECT_FALSE(hist.ExecuteForAll("DELETE FROM data WHERE \"date\" = ?", false, false, nullptr,
                                                {CJetValue::Date(45000.0)}));
            }
            for (const int n : r.files) {
                int mode = HIST_ADD_ASK;
                EXPECT_EQ(hist.AddNew(&mode, "", CodeOfFile(n), CDateTime(45002.0), 3, 3, 3, 3, 30), HIST_ADD_FAILED);
            }
            ExpectNamesTheWait(hist.RunFailure());
            EXPECT_FALSE(hist.UndoLeftForStart());
        }
        const std::vector<std::string> questions = user.Questions();
        ASSERT_EQ(questions.size(), 4u) << "the start, each import once, the deletion";
        for (const std::string& question : questions)
            ExpectNamesTheWait(question);
        ASSERT_TRUE(std::filesystem::exists(folder.File("HistDBJ/~commit.journal")));
        EXPECT_EQ(DaysOfFiles(folder), waiting);
        holder.LetGo();
    }
    CHistDB hist;
    EXPECT_TRUE(hist.MakeHistDBJ());
    ASSERT_TRUE(hist.CloseDB());
    EXPECT_FALSE(std::filesystem::exists(folder.File("HistDBJ/~commit.journal")));
    EXPECT_EQ(DaysOfFiles(folder), DaysBefore());
}

// The same start where nobody can answer (the console without a terminal, as a collection run
// without windows has it): the question to try again is answered Cancel, so the start goes on
// with the journal kept once the program's retries are over, instead of asking for as long as the
// other program holds the file. It stands in a process of its own, which the test ends after
// minutes at most.
TEST(HistCommitFlush, RecoveryHeldOffByALockWithoutAUserGoesOnWithTheJournalKept)
{
    CHistTestFolder folder;
    CScriptedUserServices quiet;
    StoreKilledDay(folder);
    CWriteLockHolder holder(folder.Hist(5));
    ASSERT_TRUE(holder.Held());
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    const std::string console = folder.File("console.txt");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        std::FILE* out = std::fopen(console.c_str(), "w");
        std::FILE* in = std::fopen("/dev/null", "r");
        CConsoleUserServices nobody(out, in);
        SetUserServices(&nobody);
        CHistDB hist;
        const bool bMade = hist.MakeHistDBJ();
        std::fclose(out);
        (void)!::write(done[1], bMade ? "t" : hist.RecoveryHeldOff() ? "h" : "f", 1);
        ::_exit(0);
    }
    ::close(done[1]);
    pollfd fd{done[0], POLLIN, 0};
    char made = 0;
    const bool bEnded = ::poll(&fd, 1, 180000) == 1 && ::read(done[0], &made, 1) == 1;
    ::close(done[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(bEnded) << "the start still asks to try again";
    EXPECT_EQ(made, 'h') << "t: taken back, f: failed otherwise";
    std::string text;
    {
        std::ifstream in(console);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ExpectNamesTheWait(text);
    EXPECT_NE(text.find("1=Retry 2=Cancel"), std::string::npos) << text;
    // The journal kept takes the rest of the day back once the other program let go.
    EXPECT_TRUE(std::filesystem::exists(folder.File("HistDBJ/~commit.journal")));
    holder.LetGo();
    CHistDB hist;
    EXPECT_TRUE(hist.MakeHistDBJ());
    ASSERT_TRUE(hist.CloseDB());
    EXPECT_EQ(DaysOfFiles(folder), DaysBefore());
}

// A step of the work on files side by side that closes its file, as closing the history files
// does: closing commits the bars still pending, and that commit fails at its log's flush while
// another program reads the file. The connection is gone by the join, which clears the failed
// commit out of the log through a connection of its own: once the reader lets go, the bar is not
// in the file.
TEST(HistCommitFlush, AFailedCommitOfAStepThatClosedItsFileIsClearedAtTheJoin)
{
    CHistTestFolder folder;
    CScriptedUserServices ui;
    StoreDayBefore();
    const std::string path = folder.Hist(1);
    zbtest::CReaderAtFailure reader(zbtest::EReader::Elsewhere, path, "UPDATE data SET sell = 11",
                                    "SELECT code FROM data");
    ASSERT_TRUE(reader.Start());
    CHistFile file(path);
    bool bFailed = false;
    const std::set<sqlite3*> left = RunForFiles(1, [&](unsigned) {
        try {
            file.Open(false);
            CHistBar bar;
            bar.m_dOpen = bar.m_dHigh = bar.m_dLow = bar.m_dClose = 2;
            bar.m_nVolume = 20;
            file.InsertBarIfNew(CodeOfFile(1), kDay.GetDate(), bar);
            zbtest::CFlushFaults::FailNextCommitFlush("01.mdb-wal", EIO);
            file.Close();
        } catch (const CDaoException&) {
            bFailed = !file.IsOpen();
        }
    });
    EXPECT_TRUE(bFailed) << "the commit at the close did not fail, or left the file open";
    EXPECT_TRUE(left.empty());
    reader.Stop();
    CDaoDatabase db;
    db.Open(path, false, true);
    EXPECT_EQ(db.QueryValue("SELECT group_concat(CAST(\"date\" AS INTEGER) || ':' || sell) FROM data").AsString(),
              "45000:11");
}
