/*
 * RunOnOwnDisk forks, mounts a tmpfs in the child's private mount namespace, runs the body there
 * and turns the child's exit status into the result. Changes the body makes to variables stay in
 * the child.
 */
#include "support/OwnDisk.h"

#include <cstdio>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zbtest {

namespace {
constexpr int kNoRight = 77;   // the child's exit status when it could not mount
} // namespace

EOwnDisk RunOnOwnDisk(const std::string& folder, const std::string& size, const std::function<bool()>& body)
{
    // Text still buffered at the fork would otherwise be printed by both processes.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Mounts are made private first; on a shared tree the tmpfs would spread to the parent's
        // namespace.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0)
            _exit(kNoRight);
        const bool bPassed = body();
        std::fflush(nullptr);
        _exit(bPassed ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return EOwnDisk::Failed;
    if (WEXITSTATUS(status) == kNoRight)
        return EOwnDisk::NoRight;
    return WEXITSTATUS(status) == 0 ? EOwnDisk::Passed : EOwnDisk::Failed;
}

std::string NoMountRightText()
{
    return "a file system of its own needs the right to mount (uid " + std::to_string(geteuid()) + ")";
}

} // namespace zbtest
