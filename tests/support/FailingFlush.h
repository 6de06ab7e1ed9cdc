// A flush that fails as a disk's write-back error makes it fail: while one lives, the test
// program's own fsync and fdatasync (FlushFaults, for every caller in the process, SQLite
// included) count the flushes of files and folders and return EIO at the chosen one. A
// program links FailingFlush.cpp and FlushFaults.cpp among its sources to get them.
#pragma once

#include <functional>
#include <string>

class CFailingFlush {
public:
    // The flush that fails.
    struct SFlush {
        std::string m_strPath;   // the file or folder flushed
        bool m_bBySqlite;        // SQLite's own flush (of a folder, SQLite keeps the result to itself)
    };

    // Counts flushes from now on; the `nth` (from 1) fails with EIO, and `onFail` is told
    // which it was (0: none fails).
    CFailingFlush(int nth, std::function<void(const SFlush&)> onFail = nullptr);
    // The first flush that `pick` chooses fails with EIO.
    explicit CFailingFlush(std::function<bool(const SFlush&)> pick);
    ~CFailingFlush();
    CFailingFlush(const CFailingFlush&) = delete;
    CFailingFlush& operator=(const CFailingFlush&) = delete;

    // Flushes seen so far, the failed one included.
    static int Count();
};
