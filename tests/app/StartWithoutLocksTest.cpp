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

// What marks the lock file in a try: a process of this program that waits, one that runs
// another program, one that has ended, or this process.
enum class EMarker { Waits, OtherProgram, Ended, Self };

// A process forked from this one writes its mark into the pipe, then waits (until it is
// killed), runs another program or ends; the mark once that is done.
std::string MarkOf(EMarker marker, pid_t& pid)
{
    if (marker == EMarker::Self) {
        pid = -1;
        return CProcessMark::Own();
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::string();
    pid = ::fork();
    if (pid == 0) {
        const std::string mark = CProcessMark::Own();
        (void)!::write(fds[1], mark.data(), mark.size());
        if (marker == EMarker::OtherProgram)
            ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
        if (marker == EMarker::Waits) {
            ::close(fds[1]);
            ::pause();
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The end of the pipe comes once the other program runs (the pipe closes with the exec).
    std::string mark;
    char buf[64];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        mark.append(buf, size_t(n));
    ::close(fds[0]);
    if (marker == EMarker::Ended) {
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    return mark;
}

} // namespace

// Without locks, the mark in the lock file keeps a second start out while the copy of the
// program it names still runs; a number another process has taken since, another program, an
// ended copy or this process's own mark let the start go on, and the start leaves its own mark.
TEST(StartWithoutLocks, TheLockFilesMarkOfARunningCopyKeepsTheStartOut)
{
    zbtest::SetFlockError(ENOLCK);
    const struct {
        const char* name;
        EMarker marker;
        std::function<std::string(const std::string&)> written;   // the mark as the file holds it
        bool bStarts;
    } cases[] = {
        {"a running copy", EMarker::Waits, [](const std::string& m) { return m; }, false},
        {"a running copy of an earlier build, marked by its number alone", EMarker::Waits,
         [](const std::string& m) { return CProcessMark::PidOf(m) + "\n"; }, false},
        {"a process number that another process has taken since", EMarker::Waits,
         [](const std::string& m) {
             std::istringstream in(m);
             long long pid = 0, start = 0;
             in >> pid >> start;
             return std::to_string(pid) + " " + std::to_string(start + 1) + "\n";
         },
         true},
        {"another program", EMarker::OtherProgram, [](const std::string& m) { return m; }, true},
        {"a copy that has ended", EMarker::Ended, [](const std::string& m) { return m; }, true},
        {"this process", EMarker::Self, [](const std::string& m) { return m; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zbtest::CTempDir folder;
        pid_t pid = -1;
        const std::string mark = MarkOf(c.marker, pid);
        ASSERT_FALSE(CProcessMark::PidOf(mark).empty()) << mark;
        std::ofstream(folder.File("ZembraxJ.lock")) << c.written(mark);
        CInstanceLock lock;
        EXPECT_EQ(lock.Acquire("ZembraxJ", folder.Path()), c.bStarts);
        if (c.bStarts) {
            EXPECT_TRUE(lock.WithoutLock());
            EXPECT_EQ(ReadFile(folder.File("ZembraxJ.lock")), CProcessMark::Own());
        } else {
            EXPECT_TRUE(lock.HeldElsewhere());
            const std::string text = CZembraxApp::InstanceLockText("ZembraxJ", lock);
            EXPECT_EQ(text.rfind(CZembraxApp::AlreadyRunningText("ZembraxJ"), 0), 0u) << text;
            EXPECT_NE(text.find("このフォルダを使用中のプロセス: " + CProcessMark::PidOf(mark)), std::string::npos)
                << text;
        }
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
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
