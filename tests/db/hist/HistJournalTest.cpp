// The take-back journal of a commit over several files: what it belongs to, a damaged one, one
// that a live commit holds, and objects in place of its files.
#include "EarlierJournal.h"
#include "HistTestFolder.h"

#include "db/hist/HistDB.h"
#include "db/hist/HistJournal.h"
#include "db/hist/HistJournalWriter.h"
#include "db/hist/HistStep.h"
#include "platform/ProcessMark.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "support/FlockFaults.h"
#include "support/LinkFaults.h"
#include "support/OtherMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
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

    // (rows, close of day 5) of every stock, each file read in one statement: one transaction,
    // while a writer may still commit.
    std::vector<std::pair<int64_t, double>> State() const
    {
        std::vector<std::pair<int64_t, double>> state;
        for (size_t i = 0; i < 3; ++i) {
            CDaoDatabase db;
            db.Open(m_folder.Hist(kFiles[i]), false, true);
            CJetStatement st = db.Prepare("SELECT (SELECT count(*) FROM data),"
                                          " (SELECT valend FROM data WHERE \"date\" = 40005)");
            EXPECT_TRUE(st.Step());
            state.emplace_back(st.GetInt64(0), st.GetDouble(1));
        }
        return state;
    }
    static std::vector<std::pair<int64_t, double>> Old() { return {3, {20, 100.0}}; }
    static std::vector<std::pair<int64_t, double>> New() { return {3, {30, 300.0}}; }

    // The files whose state is no longer `before`'s, named as a report lists them.
    std::string FilesChangedSince(const std::vector<std::pair<int64_t, double>>& before) const
    {
        const auto now = State();
        std::string files;
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != before[i])
                files += (files.empty() ? "" : ", ") + std::string(kFiles[i] < 10 ? "0" : "") +
                         std::to_string(kFiles[i]) + ".mdb";
        return files;
    }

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

    void TryWriter(const struct SWriterCase& c);
    // The start's question on another machine's journal, naming `machine`.
    void ExpectQuestion(const std::string& text, const std::string& machine, bool bSharedId);
    void ExpectRunsRefused();
    // Back to days 1-20 at 100 and no lock file.
    void ResetToOld();

    CHistTestFolder m_folder;
    // This machine's record of its boots, which a clone's disk does not share.
    zbtest::CBootRecordHere m_boots{m_folder.File("")};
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
        EXPECT_EQ(std::string(tag, sizeof tag), "ZBHJ7") << commits;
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

