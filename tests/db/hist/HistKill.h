// Crash tests: run work in a child process that is killed outright when it reaches a named step.
#pragma once

#include "db/hist/HistStep.h"

#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// True when the child was killed at `step` (false when it ended without reaching it).
inline bool RunKilledAt(const std::string& step, const std::function<void()>& work)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        SetHistStepHook([&](const std::string& at) {
            if (at == step)
                ::raise(SIGKILL);
        });
        work();
        ::_exit(0);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
