// The program's start on a file system that keeps no locks (an NFS home without its lock
// service), run by the real application object: flock fails there with ENOLCK, EOPNOTSUPP or
// ENOSYS, which says nothing about another copy of the program, so the start goes on and the
// report log says once that the folder has no locks. A lock that is truly held still refuses,
// and so does, without locks, the mark of a copy that still runs.
#include "StartedTestApp.h"
#include "app/InstanceLock.h"
#include "app/model/ZembraxAppCore.h"
#include "platform/ProcessMark.h"
#include "support/FlockFaults.h"
#include "support/OtherMachine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(zbtest::CStartedTestApp);

TEST(StartWithoutLocks, TheProgramStartsAndTheReportLogSaysWhy)
{
    ASSERT_TRUE(zbtest::g_bStarted);
    CZembraxApp* pApp = GetZembraxApp();
    ASSERT_NE(pApp->GetMainFrame(), nullptr);
    EXPECT_TRUE(pApp->GetMainFrame()->IsShown());
    for (const std::string& text : zbtest::g_shownTexts)
        EXPECT_EQ(text.find("既に"), std::string::npos) << text;
    const std::string& folder = pApp->Core().m_strAppDir;
    const std::string log = ReadFile(folder + "report.log");
    EXPECT_NE(log.find(CZembraxApp::NoLocksText(folder)), std::string::npos) << log;
    EXPECT_NE(log.find("ロックを使えません"), std::string::npos) << log;
}

// Only a lock held elsewhere means another copy; a lock that fails otherwise (a disk error, a
// descriptor gone bad, an interrupted call) makes the lock file unusable and says why.
TEST(StartWithoutLocks, OnlyAFileSystemWithoutLocksLetsTheStartGoOn)
{
    const struct {
        int nError;
        bool bStarts;
        bool bHeld;
    } cases[] = {{ENOLCK, true, false}, {EOPNOTSUPP, true, false}, {ENOSYS, true, false},
                 {EWOULDBLOCK, false, true}, {EIO, false, false}, {EBADF, false, false},
                 {EINTR, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nError);
        zbtest::CTempDir folder;
        zbtest::SetFlockError(c.nError);
        CInstanceLock lock;
        EXPECT_EQ(lock.Acquire("ZembraxJ", folder.Path()), c.bStarts);
        EXPECT_EQ(lock.WithoutLock(), c.bStarts);
        EXPECT_EQ(lock.HeldElsewhere(), c.bHeld);
        const std::string text = CZembraxApp::InstanceLockText("ZembraxJ", lock);
        if (c.bHeld) {
            EXPECT_EQ(text.rfind(CZembraxApp::AlreadyRunningText("ZembraxJ"), 0), 0u) << text;
        }
        if (!c.bStarts && !c.bHeld) {
            EXPECT_NE(text.find("ロックファイルを使えないため、起動できません"), std::string::npos) << text;
            EXPECT_NE(text.find("このファイルをロックできません（" + CInstanceLock::LockFailureText(c.nError) + "）"),
                      std::string::npos)
                << text;
            EXPECT_EQ(text.find("使用中のプロセス"), std::string::npos) << text;
        }
    }
    EXPECT_EQ(CInstanceLock::LockFailureText(EIO), "ディスクの読み書きに失敗しました。エラー番号 5");
    // With locks, a lock truly held keeps every other start out.
    zbtest::SetFlockError(0);
    zbtest::CTempDir folder;
    CInstanceLock first, second;
    ASSERT_TRUE(first.Acquire("ZembraxJ", folder.Path()));
    EXPECT_FALSE(first.WithoutLock());
    EXPECT_FALSE(second.Acquire("ZembraxJ", folder.Path()));
    EXPECT_TRUE(second.HeldElsewhere());
}

