/*
 * Keeps one pending error per instance id in a map behind a mutex; reading erases the entry, so a
 * second read gives DMLERR_NO_ERROR.
 */
#include "platform/DdeLastError.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_mutex;
std::map<uint32_t, unsigned> g_errors;

} // namespace

void DdeSetLastError(uint32_t idInst, unsigned error)
{
    std::lock_guard lock(g_mutex);
    g_errors[idInst] = error;
}

unsigned DdeGetLastError(uint32_t idInst)
{
    std::lock_guard lock(g_mutex);
    auto it = g_errors.find(idInst);
    if (it == g_errors.end())
        return DMLERR_NO_ERROR;
    const unsigned error = it->second;
    g_errors.erase(it);
    return error;
}
