#include "support/OtherMachine.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kNoNamespaces = 125;
constexpr int kNamespaces = CLONE_NEWPID | CLONE_NEWUTS | CLONE_NEWNS;
constexpr const char* kBootIdFile = "/proc/sys/kernel/random/boot_id";

// Waits for a child; how it ended as one exit status: 128 + the signal that killed it.
int EndOf(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return kNoNamespaces;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// The machine's own /proc, and its boot id over the kernel's when one is given.
bool MountProc(const std::string& strBootId)
{
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
        return false;
    if (strBootId.empty())
        return true;
    char path[] = "/tmp/zbtest-boot-id-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0)
        return false;
    const std::string text = strBootId + "\n";
    const bool bWritten = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    const bool bMounted = bWritten && ::mount(path, kBootIdFile, nullptr, MS_BIND, nullptr) == 0;
    ::unlink(path);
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
                    : "no PID, UTS and mount namespaces can be made here (unshare: " + std::string(std::strerror(end)) +
                          ")";
}

pid_t ForkOtherMachine(const std::string& strHost, const std::string& strBootId)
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
        if (!MountProc(strBootId))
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

} // namespace zbtest
