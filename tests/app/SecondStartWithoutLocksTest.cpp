// Two starts of the program on one program folder whose file system keeps no locks (flock fails
// with ENOLCK, as on an NFS home without its lock service), the first one importing bars into all
// nineteen history files. The import stands stopped between its files' commits while the second
// start is tried, on this machine or on another one that shares the folder (a process in PID,
// UTS and mount namespaces of its own, with a machine id of its own and a host name of its own or
// this one's): it is refused with the text of a running copy (naming the first one's machine from
// the other), and the start's recovery of the history files leaves the live import's journal
// alone. Once the import goes on, every file holds it; once it is killed instead, the next start
// (here, or on this machine after a restart) takes it back from every file. Each start runs the
// program's own application object in a process of its own.
#include "app/StartLog.h"
#include "StartedTestApp.h"
#include "app/model/ZembraxAppCore.h"
#include "board/StockFixture.h"
#include "collect/CsvBarImport.h"
#include "db/hist/HistDB.h"
#include "db/hist/HistStep.h"
#include "platform/Text.h"
#include "platform/jet/DaoDatabase.h"
#include "support/FlockFaults.h"
#include "support/OtherMachine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

constexpr int kFiles = 19;
constexpr int kOldDays = 20, kNewDays = 10;

using zbtest::g_strLog;
using zbtest::Log;
using zbtest::Logged;
using zbtest::ReadLog;
std::string g_strCsv;            // the file the import takes
int g_nStopAfter = 0;            // the importing start stops itself after this many file commits
bool g_bImportAndDelete = false; // the start imports the CSV file, then deletes bars of every file
int g_nTakeBackButton = 1;       // the button that answers the start's question on another
                                 // machine's import (0: yes, 1: no); every other box gets 0
// What the start asks of another machine's unfinished import ends with.
constexpr const char* kTakeBackQuestion = "その取込を、このコンピュータで取り消しますか？";
// What the start asks of a lock file whose mark this machine cannot place ends with.
constexpr const char* kStartQuestion = "起動を続けますか？";
int g_nStartButton = 0;          // the button that answers it (0: yes, 1: no)
std::atomic<int> g_nCommits{0};
// The importing start says through the first pipe that it stands; it goes on once the second
// one's writing end is closed.
int g_stopped[2] = {-1, -1}, g_goOn[2] = {-1, -1};

// The stock of history file n.
std::string CodeOf(int n)
{
    return n == 0 ? "0100" : std::to_string(1000 + (n - 1) * 500 + 1);
}

class CNoView : public ICsvImportView {
public:
    void ShowFile(int, int, const std::string&) override {}
    void ShowStock(const std::string&, const std::string&) override {}
    void ShowDate(const CDateTime&) override {}
    void ShowOutcome(const std::string&) override {}
};

// The program as the user starts it; with g_nStopAfter, it imports the CSV file once it is up
// and stands still once that many files have committed, until the test lets it go on.
class CTryApp : public CZembraxApp {
public:
    bool OnInit() override
    {
        auto* pTimer = new wxTimer(this);
        Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            for (wxWindow* pWindow : wxTopLevelWindows) {
                auto* pDlg = dynamic_cast<CMessageDlg*>(pWindow);
                if (!pDlg || !pDlg->IsModal())
                    continue;
                Log("box " + pDlg->GetText());
                const std::string text = pDlg->GetText();
                pDlg->EndModal(text.find(kTakeBackQuestion) != std::string::npos ? g_nTakeBackButton
                               : text.find(kStartQuestion) != std::string::npos ? g_nStartButton
                                                                                 : 0);
            }
        });
        pTimer->Start(50);
        if (!CZembraxApp::OnInit()) {
            Log("refused");
            return false;
        }
        Log("started");
        for (const std::string& report : Core().m_pHistDB->m_arrReport)
            Log("report " + report);
        CallAfter([this] {
            if (g_nStopAfter > 0 || g_bImportAndDelete)
                Import();
            if (g_bImportAndDelete)
                Delete();
            GetMainFrame()->Close(true);
        });
        return true;
    }

