// Which other process keeps a database file busy, asked while other programs take and drop locks
// of their own on other files, as on a desktop full of programs.
#include "platform/jet/LockHolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

void LockByte(int fd, short type, off_t at)
{
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    ::fcntl(fd, F_SETLK, &lock);
}

// A child on CPU `cpu` (the kernel keeps each CPU's locks in a list of its own, the newest first)
// that runs `body` on `path`, then waits; it is under way once this returns (the parent learns it
// before the body, or after it when `bAfterBody`). The test kills it.
pid_t Child(int cpu, const std::string& path, bool bAfterBody, const std::function<void(int)>& body)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        ::sched_setaffinity(0, sizeof set, &set);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (!bAfterBody)
            (void)!::write(ready[1], "x", 1);
        body(fd);
        (void)!::write(ready[1], "x", 1);
        for (;;)
            ::pause();
    }
    char c = 0;
    ::close(ready[1]);
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    return pid;
}

} // namespace

// The list of every lock (/proc/locks) is long and others' locks come and go while it is read:
// the holder is named at every ask all the same.
TEST(LockHolder, TheHolderIsNamedWhileOtherProgramsTakeAndDropLocks)
{
    zbtest::CTempDir dir;
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int first = -1, last = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            first = first < 0 ? cpu : first;
            last = cpu;
        }
    // The holder's lock after many steady ones in a later CPU's list, the changing ones before it.
    std::vector<pid_t> children;
    children.push_back(Child(last, dir.File("steady"), true, [](int fd) {
        for (int n = 0; n < 150; ++n)
            LockByte(fd, F_WRLCK, 2 * n);
    }));
    const pid_t holder = Child(last, dir.File("db"), true, [](int fd) { LockByte(fd, F_RDLCK, 0); });
    children.push_back(holder);
    for (int n = 0; n < 2; ++n)
        children.push_back(Child(first, dir.File("changing" + std::to_string(n)), false, [](int fd) {
            for (unsigned seed = 1;; ++seed) {
                const int count = static_cast<int>(::rand_r(&seed) % 60);
                for (int b = 0; b < count; ++b)
                    LockByte(fd, F_WRLCK, 2 * b);
                for (int b = 0; b < count; ++b)
                    LockByte(fd, F_UNLCK, 2 * b);
            }
        }));
    std::string program;
    std::getline(std::ifstream("/proc/" + std::to_string(holder) + "/comm"), program);
    int missed = 0;
    for (int n = 0; n < 1500; ++n) {
        const zb::jet::SLockHolder found = zb::jet::OtherLockHolder(dir.File("db"));
        missed += found.nPid != holder || found.strName != program;
    }
    for (pid_t pid : children)
        ::kill(pid, SIGKILL);
    for (pid_t pid : children)
        ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(missed, 0);
}
