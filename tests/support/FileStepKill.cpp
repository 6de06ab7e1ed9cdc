/*
 * Wraps rename, link and unlink so that a call whose first path begins with the watched folder
 * counts as a step, and kills the process with SIGKILL just before a chosen step. Watch sets the
 * folder and zeroes the count; KillBefore sets the number, which Watch leaves as it was.
 */
#include "support/FileStepKill.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// Plain storage: the wrappers may run before and after any constructor of the program.
char g_folder[4096];
std::atomic<int> g_steps{0};
std::atomic<int> g_killBefore{0};

void Step(const char* path)
{
    if (!g_folder[0] || !path || std::strncmp(path, g_folder, std::strlen(g_folder)) != 0)
        return;
    // With KillBefore(3) two steps go on to the real call and the third never does. The first step
    // counts as 1, so 0 kills at none.
    if (++g_steps == g_killBefore.load())
        ::raise(SIGKILL);
}

template <typename Fn>
Fn Real(const char* name)
{
    // RTLD_NEXT skips the wrappers below, which would otherwise find and call themselves.
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

namespace zbtest {

void CFileStepKill::Watch(const std::string& folder)
{
    std::snprintf(g_folder, sizeof g_folder, "%s", folder.c_str());
    g_steps = 0;
}

int CFileStepKill::Steps() { return g_steps; }

void CFileStepKill::KillBefore(int step) { g_killBefore = step; }

} // namespace zbtest

extern "C" int rename(const char* from, const char* to)
{
    using Fn = int (*)(const char*, const char*);
    static const auto real = Real<Fn>("rename");
    Step(from);
    return real(from, to);
}

extern "C" int link(const char* from, const char* to)
{
    using Fn = int (*)(const char*, const char*);
    static const auto real = Real<Fn>("link");
    Step(from);
    return real(from, to);
}

extern "C" int unlink(const char* path)
{
    using Fn = int (*)(const char*);
    static const auto real = Real<Fn>("unlink");
    Step(path);
    return real(path);
}
