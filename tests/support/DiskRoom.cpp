/*
 * Defines statvfs in the program itself: it asks the real function first, then replaces the free
 * room, or all block figures, for folders under one path. CDiskRoom objects only set and clear the
 * globals that the wrapper reads under the mutex, so one setting holds at a time and the end of
 * any such object clears it.
 */
#include "support/DiskRoom.h"

#include <dlfcn.h>
#include <sys/statvfs.h>

#include <mutex>
#include <optional>
#include <string>

namespace {

std::mutex g_mutex;
std::string g_strPath;   // empty: every folder as it is
uint64_t g_nFree = 0;
std::optional<zbtest::SDiskFigures> g_figures;   // in place of g_nFree

bool Under(const std::string& folder)
{
    // The next character must be a slash, so /tmp/a covers /tmp/a/b but not /tmp/ab.
    return !g_strPath.empty() && folder.compare(0, g_strPath.size(), g_strPath) == 0 &&
           (folder.size() == g_strPath.size() || folder[g_strPath.size()] == '/');
}

} // namespace

namespace zbtest {

CDiskRoom::CDiskRoom(std::string path, uint64_t freeBytes)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_strPath = std::move(path);
    g_nFree = freeBytes;
    g_figures.reset();
}

CDiskRoom::CDiskRoom(std::string path, const SDiskFigures& figures)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_strPath = std::move(path);
    g_figures = figures;
}

CDiskRoom::~CDiskRoom()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_strPath.clear();
    g_figures.reset();
}

} // namespace zbtest

extern "C" int statvfs(const char* path, struct statvfs* buf)
{
    using Real = int (*)(const char*, struct statvfs*);
    // RTLD_NEXT finds the C library's function behind this one; a plain call by name would
    // recurse.
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "statvfs"));
    const int rc = real(path, buf);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (rc != 0 || !Under(path))
        return rc;
    if (g_figures) {
        buf->f_blocks = g_figures->nBlocks;
        buf->f_bavail = g_figures->nAvailable;
        buf->f_bfree = g_figures->nAvailable;
        buf->f_frsize = g_figures->nBlockSize;
        buf->f_bsize = g_figures->nBlockSize;
        return rc;
    }
    // Counts whole blocks, rounding down: 10000 free bytes in blocks of 4096 give 2.
    buf->f_bavail = g_nFree / buf->f_frsize;
    buf->f_bfree = buf->f_bavail;
    return rc;
}
