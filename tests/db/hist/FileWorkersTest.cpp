// Work on the files side by side: every file's step runs once, on a bounded number of threads.
#include "db/hist/FileWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

TEST(FileWorkers, EveryFileRunsOnceOnAFewThreads)
{
    for (unsigned count : {0u, 1u, 3u, 19u, 100u}) {
        std::vector<std::atomic<int>> runs(count);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        RunForFiles(count, [&](unsigned n) {
            ++runs[n];
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        for (unsigned n = 0; n < count; ++n)
            EXPECT_EQ(runs[n], 1) << "file " << n << " of " << count;
        EXPECT_LE(threads.size(), std::min(count, 8u)) << count;
    }
}
