// The program's start on a file system that keeps no locks (an NFS home without its lock
// service), run by the real application object: flock fails there with ENOLCK, EOPNOTSUPP or
// ENOSYS, which says nothing about another copy of the program, so the start goes on (over a lock
// file that holds no mark of the program) and the report log says once that the folder has no
// locks. A lock that is truly held still refuses,
// and so does, without locks, the mark of a copy that still runs.
#include "StartedTestApp.h"
#include "app/InstanceLock.h"
#include "app/model/ZembraxAppCore.h"
#include "platform/ProcessMark.h"
#include "platform/Text.h"
#include "support/FlockFaults.h"
#include "support/OtherMachine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>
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
// The machine id of the other machines the marks name.
constexpr const char* kOtherId = zbtest::kOtherMachineId;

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
    pid = marker == EMarker::OtherMachine ? zbtest::ForkOtherMachine(kOtherHost, "", kOtherId) : ::fork();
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

// A text a message box shows whole: valid UTF-8 of lines no longer than a box on the screen holds
// (the lock file's line aside, whose folder the user chose).
void ExpectShownWrapped(const std::string& text, const std::string& lockFile)
{
    EXPECT_TRUE(zb::IsValidUtf8(text)) << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(lockFile) != std::string::npos)
            continue;
        size_t chars = 0;
        for (const char c : line)
            chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        EXPECT_LE(chars, 100u) << line;
    }
}

// A mark with its word n (0: the process number, 1: its start time, 2: the host name, 3: the
// boot id, 4: the machine id) in place, or cut before it when `word` is empty.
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

