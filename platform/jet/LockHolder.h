// Which other process keeps a database file busy: the engine's locks on the file and on its
// shared-memory index, as the kernel lists them (/proc/locks, and each process's descriptors
// where that list, which other programs change while it is read, missed it). The files are
// never opened here: closing a descriptor of a file would drop every lock this process holds on it.
#pragma once

#include <string>

namespace zb::jet {

struct SLockHolder {
    int nPid = 0;          // 0: no other process holds a lock
    std::string strName;   // its program name, empty when it cannot be read
};

// The first process other than this one that holds a lock on `path` or on its "-shm" file.
SLockHolder OtherLockHolder(const std::string& path);

} // namespace zb::jet
