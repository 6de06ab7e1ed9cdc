// The room of a disk, seen from above the files: a program that lists DiskRoom.cpp among its
// sources has the C library's statvfs replaced by a wrapper that reports chosen figures for the
// folders under a chosen path (a number of free bytes, as a disk that is nearly full does, or
// the blocks and their size as they are, as a file system that does not know its room reports
// them); every other folder is reported as it is.
#pragma once

#include <cstdint>
#include <string>

namespace zbtest {

// The figures of statvfs that tell the room: the blocks of the file system, those free for
// every writer, and the size of a block.
struct SDiskFigures {
    uint64_t nBlocks = 0;
    uint64_t nAvailable = 0;
    uint64_t nBlockSize = 0;
};

class CDiskRoom {
public:
    // From now on the folders under `path` have `freeBytes` free (for every writer).
    CDiskRoom(std::string path, uint64_t freeBytes);
    // From now on the folders under `path` report `figures`.
    CDiskRoom(std::string path, const SDiskFigures& figures);
    // The folders are reported as they are again.
    ~CDiskRoom();
    CDiskRoom(const CDiskRoom&) = delete;
    CDiskRoom& operator=(const CDiskRoom&) = delete;
};

} // namespace zbtest