namespace {

// When a hand-written mark's file was written: now, an hour before this boot began (this machine
// before a restart), clearly after this boot began, or 10 minutes or 9 hours after this boot
// began (by a clock that ran ahead before a restart).
enum class EWritten { Now, BeforeThisBoot, AfterThisBoot, TenMinutesAhead, NineHoursAhead };

// This machine's record of its boots: one that lacks the other boot of the marks
// (zbtest::kOtherBootId), one that holds it (this machine ran the program then), one that is
// missing, one of bytes that are no record, and one begun in this boot (it holds no other).
enum class ERecord { Lacks, Holds, Missing, Unreadable, BegunNow };

struct SMarkCase {
    const char* name;
    EMarker marker;
    std::function<std::string(const std::string&)> written;   // the mark as the file holds it
                                                               // (none: as the process left it)
    bool bStarts;
    const char* host;   // the machine a refusal names (none: the process number)
    EWritten when = EWritten::Now;
    bool bSharedId = false;   // the refusal says that the two machines share one machine id
    ERecord record = ERecord::Lacks;
    bool bAsks = false;       // the start asks whether that copy still runs, and goes on after Yes
};

// A refused start's text: the running copy's number, or the machine (`host`) and what to do.
void ExpectRefusal(const SMarkCase& c, const CInstanceLock& lock, const zbtest::CTempDir& folder,
                   const std::string& mark)
{
    EXPECT_TRUE(lock.HeldElsewhere());
    const std::string text = CZembraxApp::InstanceLockText("ZembraxJ", lock);
    EXPECT_EQ(text.rfind(CZembraxApp::AlreadyRunningText("ZembraxJ"), 0), 0u) << text;
    if (!c.host) {
        EXPECT_NE(text.find("このフォルダを使用中のプロセス: " + CProcessMark::PidOf(mark)), std::string::npos) << text;
        return;
    }
    EXPECT_EQ(lock.AsksWhetherEnded(), c.bAsks);
    if (c.bAsks) {
        // Why the start cannot tell, and where the record is.
        EXPECT_NE(text.find("ロックファイル: " + folder.File("ZembraxJ.lock") + "\nこのフォルダを使用中のコンピュータ: " +
                            c.host + "\n" + CProcessMark::UnplacedText()),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(folder.File("boots")), std::string::npos) << text;
    } else {
        EXPECT_NE(text.find("ロックファイル: " + folder.File("ZembraxJ.lock") + "\nこのフォルダを使用中のコンピュータ: " +
                            c.host + "\nそのコンピュータのZembraxを終了してから、もう一度起動してください。"
                            "\nそのコンピュータでZembraxが動いていないときは、ロックファイルを削除してから起動してください。"),
                  std::string::npos)
            << text;
    }
    // A clone is told how to get a machine id of its own.
    EXPECT_EQ(text.find("同じマシンID（/etc/machine-id）を使っています") != std::string::npos, c.bSharedId) << text;
    EXPECT_EQ(text.find("/etc/machine-id を空にしてから systemd-machine-id-setup を実行") != std::string::npos,
              c.bSharedId)
        << text;
    // ... and that a renamed machine or a clock that ran ahead is no clone.
    EXPECT_EQ(text.find("コンピュータの名前を変えたことや時計が進んでいたことで、複製とみなすことはありません。") !=
                  std::string::npos,
              c.bSharedId)
        << text;
    ExpectShownWrapped(text, folder.File("ZembraxJ.lock"));
}

// Sets when the lock file was written as the case says.
void SetWhen(const SMarkCase& c, const std::string& lockFile)
{
    switch (c.when) {
    case EWritten::Now: break;
    case EWritten::BeforeThisBoot:
    case EWritten::AfterThisBoot: zbtest::SetWritten(lockFile, c.when == EWritten::BeforeThisBoot); break;
    case EWritten::TenMinutesAhead: zbtest::SetWrittenAfterBoot(lockFile, 10 * 60); break;
    case EWritten::NineHoursAhead: zbtest::SetWrittenAfterBoot(lockFile, 9 * 3600); break;
    }
}

// This machine's record of boots as the case says (the record is made before the marks are, as
// each mark's process notes its boot).
void SetRecord(const SMarkCase& c, const std::string& path)
{
    switch (c.record) {
    case ERecord::Lacks:
    case ERecord::Holds: break;
    case ERecord::Missing: std::filesystem::remove(path); break;
    case ERecord::Unreadable: std::ofstream(path, std::ios::trunc) << "\x01\x02 no record\n"; break;
    case ERecord::BegunNow: {
        std::filesystem::remove(path);
        CProcessMark::Own();   // the first mark of this boot begins the record
        break;
    }
    }
}

// One try: the marker's mark in the lock file, then a start.
void TryMark(const SMarkCase& c)
{
    zbtest::CTempDir folder;
    const zbtest::CBootRecordHere boots(folder.Path(), c.record == ERecord::Holds);
    pid_t pid = -1;
    const std::string mark = MarkOf(c.marker, folder.Path(), pid);
    ASSERT_FALSE(CProcessMark::PidOf(mark).empty()) << mark;
    SetRecord(c, boots.Path());
    const std::string lockFile = folder.File("ZembraxJ.lock");
    if (c.written)
        std::ofstream(lockFile) << c.written(mark);
    else
        EXPECT_EQ(ReadFile(lockFile), "");
    SetWhen(c, lockFile);
    CInstanceLock lock;
    EXPECT_EQ(lock.Acquire("ZembraxJ", folder.Path()), c.bStarts);
    if (!c.bStarts && c.bAsks) {
        ExpectRefusal(c, lock, folder, mark);
        EXPECT_EQ(ReadFile(lockFile), c.written(mark));
        // The user says that the copy no longer runs: the start goes on over its mark (in a process
        // of its own, which alone takes that boot for this machine's from now on).
        std::fflush(nullptr);
        const pid_t yes = ::fork();
        if (yes == 0) {
            lock.TakeHolderAsEnded();
            ::_exit(lock.Acquire("ZembraxJ", folder.Path()) && ReadFile(lockFile) == CProcessMark::Own() ? 0 : 1);
        }
        int status = -1;
        EXPECT_EQ(::waitpid(yes, &status, 0), yes);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else if (c.bStarts) {
        EXPECT_TRUE(lock.WithoutLock());
        EXPECT_EQ(ReadFile(lockFile), CProcessMark::Own());
        // A normal end takes the mark out again.
        lock.Release();
        EXPECT_EQ(ReadFile(lockFile), "");
    } else {
        ExpectRefusal(c, lock, folder, mark);
        // The refused start leaves the mark as it found it.
        EXPECT_EQ(ReadFile(lockFile), c.written(mark));
    }
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

const std::string kSameName = "（同じ名前の別のコンピュータ）";
const std::string kSharedIdName = "（マシンIDが同じ別のコンピュータ）";
const std::string kSameNameSharedId = "（同じ名前でマシンIDも同じ別のコンピュータ）";

} // namespace

// Without locks, the mark in the lock file keeps a second start out while the copy of the
// program it names still runs, or names a copy on another machine (a machine that shares the
// folder, told by its machine id, stood in for by a process in PID, UTS and mount namespaces of
// its own): the refusal then names that machine, in printable text of a bounded length, and what
// to do once the program there no longer runs. The host name only names the machine: this machine
// under another name is still this one, and another machine of the same name is another. A
// number another process has taken since, another program, an ended copy, a copy that ended
// normally (its mark cleared), this machine's mark from before a restart (another boot id that
// this machine's record of boots holds, whatever the host name then and whenever its clock said
// the file was written) or this process's own mark let the start go on, and the start leaves its
// own mark. A mark of this machine's id and a boot id the record lacks is a clone of this machine
// that shares its id, of any host name and written at any time: refused, and told how to give the
// clone an id of its own and that a rename or a clock makes no clone. Where the record is
// missing, unreadable or begun in this boot, the start cannot tell: it asks, saying why, and
// goes on after Yes. Marks of earlier builds (a number alone; a number and a
// start time; those words, the host name and the boot id) are still read, and so are those of a
// later build (more words after this build's).
TEST(StartWithoutLocks, TheLockFilesMarkOfARunningCopyKeepsTheStartOut)
{
    zbtest::SetFlockError(ENOLCK);
    const std::string whyNoMachine = zbtest::OtherMachineWhyNot();
    const auto same = [](const std::string& m) { return m; };
    const auto other = [](const std::string& m) {
        return WithWord(WithWord(m, 2, "zembrax-named-machine"), 4, kOtherId);
    };
    const std::string sameName = zbtest::HostName() + kSameName;
    const std::string sameNameSharedId = zbtest::HostName() + kSameNameSharedId;
    const std::string formerSharedId = "zembrax-former-name" + kSharedIdName;
    const std::string unplaced = zbtest::HostName() + "（このコンピュータの再起動前か、マシンIDが同じ別のコンピュータ）";
    const auto earlierBoot = [](const std::string& m) { return WithWord(m, 3, zbtest::kOtherBootId); };
    const SMarkCase cases[] = {
        {"a running copy", EMarker::Waits, same, false, nullptr},
        {"a running copy of an earlier build, marked by its number alone", EMarker::Waits,
         [](const std::string& m) { return CProcessMark::PidOf(m) + "\n"; }, false, nullptr},
        {"a running copy of an earlier build, marked by its number and start time", EMarker::Waits,
         [](const std::string& m) { return WithWord(m, 2, ""); }, false, nullptr},
        {"a running copy of a later build, more words after this build's", EMarker::Waits,
         [](const std::string& m) { return m.substr(0, m.size() - 1) + " later-word 42\n"; }, false, nullptr},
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
         EMarker::Waits, earlierBoot, true, nullptr, EWritten::BeforeThisBoot, false, ERecord::Holds},
        {"this machine's copy from before a restart, its clock 10 minutes ahead", EMarker::Waits, earlierBoot, true,
         nullptr, EWritten::TenMinutesAhead, false, ERecord::Holds},
        {"this machine's copy from before a restart, its clock 9 hours ahead", EMarker::Waits, earlierBoot, true,
         nullptr, EWritten::NineHoursAhead, false, ERecord::Holds},
        {"this machine's copy from before a restart under the name it had then", EMarker::Waits,
         [](const std::string& m) { return WithWord(WithWord(m, 2, "zembrax-former-name"), 3, zbtest::kOtherBootId); },
         true, nullptr, EWritten::TenMinutesAhead, false, ERecord::Holds},
        {"this process", EMarker::Self, same, true, nullptr},
        {"the mark of a copy on another machine", EMarker::Waits, other, false, "zembrax-named-machine"},
        {"the mark of a copy on another machine of a later build", EMarker::Waits,
         [&other](const std::string& m) { return other(m).substr(0, other(m).size() - 1) + " later-word\n"; }, false,
         "zembrax-named-machine"},
        {"the mark of a copy on another machine of this machine's host name", EMarker::Waits,
         [](const std::string& m) { return WithWord(m, 4, kOtherId); }, false, sameName.c_str()},
        {"the mark of a copy on another machine whose host name was unknown", EMarker::Waits,
         [](const std::string& m) { return WithWord(WithWord(m, 2, "-"), 4, kOtherId); }, false,
         "名前の分からないコンピュータ（ID 01234567）"},
        {"the mark of a copy on another machine whose host name is of no character set", EMarker::Waits,
         [](const std::string& m) { return WithWord(WithWord(m, 2, "%FF%FEab%0A%7F"), 4, kOtherId); }, false,
         "\xEF\xBF\xBD\xEF\xBF\xBD" "ab??"},
        {"the mark of a copy on another machine with the longest host name", EMarker::Waits,
         [](const std::string& m) { return WithWord(WithWord(m, 2, std::string(64, 'h')), 4, kOtherId); }, false,
         "hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh"},
        {"the mark of a copy on a machine without a machine id, of another host name", EMarker::Waits,
         [](const std::string& m) { return WithWord(WithWord(m, 2, "zembrax-named-machine"), 4, "-"); }, false,
         "zembrax-named-machine"},
        {"the mark of a copy of an earlier build on another machine (its host name)", EMarker::Waits,
         [](const std::string& m) { return WithWord(WithWord(m, 2, "zembrax-named-machine"), 4, ""); }, false,
         "zembrax-named-machine"},
        {"a running copy of this machine under the name it had before", EMarker::Waits,
         [](const std::string& m) { return WithWord(m, 2, "zembrax-former-name"); }, false, nullptr},
        {"this machine's id and a boot the record lacks, under another name: a clone", EMarker::Waits,
         [](const std::string& m) {
             return WithWord(WithWord(m, 2, "zembrax-former-name"), 3, zbtest::kOtherBootId);
         },
         false, formerSharedId.c_str(), EWritten::BeforeThisBoot, true},
        {"this machine's id and a boot the record lacks, of this name, written after this boot began: a clone",
         EMarker::Waits, earlierBoot, false, sameNameSharedId.c_str(), EWritten::AfterThisBoot, true},
        {"this machine's id and a boot the record lacks, of this name, written before this boot began: a clone",
         EMarker::Waits, earlierBoot, false, sameNameSharedId.c_str(), EWritten::BeforeThisBoot, true},
        {"this machine's id and another boot, the record missing: asked", EMarker::Waits, earlierBoot, false,
         unplaced.c_str(), EWritten::BeforeThisBoot, false, ERecord::Missing, true},
        {"this machine's id and another boot, the record unreadable: asked", EMarker::Waits, earlierBoot, false,
         unplaced.c_str(), EWritten::NineHoursAhead, false, ERecord::Unreadable, true},
        {"this machine's id and another boot, the record begun in this boot: asked", EMarker::Waits, earlierBoot,
         false, unplaced.c_str(), EWritten::BeforeThisBoot, false, ERecord::BegunNow, true},
        {"a copy running on another machine", EMarker::OtherMachine, same, false, kOtherHost},
    };
    for (const SMarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.marker == EMarker::OtherMachine && !whyNoMachine.empty())
            continue;
        TryMark(c);
    }
    if (!whyNoMachine.empty())
        GTEST_SKIP() << "the copy on another machine was not tried: " << whyNoMachine;
}