private:
    // Deletes the bars after the 10th of January of every file, as the deletion of data does.
    void Delete()
    {
        CHistDB& hist = *Core().m_pHistDB;
        bool bDeleted = false;
        {
            const CHistDB::CRun run(hist, true);
            bDeleted = hist.ExecuteForAll("DELETE FROM data WHERE \"date\" > ?", false, false, nullptr,
                                          {CJetValue::Date(CDateTime(2024, 1, 10, 0, 0, 0).GetDate())});
        }
        Log(std::string("delete ") + (bDeleted ? "done" : "failed") +
            (hist.UndoLeftForStart() ? ", undone at start" : "") + ": " + hist.RunFailure());
    }

    void Import()
    {
        // Every file's commit that ends after the chosen one waits too, so that no commit stands
        // half done.
        SetHistStepHook([](const std::string& step) {
            if (g_nStopAfter == 0 || step.rfind("commit:", 0) != 0 || step == "commit:journal")
                return;
            const int nCommits = ++g_nCommits;
            if (nCommits < g_nStopAfter)
                return;
            if (nCommits == g_nStopAfter)
                (void)!::write(g_stopped[1], "x", 1);
            char c = 0;
            (void)!::read(g_goOn[0], &c, 1);
        });
        CCsvBarImport import(*Core().m_pHistDB, Core().m_errReporter, Core().m_strMdbPath);
        CNoView view;
        const std::atomic<bool> cancel{false};
        Log("import " + import.Run({g_strCsv}, view, cancel));
    }
};

// Where a start runs: this machine; another one that shares the folder (a process in PID, UTS and
// mount namespaces of its own, with a machine id and a disk of its own), with a host name of its
// own or with this one's; this one after a restart (another boot id, the boot begun at the fork;
// this machine's disk and record of boots), under this name or renamed then; a clone of this
// machine (this one's machine id, another boot id, a disk of its own) of another host name or of
// this one's; or nowhere (no start is tried).
enum class EAt { Here, OtherMachine, SameNameMachine, AfterRestart, CloneOtherName, CloneSameName, Renamed, Nowhere };

// Like fork, the child running where `at` says.
pid_t ForkAt(EAt at)
{
    switch (at) {
    case EAt::Here: return fork();
    case EAt::OtherMachine: return zbtest::ForkOtherMachine("zembrax-second", "", zbtest::kOtherMachineId);
    case EAt::SameNameMachine: return zbtest::ForkOtherMachine(zbtest::HostName(), "", zbtest::kOtherMachineId);
    case EAt::AfterRestart: return zbtest::ForkAfterRestart(zbtest::HostName());
    case EAt::Renamed: return zbtest::ForkAfterRestart("zembrax-renamed");
    case EAt::CloneSameName: return zbtest::ForkOtherMachine(zbtest::HostName(), zbtest::kOtherBootId);
    case EAt::CloneOtherName: return zbtest::ForkOtherMachine("zembrax-clone", zbtest::kOtherBootId);
    case EAt::Nowhere: break;
    }
    return -1;
}

// A program start in a process of its own, killed and reaped at the end of the scope if it
// still runs.
class CStart {
public:
    explicit CStart(int nStopAfter, EAt at = EAt::Here, bool bImportAndDelete = false)
    {
        if (nStopAfter > 0 && (::pipe(g_stopped) != 0 || ::pipe(g_goOn) != 0))
            return;
        std::fflush(nullptr);
        m_pid = ForkAt(at);
        if (m_pid == 0) {
            g_nStopAfter = nStopAfter;
            g_bImportAndDelete = bImportAndDelete;
            CloseEnd(g_stopped[0]);
            CloseEnd(g_goOn[1]);
            wxApp::SetInstance(new CTryApp);
            int argc = 1;
            char name[] = "zembrax";
            char* argv[] = {name, nullptr};
            _exit(wxEntry(argc, argv));
        }
        CloseEnd(g_stopped[1]);
        CloseEnd(g_goOn[0]);
        if (nStopAfter > 0)
            std::swap(m_stopped, g_stopped[0]);
    }
    ~CStart()
    {
        if (m_pid > 0)
            Kill();
    }
    CStart(const CStart&) = delete;
    CStart& operator=(const CStart&) = delete;

