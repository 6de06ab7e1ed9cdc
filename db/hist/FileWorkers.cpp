#include "db/hist/FileWorkers.h"

#include "platform/jet/FailedCommits.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Closing files flushes them to the disk: more threads than about eight only queue up behind
// the same disk (measured: four to eight closed nineteen files faster than nineteen threads).
constexpr unsigned kMaxThreads = 8;

} // namespace

std::set<sqlite3*> RunForFiles(unsigned count, const std::function<void(unsigned)>& step)
{
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, kMaxThreads);
    std::atomic<unsigned> next{0};
    CFailedCommits failed;
    const auto work = [&] {
        const CFailedCommits::CLeftTo leftTo(failed);
        for (unsigned n = next++; n < count; n = next++)
            step(n);
    };
    std::vector<std::thread> helpers;
    for (unsigned k = 1; k < std::min(threads, count); ++k) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // the threads already running take the remaining files
        }
    }
    work();
    for (std::thread& t : helpers)
        t.join();
    return failed.Clear();
}