namespace {

// The host name of the machine that another PID and UTS namespace stands for.
constexpr const char* kOtherHost = "zembrax-other-machine";

// What marks the lock file in a try: a process of this program that waits, one that runs
// another program, one that has ended, this process, one of this program on another machine
// that waits, or one that took the lock file and let it go as a normal end does, then waits.
enum class EMarker { Waits, OtherProgram, Ended, Self, OtherMachine, EndedNormally };

// A process forked from this one (on another machine: in namespaces of its own) writes its mark
// into the pipe, then waits (until it is killed), runs another program or ends; the mark once
// that is done.
std::string MarkOf(EMarker marker, const std::string& folder, pid_t& pid)
{
    if (marker == EMarker::Self) {
        pid = -1;
        return CProcessMark::Own();
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::string();
    pid = marker == EMarker::OtherMachine ? zbtest::ForkOtherMachine(kOtherHost) : ::fork();
    if (pid == 0) {
        if (marker == EMarker::EndedNormally) {
            CInstanceLock lock;
            if (!lock.Acquire("ZembraxJ", folder))
                ::_exit(1);
            lock.Release();
        }
        const std::string mark = CProcessMark::Own();
        (void)!::write(fds[1], mark.data(), mark.size());
        if (marker == EMarker::OtherProgram)
            ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
        if (marker != EMarker::Ended) {
            ::close(fds[1]);
            ::pause();
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The end of the pipe comes once the other program runs (the pipe closes with the exec).
    std::string mark;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        mark.append(buf, size_t(n));
    ::close(fds[0]);
    if (marker == EMarker::Ended) {
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    return mark;
}

// A mark with its word n (0: the process number, 1: its start time, 2: the host name, 3: the
// boot id) in place, or cut before it when `word` is empty.
std::string WithWord(const std::string& mark, size_t n, const std::string& word)
{
    std::istringstream in(mark);
    std::string out;
    std::string w;
    for (size_t k = 0; in >> w; ++k) {
        if (k == n && word.empty())
            break;
        out += (out.empty() ? "" : " ") + (k == n ? word : w);
    }
    return out + "\n";
}

} // namespace

// Without locks, the mark in the lock file keeps a second start out while the copy of the
// program it names still runs, or names a copy on another machine (a machine that shares the
// folder, stood in for by a process in PID and UTS namespaces of its own): the refusal then names
// that machine and the file to delete once the program there no longer runs. A number another
// process has taken since, another program, an ended copy, a copy that ended normally (its mark
// cleared), this machine's mark from before a restart (another boot id) or this process's own
// mark let the start go on, and the start leaves its own mark. Marks of earlier builds (a number
// alone; a number and a start time) are still read.
TEST(StartWithoutLocks, TheLockFilesMarkOfARunningCopyKeepsTheStartOut)
{
    zbtest::SetFlockError(ENOLCK);
    const std::string whyNoMachine = zbtest::OtherMachineWhyNot();
    const auto same = [](const std::string& m) { return m; };
    const struct {
        const char* name;
        EMarker marker;
        std::function<std::string(const std::string&)> written;   // the mark as the file holds it
                                                                   // (none: as the process left it)
        bool bStarts;
        const char* host;   // the machine a refusal names (none: the process number)
    } cases[] = {
        {"a running copy", EMarker::Waits, same, false, nullptr},
        {"a running copy of an earlier build, marked by its number alone", EMarker::Waits,
         [](const std::string& m) { return CProcessMark::PidOf(m) + "\n"; }, false, nullptr},
        {"a running copy of an earlier build, marked by its number and start time", EMarker::Waits,
         [](const std::string& m) { return WithWord(m, 2, ""); }, false, nullptr},
        {"a process number that another process has taken since", EMarker::Waits,
         [](const std::string& m) {
             std::istringstream in(m);
             long long pid = 0, start = 0;
             in >> pid >> start;
             return WithWord(m, 1, std::to_string(start + 1));
         },
         true, nullptr},
        {"another program", EMarker::OtherProgram, same, true, nullptr},
        {"a copy that has ended", EMarker::Ended, same, true, nullptr},
        {"a copy that ended normally, its process still there", EMarker::EndedNormally, nullptr, true, nullptr},
        {"this machine's copy from before a restart, its number and start time taken again",
         EMarker::Waits, [](const std::string& m) { return WithWord(m, 3, "00000000-0000-4000-8000-000000000000"); },
         true, nullptr},
        {"this process", EMarker::Self, same, true, nullptr},
        {"the mark of a copy on another machine", EMarker::Waits,
         [](const std::string& m) { return WithWord(m, 2, "zembrax-named-machine"); }, false, "zembrax-named-machine"},
        {"a copy running on another machine", EMarker::OtherMachine, same, false, kOtherHost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.marker == EMarker::OtherMachine && !whyNoMachine.empty())
            continue;
        zbtest::CTempDir folder;
        pid_t pid = -1;
        const std::string mark = MarkOf(c.marker, folder.Path(), pid);
        ASSERT_FALSE(CProcessMark::PidOf(mark).empty()) << mark;
        if (c.written)
            std::ofstream(folder.File("ZembraxJ.lock")) << c.written(mark);
        else
            EXPECT_EQ(ReadFile(folder.File("ZembraxJ.lock")), "");
        CInstanceLock lock;
        EXPECT_EQ(lock.Acquire("ZembraxJ", folder.Path()), c.bStarts);
        if (c.bStarts) {
            EXPECT_TRUE(lock.WithoutLock());
            EXPECT_EQ(ReadFile(folder.File("ZembraxJ.lock")), CProcessMark::Own());
            // A normal end takes the mark out again.
            lock.Release();
            EXPECT_EQ(ReadFile(folder.File("ZembraxJ.lock")), "");
        } else {
            EXPECT_TRUE(lock.HeldElsewhere());
            const std::string text = CZembraxApp::InstanceLockText("ZembraxJ", lock);
            EXPECT_EQ(text.rfind(CZembraxApp::AlreadyRunningText("ZembraxJ"), 0), 0u) << text;
            if (c.host) {
                const std::string host = c.host;
                EXPECT_NE(text.find("このフォルダを使用中のコンピュータ: " + host), std::string::npos) << text;
                EXPECT_NE(text.find(host + "のZembraxを終了してから"), std::string::npos) << text;
                EXPECT_NE(text.find(host + "でZembraxが動いていないときは、ロックファイル " +
                                    folder.File("ZembraxJ.lock") + " を削除してから起動してください。"),
                          std::string::npos)
                    << text;
            } else {
                EXPECT_NE(text.find("このフォルダを使用中のプロセス: " + CProcessMark::PidOf(mark)), std::string::npos)
                    << text;
            }
            // The refused start leaves the mark as it found it.
            EXPECT_EQ(ReadFile(folder.File("ZembraxJ.lock")), c.written(mark));
        }
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    if (!whyNoMachine.empty())
        GTEST_SKIP() << "the copy on another machine was not tried: " << whyNoMachine;
}

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    zbtest::SetFlockError(ENOLCK);   // the program folder keeps no locks
    ::testing::InitGoogleTest(&argc, argv);
    zbtest::CTempDir home(true);
    std::filesystem::copy(ZB_SOURCE_DIR "/res/help", home.File("help"));
    wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(new zbtest::CStartedTestApp);
    wxDISABLE_DEBUG_SUPPORT();
    return wxEntry(argc, argv);
}
