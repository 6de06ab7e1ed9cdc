// Runs fn in a child process as another account (nobody, uid 65534), as an attacker sharing
// the machine would; the child's exit status 0 means fn did what it should. False without
// root, which setting another user needs.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace zbtest {

inline bool RunAsAnotherUser(const std::function<void()>& fn)
{
    if (geteuid() != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        fn();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace zbtest
