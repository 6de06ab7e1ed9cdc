/*
 * Because the test program defines flock itself, its calls land here; they fail with the set
 * errno, or go on to the next definition found by dlsym.
 */
#include "support/FlockFaults.h"

#include <dlfcn.h>
#include <sys/file.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> g_nFlockError{0};

} // namespace

extern "C" int flock(int fd, int operation)
{
    if (const int error = g_nFlockError.load()) {
        errno = error;
        return -1;
    }
    using Flock = int (*)(int, int);
    static const auto real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    return real(fd, operation);
}

namespace zbtest {

void SetFlockError(int error) { g_nFlockError = error; }

} // namespace zbtest
