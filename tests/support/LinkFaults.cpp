/*
 * Both wrappers look up the C library's function once through Real and forward to it, unless the
 * shared flag g_bRefused makes them fail before any file is touched.
 */
#include "support/LinkFaults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<bool> g_bRefused{false};

template <typename Fn>
Fn Real(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int link(const char* from, const char* to)
{
    using Fn = int (*)(const char*, const char*);
    static const auto real = Real<Fn>("link");
    if (g_bRefused) {
        errno = EPERM;
        return -1;
    }
    return real(from, to);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    using Fn = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto real = Real<Fn>("renameat2");
    // With flags 0 the call is a plain rename, which still goes through while links are refused.
    if (g_bRefused && flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return real(fromDir, from, toDir, to, flags);
}

namespace zbtest {

void RefuseLinks(bool bRefused) { g_bRefused = bRefused; }

} // namespace zbtest