    pid_t Pid() const { return m_pid; }
    // Waits until the importing start stands after its chosen commit: false when it ended or
    // did not get there within a minute.
    bool WaitForStop()
    {
        pollfd fd{m_stopped, POLLIN, 0};
        char c = 0;
        return ::poll(&fd, 1, 60000) == 1 && ::read(m_stopped, &c, 1) == 1;
    }
    void GoOn() { CloseEnd(g_goOn[1]); }
    // Waits until the process ends (true when it returned from its main); one that has not
    // ended within a minute is killed.
    bool WaitForEnd()
    {
        for (int k = 0; k < 600; ++k) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                CloseEnd(m_stopped);
                return WIFEXITED(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        Kill();
        return false;
    }
    // Kills the start and waits until its process is gone (on another machine, the process
    // standing for it here ends first): only the start holds the pipe's writing end.
    void Kill()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        char c = 0;
        while (m_stopped >= 0 && ::read(m_stopped, &c, 1) > 0) {
        }
        CloseEnd(m_stopped);
        CloseEnd(g_goOn[1]);
    }

private:
    static void CloseEnd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    pid_t m_pid = -1;
    int m_stopped = -1;   // the reading end of the importing start's pipe
};

// A program folder whose main database holds one stock for each history file, each with
// kOldDays bars at 100, and a CSV file of kNewDays later bars of each at 200.
void Prepare(const zbtest::CTempDir& home)
{
    CZembraxAppCore core;
    SetAppCore(&core);
    const int nStatus = zbtest::StartDatabases(core);
    SetAppCore(nullptr);
    ASSERT_GE(nStatus, 0);
    std::filesystem::create_directories(core.m_strHistDir);
    {
        CDaoDatabase db;
        db.Open(core.m_strMdbPath);
        for (int n = 0; n < kFiles; ++n)
            db.Execute("INSERT INTO code (code, name, field, market) VALUES (?, ?, ?, ?)",
                       {CodeOf(n), "株" + std::to_string(n), std::string("水産・農林業"), std::string("東証P")});
    }
    CHistDB hist;
    ASSERT_TRUE(hist.MakeHistDBJ());
    std::ofstream csv(g_strCsv = home.File("bars.csv"), std::ios::binary);
    for (int n = 0; n < kFiles; ++n) {
        int mode = HIST_ADD_ASK;
        for (int d = 1; d <= kOldDays; ++d)
            ASSERT_EQ(hist.AddNew(&mode, "", CodeOf(n), CDateTime(2024, 1, d, 0, 0, 0), 100, 100, 100, 100, 10),
                      HIST_ADD_ADDED);
        for (int d = 1; d <= kNewDays; ++d)
            csv << zb::Sprintf("2024/02/%02d,", d) << CodeOf(n) << ",200,210,190,205,1000\n";
    }
    ASSERT_TRUE(hist.CloseDB());
}

// Each history file: 'o' while it holds its stock's bars before the import, 'n' with the
// import, '?' else.
std::string State(const zbtest::CTempDir& home)
{
    std::string state;
    for (int n = 0; n < kFiles; ++n) {
        CDaoDatabase db;
        db.Open(home.File(zb::Sprintf("HistDBJ/%02d.mdb", n)), false, true);
        const int64_t rows = db.QueryValue("SELECT count(*) FROM data").AsInt64();
        state += rows == kOldDays ? 'o' : rows == kOldDays + kNewDays ? 'n' : '?';
    }
    return state;
}

