#include "platform/BootRecord.h"

#include "platform/FolderFlush.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace {

constexpr const char* kEnvPath = "ZEMBRAX_BOOT_RECORD";
constexpr const char* kHead = "zembrax boots 1";
// The most a record of kMaxBoots lines can hold, with room to spare.
constexpr size_t kMaxBytes = 16384;

// A boot id as the kernel gives it: 36 characters, no blank.
bool IsBootLine(const std::string& line)
{
    return line.size() == 36 && line.find_first_of(" \t\r") == std::string::npos;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

bool WriteAll(int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

std::string CBootRecord::Path()
{
    const char* path = std::getenv(kEnvPath);
    if (path && *path)
        return path;
    return "/var/tmp/zembrax-" + std::to_string(::geteuid()) + "/boots";
}

int CBootRecord::OpenFolder(bool bMake)
{
    const std::string folder = FolderOf(Path());
    if (bMake)
        ::mkdir(folder.c_str(), 0700);
    // /var/tmp is everybody's: a folder or link another user put at the name is never used.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool CBootRecord::Read(std::vector<std::string>& boots)
{
    boots.clear();
    const int dir = OpenFolder(false);
    if (dir < 0)
        return false;
    const int fd = ::openat(dir, NameOf(Path()).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(dir);
    if (fd < 0)
        return false;
    struct stat st {};
    std::string text(kMaxBytes + 1, '\0');
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        n = ::pread(fd, text.data(), text.size(), 0);
    ::close(fd);
    if (n < 0 || size_t(n) > kMaxBytes)
        return false;
    text.resize(size_t(n));
    if (text.rfind(std::string(kHead) + "\n", 0) != 0 || text.back() != '\n')
        return false;
    std::vector<std::string> read;
    for (size_t at = text.find('\n') + 1; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        if (!IsBootLine(line))
            return false;
        read.push_back(line);
        at = end + 1;
    }
    boots = std::move(read);
    return true;
}

bool CBootRecord::Write(const std::vector<std::string>& boots)
{
    const int dir = OpenFolder(true);
    if (dir < 0)
        return false;
    std::string text = std::string(kHead) + "\n";
    for (const std::string& boot : boots)
        text += boot + "\n";
    const std::string name = NameOf(Path());
    const std::string temp = name + "." + std::to_string(::getpid()) + ".new";
    const int fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool bDone = fd >= 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    bDone = bDone && ::renameat(dir, temp.c_str(), dir, name.c_str()) == 0;
    if (!bDone)
        ::unlinkat(dir, temp.c_str(), 0);
    // The record must outlive a crash right after the start: the rename is flushed too.
    bDone = bDone && (::fsync(dir) == 0 || CFolderFlush::MeansNoFolderFlush(errno));
    ::close(dir);
    return bDone;
}

bool CBootRecord::Note(const std::string& strBootId, const std::vector<std::string>& keep)
{
    if (!IsBootLine(strBootId))
        return false;
    std::vector<std::string> boots;
    Read(boots);
    if (std::find(boots.begin(), boots.end(), strBootId) != boots.end())
        return true;
    boots.push_back(strBootId);
    // The oldest boots go, but not one that a mark still present names: the start that judged
    // that mark by the record would take it for a clone's the moment after.
    for (auto it = boots.begin(); boots.size() > kMaxBoots && it != boots.end() - 1;) {
        if (std::find(keep.begin(), keep.end(), *it) == keep.end())
            it = boots.erase(it);
        else
            ++it;
    }
    if (Write(boots))
        return true;
    // An old record left as it was would take this boot's marks for another machine's later.
    const int dir = OpenFolder(false);
    if (dir >= 0) {
        ::unlinkat(dir, NameOf(Path()).c_str(), 0);
        ::close(dir);
    }
    return false;
}

CBootRecord::EKnown CBootRecord::Knows(const std::string& strBootId, const std::string& strThisBoot)
{
    std::vector<std::string> boots;
    if (!Read(boots))
        return EKnown::Unknown;
    if (std::find(boots.begin(), boots.end(), strBootId) != boots.end())
        return EKnown::Yes;
    // A record begun in this boot knows nothing of the boots before it.
    const bool bEarlier = std::any_of(boots.begin(), boots.end(), [&](const std::string& b) { return b != strThisBoot; });
    return bEarlier ? EKnown::No : EKnown::Unknown;
}
