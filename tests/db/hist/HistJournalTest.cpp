// The take-back journal of a commit over several files: what it belongs to, a damaged one, one
// that a live commit holds, and objects in place of its files.
#include "HistTestFolder.h"

#include "db/hist/HistDB.h"
#include "db/hist/HistJournal.h"
#include "db/hist/HistJournalWriter.h"
#include "db/hist/HistStep.h"
#include "platform/ProcessMark.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "support/FlockFaults.h"
#include "support/OtherMachine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One stock in each of three files.
const char* const kCodes[] = {"1301", "5001", "9001"};
constexpr int kFiles[] = {1, 9, 17};

class HistJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CHistDB().MakeHistDBJ());
        // Days 1-20 of every stock at 100.
        Add(1, 20, 100);
    }

    std::string Journal() const { return m_folder.File("HistDBJ/~commit.journal"); }

    static void Add(int from, int to, double price, int mode = HIST_ADD_ASK)
    {
        CHistDB db;
        for (const char* code : kCodes)
            for (int d = from; d <= to; ++d)
                db.AddNew(&mode, "", code, CDateTime(40000.0 + d), price, price, price, price, 10);
        db.CloseDB();
    }

    // A run that adds days 21-30 at 200 and overwrites day 5 with 300, killed once `commits`
    // files have committed (0: right after its journal is on the disk).
    static void KilledRun(int commits)
    {
        KilledRun(commits, [](CHistDB& db, int& mode) {
            for (const char* code : kCodes) {
                for (int d = 21; d <= 30; ++d)
                    db.AddNew(&mode, "", code, CDateTime(40000.0 + d), 200, 200, 200, 200, 10);
                db.AddNew(&mode, "", code, CDateTime(40005.0), 300, 300, 300, 300, 10);
            }
        });
    }

    // The bars `add` adds in overwriting mode, in a child killed once `commits` files have
    // committed (0: right after its journal is on the disk).
    static void KilledRun(int commits, const std::function<void(CHistDB&, int&)>& add)
    {
        const pid_t child = fork();
        if (child == 0) {
            std::atomic<int> done{0};
            SetHistStepHook([&](const std::string& step) {
                if ((step == "commit:journal" && commits == 0) ||
                    (step.rfind("commit:", 0) == 0 && step != "commit:journal" && ++done == commits))
                    ::raise(SIGKILL);
            });
            {
                CHistDB db;
                int mode = HIST_ADD_OVERWRITE_ALL;
                add(db, mode);
                db.CloseDB();
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    // (rows, close of day 5) of every stock.
    std::vector<std::pair<int64_t, double>> State() const
    {
        std::vector<std::pair<int64_t, double>> state;
        for (size_t i = 0; i < 3; ++i) {
            CDaoDatabase db;
            db.Open(m_folder.Hist(kFiles[i]), false, true);
            state.emplace_back(db.QueryValue("SELECT count(*) FROM data").AsInt64(),
                               db.QueryValue("SELECT valend FROM data WHERE \"date\" = 40005").AsDouble());
        }
        return state;
    }
    static std::vector<std::pair<int64_t, double>> Old() { return {3, {20, 100.0}}; }
    static std::vector<std::pair<int64_t, double>> New() { return {3, {30, 300.0}}; }

    // Starts the program on the folder: the start's reports.
    std::vector<std::string> Start()
    {
        CHistDB db;
        EXPECT_TRUE(db.MakeHistDBJ());
        return db.m_arrReport;
    }

    static bool Mentions(const std::vector<std::string>& reports, const std::string& text)
    {
        for (const std::string& r : reports)
            if (r.find(text) != std::string::npos)
                return true;
        return false;
    }

    CHistTestFolder m_folder;
    CScriptedUserServices m_ui;
};

} // namespace

// Killed after the journal and after each file's commit: the next start takes the whole run
// back from the journal of today's layout, says so in one line without a box when a file had
// committed, and the journal goes.
TEST_F(HistJournalTest, AKilledRunIsTakenBackWholeAtTheNextStart)
{
    for (int commits : {0, 1, 2, 3}) {
        KilledRun(commits);
        ASSERT_TRUE(fs::exists(Journal())) << commits;
        char tag[5] = {};
        std::ifstream(Journal(), std::ios::binary).read(tag, sizeof tag);
        EXPECT_EQ(std::string(tag, sizeof tag), "ZBHJ6") << commits;
        const std::vector<std::string> reports = Start();
        EXPECT_EQ(reports.size(), commits == 0 ? 0u : 1u) << commits << ::testing::PrintToString(reports);
        EXPECT_EQ(Mentions(reports, "途中で終わった取込を取り消しました："), commits > 0) << commits;
        if (commits == 3) {
            EXPECT_TRUE(Mentions(reports, "01.mdb, 09.mdb, 17.mdb")) << ::testing::PrintToString(reports);
        }
        EXPECT_TRUE(m_ui.Messages().empty()) << commits;
        EXPECT_EQ(State(), Old()) << commits;
        EXPECT_FALSE(fs::exists(Journal())) << commits;
    }
}

// A deletion by period killed once every file has committed (before its journal went) is taken
// back whole too, and the start's line names it a deletion, not an import.
TEST_F(HistJournalTest, AKilledDeletionIsTakenBackAndNamedADeletion)
{
    KilledRun(CHistDB::GetHistDBCount(), [](CHistDB& db, int&) {
        db.ExecuteForAll("DELETE FROM data WHERE \"date\" > 40010", false, false, nullptr);
    });
    ASSERT_EQ(State(), decltype(State())(3, {10, 100.0}));
    const std::vector<std::string> reports = Start();
    EXPECT_EQ(reports.size(), 1u) << ::testing::PrintToString(reports);
    EXPECT_TRUE(Mentions(reports, "途中で終わった削除を取り消しました：01.mdb, 09.mdb, 17.mdb"))
        << ::testing::PrintToString(reports);
    EXPECT_FALSE(Mentions(reports, "取込")) << ::testing::PrintToString(reports);
    EXPECT_EQ(State(), Old());
    EXPECT_FALSE(fs::exists(Journal()));
}

// A run that comes back to a stock of a file after another stock of the same file (the day's
// bars of interleaved codes) is taken back stock by stock, whatever the order it wrote them in.
TEST_F(HistJournalTest, AKilledRunOfInterleavedStocksIsTakenBackWhole)
{
    const char* const codes[] = {"1301", "1302", "5001", "1301"};   // 1301 and 1302 share file 1
    {
        CHistDB db;
        int mode = HIST_ADD_ASK;
        for (int d = 1; d <= 20; ++d)
            db.AddNew(&mode, "", "1302", CDateTime(40000.0 + d), 50, 50, 50, 50, 10);
        db.CloseDB();
    }
    const auto rows = [this](int file, const char* code) {
        CDaoDatabase db;
        db.Open(m_folder.Hist(file), false, true);
        const std::vector<CJetValue> params{CJetValue(code)};
        return std::make_pair(db.QueryValue("SELECT count(*) FROM data WHERE code = ?", params).AsInt64(),
                              db.QueryValue("SELECT sum(valend) FROM data WHERE code = ?", params).AsDouble());
    };
    const auto before = std::make_tuple(rows(1, "1301"), rows(1, "1302"), rows(9, "5001"));
    KilledRun(2, [&codes](CHistDB& db, int& mode) {
        // 1301's second turn in each day adds a later day of its own.
        for (int d = 21; d <= 25; ++d)
            for (size_t i = 0; i < std::size(codes); ++i) {
                const double price = 200 + d;
                db.AddNew(&mode, "", codes[i], CDateTime(40000.0 + d + (i == 3 ? 10 : 0)), price, price, price,
                          price, 10);
            }
        for (const char* code : codes)
            db.AddNew(&mode, "", code, CDateTime(40005.0), 300, 300, 300, 300, 10);
    });
    ASSERT_NE(std::make_tuple(rows(1, "1301"), rows(1, "1302"), rows(9, "5001")), before);
    const std::vector<std::string> reports = Start();
    EXPECT_TRUE(Mentions(reports, "途中で終わった取込を取り消しました：01.mdb, 09.mdb"))
        << ::testing::PrintToString(reports);
    EXPECT_EQ(std::make_tuple(rows(1, "1301"), rows(1, "1302"), rows(9, "5001")), before);
    EXPECT_FALSE(fs::exists(Journal()));
}

// The files restored from a backup (which holds days the run added, at other values) after
// the run was killed: the journal does not belong to them, deletes nothing and is kept aside.
TEST_F(HistJournalTest, FilesRestoredFromABackupKeepEveryRestoredRow)
{
    const fs::path backup = m_folder.File("backup");
    Add(21, 30, 250);
    fs::create_directory(backup);
    for (int n : kFiles)
        fs::copy_file(m_folder.Hist(n), backup / fs::path(m_folder.Hist(n)).filename());
    ASSERT_TRUE(CHistDB().ExecuteForAll("DELETE FROM data WHERE \"date\" > 40020", false, false, nullptr));
    KilledRun(3);
    for (int n : kFiles) {
        for (const char* log : {"-wal", "-shm"})
            fs::remove(m_folder.Hist(n) + log);
        fs::copy_file(backup / fs::path(m_folder.Hist(n)).filename(), m_folder.Hist(n),
                      fs::copy_options::overwrite_existing);
    }
    const std::vector<std::string> reports = Start();
    EXPECT_EQ(State(), decltype(State())(3, {30, 100.0}));
    EXPECT_TRUE(Mentions(reports, "取込が途中で終わった可能性があります")) << ::testing::PrintToString(reports);
    EXPECT_FALSE(fs::exists(Journal()));
    EXPECT_TRUE(fs::exists(Journal() + ".mismatch"));
}

// A row changed after the run committed (by another program) is not the run's any more: the
// other rows are taken back, that row stays, and the journal is kept aside and reported.
TEST_F(HistJournalTest, ARowChangedSinceTheRunIsLeftAndReported)
{
    KilledRun(3);
    {
        CDaoDatabase db;
        db.Open(m_folder.Hist(9));
        db.Execute("UPDATE data SET valend = 777 WHERE \"date\" = 40025");
    }
    const std::vector<std::string> reports = Start();
    EXPECT_EQ(State(), decltype(State())({{20, 100.0}, {21, 100.0}, {20, 100.0}}));
    EXPECT_TRUE(Mentions(reports, "1行は取り消していません")) << ::testing::PrintToString(reports);
    EXPECT_TRUE(fs::exists(Journal() + ".mismatch"));
}

// A damaged journal is never applied and never deleted: it is kept aside under a name that
// says so, and the start says that an import may be half done and in which files it is (when
// the journal still tells its run).
TEST_F(HistJournalTest, ADamagedJournalIsKeptAsideAndReported)
{
    struct SCase {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* files;   // what the report names as the files holding the import
    };
    const SCase cases[] = {
        {"cut by one byte", [](std::string& b) { b.pop_back(); }, "取込を含むファイル：01.mdb, 09.mdb, 17.mdb"},
        {"cut in half", [](std::string& b) { b.resize(b.size() / 2); }, "取込を含むファイル：01.mdb, 09.mdb, 17.mdb"},
        {"emptied", [](std::string& b) { b.clear(); }, "取込を含むファイルは分かりません"},
        {"another version", [](std::string& b) { b[4] = '9'; }, "取込を含むファイル：01.mdb, 09.mdb, 17.mdb"},
        {"a changed byte", [](std::string& b) { b[b.size() / 2] ^= 0x10; },
         "取込を含むファイル：01.mdb, 09.mdb, 17.mdb"},
        {"a changed byte in the first step", [](std::string& b) { b[12] ^= 0x01; },
         "取込を含むファイル：01.mdb, 09.mdb, 17.mdb"},
        // The checksum ends 24 bytes before the end, where the record of failed commits begins.
        {"a changed byte of the last word summed", [](std::string& b) { b[b.size() - 24 - 9] ^= 0x01; },
         "取込を含むファイル：01.mdb, 09.mdb, 17.mdb"},
    };
    for (const SCase& c : cases) {
        KilledRun(3);
        std::string bytes;
        {
            std::ifstream in(Journal(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        c.damage(bytes);
        std::ofstream(Journal(), std::ios::binary | std::ios::trunc) << bytes;
        const std::vector<std::string> reports = Start();
        EXPECT_TRUE(Mentions(reports, "取込が途中で終わった可能性があります")) << c.name;
        EXPECT_TRUE(Mentions(reports, "~commit.journal.damaged")) << c.name;
        EXPECT_TRUE(Mentions(reports, c.files)) << c.name << ::testing::PrintToString(reports);
        EXPECT_FALSE(fs::exists(Journal())) << c.name;
        EXPECT_EQ(State(), New()) << c.name;
        // Back to the state before the run for the next case.
        for (const auto& entry : fs::directory_iterator(m_folder.File("HistDBJ")))
            if (entry.path().filename().string().rfind("~commit.journal.damaged", 0) == 0)
                fs::remove(entry.path());
        ASSERT_TRUE(CHistDB().ExecuteForAll("DELETE FROM data WHERE \"date\" > 40020", false, false, nullptr));
        Add(5, 5, 100, HIST_ADD_OVERWRITE_ALL);
        ASSERT_EQ(State(), Old());
    }
}

// A second program started while a commit runs finds its journal held and leaves it alone;
// the commit then ends whole.
TEST_F(HistJournalTest, ASecondProgramLeavesAJournalThatALiveCommitHolds)
{
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The commit stops after its first file until the parent lets it go on.
        std::atomic<bool> once{false};
        SetHistStepHook([&](const std::string& step) {
            if (step.rfind("commit:", 0) == 0 && step != "commit:journal" && !once.exchange(true)) {
                char c = 0;
                (void)!::write(toParent[1], "x", 1);
                (void)!::read(toChild[0], &c, 1);
            }
        });
        CHistDB db;
        int mode = HIST_ADD_OVERWRITE_ALL;
        for (const char* code : kCodes)
            for (int d = 21; d <= 30; ++d)
                db.AddNew(&mode, "", code, CDateTime(40000.0 + d), 200, 200, 200, 200, 10);
        for (const char* code : kCodes)
            db.AddNew(&mode, "", code, CDateTime(40005.0), 300, 300, 300, 300, 10);
        ::_exit(db.CloseDB() ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    ASSERT_TRUE(fs::exists(Journal()));
    EXPECT_TRUE(Start().empty());
    EXPECT_TRUE(fs::exists(Journal()));
    ASSERT_EQ(::write(toChild[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(Journal()));
    EXPECT_EQ(State(), New());
}

namespace {

// Where the writer of a run runs: this machine, another one that shares the folder (a process in
// PID, UTS and mount namespaces of its own, with a machine id of its own), another one of the same
// host name, or this one before a restart (another boot id).
enum class EWriterAt { Here, OtherMachine, SameNameMachine, BeforeRestart };

constexpr const char* kWriterHost = "zembrax-writer";

// A run in a child that stops once its first file has committed: there it tells the parent
// through the pipe `stopped` and waits until the pipe `goOn` closes (or is killed at once when
// `bKilled`). The parent gets the child's number, and keeps the other ends of the pipes.
pid_t StoppedRun(EWriterAt at, bool bKilled, int stopped[2], int goOn[2])
{
    const std::string host = at == EWriterAt::OtherMachine ? kWriterHost : zbtest::HostName();
    const pid_t pid = at == EWriterAt::Here            ? ::fork()
                      : at == EWriterAt::BeforeRestart ? zbtest::ForkOtherMachine(host, zbtest::kOtherBootId)
                                                       : zbtest::ForkOtherMachine(host, "", zbtest::kOtherMachineId);
    if (pid != 0) {
        ::close(stopped[1]);
        ::close(goOn[0]);
        return pid;
    }
    ::close(stopped[0]);
    ::close(goOn[1]);
    std::atomic<bool> once{false};
    SetHistStepHook([&](const std::string& step) {
        if (step.rfind("commit:", 0) != 0 || step == "commit:journal" || once.exchange(true))
            return;
        if (bKilled)
            ::raise(SIGKILL);
        char c = 0;
        (void)!::write(stopped[1], "x", 1);
        (void)!::read(goOn[0], &c, 1);
    });
    CHistDB db;
    int mode = HIST_ADD_OVERWRITE_ALL;
    for (const char* code : kCodes) {
        for (int d = 21; d <= 30; ++d)
            db.AddNew(&mode, "", code, CDateTime(40000.0 + d), 200, 200, 200, 200, 10);
        db.AddNew(&mode, "", code, CDateTime(40005.0), 300, 300, 300, 300, 10);
    }
    ::_exit(db.CloseDB() ? 0 : 1);
}

// A start on the machine of EWriterAt::OtherMachine after a restart: 0 when it took a journal
// back, 1 when not, 125 when the machine could not be stood for.
int StartOnWritersMachine()
{
    const pid_t pid = zbtest::ForkOtherMachine(kWriterHost, zbtest::kOtherBootId, zbtest::kOtherMachineId);
    if (pid == 0) {
        CHistDB db;
        const bool bMade = db.MakeHistDBJ();
        for (const std::string& report : db.m_arrReport)
            if (bMade && report.find("途中で終わった取込を取り消しました：") != std::string::npos)
                ::_exit(0);
        ::_exit(1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Where the file system keeps no locks, a journal says which program on which machine writes
// it: a start leaves alone a journal whose writer still runs here, and the run then ends whole; a
// journal written on another machine (told by its machine id, whatever its host name) is never
// taken back here, as this machine cannot see whether its writer has ended, even by a start that
// took the lock file over: the start says which machine and what to do, and a start on that
// machine after a restart takes it back. A journal whose writer has ended here, or ran on this
// machine before a restart, is taken back.
TEST_F(HistJournalTest, WithoutLocksAJournalWhoseWriterMayStillRunIsLeftAlone)
{
    const std::string whyNoMachine = zbtest::OtherMachineWhyNot();
    const struct {
        const char* name;
        EWriterAt at;
        bool bKilled;        // the writer is killed after its first file's commit, else it waits
        bool bLeft;          // the start leaves the journal alone
        const char* told;    // the machine the start names (none: it says nothing of a machine)
    } cases[] = {
        {"a live writer here", EWriterAt::Here, false, true, nullptr},
        {"a writer here that was killed", EWriterAt::Here, true, false, nullptr},
        {"a live writer on another machine", EWriterAt::OtherMachine, false, true, kWriterHost},
        {"a writer on another machine that was killed", EWriterAt::OtherMachine, true, true, kWriterHost},
        {"a live writer on another machine of the same host name", EWriterAt::SameNameMachine, false, true, ""},
        {"a writer on this machine before a restart", EWriterAt::BeforeRestart, true, false, nullptr},
    };
    zbtest::SetFlockError(ENOLCK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.at != EWriterAt::Here && !whyNoMachine.empty())
            continue;
        fs::remove(m_folder.File("ZembraxJ.lock"));
        int stopped[2], goOn[2];
        ASSERT_EQ(::pipe(stopped), 0);
        ASSERT_EQ(::pipe(goOn), 0);
        const pid_t writer = StoppedRun(c.at, c.bKilled, stopped, goOn);
        ASSERT_GT(writer, 0);
        int status = 0;
        if (c.bKilled) {
            EXPECT_EQ(::waitpid(writer, &status, 0), writer);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        } else {
            char x = 0;
            EXPECT_EQ(::read(stopped[0], &x, 1), 1);
        }
        ::close(stopped[0]);
        ASSERT_TRUE(fs::exists(Journal()));
        const auto stopped1 = State();
        const std::string told = c.told ? (*c.told ? c.told : zbtest::HostName()) : "";
        const auto expectLeftAndTold = [&](const std::vector<std::string>& reports) {
            EXPECT_TRUE(fs::exists(Journal()));
            EXPECT_EQ(State(), stopped1);
            if (told.empty()) {
                EXPECT_TRUE(reports.empty()) << ::testing::PrintToString(reports);
                return;
            }
            ASSERT_EQ(reports.size(), 1u) << ::testing::PrintToString(reports);
            EXPECT_TRUE(Mentions(reports, "取込の取り消しの記録 " + Journal() + " は、別のコンピュータ " + told))
                << reports[0];
            EXPECT_TRUE(Mentions(reports, "そのコンピュータでZembraxを起動してください。")) << reports[0];
        };
        if (c.bLeft) {
            expectLeftAndTold(Start());
        } else {
            const std::vector<std::string> reports = Start();
            EXPECT_TRUE(Mentions(reports, "途中で終わった取込を取り消しました："))
                << ::testing::PrintToString(reports);
            EXPECT_EQ(State(), Old());
        }
        ::close(goOn[1]);
        if (!c.bKilled) {
            // The writer goes on and ends its run whole.
            EXPECT_EQ(::waitpid(writer, &status, 0), writer);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_FALSE(fs::exists(Journal()));
            EXPECT_EQ(State(), New());
        } else if (c.bLeft) {
            // A start that took the lock file over (its own mark there) leaves it too; once that
            // start has ended (its mark cleared), the writer's machine takes it back as it starts
            // again.
            std::ofstream(m_folder.File("ZembraxJ.lock")) << CProcessMark::Own();
            expectLeftAndTold(Start());
            // Nor does a run here over several files split them: it stores nothing while the
            // journal is there, and every box it shows says, as the start does, which machine's
            // import is in the way and what to do, without a system error's words.
            m_ui.Clear();
            Add(31, 32, 400, HIST_ADD_OVERWRITE_ALL);
            EXPECT_EQ(State(), stopped1);
            EXPECT_TRUE(fs::exists(Journal()));
            const std::vector<std::string> shown = m_ui.Messages();
            EXPECT_FALSE(shown.empty());
            for (const std::string& text : shown) {
                EXPECT_TRUE(Mentions({text}, "別のコンピュータ " + told)) << text;
                EXPECT_TRUE(Mentions({text}, "そのコンピュータでZembraxを起動してください。")) << text;
                EXPECT_FALSE(Mentions({text}, CErrorReporter::SystemErrorText(EEXIST))) << text;
            }
            std::ofstream(m_folder.File("ZembraxJ.lock")).close();
            EXPECT_EQ(StartOnWritersMachine(), 0);
            EXPECT_FALSE(fs::exists(Journal()));
            EXPECT_EQ(State(), Old());
        }
        Add(1, 20, 100, HIST_ADD_OVERWRITE_ALL);
        CHistDB db;
        ASSERT_TRUE(db.ExecuteForAll("DELETE FROM data WHERE \"date\" > 40020", false, false, nullptr));
        ASSERT_TRUE(db.CloseDB());
        ASSERT_EQ(State(), Old());
    }
    zbtest::SetFlockError(0);
    if (!whyNoMachine.empty())
        GTEST_SKIP() << "the writers on another machine were not tried: " << whyNoMachine;
}

namespace {

// The checksum and the fingerprint of the earlier layouts: FNV-1a, a byte at a time.
uint64_t ByteFnv(uint64_t hash, const void* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    return hash;
}

uint64_t BytewisePrint(const CHistBar& bar)
{
    uint64_t hash = 14695981039346656037ull;
    for (double price : {bar.m_dOpen, bar.m_dHigh, bar.m_dLow, bar.m_dClose})
        hash = ByteFnv(hash, &price, sizeof price);
    hash = ByteFnv(hash, "V", 1);
    return ByteFnv(hash, &bar.m_nVolume, sizeof bar.m_nVolume);
}

} // namespace

// A journal that an earlier layout wrote (ZBHJ2: its head before the runs; ZBHJ3: its head after
// them; both summed and fingerprinted a byte at a time; ZBHJ4: as ZBHJ3, eight bytes at a time;
// none of them names its writer; ZBHJ5: as ZBHJ4 with its writer, without a record of failed
// commits) and a kill left is still taken back: the
// row the run deleted comes back, the one it overwrote gets its old values, the one it added
// goes, and a file the run never committed is left alone.
TEST_F(HistJournalTest, AJournalOfAnEarlierLayoutIsTakenBack)
{
    const auto stamp = [&](int n) {
        CDaoDatabase db;
        db.Open(m_folder.Hist(n));
        return CHistJournal::StampOf(db);
    };
    for (const char version : {'2', '3', '4', '5'}) {
        const bool bHeadFirst = version == '2';
        const bool bWordSum = version >= '4';
        const auto print = [&](const CHistBar& bar) {
            return bWordSum ? CHistJournal::RowPrint(bar) : BytewisePrint(bar);
        };
        const int32_t before9 = stamp(9), before1 = stamp(1);
        const int32_t run = before9 == 77 || before1 == 77 ? 78 : 77;
        CHistBar old{100, 100, 100, 100, 10};
        CHistBar over{300, 300, 300, 300, 10};
        CHistBar added{200, 200, 200, 200, 10};
        {
            CDaoDatabase db;
            db.Open(m_folder.Hist(9));
            db.Execute("DELETE FROM data WHERE \"date\" = 40003");
            db.Execute(
                "UPDATE data SET valend = 300, valstart = 300, valhight = 300, vallow = 300 WHERE \"date\" = 40005");
            db.Execute("INSERT INTO data VALUES('5001', 40021, 200, 200, 200, 200, 10)");
            CHistJournal::Stamp(db, run);
        }
        std::string bytes = std::string("ZBHJ") + version + std::string(3, '\0');
        const auto put = [&](const auto& value) {
            bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
        };
        const auto putBar = [&](const CHistBar& bar) {
            for (double price : {bar.m_dOpen, bar.m_dHigh, bar.m_dLow, bar.m_dClose})
                put(price);
            put(uint8_t(0));
            put(bar.m_nVolume);
        };
        const auto putHead = [&] {
            put(run);
            put(uint32_t(19));
            put(uint32_t(2));
            for (auto [n, before] : {std::pair<uint32_t, int32_t>{1, before1}, {9, before9}}) {
                put(n);
                put(before);
            }
        };
        if (bHeadFirst)
            putHead();
        else
            put(run);
        if (version == '5')
            put(uint32_t(0));   // a writer without a mark
        put(uint32_t(9));
        put(uint32_t(4));
        bytes += "5001";
        put(uint32_t(3));
        put(40003.0), put(uint8_t(CHistJournal::EKind::Deleted)), putBar(old);
        put(40005.0), put(uint8_t(CHistJournal::EKind::Overwritten)), put(print(over)), putBar(old);
        put(40021.0), put(uint8_t(CHistJournal::EKind::Added)), put(print(added));
        const uint64_t headAt = bytes.size();
        if (!bHeadFirst)
            putHead();
        bytes += std::string("ZBHJEND\0", 8);
        if (!bHeadFirst)
            put(headAt);
        put(uint64_t(3));
        put(bWordSum ? CHistJournalWriter::Sum(CHistJournalWriter::kSumBasis, bytes.data(), bytes.size())
                     : ByteFnv(14695981039346656037ull, bytes.data(), bytes.size()));
        std::ofstream(Journal(), std::ios::binary) << bytes;
        ASSERT_EQ(State()[1], std::make_pair(int64_t(20), 300.0)) << version;

        const std::vector<std::string> reports = Start();
        EXPECT_EQ(reports.size(), 1u) << version << ::testing::PrintToString(reports);
        EXPECT_TRUE(Mentions(reports, "途中で終わった取込を取り消しました：09.mdb"))
            << version << ::testing::PrintToString(reports);
        EXPECT_EQ(State(), Old()) << version;
        EXPECT_FALSE(fs::exists(Journal())) << version;
        CDaoDatabase db;
        db.Open(m_folder.Hist(9), false, true);
        EXPECT_EQ(db.QueryValue("SELECT count(*) FROM data WHERE \"date\" = 40003 AND sell = 10").AsInt64(), 1)
            << version;
        EXPECT_EQ(CHistJournal::StampOf(db), before9) << version;
    }
}

// The journal records which files' commits may have failed and stayed in their logs, which the
// next start clears: every file it names when it is written (none of their commits is known to be
// whole yet), only the files whose commits failed once the commits ended, and every file where
// that record was cut short (as by a crash while it changed); a journal of the
// layout before, without the record, counts every file it names (AJournalOfAnEarlierLayout...).
TEST_F(HistJournalTest, TheJournalRecordsWhichFilesCommitsFailed)
{
    const struct {
        const char* what;
        bool bEnded;                       // the commits ended: the record is narrowed to `failed`
        std::vector<unsigned> failed;      // the files whose commits failed
        bool bCutShort;                    // the record's second half is left as it was
        std::vector<unsigned> expected;    // of the files the journal names
    } cases[] = {
        {"the commits not ended", false, {}, false, {1, 9, 17}},
        {"none failed", true, {}, false, {}},
        {"file 09 failed", true, {9}, false, {9}},
        {"files 01 and 17 failed", true, {1, 17}, false, {1, 17}},
        {"the record cut short", true, {9}, true, {1, 9, 17}},
    };
    const CHistBar bar{1, 1, 1, 1, 10};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHistJournal journal(m_folder.File("HistDBJ"), 19, m_folder.File("ZembraxJ.lock"));
        for (int k = 0; k < 3; ++k)
            journal.NoteInsert(unsigned(kFiles[k]), kCodes[k], 40100.0, bar);
        journal.Write({1, 9, 17}, std::vector<int32_t>(19, 0));
        if (c.bEnded)
            journal.NoteFailedCommits(c.failed);
        if (c.bCutShort) {
            // The complement at the journal's end still says that no file failed.
            const uint64_t none = ~uint64_t(0);
            const int fd = ::open(Journal().c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::pwrite(fd, &none, sizeof none, off_t(fs::file_size(Journal()) - sizeof none)), ssize_t(sizeof none));
            ::close(fd);
        }
        CHistJournal::SContent content;
        std::string why;
        ASSERT_EQ(journal.Find(content, why), CHistJournal::EFound::Read) << why;
        std::vector<unsigned> failed;
        for (int n : kFiles)
            if (content.m_failed.at(unsigned(n)))
                failed.push_back(unsigned(n));
        EXPECT_EQ(failed, c.expected);
        journal.Remove();
    }
}

// Objects in place of the journal: reported by name, never followed, blocked on, written
// through or thrown out of the start; a commit over several files that cannot have its
// journal keeps every file as it was.
TEST_F(HistJournalTest, ObjectsAtTheJournalPathsAreReportedNotUsed)
{
    const std::string victim = m_folder.File("victim");
    std::ofstream(victim) << "precious";
    struct SCase {
        const char* name;
        std::string path;
        std::function<void(const std::string&)> make;
        bool startReports;   // the start names it
        bool commits;        // a run still commits (the object was only a stale temporary name)
    };
    const auto folder = [](const std::string& p) { fs::create_directory(p); };
    const auto fifo = [](const std::string& p) { ::mkfifo(p.c_str(), 0600); };
    const auto hardLink = [&](const std::string& p) { fs::create_hard_link(victim, p); };
    const auto symLink = [&](const std::string& p) { fs::create_symlink(victim, p); };
    const std::string fresh = Journal() + ".new";
    const SCase cases[] = {
        {"folder at the journal", Journal(), folder, true, false},
        {"FIFO at the journal", Journal(), fifo, true, false},
        {"hard link at the journal", Journal(), hardLink, true, false},
        {"link at the journal", Journal(), symLink, true, false},
        {"folder at the new journal", fresh, folder, false, false},
        {"FIFO at the new journal", fresh, fifo, false, true},
        {"hard link at the new journal", fresh, hardLink, false, true},
        {"link at the new journal", fresh, symLink, false, true},
    };
    ::alarm(60);   // a start or commit that blocks on a FIFO ends the test
    for (const SCase& c : cases) {
        c.make(c.path);
        const std::vector<std::string> reports = Start();
        EXPECT_EQ(Mentions(reports, c.path), c.startReports) << c.name << ::testing::PrintToString(reports);
        CHistDB db;
        int mode = HIST_ADD_ASK;
        for (const char* code : kCodes)
            db.AddNew(&mode, "", code, CDateTime(40031.0), 1, 1, 1, 1, 1);
        EXPECT_EQ(db.CloseDB(), c.commits) << c.name;
        if (!c.commits) {
            EXPECT_TRUE(Mentions(db.m_arrReport, c.path)) << c.name << ::testing::PrintToString(db.m_arrReport);
        }
        EXPECT_EQ(State()[0].first, c.commits ? 21 : 20) << c.name;
        EXPECT_EQ(State()[2].first, c.commits ? 21 : 20) << c.name;
        std::string text;
        std::getline(std::ifstream(victim), text);
        EXPECT_EQ(text, "precious") << c.name;
        std::error_code ec;
        fs::remove(c.path, ec);
        ASSERT_TRUE(CHistDB().ExecuteForAll("DELETE FROM data WHERE \"date\" > 40020", false, false, nullptr));
    }
    ::alarm(0);
}

// The journal's checksum sums eight bytes at a time while the writer's buffer goes to the
// file in pieces: pieces that cross the buffer's end at every offset within a word, small and
// larger than the buffer, give a file of exactly the bytes put, ending in the checksum of all
// of them.
TEST(HistJournalWriter, PiecesAcrossTheBufferAreWrittenAndSummedWhole)
{
    CHistTestFolder folder;
    const std::string path = folder.File("journal");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    std::string put;
    {
        CHistJournalWriter out(fd, path);
        const auto piece = [&](size_t size, bool bRoom) {
            std::string bytes(size, '\0');
            for (size_t i = 0; i < size; ++i)
                bytes[i] = char((put.size() + i) * 131 % 251);
            if (bRoom)
                std::memcpy(out.Room(size), bytes.data(), size);
            else
                out.Bytes(bytes.data(), size);
            put += bytes;
        };
        for (size_t k = 0; put.size() < (size_t(5) << 20); ++k)
            piece(1 + k % 23, k % 2 == 0);
        piece(size_t(3) << 20, false);
        piece(5, true);
        EXPECT_EQ(out.Tell(), put.size());
        out.Finish();
    }
    ::close(fd);
    std::string file;
    {
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_EQ(file.size(), put.size() + sizeof(uint64_t));
    EXPECT_TRUE(file.compare(0, put.size(), put) == 0);
    uint64_t sum = 0;
    std::memcpy(&sum, file.data() + put.size(), sizeof sum);
    EXPECT_EQ(sum, CHistJournalWriter::Sum(CHistJournalWriter::kSumBasis, put.data(), put.size()));
}