// The start's recovery of the history files as a start that skips the check runs it, in a process
// of its own where `at` says: whether it ended with nothing to report (its reports go to the
// log).
bool RecoveryReportsNothing(EAt at)
{
    std::fflush(nullptr);
    const pid_t pid = ForkAt(at);
    if (pid == 0) {
        CHistDB hist;
        const bool bMade = hist.MakeHistDBJ();
        for (const std::string& report : hist.m_arrReport)
            Log("recovery " + report);
        _exit(bMade && hist.m_arrReport.empty() ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CTryApp);

namespace {

// When the stopped import's lock file and journal were written, as the clock of the machine (or
// file server) that wrote them said: as it was, an hour before this boot began, an hour after,
// or 10 minutes or 9 hours after this boot began (a clock that ran ahead before a restart).
enum class EClock { AsWritten, BeforeThisBoot, AfterThisBoot, TenMinutesAhead, NineHoursAhead };

void SetClock(EClock clock, const std::vector<std::string>& files)
{
    for (const std::string& file : files) {
        if (clock == EClock::BeforeThisBoot || clock == EClock::AfterThisBoot)
            zbtest::SetWritten(file, clock == EClock::BeforeThisBoot);
        else if (clock != EClock::AsWritten)
            zbtest::SetWrittenAfterBoot(file, clock == EClock::TenMinutesAhead ? 10 * 60 : 9 * 3600);
    }
}

struct SSecondCase {
    int nStopAfter;
    bool bKilled;   // the stopped import is killed, else it goes on
    EAt second;     // where the second start and its recovery run
    EAt next;       // where the start after the kill runs
    EAt first = EAt::Here;   // where the importing start runs
    EClock clock = EClock::AsWritten;
};

const char* const kAt[] = {"this machine",
                           "another machine",
                           "another machine of the same host name",
                           "this machine after a restart",
                           "a clone of another host name",
                           "a clone of the same host name",
                           "this machine under another name before a restart",
                           "nowhere"};

// The second start is refused with the text of a running copy: its number from this machine,
// its machine from another one (a clone of this one told how to get a machine id of its own).
void ExpectSecondRefused(const SSecondCase& c, pid_t first)
{
    EXPECT_TRUE(Logged("refused")) << ReadLog();
    EXPECT_TRUE(Logged("box " + CZembraxApp::AlreadyRunningText("ZembraxJ"))) << ReadLog();
    const bool bClone = c.first == EAt::CloneOtherName || c.first == EAt::CloneSameName;
    if (c.first == EAt::CloneOtherName)
        EXPECT_TRUE(Logged("このフォルダを使用中のコンピュータ: zembrax-clone（マシンIDが同じ別のコンピュータ）"))
            << ReadLog();
    else if (c.first == EAt::CloneSameName)
        EXPECT_TRUE(Logged("このフォルダを使用中のコンピュータ: " + zbtest::HostName() +
                           "（同じ名前でマシンIDも同じ別のコンピュータ）"))
            << ReadLog();
    else if (c.second == EAt::Here)
        EXPECT_TRUE(Logged("このフォルダを使用中のプロセス: " + std::to_string(first)));
    else
        EXPECT_TRUE(Logged("このフォルダを使用中のコンピュータ: " + zbtest::HostName())) << ReadLog();
    EXPECT_EQ(Logged("systemd-machine-id-setup"), bClone) << ReadLog();
}

} // namespace

TEST(SecondStartWithoutLocks, IsRefusedWhileTheFirstImportsAndTheImportStaysWhole)
{
    const std::string kOld(kFiles, 'o'), kNew(kFiles, 'n');
    const std::string whyNoMachine = zbtest::OtherMachineWhyNot();
    const SSecondCase cases[] = {
        {3, false, EAt::Here, EAt::Here},
        {10, false, EAt::Here, EAt::Here},
        {3, true, EAt::Here, EAt::Here},
        {10, true, EAt::Here, EAt::Here},
        {3, false, EAt::OtherMachine, EAt::Here},
        {10, true, EAt::OtherMachine, EAt::Here},
        {3, false, EAt::SameNameMachine, EAt::Here},
        {10, false, EAt::SameNameMachine, EAt::Here},
        {10, true, EAt::SameNameMachine, EAt::AfterRestart},
        {3, false, EAt::Here, EAt::Here, EAt::CloneOtherName},
        {10, false, EAt::Here, EAt::Here, EAt::CloneSameName, EClock::AfterThisBoot},
        // A clone that started before this machine booted is no more this machine than one after.
        {10, false, EAt::Here, EAt::Here, EAt::CloneSameName, EClock::BeforeThisBoot},
        {3, false, EAt::Here, EAt::Here, EAt::CloneSameName, EClock::BeforeThisBoot},
    };
    for (const SSecondCase& c : cases) {
        SCOPED_TRACE("stopped after " + std::to_string(c.nStopAfter) + (c.bKilled ? " commits, killed" : " commits") +
                     " on " + kAt[int(c.first)] + ", the second start on " + kAt[int(c.second)] +
                     (c.bKilled ? std::string(", the next one on ") + kAt[int(c.next)] : "") +
                     (c.clock == EClock::BeforeThisBoot  ? ", written before this boot"
                      : c.clock == EClock::AfterThisBoot ? ", written after this boot began"
                                                         : ""));
        if ((c.first != EAt::Here || c.second != EAt::Here || c.next != EAt::Here) && !whyNoMachine.empty())
            continue;
        zbtest::CTempDir home(true);
        const zbtest::CBootRecordHere boots(home.Path());
        g_strLog = home.File("try.log");
        ASSERT_NO_FATAL_FAILURE(Prepare(home));
        ASSERT_EQ(State(home), kOld);
        const std::string journal = home.File("HistDBJ/~commit.journal");

        CStart first(c.nStopAfter, c.first);
        ASSERT_TRUE(first.WaitForStop()) << ReadLog();
        ASSERT_TRUE(std::filesystem::exists(journal));
        SetClock(c.clock, {home.File("ZembraxJ.lock"), journal});
        const std::string stopped = State(home);
        EXPECT_NE(stopped, kOld);

        // The second start is refused, naming the first (its machine, from another one).
        {
            CStart second(0, c.second);
            EXPECT_TRUE(second.WaitForEnd());
        }
        ExpectSecondRefused(c, first.Pid());
        // The start's recovery of the history files (a start that skips the check runs it)
        // leaves the live import's journal alone and takes it back from no file (a commit that
        // was on its way at the stop may have ended since).
        EXPECT_TRUE(RecoveryReportsNothing(c.second)) << ReadLog();
        EXPECT_TRUE(std::filesystem::exists(journal));
        const std::string after = State(home);
        for (int n = 0; n < kFiles; ++n)
            EXPECT_TRUE(stopped[n] != 'n' || after[n] == 'n') << "file " << n << ": " << stopped << " then " << after;

        if (c.bKilled) {
            first.Kill();
            CStart next(0, c.next);
            EXPECT_TRUE(next.WaitForEnd());
            EXPECT_TRUE(Logged("途中で終わった取込を取り消しました：")) << ReadLog();
            EXPECT_EQ(State(home), kOld);
        } else {
            first.GoOn();
            EXPECT_TRUE(first.WaitForEnd());
            EXPECT_TRUE(Logged("import " + std::string(CCsvBarImport::kDone))) << ReadLog();
            EXPECT_EQ(State(home), kNew);
        }
        EXPECT_FALSE(std::filesystem::exists(journal));
    }
    if (!whyNoMachine.empty())
        GTEST_SKIP() << "the starts on another machine were not tried: " << whyNoMachine;
}

namespace {

// This machine's record of boots before the next start: as the killed import left it, removed,
// or full (the 100 boots it keeps) with the import's boot its oldest and this boot not in it yet,
// as after many boots without a start of the program.
enum class ERecord { Kept, Removed, FullOldestTheImports };

struct SRestartCase {
    const char* name;
    EAt first;               // where the killed import ran: this machine before a restart
    EClock clock;
    ERecord record;
    int nStartButton = 0;    // the answer to the start's question (0: yes, 1: no)
};

} // namespace

// This machine killed inside a 19-file import, then restarted (a boot of its own, on this machine's
// disk), its clock having run ahead when the import wrote (10 minutes, 9 hours), or under another
// host name then: the next start here goes on and takes the import back from every file, as the
// record of boots holds that boot, also when it is the oldest of a full record that the start's
// own boot joins (the start that judges the lock file's mark and the journal keeps their boot).
// With the record removed, the start cannot tell this machine before a restart from a clone: it
// asks, naming the record; Yes takes the import back (asked once), No ends the start with the
// files and the journal as they were.
TEST(SecondStartWithoutLocks, ThisMachineKilledInAnImportIsTakenBackAfterARestart)
{
    if (const std::string why = zbtest::OtherMachineWhyNot(); !why.empty())
        GTEST_SKIP() << why;
    const std::string kOld(kFiles, 'o');
    const SRestartCase cases[] = {
        {"its clock 10 minutes ahead", EAt::AfterRestart, EClock::TenMinutesAhead, ERecord::Kept},
        {"its clock 9 hours ahead", EAt::AfterRestart, EClock::NineHoursAhead, ERecord::Kept},
        {"renamed across the restart", EAt::Renamed, EClock::AsWritten, ERecord::Kept},
        {"renamed, its clock 9 hours ahead", EAt::Renamed, EClock::NineHoursAhead, ERecord::Kept},
        {"the record full, its oldest boot the import's", EAt::AfterRestart, EClock::AsWritten,
         ERecord::FullOldestTheImports},
        {"the record removed, answered yes", EAt::AfterRestart, EClock::AsWritten, ERecord::Removed, 0},
        {"the record removed, answered no", EAt::AfterRestart, EClock::TenMinutesAhead, ERecord::Removed, 1},
    };
    for (const SRestartCase& c : cases) {
        SCOPED_TRACE(c.name);
        zbtest::CTempDir home(true);
        const zbtest::CBootRecordHere boots(home.Path());
        g_strLog = home.File("try.log");
        ASSERT_NO_FATAL_FAILURE(Prepare(home));
        const std::string journal = home.File("HistDBJ/~commit.journal");
        {
            CStart killed(10, c.first);
            ASSERT_TRUE(killed.WaitForStop()) << ReadLog();
        }
        ASSERT_TRUE(std::filesystem::exists(journal));
        SetClock(c.clock, {home.File("ZembraxJ.lock"), journal});
        const std::string stopped = State(home);
        ASSERT_NE(stopped, kOld);
        const bool bRecordRemoved = c.record == ERecord::Removed;
        if (bRecordRemoved)
            std::filesystem::remove(boots.Path());
        if (c.record == ERecord::FullOldestTheImports)
            boots.FillFrom(zbtest::kOtherBootId);
        g_nStartButton = c.nStartButton;
        std::filesystem::remove(g_strLog);
        {
            CStart next(0, EAt::Here);
            EXPECT_TRUE(next.WaitForEnd());
        }
        g_nStartButton = 0;
        EXPECT_FALSE(Logged("systemd-machine-id-setup")) << ReadLog();
        EXPECT_FALSE(Logged(kTakeBackQuestion)) << ReadLog();
        EXPECT_EQ(Logged(kStartQuestion), bRecordRemoved) << ReadLog();
        if (bRecordRemoved) {
            EXPECT_TRUE(Logged(boots.Path())) << ReadLog();
        }
        if (c.nStartButton == 0) {
            EXPECT_TRUE(Logged("started")) << ReadLog();
            EXPECT_TRUE(Logged("途中で終わった取込を取り消しました：")) << ReadLog();
            EXPECT_EQ(State(home), kOld);
            EXPECT_FALSE(std::filesystem::exists(journal));
        } else {
            EXPECT_TRUE(Logged("refused")) << ReadLog();
            EXPECT_EQ(State(home), stopped);
            EXPECT_TRUE(std::filesystem::exists(journal));
        }
    }
}

namespace {

// After the start's No: the import and the deletion stored nothing, each saying why in plain
// words (whose import waits, and that the next start asks again), never that the next start
// restores the history, nor a system error's words.
void ExpectRunsRefused()
{
    EXPECT_TRUE(Logged("import " + std::string(CCsvBarImport::kFailed) + CCsvBarImport::kUnchanged)) << ReadLog();
    EXPECT_TRUE(Logged("delete failed: ")) << ReadLog();
    EXPECT_FALSE(Logged("undone at start")) << ReadLog();
    EXPECT_TRUE(Logged(" : CHistDB::CommitBars\n")) << ReadLog();   // the import's box
    EXPECT_TRUE(Logged("\n別のコンピュータ zembrax-second のZembraxが 20")) << ReadLog();
    EXPECT_TRUE(Logged("が終わっていないため、\n複数の履歴ファイルにわたる取込と削除はできません。")) << ReadLog();
    EXPECT_TRUE(Logged("起動時に、その取込を取り消すかどうかを確かめます。")) << ReadLog();
    for (const char* wrong : {"次回の起動時に元に戻します", "err code", "File exists", "エラー番号"})
        EXPECT_FALSE(Logged(wrong)) << wrong << "\n" << ReadLog();
}

} // namespace

// Another machine killed inside a 19-file import (an old laptop that died) after 3, 10 or 18 of
// its files' commits, its mark gone from the lock file (the user deleted it, as the refused start
// said): the next start here asks once, naming that machine and when its import began. Yes takes
// the import back from every file; No leaves the files and the journal, an import and a deletion
// over several files then store nothing and say why, and the next start asks again.
TEST(SecondStartWithoutLocks, AGoneMachinesImportIsTakenBackWhenTheUserSaysSo)
{
    if (const std::string why = zbtest::OtherMachineWhyNot(); !why.empty())
        GTEST_SKIP() << why;
    const std::string kOld(kFiles, 'o');
    for (const int nStopAfter : {3, 10, 18}) {
        for (const bool bYes : {true, false}) {
            SCOPED_TRACE("killed after " + std::to_string(nStopAfter) + " commits, answered " + (bYes ? "yes" : "no"));
            zbtest::CTempDir home(true);
            const zbtest::CBootRecordHere boots(home.Path());
            g_strLog = home.File("try.log");
            ASSERT_NO_FATAL_FAILURE(Prepare(home));
            const std::string journal = home.File("HistDBJ/~commit.journal");
            {
                CStart gone(nStopAfter, EAt::OtherMachine);
                ASSERT_TRUE(gone.WaitForStop()) << ReadLog();
            }
            const std::string killed = State(home);
            ASSERT_NE(killed, kOld);
            std::filesystem::remove(home.File("ZembraxJ.lock"));
            const std::string question = "box 取込の取り消しの記録 " + journal +
                                         " が残っています。\n別のコンピュータ zembrax-second のZembraxが 20";
            g_nTakeBackButton = bYes ? 0 : 1;
            for (int start = 0; start < (bYes ? 1 : 2); ++start) {
                std::filesystem::remove(g_strLog);
                {
                    CStart next(0, EAt::Here, !bYes);
                    EXPECT_TRUE(next.WaitForEnd());
                }
                EXPECT_TRUE(Logged("started")) << ReadLog();
                EXPECT_TRUE(Logged(question)) << ReadLog();
                if (bYes) {
                    EXPECT_TRUE(Logged("途中で終わった取込を取り消しました：")) << ReadLog();
                    EXPECT_EQ(State(home), kOld);
                    EXPECT_FALSE(std::filesystem::exists(journal));
                } else {
                    ExpectRunsRefused();
                    EXPECT_EQ(State(home), killed);
                    EXPECT_TRUE(std::filesystem::exists(journal));
                }
            }
        }
    }
}

// A start with Shift and Ctrl held deletes the databases: never while another copy runs on the
// folder (here, its mark in the lock file of a folder without locks). The start says so in a box
// that names the copy and what to do, and every file stays.
TEST(SecondStartWithoutLocks, ShiftAndCtrlDeleteNothingWhileAnotherCopyRuns)
{
    zbtest::CTempDir home(true);
    const zbtest::CBootRecordHere boots(home.Path());
    g_strLog = home.File("try.log");
    ASSERT_NO_FATAL_FAILURE(Prepare(home));
    CStart first(3);
    ASSERT_TRUE(first.WaitForStop()) << ReadLog();
    ASSERT_EQ(std::system("xdotool keydown shift keydown ctrl"), 0);
    {
        CStart deleting(0);
        EXPECT_TRUE(deleting.WaitForEnd());
    }
    EXPECT_EQ(std::system("xdotool keyup ctrl keyup shift"), 0);
    EXPECT_TRUE(Logged("refused")) << ReadLog();
    EXPECT_TRUE(Logged("box ほかのZembraxがこのフォルダを使用中のため、データベースを削除しません。\nロックファイル: " +
                       home.File("ZembraxJ.lock") + "\nこのフォルダを使用中のプロセス: " + std::to_string(first.Pid())))
        << ReadLog();
    EXPECT_FALSE(Logged("データベースを削除しますか")) << ReadLog();
    EXPECT_TRUE(std::filesystem::exists(home.File("ZembraxJ.mdb")));
    EXPECT_TRUE(std::filesystem::exists(home.File("HistDBJ/00.mdb")));
    first.GoOn();
    EXPECT_TRUE(first.WaitForEnd());
    EXPECT_EQ(State(home), std::string(kFiles, 'n'));
}

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    zbtest::SetFlockError(ENOLCK);   // the program folder keeps no locks
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
