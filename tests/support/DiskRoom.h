// The room of a disk, seen from above the files: a program that lists DiskRoom.cpp among its
// sources has the C library's statvfs replaced by a wrapper that reports a chosen number of free
// bytes for the folders under a chosen path, as a disk that is nearly full does; every other
// folder is reported as it is.
#pragma once

#include <cstdint>
#include <string>

namespace zbtest {

class CDiskRoom {
public:
    // From now on the folders under `path` have `freeBytes` free (for every writer).
    CDiskRoom(std::string path, uint64_t freeBytes);
    // The folders are reported as they are again.
    ~CDiskRoom();
    CDiskRoom(const CDiskRoom&) = delete;
    CDiskRoom& operator=(const CDiskRoom&) = delete;
};

} // namespace zbtest
