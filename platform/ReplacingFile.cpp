#include "platform/ReplacingFile.h"

#include "platform/FolderFlush.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <random>

namespace {

constexpr size_t kTempDigits = 16;

// Whether a failed flock says that the file system keeps no locks at all (an NFS mount without
// its lock service, some FUSE file systems) rather than that someone holds the lock.
bool NoLocksHere(int err) { return err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS || err == EINVAL; }

// A new file "<base>.<16 hex>.zbtmp" that nobody else can have chosen, created exclusively and
// never through a link, and locked for the writer's life (which tells a sweep it is not stale).
// On a file system without locks it stays unlocked: no sweep can lock it either, so none
// removes it. Returns its descriptor, or -1 with errno set and nothing left behind.
int CreateUnique(const std::string& base, std::string& name)
{
    static thread_local std::mt19937_64 rng(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char digits[kTempDigits + 1];
        std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(rng()));
        name = base + "." + digits + std::string(CReplacingFile::kTempSuffix);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        const bool bLocked = flock(fd, LOCK_EX | LOCK_NB) == 0;
        const int lockError = errno;
        if (!bLocked && lockError != EWOULDBLOCK && !NoLocksHere(lockError)) {
            unlink(name.c_str());
            close(fd);
            errno = lockError;
            return -1;
        }
        // A sweep that came between the creation and the lock has taken the file as stale (it
        // holds the lock or has already removed the name): try another name.
        struct stat st {};
        if ((bLocked || lockError != EWOULDBLOCK) && fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Removes the temporary strName of folder dirFd when it is this user's regular file and no
// writer holds it.
bool RemoveIfStale(int dirFd, const char* strName)
{
    const int fd = openat(dirFd, strName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {}, now {};
    bool removed = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dirFd, strName, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
        removed = unlinkat(dirFd, strName, 0) == 0;
    close(fd);
    return removed;
}

int RemoveStaleIn(const std::string& strFolder, std::string_view strTargetName)
{
    DIR* dir = opendir(strFolder.empty() ? "." : strFolder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        if (CReplacingFile::IsTemporaryName(entry->d_name, strTargetName))
            removed += RemoveIfStale(dirfd(dir), entry->d_name) ? 1 : 0;
    }
    closedir(dir);
    return removed;
}

std::string FolderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// The process's file-creation mask, read without changing it (umask() would, for every thread).
mode_t CurrentUmask()
{
    std::FILE* status = std::fopen("/proc/self/status", "re");
    unsigned mask = 022;
    if (!status)
        return mask;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Umask: %o", &mask) == 1)
            break;
    std::fclose(status);
    return static_cast<mode_t>(mask);
}

} // namespace

bool CReplacingFile::MayFollowLink(uid_t linkOwner, uid_t folderOwner, mode_t folderMode, uid_t user)
{
    if ((folderMode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return linkOwner == user || linkOwner == folderOwner;
}

bool CReplacingFile::FollowLinks(const std::string& strPath, std::string& strFile)
{
    namespace fs = std::filesystem;
    fs::path current = strPath;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link {}, folder {};
        if (lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            break;
        if (stat(FolderOf(current.string()).c_str(), &folder) == 0 &&
            !MayFollowLink(link.st_uid, folder.st_uid, folder.st_mode, geteuid())) {
            strFile = current.string();
            return false;
        }
        std::error_code ec;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec)
            break;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    strFile = current.string();
    return true;
}

// Walked with plain strings and one lstat a step: it runs at every database open.
bool CReplacingFile::MayFollowEveryLink(const std::string& strPath, std::string& strLink)
{
    if (strPath.empty())
        return true;
    std::string rest = strPath; // the steps still to walk, from `pos` on
    if (rest[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd))
            return true;
        rest.insert(0, std::string(cwd) + '/');
    }
    std::string current; // the folders walked so far, without the slash at the end: "" is the root
    std::string next;
    for (size_t pos = 0, hops = 0; pos < rest.size();) {
        const size_t end = std::min(rest.find('/', pos), rest.size());
        const std::string_view part(rest.data() + pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            current.resize(current.empty() ? 0 : current.rfind('/'));
            continue;
        }
        next.assign(current).append("/").append(part);
        struct stat link {}, folder {};
        if (lstat(next.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            current.swap(next);
            continue;
        }
        if (stat(current.empty() ? "/" : current.c_str(), &folder) == 0 &&
            !MayFollowLink(link.st_uid, folder.st_uid, folder.st_mode, geteuid())) {
            strLink = next;
            return false;
        }
        char target[PATH_MAX];
        const ssize_t length = readlink(next.c_str(), target, sizeof target);
        if (length < 0 || length == static_cast<ssize_t>(sizeof target) || ++hops > 40)
            return true; // the kernel reports such a path itself
        if (length > 0 && target[0] == '/')
            current.clear();
        rest = std::string(target, static_cast<size_t>(length)) + '/' + rest.substr(std::min(pos, rest.size()));
        pos = 0;
    }
    return true;
}

std::string CReplacingFile::RefusedLinkText(const std::string& strLink)
{
    return strLink + " を使えません（ほかのアカウントが作ったリンクです）。";
}

bool CReplacingFile::IsTemporaryName(std::string_view strName, std::string_view strTargetName)
{
    // "<target>.<16 hex>.zbtmp"
    const size_t tail = 1 + kTempDigits + kTempSuffix.size();
    if (strName.size() <= tail || !strName.ends_with(kTempSuffix))
        return false;
    const std::string_view target = strName.substr(0, strName.size() - tail);
    if (!strTargetName.empty() && target != strTargetName)
        return false;
    const std::string_view digits = strName.substr(target.size() + 1, kTempDigits);
    return strName[target.size()] == '.' &&
           digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

int CReplacingFile::RemoveStale(const std::string& strFolder) { return RemoveStaleIn(strFolder, {}); }

void CReplacingFile::RemoveStaleOfTarget() const
{
    RemoveStaleIn(FolderOf(m_strTarget), std::filesystem::path(m_strTarget).filename().string());
}

CReplacingFile::CReplacingFile(const std::string& strTarget, ELink link)
{
    if (link == ELink::Replace) {
        m_strTarget = strTarget;
    } else if (!FollowLinks(strTarget, m_strTarget)) {
        m_strTarget = strTarget;
        m_nError = EACCES;
        return;
    }
    RemoveStaleOfTarget();
    m_fd = CreateUnique(m_strTarget, m_strTemp);
    if (m_fd < 0) {
        m_nError = errno;
        m_strTemp.clear();
    }
}

CReplacingFile::~CReplacingFile()
{
    if (!m_bCommitted && !m_strTemp.empty())
        unlink(m_strTemp.c_str());
    if (m_fd >= 0)
        close(m_fd);
}

bool CReplacingFile::Fail()
{
    if (m_nError == 0)
        m_nError = errno ? errno : EIO;
    return false;
}

bool CReplacingFile::Write(std::string_view bytes)
{
    if (m_fd < 0 || m_nError != 0)
        return false;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return Fail();
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool CReplacingFile::Commit()
{
    if (m_fd < 0 || m_nError != 0)
        return false;
    struct stat st {};
    if (lstat(m_strTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        fchmod(m_fd, st.st_mode & 07777);
    else
        fchmod(m_fd, 0666 & ~CurrentUmask());
    // Renamed while still open: the lock then marks the temporary as in use until it has its
    // final name, so no sweep can take it for a killed writer's.
    const bool done = fsync(m_fd) == 0 && rename(m_strTemp.c_str(), m_strTarget.c_str()) == 0;
    const int nError = errno;
    close(m_fd);
    m_fd = -1;
    if (!done) {
        errno = nError;
        return Fail();
    }
    m_bCommitted = true;
    // The new name is not on the disk until its folder is: a folder flush that fails fails the
    // write, though the file already has its name.
    return CFolderFlush::FlushFolderOf(m_strTarget) || Fail();
}

bool CReplacingFile::WriteWhole(const std::string& strTarget, std::string_view bytes, ELink link)
{
    CReplacingFile file(strTarget, link);
    if (file.Write(bytes) && file.Commit())
        return true;
    errno = file.Error();
    return false;
}
