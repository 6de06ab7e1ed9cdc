#include "platform/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

namespace {

// A new file "<base>.<random>" that nobody else can have chosen, created exclusively and never
// through a link. Returns its descriptor, or -1 with errno set.
int CreateUnique(const std::string& base, std::string& name)
{
    static thread_local std::mt19937_64 rng(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[20];
        std::snprintf(suffix, sizeof suffix, ".%012llx", static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFFFull));
        name = base + suffix;
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void SyncFolderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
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

std::string CReplacingFile::LinkTarget(const std::string& strPath)
{
    namespace fs = std::filesystem;
    fs::path current = strPath;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec)))
            break;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec)
            break;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current.string();
}

CReplacingFile::CReplacingFile(const std::string& strTarget) : m_strTarget(LinkTarget(strTarget))
{
    m_fd = CreateUnique(m_strTarget, m_strTemp);
    if (m_fd < 0) {
        m_nError = errno;
        m_strTemp.clear();
    }
}

CReplacingFile::~CReplacingFile()
{
    if (m_fd >= 0)
        close(m_fd);
    if (!m_bCommitted && !m_strTemp.empty())
        unlink(m_strTemp.c_str());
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
    if (stat(m_strTarget.c_str(), &st) == 0)
        fchmod(m_fd, st.st_mode & 07777);
    else
        fchmod(m_fd, 0666 & ~CurrentUmask());
    const bool synced = fsync(m_fd) == 0;
    const int fd = m_fd;
    m_fd = -1;
    if (!synced || close(fd) != 0 || rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0)
        return Fail();
    m_bCommitted = true;
    SyncFolderOf(m_strTarget);
    return true;
}

bool CReplacingFile::WriteWhole(const std::string& strTarget, std::string_view bytes)
{
    CReplacingFile file(strTarget);
    if (file.Write(bytes) && file.Commit())
        return true;
    errno = file.Error();
    return false;
}
