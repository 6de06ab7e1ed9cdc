#include "support/FailingFlush.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace {

std::atomic<bool> g_bCounting{false};
std::atomic<int> g_nCount{0};
int g_nFailAt = 0;
std::mutex g_mutex;   // the failure's callback: commits flush from several threads
std::function<void(const CFailingFlush::SFlush&)> g_onFail;
std::function<bool(const CFailingFlush::SFlush&)> g_pick;   // chooses the flush that fails

std::string PathOf(int fd)
{
    char link[64], path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t k = ::readlink(link, path, sizeof path - 1);
    return k > 0 ? std::string(path, size_t(k)) : std::string();
}

bool InSqlite(void* caller)
{
    Dl_info info{};
    return ::dladdr(caller, &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, "sqlite") != nullptr;
}

// True when this flush, called from `caller`, is the one that fails (errno is then EIO).
bool Fails(int fd, void* caller)
{
    if (!g_bCounting.load())
        return false;
    const int nth = ++g_nCount;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_pick) {
        if (!g_pick(CFailingFlush::SFlush{PathOf(fd), InSqlite(caller)}))
            return false;
        g_pick = nullptr;
    } else if (nth != g_nFailAt) {
        return false;
    } else if (g_onFail) {
        g_onFail(CFailingFlush::SFlush{PathOf(fd), InSqlite(caller)});
    }
    errno = EIO;
    return true;
}

template <class Fn>
Fn Real(const char* name)
{
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd)
{
    static const auto real = Real<int (*)(int)>("fsync");
    return Fails(fd, __builtin_return_address(0)) ? -1 : real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = Real<int (*)(int)>("fdatasync");
    return Fails(fd, __builtin_return_address(0)) ? -1 : real(fd);
}

CFailingFlush::CFailingFlush(int nth, std::function<void(const SFlush&)> onFail)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_onFail = std::move(onFail);
    g_nFailAt = nth;
    g_nCount = 0;
    g_bCounting = true;
}

CFailingFlush::CFailingFlush(std::function<bool(const SFlush&)> pick)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pick = std::move(pick);
    g_nFailAt = 0;
    g_nCount = 0;
    g_bCounting = true;
}

CFailingFlush::~CFailingFlush()
{
    g_bCounting = false;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_onFail = nullptr;
    g_pick = nullptr;
}

int CFailingFlush::Count()
{
    return g_nCount.load();
}
