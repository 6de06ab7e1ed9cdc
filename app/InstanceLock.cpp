#include "app/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

std::string HolderOf(int fd)
{
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    std::string pid(text, n > 0 ? static_cast<size_t>(n) : 0);
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
        pid.pop_back();
    const bool number = !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos;
    return number ? pid : std::string();
}

// Whether a failed flock says that the file system keeps no locks at all (an NFS home without
// its lock service, some FUSE file systems) rather than that another process holds the lock.
bool NoLocksHere(int err) { return err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS; }

} // namespace

std::string CInstanceLock::OpenFailureText(int nError)
{
    switch (nError) {
    case ELOOP: return "シンボリックリンクです";
    case EISDIR: return "フォルダです";
    case EACCES:
    case EPERM: return "読み書きする権限がありません";
    case EROFS: return "読み取り専用の場所にあります";
    case ENOENT:
    case ENOTDIR: return "フォルダがありません";
    case ENOSPC: return "ディスクに空きがありません";
    default: return "開けません（エラー番号 " + std::to_string(nError) + "）";
    }
}

CInstanceLock::~CInstanceLock()
{
    Release();
}

void CInstanceLock::Refuse(const std::string& strPath, const std::string& strWhy)
{
    m_strProblem = "ロックファイル: " + strPath + "\n" + strWhy;
}

bool CInstanceLock::Acquire(const std::string& strName, const std::string& strFolder)
{
    Release();
    m_strProblem.clear();
    m_bHeldElsewhere = false;
    m_bWithoutLock = false;
    std::string strPath = strFolder;
    if (!strPath.empty() && strPath.back() != '/')
        strPath += '/';
    strPath += strName + ".lock";
    // Never through a link: a link planted in the folder would let another user's file be locked
    // (and written) in place of ours.
    const int fd = open(strPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Refuse(strPath, "このファイルを使えません（" + OpenFailureText(errno) + "）。");
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        Refuse(strPath, S_ISFIFO(st.st_mode) ? "このファイルを使えません（名前付きパイプ（FIFO）です）。"
                                             : "このファイルを使えません（通常のファイルではありません）。");
        return false;
    }
    // A file with another name too (a hard link) is another file as well: it is neither locked
    // nor truncated to our process number.
    if (st.st_nlink > 1) {
        close(fd);
        Refuse(strPath, "このファイルを使えません（ほかのファイルへのハードリンクです）。");
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (NoLocksHere(errno)) {
            // No lock can be had here, so none can be held either: the program starts
            // unguarded, as the history writer and the file writer go on there.
            m_bWithoutLock = true;
        } else {
            const std::string holder = HolderOf(fd);
            close(fd);
            m_bHeldElsewhere = true;
            Refuse(strPath, holder.empty() ? "このフォルダを使用中のプロセスがあります。"
                                           : "このフォルダを使用中のプロセス: " + holder);
            return false;
        }
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0)
        (void)!pwrite(fd, pid.data(), pid.size(), 0);
    m_fd = fd;
    return true;
}

void CInstanceLock::Release()
{
    if (m_fd < 0)
        return;
    close(m_fd);   // drops the lock; the file stays for the next start to reuse
    m_fd = -1;
}