// Without locks, a lock file that holds anything but a mark in the program's exact form (a mark
// cut short by a crash, bytes a sync tool left, random bytes, a mark followed by anything but a
// later build's words) names no copy of the program: the
// start goes on and leaves its own mark, whatever the third word looks like. A mark of an ended
// copy whose host name was unknown ("-", as the program writes it then) lets it go on as well.
TEST(StartWithoutLocks, ALockFileThatHoldsNoMarkLetsTheStartGoOn)
{
    zbtest::SetFlockError(ENOLCK);
    const std::string own = CProcessMark::Own();
    const std::string otherMark = WithWord(WithWord(own, 2, "zembrax-named-machine"), 4, kOtherId);
    const std::string otherLine = otherMark.substr(0, otherMark.size() - 1);
    std::string binary;
    for (int c = 0; c < 256; ++c)
        binary += static_cast<char>(c);
    const struct {
        const char* name;
        std::string text;
    } named[] = {
        {"empty", ""},
        {"binary", binary},
        {"a host word that is not UTF-8", "4242 17 \xFF\xFE\xFDhost 0a0b\n"},
        {"a 400-byte host word", "4242 17 " + std::string(400, 'w') + " 0a0b\n"},
        {"an ended copy whose host name was unknown", "4242 17 - 00000000-0000-4000-8000-000000000000\n"},
        {"a host word of another machine in a mark cut short", WithWord(own, 2, "zembrax-half").substr(0, 30)},
        {"this process's mark without its line end", own.substr(0, own.size() - 1)},
        {"this process's mark with a line end of another system",
         own.substr(0, own.size() - 1) + "\r\n"},
        {"a mark of another machine with a line after it",
         WithWord(WithWord(own, 2, "zembrax-named-machine"), 4, kOtherId) + "more\n"},
        {"a mark of another machine with a word of control bytes after it", otherLine + " \x01\x02\n"},
        {"a mark of another machine with two blanks before a later word", otherLine + "  x\n"},
        {"a mark of another machine with two blanks",
         "4242 17  zembrax-named-machine 00000000-0000-4000-8000-000000000000 " + std::string(kOtherId) + "\n"},
        {"a host word with a lone %",
         "4242 17 host%4 00000000-0000-4000-8000-000000000000 " + std::string(kOtherId) + "\n"},
        {"a machine id that is no id", WithWord(WithWord(own, 2, "zembrax-named-machine"), 4, "machine")},
    };
    std::vector<std::pair<std::string, std::string>> cases;
    for (const auto& c : named)
        cases.emplace_back(c.name, c.text);
    std::mt19937 random(84);
    for (int k = 0; k < 30; ++k) {
        std::string bytes(300, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() & 0xFF);
        cases.emplace_back("random bytes " + std::to_string(k), bytes);
    }
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        zbtest::CTempDir folder;
        std::ofstream(folder.File("ZembraxJ.lock"), std::ios::binary) << text;
        CInstanceLock lock;
        EXPECT_TRUE(lock.Acquire("ZembraxJ", folder.Path())) << lock.Problem();
        EXPECT_TRUE(lock.WithoutLock());
        EXPECT_EQ(ReadFile(folder.File("ZembraxJ.lock")), own);
    }
}