// A journal of this build's layout that an earlier build kept aside as damaged (that build knew
// no such layout, so it left the killed run's files as they were, some with the run and some
// without): the start takes the run back as any unfinished run, the latest first when there are
// several (a later run's journal left at its name before them), and says so in a box that names
// the journal kept aside, the files the run was in and what to do. A journal kept aside because
// it is damaged indeed stays as it is, unsaid.
TEST_F(HistJournalTest, AJournalAnEarlierBuildKeptAsideIsTakenBackAndTold)
{
    const auto secondRun = [](CHistDB& db, int& mode) {
        for (const char* code : kCodes) {
            for (int d = 21; d <= 25; ++d)
                db.AddNew(&mode, "", code, CDateTime(40000.0 + d), 400, 400, 400, 400, 10);
            db.AddNew(&mode, "", code, CDateTime(40005.0), 500, 500, 500, 500, 10);
        }
    };
    const struct {
        const char* name;
        int commits;                  // the files the first run committed before its kill
        const char* kept;             // the name the earlier build gave its journal
        const char* second;           // a second run, killed too after the first was kept aside,
                                      // its journal kept aside under this name ("": left)
        bool bDamaged;                // the journal kept aside is damaged indeed
    } cases[] = {
        {"every file committed", 3, ".damaged", nullptr, false},
        {"one file committed, kept beside an earlier one", 1, ".damaged.2", nullptr, false},
        {"two runs kept aside, the later one in the earlier's files", 3, ".damaged", ".damaged.3", false},
        {"a later run's journal left in the kept one's files", 3, ".damaged", "", false},
        {"damaged indeed", 3, ".damaged", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KilledRun(c.commits);
        // The box names the files the run got into. The files commit side by side: by the kill
        // at the first commit, the others may have committed too.
        const std::string files = FilesChangedSince(Old());
        ASSERT_GE(std::count(files.begin(), files.end(), ',') + 1, c.commits) << files;
        const std::string kept = Journal() + c.kept;
        fs::rename(Journal(), kept);
        // A journal kept aside before, unreadable to every build: it stays.
        const std::string unreadable = Journal() + ".damaged";
        if (kept != unreadable)
            std::ofstream(unreadable, std::ios::binary) << "ZBHJ9 unreadable";
        if (c.bDamaged)
            fs::resize_file(kept, fs::file_size(kept) - 1);
        const std::string laterKept = Journal() + (c.second ? c.second : "");
        if (c.second) {
            KilledRun(3, secondRun);
            fs::rename(Journal(), laterKept);
        }
        const auto killed = State();
        ASSERT_NE(killed, Old());
        m_ui.Clear();
        const std::vector<std::string> reports = Start();
        const std::vector<std::string> boxes = m_ui.Messages();
        EXPECT_FALSE(fs::exists(Journal()));
        if (c.bDamaged) {
            EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
            EXPECT_EQ(State(), killed);
            EXPECT_TRUE(fs::exists(kept));
        } else {
            const bool bTwoKept = c.second && *c.second;
            ASSERT_EQ(boxes.size(), bTwoKept ? 2u : 1u) << ::testing::PrintToString(boxes);
            // The later run's journal is told (and taken back) first.
            const std::string& box = boxes.back();
            EXPECT_TRUE(Mentions({box}, "以前のバージョンのZembraxが、読めない記録として残した取込の取り消しの記録がありました：" +
                                            kept))
                << box;
            EXPECT_TRUE(Mentions({box}, "その取込が書き込まれていたファイル：" + files)) << box;
            EXPECT_TRUE(Mentions({box}, "その取込を取り消し、履歴を取込の前に戻しました。")) << box;
            EXPECT_TRUE(Mentions({box}, "その取込が必要なら、もう一度実行してください。")) << box;
            if (bTwoKept) {
                EXPECT_TRUE(Mentions({boxes[0]}, laterKept)) << boxes[0];
            }
            EXPECT_TRUE(Mentions(reports, "途中で終わった取込を取り消しました：")) << ::testing::PrintToString(reports);
            EXPECT_EQ(State(), Old());
            EXPECT_FALSE(fs::exists(kept));
            EXPECT_FALSE(fs::exists(laterKept)) << laterKept;
            EXPECT_FALSE(fs::exists(Journal() + ".mismatch"));
        }
        if (kept != unreadable) {
            EXPECT_TRUE(fs::exists(unreadable));
        }
        // A later start finds nothing more to tell.
        m_ui.Clear();
        Start();
        EXPECT_TRUE(m_ui.Messages().empty()) << ::testing::PrintToString(m_ui.Messages());
        for (const auto& entry : fs::directory_iterator(m_folder.File("HistDBJ")))
            if (entry.path().filename().string().rfind("~commit.journal.", 0) == 0)
                fs::remove(entry.path());
        ResetToOld();
    }
}

// Where the file system refuses links and knows no rename that replaces nothing (a virtual
// machine's shared folder), a journal kept aside whole goes back all the same and is taken back;
// so is one whose way back a kill cut short, once the half made at the journal's name is kept
// aside as damaged.
TEST_F(HistJournalTest, AJournalKeptAsideGoesBackWhereTheFileSystemHasNoLinks)
{
    const struct {
        const char* name;
        bool bHalfBack;   // the journal's name holds the first half of the one kept aside
    } cases[] = {{"kept aside whole", false}, {"its way back cut short", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KilledRun(3);
        const std::string kept = Journal() + ".damaged";
        fs::copy_file(Journal(), kept);
        if (c.bHalfBack)
            fs::resize_file(Journal(), fs::file_size(Journal()) / 2);
        else
            fs::remove(Journal());
        m_ui.Clear();
        zbtest::RefuseLinks(true);
        const std::vector<std::string> reports = Start();
        zbtest::RefuseLinks(false);
        // The half is told first, as any damaged journal.
        const std::vector<std::string> boxes = m_ui.Messages();
        ASSERT_EQ(boxes.size(), c.bHalfBack ? 2u : 1u) << ::testing::PrintToString(boxes);
        EXPECT_TRUE(Mentions({boxes.back()}, "その取込を取り消し、履歴を取込の前に戻しました。")) << boxes.back();
        EXPECT_EQ(State(), Old());
        EXPECT_FALSE(fs::exists(Journal()));
        EXPECT_FALSE(fs::exists(kept));
        EXPECT_EQ(fs::exists(kept + ".2"), c.bHalfBack);
        EXPECT_EQ(Mentions(reports, "取り消しの記録が読めません"), c.bHalfBack) << ::testing::PrintToString(reports);
        for (const auto& entry : fs::directory_iterator(m_folder.File("HistDBJ")))
            if (entry.path().filename().string().rfind("~commit.journal.", 0) == 0)
                fs::remove(entry.path());
        ResetToOld();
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
// host name, a clone of this machine (this one's machine id, another boot id, a disk of its own)
// of another host name or of this one's, or this machine in a boot before this one (its disk and
// record of boots), under this host name or another.
enum class EWriterAt { Here, OtherMachine, SameNameMachine, CloneOtherName, CloneSameName, BeforeRestart, Renamed };

constexpr const char* kWriterHost = "zembrax-writer";
constexpr const char* kCloneHost = "zembrax-clone";
constexpr const char* kRenamedHost = "zembrax-renamed";

// Like fork, the child running where `at` says.
pid_t ForkWriter(EWriterAt at)
{
    switch (at) {
    case EWriterAt::Here: return ::fork();
    case EWriterAt::OtherMachine: return zbtest::ForkOtherMachine(kWriterHost, "", zbtest::kOtherMachineId);
    case EWriterAt::SameNameMachine:
        return zbtest::ForkOtherMachine(zbtest::HostName(), "", zbtest::kOtherMachineId);
    case EWriterAt::CloneOtherName: return zbtest::ForkOtherMachine(kCloneHost, zbtest::kOtherBootId);
    case EWriterAt::CloneSameName: return zbtest::ForkOtherMachine(zbtest::HostName(), zbtest::kOtherBootId);
    case EWriterAt::BeforeRestart: return zbtest::ForkAfterRestart(zbtest::HostName());
    case EWriterAt::Renamed: return zbtest::ForkAfterRestart(kRenamedHost);
    }
    return -1;
}

// A run in a child that started as the program starts (its mark in the lock file) and stops once
// its first file has committed: there it tells the parent through the pipe `stopped` and waits
// until the pipe `goOn` closes (or is killed at once when `bKilled`). The run's other files may
// still commit meanwhile. The parent gets the child's number, and keeps the other ends of the pipes.
pid_t StoppedRun(EWriterAt at, bool bKilled, int stopped[2], int goOn[2], const std::string& folder)
{
    const pid_t pid = ForkWriter(at);
    if (pid != 0) {
        ::close(stopped[1]);
        ::close(goOn[0]);
        return pid;
    }
    ::close(stopped[0]);
    ::close(goOn[1]);
    // As a start without locks takes the lock file.
    std::ofstream(folder + "ZembraxJ.lock") << CProcessMark::Own();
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

// A run killed inside its commit, where `at` says: true once it is gone and left its journal.
bool RunKilledInItsCommit(EWriterAt at, const std::string& folder)
{
    int stopped[2], goOn[2];
    if (::pipe(stopped) != 0 || ::pipe(goOn) != 0)
        return false;
    const pid_t writer = StoppedRun(at, true, stopped, goOn, folder);
    const bool bGone = writer > 0 && ::waitpid(writer, nullptr, 0) == writer;
    ::close(stopped[0]);
    ::close(goOn[1]);
    return bGone && fs::exists(folder + "HistDBJ/~commit.journal");
}

// A start of this machine after a restart (another boot, begun after everything on the folder was
// written): 0 when it took a journal back, 1 when not, 125 when it could not be stood for.
int StartAfterRestart()
{
    const pid_t pid = zbtest::ForkAfterRestart(zbtest::HostName());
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

// What a start without locks does with a live writer's journal.
enum class EStart { LeavesIt, TakesItBack, AsksAndLeavesIt };

struct SWriterCase {
    const char* name;
    EWriterAt at;
    bool bKilled;         // the writer is killed after its first file's commit, else it waits
    bool bLockTaken;      // this start took the lock file over (the writer's mark is gone)
    EStart start;
    std::string asked;    // the machine the question names
};

} // namespace

// Runs one writer's case: the start, what it leaves, and the writer's end.
void HistJournalTest::TryWriter(const SWriterCase& c)
{
    int stopped[2], goOn[2];
    ASSERT_EQ(::pipe(stopped), 0);
    ASSERT_EQ(::pipe(goOn), 0);
    const std::string lockFile = m_folder.File("ZembraxJ.lock");
    const pid_t writer = StoppedRun(c.at, c.bKilled, stopped, goOn, m_folder.File(""));
    ASSERT_GT(writer, 0);
    int status = 0;
    if (c.bKilled) {
        EXPECT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    } else {
        char x = 0;
        ASSERT_EQ(::read(stopped[0], &x, 1), 1);
    }
    ::close(stopped[0]);
    ASSERT_TRUE(fs::exists(Journal()));
    // A clone's files may say that they were written before this machine's boot began: the
    // clone started first.
    if (c.at == EWriterAt::CloneOtherName || c.at == EWriterAt::CloneSameName) {
        zbtest::SetWritten(Journal(), true);
        zbtest::SetWritten(lockFile, true);
    }
    if (c.bLockTaken)
        std::ofstream(lockFile) << CProcessMark::Own();
    const auto stopped1 = State();
    m_ui.Clear();
    const std::vector<std::string> reports = Start();
    const std::vector<std::string> asked = m_ui.Messages();
    if (c.start == EStart::TakesItBack) {
        EXPECT_TRUE(Mentions(reports, "途中で終わった取込を取り消しました：")) << ::testing::PrintToString(reports);
        EXPECT_EQ(State(), Old());
    } else {
        EXPECT_TRUE(fs::exists(Journal()));
        // The stopped run cannot take a file's commit back: a file that held it still does.
        const auto now = State();
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(stopped1[i] != New()[i] || now[i] == New()[i]) << i;
        EXPECT_NE(stopped1, Old());
    }
    EXPECT_EQ(asked.size(), c.start == EStart::AsksAndLeavesIt ? 1u : 0u) << ::testing::PrintToString(asked);
    if (!c.asked.empty() && !asked.empty())
        ExpectQuestion(asked[0], c.asked, c.at == EWriterAt::CloneOtherName || c.at == EWriterAt::CloneSameName);
    ::close(goOn[1]);
    if (!c.bKilled) {
        // The writer goes on and ends its run whole.
        EXPECT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_FALSE(fs::exists(Journal()));
        EXPECT_EQ(State(), New());
    }
}

void HistJournalTest::ExpectQuestion(const std::string& text, const std::string& machine, bool bSharedId)
{
    EXPECT_TRUE(Mentions({text}, "取込の取り消しの記録 " + Journal() + " が残っています。")) << text;
    EXPECT_TRUE(Mentions({text}, "別のコンピュータ " + machine + " のZembraxが ")) << text;
    EXPECT_TRUE(Mentions({text}, "そのコンピュータでZembraxがもう動いていないときだけ、［はい］を押してください。")) << text;
    EXPECT_EQ(Mentions({text}, "systemd-machine-id-setup"), bSharedId) << text;
}

void HistJournalTest::ResetToOld()
{
    Add(1, 20, 100, HIST_ADD_OVERWRITE_ALL);
    CHistDB db;
    ASSERT_TRUE(db.ExecuteForAll("DELETE FROM data WHERE \"date\" > 40020", false, false, nullptr));
    ASSERT_TRUE(db.CloseDB());
    ASSERT_EQ(State(), Old());
    fs::remove(m_folder.File("ZembraxJ.lock"));
}

// Where the file system keeps no locks, a journal says which program on which machine writes it,
// and the lock file which copy of the program runs on the folder: a start leaves alone a journal
// whose writer still runs here or whose machine the lock file names (a clone of this machine too,
// which shares its machine id), and the run then ends whole. A journal written on another machine
// (told by its machine id, whatever its host name, or a clone: this machine's id and another boot,
// of another host name or written clearly after this boot began) whose mark the lock file no
// longer holds is taken back only when the user says that machine no longer runs the program: the
// start asks, naming it. A journal whose writer has ended here is taken back.
TEST_F(HistJournalTest, WithoutLocksAJournalWhoseWriterMayStillRunIsLeftAlone)
{
    const std::string whyNoMachine = zbtest::OtherMachineWhyNot();
    const std::string host = zbtest::HostName();
    const SWriterCase cases[] = {
        {"a live writer here", EWriterAt::Here, false, false, EStart::LeavesIt, ""},
        {"a writer here that was killed", EWriterAt::Here, true, true, EStart::TakesItBack, ""},
        {"a live writer on another machine", EWriterAt::OtherMachine, false, false, EStart::LeavesIt, ""},
        {"a live writer on another machine, its mark gone", EWriterAt::OtherMachine, false, true,
         EStart::AsksAndLeavesIt, kWriterHost},
        {"a live writer on another machine of the same host name, its mark gone", EWriterAt::SameNameMachine,
         false, true, EStart::AsksAndLeavesIt, host + "（同じ名前の別のコンピュータ）"},
        {"a live writer on a clone of another host name", EWriterAt::CloneOtherName, false, false,
         EStart::LeavesIt, ""},
        {"a live writer on a clone of another host name, its mark gone", EWriterAt::CloneOtherName, false, true,
         EStart::AsksAndLeavesIt, std::string(kCloneHost) + "（マシンIDが同じ別のコンピュータ）"},
        {"a live writer on a clone of the same host name", EWriterAt::CloneSameName, false, false,
         EStart::LeavesIt, ""},
        {"a live writer on a clone of the same host name, its mark gone", EWriterAt::CloneSameName, false, true,
         EStart::AsksAndLeavesIt, host + "（同じ名前でマシンIDも同じ別のコンピュータ）"},
    };
    zbtest::SetFlockError(ENOLCK);
    for (const SWriterCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.at != EWriterAt::Here && !whyNoMachine.empty())
            continue;
        TryWriter(c);
        ResetToOld();
    }
    zbtest::SetFlockError(0);
    if (!whyNoMachine.empty())
        GTEST_SKIP() << "the writers on another machine were not tried: " << whyNoMachine;
}

// This machine after a restart (a boot that began after the journal and the lock file were
// written) takes back the journal its run left before the restart, its mark still in the lock file.
TEST_F(HistJournalTest, WithoutLocksThisMachineAfterARestartTakesItsJournalBack)
{
    if (const std::string why = zbtest::OtherMachineWhyNot(); !why.empty())
        GTEST_SKIP() << why;
    zbtest::SetFlockError(ENOLCK);
    ASSERT_TRUE(RunKilledInItsCommit(EWriterAt::Here, m_folder.File("")));
    std::string mark;
    std::getline(std::ifstream(m_folder.File("ZembraxJ.lock")), mark);
    EXPECT_FALSE(CProcessMark::PidOf(mark + "\n").empty()) << mark;
    EXPECT_EQ(StartAfterRestart(), 0);
    EXPECT_FALSE(fs::exists(Journal()));
    EXPECT_EQ(State(), Old());
    zbtest::SetFlockError(0);
}

namespace {

struct SRestartCase {
    const char* name;
    EWriterAt at;            // this machine in a boot before this one
    long long nAhead;        // seconds after this boot began that its clock gave its files (0: as written)
    bool bRecordRemoved;     // this machine's record of boots is removed before the start
};

} // namespace

// This machine killed inside a run, then restarted: its journal and its mark in the lock file
// written by a clock that ran ahead (10 minutes, 9 hours after this boot began) or under the host
// name the machine had before. The record of boots holds that boot: the start takes the run back
// without a question. With the record removed, the start cannot tell this machine before a restart
// from a clone: while the lock file holds that mark it leaves the journal alone; once this start
// holds the lock file it asks, saying why and without a clone's advice, and No leaves the journal.
TEST_F(HistJournalTest, WithoutLocksThisMachinesJournalFromBeforeARestartIsTakenBackOrAsked)
{
    if (const std::string why = zbtest::OtherMachineWhyNot(); !why.empty())
        GTEST_SKIP() << why;
    const SRestartCase cases[] = {
        {"its clock 10 minutes ahead", EWriterAt::BeforeRestart, 10 * 60, false},
        {"its clock 9 hours ahead", EWriterAt::BeforeRestart, 9 * 3600, false},
        {"renamed since", EWriterAt::Renamed, 0, false},
        {"renamed since, its clock 9 hours ahead", EWriterAt::Renamed, 9 * 3600, false},
        {"the record removed", EWriterAt::BeforeRestart, 0, true},
    };
    zbtest::SetFlockError(ENOLCK);
    const std::string lockFile = m_folder.File("ZembraxJ.lock");
    for (const SRestartCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RunKilledInItsCommit(c.at, m_folder.File("")));
        if (c.nAhead > 0) {
            zbtest::SetWrittenAfterBoot(Journal(), c.nAhead);
            zbtest::SetWrittenAfterBoot(lockFile, c.nAhead);
        }
        if (c.bRecordRemoved)
            fs::remove(m_boots.Path());
        const auto killed = State();
        m_ui.Clear();
        std::vector<std::string> reports = Start();
        if (c.bRecordRemoved) {
            EXPECT_TRUE(m_ui.Messages().empty()) << ::testing::PrintToString(m_ui.Messages());
            EXPECT_EQ(State(), killed);
            std::ofstream(lockFile) << CProcessMark::Own();
            reports = Start();
            ASSERT_EQ(m_ui.Messages().size(), 1u);
            const std::string question = m_ui.Messages()[0];
            EXPECT_TRUE(Mentions({question}, "コンピュータ " + zbtest::HostName() +
                                                 "（このコンピュータの再起動前か、マシンIDが同じ別のコンピュータ） のZembraxが "))
                << question;
            EXPECT_TRUE(Mentions({question}, CProcessMark::UnplacedText())) << question;
            EXPECT_TRUE(Mentions({question}, m_boots.Path())) << question;
            EXPECT_FALSE(Mentions({question}, "systemd-machine-id-setup")) << question;
            EXPECT_EQ(State(), killed);
            EXPECT_TRUE(fs::exists(Journal()));
            fs::remove(Journal());
        } else {
            EXPECT_TRUE(m_ui.Messages().empty()) << ::testing::PrintToString(m_ui.Messages());
            EXPECT_TRUE(Mentions(reports, "途中で終わった取込を取り消しました：")) << ::testing::PrintToString(reports);
            EXPECT_EQ(State(), Old());
            EXPECT_FALSE(fs::exists(Journal()));
        }
        ResetToOld();
        zbtest::CBootRecordHere(m_folder.File(""));   // this machine's record as it was
    }
    zbtest::SetFlockError(0);
}

// Another machine killed inside a run (an old laptop that died), its mark gone from the lock file
// (the user deleted it, and this start holds it): the start asks once, naming the machine and when
// its import began. No: the journal and the files stay; a run here over several files, an import
// or a deletion, stores nothing and says in plain words why and that the next start asks again
// (no promise of a take-back at the next start, no system error's words), and the next start
// asks again. Yes: the run is taken back as this machine's own.
TEST_F(HistJournalTest, WithoutLocksAGoneMachinesJournalIsTakenBackWhenTheUserSaysSo)
{
    if (const std::string why = zbtest::OtherMachineWhyNot(); !why.empty())
        GTEST_SKIP() << why;
    zbtest::SetFlockError(ENOLCK);
    ASSERT_TRUE(RunKilledInItsCommit(EWriterAt::OtherMachine, m_folder.File("")));
    std::ofstream(m_folder.File("ZembraxJ.lock")) << CProcessMark::Own();
    const auto killed = State();
    ASSERT_NE(killed, Old());
    for (int start = 0; start < 2; ++start) {
        m_ui.Clear();
        Start();
        ASSERT_EQ(m_ui.Messages().size(), 1u) << start;
        ExpectQuestion(m_ui.Messages()[0], kWriterHost, false);
        EXPECT_EQ(State(), killed);
        ExpectRunsRefused();
        EXPECT_EQ(State(), killed);
        EXPECT_TRUE(fs::exists(Journal()));
    }
    m_ui.Clear();
    m_ui.QueueAnswer(IDYES);
    const std::vector<std::string> reports = Start();
    EXPECT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_TRUE(Mentions(reports, "途中で終わった取込を取り消しました：")) << ::testing::PrintToString(reports);
    EXPECT_EQ(State(), Old());
    EXPECT_FALSE(fs::exists(Journal()));
    zbtest::SetFlockError(0);
}

// A run over several files while another machine's journal waits: an import and a deletion store
// nothing, and what they say names the wait and the next start's question.
void HistJournalTest::ExpectRunsRefused()
{
    const auto expectTold = [&](const std::string& text) {
        EXPECT_TRUE(Mentions({text}, "別のコンピュータ " + std::string(kWriterHost) + " のZembraxが ")) << text;
        EXPECT_TRUE(Mentions({text}, "複数の履歴ファイルにわたる取込と削除はできません")) << text;
        EXPECT_TRUE(Mentions({text}, "起動時に、その取込を取り消すかどうかを確かめます")) << text;
        EXPECT_FALSE(Mentions({text}, "次回の起動時に元に戻します")) << text;
        EXPECT_FALSE(Mentions({text}, CErrorReporter::SystemErrorText(EEXIST))) << text;
        EXPECT_FALSE(Mentions({text}, "err code")) << text;
    };
    m_ui.Clear();
    {
        CHistDB db;
        int mode = HIST_ADD_OVERWRITE_ALL;
        for (const char* code : kCodes)
            db.AddNew(&mode, "", code, CDateTime(40031.0), 400, 400, 400, 400, 10);
        EXPECT_FALSE(db.CloseDB());
        EXPECT_FALSE(db.UndoLeftForStart());
    }
    ASSERT_FALSE(m_ui.Messages().empty());
    for (const std::string& text : m_ui.Messages())
        expectTold(text);
    CHistDB db;
    const CHistDB::CRun run(db, true);
    EXPECT_FALSE(db.ExecuteForAll("DELETE FROM data WHERE \"date\" > 40010", false, false, nullptr));
    EXPECT_FALSE(db.UndoLeftForStart());
    expectTold(db.RunFailure());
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
// that record was cut short (as by a crash while it changed); a journal of the build before
// (ZBHJ6), whose record may name none only because that build was killed before it named the
// failed ones, and one of the layout before, without the record, count every file they name
// (AJournalOfAnEarlierLayout...).
TEST_F(HistJournalTest, TheJournalRecordsWhichFilesCommitsFailed)
{
    const struct {
        const char* what;
        bool bEnded;                       // the commits ended: the record is narrowed to `failed`
        std::vector<unsigned> failed;      // the files whose commits failed
        bool bCutShort;                    // the record's second half is left as it was
        std::vector<unsigned> expected;    // of the files the journal names
        bool bBuildBefore = false;         // the journal is made as the build before wrote it
    } cases[] = {
        {"the commits not ended", false, {}, false, {1, 9, 17}},
        {"none failed", true, {}, false, {}},
        {"file 09 failed", true, {9}, false, {9}},
        {"files 01 and 17 failed", true, {1, 17}, false, {1, 17}},
        {"the record cut short", true, {9}, true, {1, 9, 17}},
        {"the build before's journal, its record naming none", true, {}, false, {1, 9, 17}, true},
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
            const off_t at = off_t(fs::file_size(Journal()) - sizeof none);
            EXPECT_EQ(::pwrite(fd, &none, sizeof none, at), ssize_t(sizeof none));
            ::close(fd);
        }
        if (c.bBuildBefore) {
            ASSERT_TRUE(MakeJournalOfTheBuildBefore(Journal()));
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
