#include "app/InstanceLock.h"

#include "platform/ProcessMark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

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

std::string CInstanceLock::LockFailureText(int nError)
{
    const std::string number = "エラー番号 " + std::to_string(nError);
    switch (nError) {
    case EIO: return "ディスクの読み書きに失敗しました。" + number;
    case EINTR: return "ロックの途中で中断されました。" + number;
    case EBADF: return "開いたファイルを使えません。" + number;
    default: return number;
    }
}

CInstanceLock::~CInstanceLock()
{
    Release();
}

void CInstanceLock::RefuseHeld(const std::string& strPath, const std::string& strPid)
{
    m_bHeldElsewhere = true;
    Refuse(strPath, strPid.empty() ? "このフォルダを使用中のプロセスがあります。" : "このフォルダを使用中のプロセス: " + strPid);
}

void CInstanceLock::RefuseOtherMachine(const std::string& strPath, const std::string& strMark)
{
    m_bHeldElsewhere = true;
    m_strHolder = strMark;
    // This machine cannot see whether the program still runs there: only the user can. A line
    // each, so that the box stays as narrow as its longest sentence.
    std::string why = "このフォルダを使用中のコンピュータ: ";
    why += CProcessMark::OtherMachineOf(strMark);
    if (CProcessMark::IsUnplaced(strMark)) {
        why += "\n";
        why += CProcessMark::UnplacedText();
    } else {
        why += "\nそのコンピュータのZembraxを終了してから、もう一度起動してください。"
               "\nそのコンピュータでZembraxが動いていないときは、ロックファイルを削除してから起動してください。";
    }
    if (CProcessMark::SharesMachineId(strMark)) {
        why += "\n";
        why += CProcessMark::SharedIdText();
    }
    Refuse(strPath, why);
}

bool CInstanceLock::AsksWhetherEnded() const
{
    return m_bHeldElsewhere && CProcessMark::IsUnplaced(m_strHolder);
}

void CInstanceLock::TakeHolderAsEnded()
{
    CProcessMark::TakeAsEnded(m_strHolder);
}

void CInstanceLock::Refuse(const std::string& strPath, const std::string& strWhy)
{
    m_strProblem = "ロックファイル: " + strPath + "\n" + strWhy;
}

bool CInstanceLock::Acquire(const std::string& strName, const std::string& strFolder,
                            const std::vector<std::string>& present)
{
    Release();
    m_strProblem.clear();
    m_bHeldElsewhere = false;
    m_bWithoutLock = false;
    m_strHolder.clear();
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
    // nor truncated to our mark.
    if (st.st_nlink > 1) {
        close(fd);
        Refuse(strPath, "このファイルを使えません（ほかのファイルへのハードリンクです）。");
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        const std::string mark = CProcessMark::ReadFrom(fd);
        if (err == EWOULDBLOCK || (NoLocksHere(err) && CProcessMark::IsOtherLiveCopy(mark))) {
            close(fd);
            RefuseHeld(strPath, CProcessMark::PidOf(mark));
            return false;
        }
        if (NoLocksHere(err) && !CProcessMark::OtherMachineOf(mark).empty()) {
            close(fd);
            RefuseOtherMachine(strPath, mark);
            return false;
        }
        if (!NoLocksHere(err)) {
            close(fd);
            Refuse(strPath, "このファイルをロックできません（" + LockFailureText(err) + "）。");
            return false;
        }
        // No lock can be had here, and the copy of the program that the file names has ended
        // (here, or on this machine before a restart), or the file names none (it holds no mark
        // in the program's form): this one starts, and its own mark keeps the next start out.
        m_bWithoutLock = true;
    }
    // The boot of the mark found here was judged by the record of boots, and so are the present
    // marks' later in this start: this boot's joining the record drops none of them.
    std::vector<std::string> judged = present;
    judged.push_back(CProcessMark::ReadFrom(fd));
    m_strMark = CProcessMark::Own(judged);
    if (ftruncate(fd, 0) == 0)
        (void)!pwrite(fd, m_strMark.data(), m_strMark.size(), 0);
    m_fd = fd;
    return true;
}

void CInstanceLock::Release()
{
    if (m_fd < 0)
        return;
    // Without locks, a mark left behind would keep the next start of another machine out: it
    // goes at a normal end, unless another copy has written its own since. The mark is the one
    // this run wrote, even when the machine has been renamed since.
    if (CProcessMark::ReadFrom(m_fd) == m_strMark)
        (void)!ftruncate(m_fd, 0);
    close(m_fd);   // drops the lock; the file stays for the next start to reuse
    m_fd = -1;
}
