// The flushes of a test program, seen from below the files: a program that lists
// FlushFaults.cpp among its sources has the C library's fsync and fdatasync replaced by
// wrappers that count each flush by the path of the flushed file (or folder) and can make the
// next flushes of chosen files fail with a chosen errno, as a full or failing disk does.
#pragma once

#include <functional>
#include <string>

namespace zbtest {

class CFlushFaults {
public:
    // The flushes so far of the files whose path ends with `tail`.
    static int Count(const std::string& tail);
    // The size `path` had at its last flush that went through (-1 when it had none): a file
    // that grew since has bytes that are not known to be on the disk.
    static long long FlushedSize(const std::string& path);
    // The next flush of a file whose path ends with `tail` fails with `error` and flushes
    // nothing; later ones are real again.
    static void FailNext(const std::string& tail, int error) { Fail(tail, error, 1); }
    // The next `times` such flushes fail (every one until Heal when `times` is negative).
    static void Fail(const std::string& tail, int error, int times);
    // Every flush is real again.
    static void Heal() { Fail(std::string(), 0, 0); }
    // The next flush that SQLite makes of a log whose path ends with `tail` while the log holds
    // frames past its header (a commit's own flush, not the flush of a new log's header) fails
    // with `error`; a chooser (below), in place of any other.
    static void FailNextCommitFlush(const std::string& tail, int error);
    // A chooser sees every flush first (the file or folder flushed, and whether SQLite itself
    // made the call) and returns the errno it fails with, or 0 to leave it to the rules above.
    using Chooser = std::function<int(const std::string& path, bool bBySqlite)>;
    static void SetChooser(Chooser choose);
};

} // namespace zbtest