// A machine renamed while the program runs (its name given by DHCP, or changed by the user) is
// the same machine: a normal end clears the mark the run wrote, and a run killed before the
// rename leaves a mark that names no copy that still runs. Either way the next start goes on.
TEST(StartWithoutLocks, ARenamedMachineStartsAgain)
{
    zbtest::SetFlockError(ENOLCK);
    for (const bool bKilled : {false, true}) {
        SCOPED_TRACE(bKilled ? "killed, then renamed" : "renamed, then ended normally");
        zbtest::CTempDir folder;
        std::fflush(nullptr);
        // The rename is made in a UTS namespace of a child of its own.
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::unshare(CLONE_NEWUTS) != 0)
                ::_exit(125);
            if (bKilled) {
                const pid_t run = ::fork();
                if (run == 0) {
                    CInstanceLock lock;
                    lock.Acquire("ZembraxJ", folder.Path());
                    ::raise(SIGKILL);
                }
                ::waitpid(run, nullptr, 0);
            }
            CInstanceLock lock;
            if (!bKilled && !lock.Acquire("ZembraxJ", folder.Path()))
                ::_exit(1);
            const std::string name = "zembrax-renamed";
            if (::sethostname(name.data(), name.size()) != 0)
                ::_exit(125);
            lock.Release();
            // The killed run's mark stays; the normal end's goes.
            if (ReadFile(folder.File("ZembraxJ.lock")).empty() == bKilled)
                ::_exit(2);
            CInstanceLock next;
            ::_exit(next.Acquire("ZembraxJ", folder.Path()) ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        if (WEXITSTATUS(status) == 125)
            GTEST_SKIP() << "no UTS namespace can be made here to rename the machine in";
        // 1: the first start refused, 2: the mark is not what the end left, 3: the next start refused.
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    zbtest::SetFlockError(ENOLCK);   // the program folder keeps no locks
    ::testing::InitGoogleTest(&argc, argv);
    zbtest::CTempDir home(true);
    const zbtest::CBootRecordHere boots(home.Path());
    std::filesystem::copy(ZB_SOURCE_DIR "/res/help", home.File("help"));
    // The lock file holds what no copy of the program wrote: a word of no character set where a
    // mark names its machine.
    std::ofstream(home.File("ZembraxJ.lock"), std::ios::binary) << "4242 17 \xFF\xFE\xFD 0a0b\n";
    wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(new zbtest::CStartedTestApp);
    wxDISABLE_DEBUG_SUPPORT();
    return wxEntry(argc, argv);
}
