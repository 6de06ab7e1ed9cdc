#include "support/OtherMachine.h"

#include "platform/BootRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kNoNamespaces = 125;
constexpr int kNamespaces = CLONE_NEWPID | CLONE_NEWUTS | CLONE_NEWNS;
constexpr const char* kBootIdFile = "/proc/sys/kernel/random/boot_id";
constexpr const char* kStatFile = "/proc/stat";
constexpr const char* kMachineIdFiles[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};

// Waits for a child; how it ended as one exit status: 128 + the signal that killed it.
int EndOf(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return kNoNamespaces;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// A file with the text in place of `target`, seen in this mount namespace only.
bool BindText(const std::string& text, const char* target)
{
    char path[] = "/tmp/zbtest-machine-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0)
        return false;
    const bool bWritten = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    const bool bMounted = bWritten && ::mount(path, target, nullptr, MS_BIND, nullptr) == 0;
    ::unlink(path);
    return bMounted;
}

// The kernel's statistics with their line "btime" saying that the boot began now.
std::string StatOfBootNow()
{
    std::ifstream in(kStatFile);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);)
        out << (line.rfind("btime ", 0) == 0 ? "btime " + std::to_string(std::time(nullptr)) : line) << "\n";
    return out.str();
}

// The machine's own /proc, its boot id over the kernel's when one is given (a boot that began
// now: everything written before was written before it), and its machine id over this machine's
// when one is given.
bool MountMachine(const std::string& strBootId, const std::string& strMachineId, bool bOwnDisk)
{
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
        return false;
    // Another machine's record of boots is on its own disk, where the program keeps it.
    if (bOwnDisk) {
        if (::mount("tmpfs", "/var/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
            return false;
        ::unsetenv("ZEMBRAX_BOOT_RECORD");
    }
    if (!strBootId.empty() && (!BindText(strBootId + "\n", kBootIdFile) || !BindText(StatOfBootNow(), kStatFile)))
        return false;
    if (strMachineId.empty())
        return true;
    bool bMounted = false;
    for (const char* file : kMachineIdFiles) {
        if (::access(file, F_OK) != 0)
            continue;
        if (!BindText(strMachineId + "\n", file))
            return false;
        bMounted = true;
    }
    return bMounted;
}

} // namespace

namespace zbtest {

std::string OtherMachineWhyNot()
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return std::string("fork: ") + std::strerror(errno);
    if (pid == 0)
        ::_exit(::unshare(kNamespaces) == 0 ? 0 : errno);
    const int end = EndOf(pid);
    return end == 0 ? std::string()
                    : "no PID, UTS and mount namespaces can be made here (unshare: " +
                          std::string(std::strerror(end)) + ")";
}

long long BootTime()
{
    std::ifstream in(kStatFile);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("btime ", 0) == 0)
            return std::stoll(line.substr(6));
    return 0;
}

void SetWritten(const std::string& strPath, bool bBeforeThisBoot)
{
    const long long boot = BootTime();
    const long long when = bBeforeThisBoot ? boot - 3600 : std::max<long long>(std::time(nullptr), boot + 3600);
    const timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, strPath.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

std::string HostName()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

CBootRecordHere::CBootRecordHere(const std::string& strFolder, bool bWithOtherBoot)
    : m_strPath(strFolder + (strFolder.empty() || strFolder.back() == '/' ? "" : "/") + "boots")
{
    if (const char* old = std::getenv("ZEMBRAX_BOOT_RECORD")) {
        m_bHadOld = true;
        m_strOld = old;
    }
    ::setenv("ZEMBRAX_BOOT_RECORD", m_strPath.c_str(), 1);
    std::string boot;
    std::ifstream(kBootIdFile) >> boot;
    CBootRecord::Note(kEarlierBootId);
    if (bWithOtherBoot)
        CBootRecord::Note(kOtherBootId);
    CBootRecord::Note(boot);
}

void CBootRecordHere::FillFrom(const std::string& strOldest) const
{
    ::unlink(m_strPath.c_str());
    CBootRecord::Note(strOldest);
    for (int k = 1; k < 100; ++k) {
        char boot[40];
        std::snprintf(boot, sizeof boot, "00000000-0000-4000-8000-1%011d", k);
        CBootRecord::Note(boot);
    }
}

CBootRecordHere::~CBootRecordHere()
{
    if (m_bHadOld)
        ::setenv("ZEMBRAX_BOOT_RECORD", m_strOld.c_str(), 1);
    else
        ::unsetenv("ZEMBRAX_BOOT_RECORD");
}

void SetWrittenAfterBoot(const std::string& strPath, long long nSeconds)
{
    const long long when = BootTime() + nSeconds;
    const timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, strPath.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

namespace {

pid_t ForkMachine(const std::string& strHost, const std::string& strBootId, const std::string& strMachineId,
                  bool bOwnDisk)
{
    std::fflush(nullptr);
    const pid_t outer = ::fork();
    if (outer != 0)
        return outer;
    if (::unshare(kNamespaces) != 0 || ::sethostname(strHost.data(), strHost.size()) != 0)
        ::_exit(kNoNamespaces);
    const pid_t init = ::fork();
    if (init == 0) {
        // The first process of the new PID namespace: it ends with the one standing for it
        // outside, and every other process of the namespace with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (!MountMachine(strBootId, strMachineId, bOwnDisk))
            ::_exit(kNoNamespaces);
        const pid_t machine = ::fork();
        if (machine == 0)
            return 0;
        // The first process of a namespace ignores a signal it raises on itself: its end is
        // passed on as a status.
        ::close_range(3, ~0U, 0);
        ::_exit(machine < 0 ? kNoNamespaces : EndOf(machine));
    }
    // Holds none of the test's pipes open: their ends are the child's alone.
    ::close_range(3, ~0U, 0);
    const int end = init < 0 ? kNoNamespaces : EndOf(init);
    if (end > 128) {
        std::signal(end - 128, SIG_DFL);
        ::raise(end - 128);
    }
    ::_exit(end);
}

} // namespace

pid_t ForkOtherMachine(const std::string& strHost, const std::string& strBootId, const std::string& strMachineId)
{
    return ForkMachine(strHost, strBootId, strMachineId, true);
}

pid_t ForkAfterRestart(const std::string& strHost)
{
    return ForkMachine(strHost, kOtherBootId, std::string(), false);
}

} // namespace zbtest
