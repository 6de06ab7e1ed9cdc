#include "platform/jet/LockHolder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace zb::jet {

namespace {

// The file's identity as /proc/locks writes it: major:minor:inode, the device numbers in hex.
std::string LockKey(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    char key[64];
    std::snprintf(key, sizeof key, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return key;
}

std::string ProgramName(int nPid)
{
    std::ifstream comm("/proc/" + std::to_string(nPid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The process of a /proc/locks line ("1: POSIX  ADVISORY  READ 4242 fe:00:1234 0 EOF", a waiter's
// with "->" after the number) when the lock is on one of the files; 0 otherwise.
int HolderOf(const std::string& line, const std::string& dbKey, const std::string& shmKey)
{
    std::istringstream in(line);
    std::string number, kind, mode, access, pid, key;
    in >> number >> kind;
    if (kind == "->")
        return 0;   // waits for a lock, holds none
    in >> mode >> access >> pid >> key;
    if (key.empty() || (key != dbKey && key != shmKey))
        return 0;
    try {
        return std::stoi(pid);
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

SLockHolder OtherLockHolder(const std::string& path)
{
    const std::string dbKey = LockKey(path);
    const std::string shmKey = LockKey(path + "-shm");
    std::ifstream locks("/proc/locks");
    const int self = static_cast<int>(::getpid());
    for (std::string line; std::getline(locks, line);) {
        const int nPid = HolderOf(line, dbKey, shmKey);
        if (nPid > 0 && nPid != self)
            return {nPid, ProgramName(nPid)};
    }
    return {};
}

} // namespace zb::jet
