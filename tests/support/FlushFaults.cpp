/*
 * The program's own fsync and fdatasync pass through Flush, which finds the descriptor's path,
 * lets Seen count the flush and decide whether it fails, and calls the real function only if it
 * may go on. The counts, sizes and failure rules are shared by all threads under g_mutex, which is
 * released while the real flush runs. A chooser is asked before the tail rule.
 */
#include "support/FlushFaults.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
std::map<std::string, int> g_flushes;   // flushes by the flushed file's path
std::map<std::string, long long> g_flushedSizes;   // the size at the last flush that went through
std::string g_strFailTail;            // the files whose next flushes fail
int g_nFailError = 0;
int g_nFailTimes = 0;                   // how many more fail; negative: all
zbtest::CFlushFaults::Chooser g_choose;

// An empty tail matches every path, so Count of an empty tail sums all flushes.
bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string PathOf(int fd)
{
    char target[4096];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

bool InSqlite(void* caller)
{
    Dl_info info{};
    return dladdr(caller, &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, "sqlite") != nullptr;
}

// Counts the flush of the file at `path`, called from `caller`; false (errno set) when it is to
// fail.
bool Seen(const std::string& path, void* caller)
{
    const int saved = errno;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Counted before any rule is asked, so a flush that is made to fail counts too.
    ++g_flushes[path];
    // The chooser runs with g_mutex held: calling back into CFlushFaults or flushing a file from
    // it would deadlock.
    if (g_choose)
        if (const int error = g_choose(path, InSqlite(caller))) {
            errno = error;
            return false;
        }
    if (g_nFailTimes != 0 && EndsWith(path, g_strFailTail)) {
        if (g_nFailTimes > 0)
            --g_nFailTimes;
        errno = g_nFailError;
        return false;
    }
    errno = saved;
    return true;
}

using FlushFn = int (*)(int);

// The real flush of fd, remembering the size it covered.
int Flush(FlushFn real, int fd, void* caller)
{
    const int entered = errno;   // the caller's, whatever the look-up leaves
    const std::string path = PathOf(fd);
    errno = entered;
    if (!Seen(path, caller))
        return -1;
    struct stat st {};
    // The size is read before the real flush, so bytes appended while it runs are not recorded as
    // flushed.
    const bool bSized = fstat(fd, &st) == 0;
    const int rc = real(fd);
    const int saved = errno;
    if (rc == 0 && bSized) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_flushedSizes[path] = st.st_size;
    }
    errno = saved;
    return rc;
}

} // namespace

extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<FlushFn>(dlsym(RTLD_NEXT, "fsync"));
    // The return address is taken here, where it still points into the caller; inside Flush it
    // could point into this wrapper.
    return Flush(real, fd, __builtin_return_address(0));
}

extern "C" int fdatasync(int fd)
{
    static const auto real = reinterpret_cast<FlushFn>(dlsym(RTLD_NEXT, "fdatasync"));
    return Flush(real, fd, __builtin_return_address(0));
}

namespace zbtest {

int CFlushFaults::Count(const std::string& tail)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    int n = 0;
    for (const auto& [path, count] : g_flushes)
        if (EndsWith(path, tail))
            n += count;
    return n;
}

long long CFlushFaults::FlushedSize(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_flushedSizes.find(path);
    return it == g_flushedSizes.end() ? -1 : it->second;
}

void CFlushFaults::Fail(const std::string& tail, int error, int times)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_strFailTail = tail;
    g_nFailError = error;
    g_nFailTimes = times;
}

void CFlushFaults::FailNextCommitFlush(const std::string& tail, int error)
{
    constexpr long long kLogHeader = 32;
    // Shared, because std::function may copy the lambda and its captures are const: all copies see
    // the one failure.
    auto bFailed = std::make_shared<bool>(false);
    SetChooser([=](const std::string& path, bool bBySqlite) {
        struct stat st {};
        // A log of 32 bytes holds only its header and passes; the first larger one fails, and the
        // chooser then stays installed but returns 0.
        if (*bFailed || !bBySqlite || !EndsWith(path, tail) || ::stat(path.c_str(), &st) != 0 ||
            st.st_size <= kLogHeader)
            return 0;
        *bFailed = true;
        return error;
    });
}

void CFlushFaults::SetChooser(Chooser choose)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_choose = std::move(choose);
}

} // namespace zbtest
