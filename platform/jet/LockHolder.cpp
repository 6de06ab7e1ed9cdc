#include "platform/jet/LockHolder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zb::jet {

namespace {

namespace fs = std::filesystem;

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

// The first other process in /proc/locks. The kernel writes that list a page per read, each
// page from where the last one ended as counted then: a lock that goes meanwhile (any program's,
// anywhere in the list) shifts the rest, and the entry at the page's edge is never read.
int HolderInLockList(const std::string& dbKey, const std::string& shmKey, int self)
{
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        const int nPid = HolderOf(line, dbKey, shmKey);
        if (nPid > 0 && nPid != self)
            return nPid;
    }
    return 0;
}

// The first other process that holds a lock on one of the files through a descriptor of its
// own: each descriptor's record lists the locks its process holds on its file ("lock:" lines as
// /proc/locks writes them), read whole at once. Only processes this one may look into are seen
// (its user's own).
int HolderByDescriptors(const std::string& dbKey, const std::string& shmKey, int self)
{
    std::error_code ec;
    for (fs::directory_iterator proc("/proc", ec), end; !ec && proc != end; proc.increment(ec)) {
        const std::string name = proc->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos || name == std::to_string(self))
            continue;
        std::error_code fdEc;
        for (fs::directory_iterator fd(proc->path() / "fdinfo", fdEc); !fdEc && fd != end; fd.increment(fdEc)) {
            std::ifstream info(fd->path());
            for (std::string line; std::getline(info, line);) {
                const int nPid = line.rfind("lock:", 0) == 0 ? HolderOf(line.substr(5), dbKey, shmKey) : 0;
                if (nPid > 0 && nPid != self)
                    return nPid;
            }
        }
    }
    return 0;
}

} // namespace

SLockHolder OtherLockHolder(const std::string& path)
{
    const std::string dbKey = LockKey(path);
    const std::string shmKey = LockKey(path + "-shm");
    const int self = static_cast<int>(::getpid());
    // The list first: it names another user's process too.
    int nPid = HolderInLockList(dbKey, shmKey, self);
    if (nPid == 0)
        nPid = HolderByDescriptors(dbKey, shmKey, self);
    return nPid == 0 ? SLockHolder{} : SLockHolder{nPid, ProgramName(nPid)};
}

} // namespace zb::jet
