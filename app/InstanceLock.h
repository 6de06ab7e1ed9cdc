// Keeps a second copy of the program from running on the same program folder at the same
// time: one lock file per folder, named like the program's databases ("ZembraxJ.lock"). The
// lock is an advisory lock the kernel holds for the life of the process and drops when the
// process ends, however it ends, so a lock file left by a crash never blocks a start. The file
// holds the mark of the process that took it (CProcessMark): it tells the user who holds it,
// and where the file system keeps no locks it is what keeps a second copy out while the copy it
// names still runs, or names a copy on another machine that shares the folder (which only the
// user can tell has ended; a clone of this machine too, which shares its machine id, and a mark
// of this machine's id whose boot the record of boots cannot place, about which the start asks:
// CProcessMark); a file that holds no mark in the program's form names no copy. A normal end
// clears the mark it wrote.
#pragma once

#include <string>
#include <vector>

class CInstanceLock {
public:
    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Takes the lock of strName in strFolder; false when another running process holds it or
    // the lock file cannot be used (a directory, a symbolic link, a file with more than one hard
    // link, a lock that fails for another reason than a held lock): Problem() then says which.
    // A folder whose file system keeps no locks is taken without one (WithoutLock) unless the
    // file names a copy of the program that still runs here or one of another machine. The
    // boots that the file's mark and the `present` marks (of the folder's other files that the
    // start judges: an unfinished import's journal) name stay in the record of boots that this
    // start's own mark joins.
    bool Acquire(const std::string& strName, const std::string& strFolder,
                 const std::vector<std::string>& present = {});
    bool IsHeld() const { return m_fd >= 0; }
    // Lets the lock go and takes the mark Acquire wrote out of the file (the machine may have been
    // renamed since: the mark stays the one written).
    void Release();

    // Why the last Acquire failed, naming the lock file (and the holder's process number when
    // the file tells it, or the machine it runs on and what to do when it no longer runs there);
    // empty after a success.
    const std::string& Problem() const { return m_strProblem; }
    // The last Acquire failed because another process holds the lock, or, without locks, because
    // the copy of the program the file names still runs or runs on another machine (not because
    // the lock file cannot be used).
    bool HeldElsewhere() const { return m_bHeldElsewhere; }
    // The last Acquire succeeded on a file system that keeps no locks (an NFS home without its
    // lock service): the file is in use, but nothing keeps a second start out.
    bool WithoutLock() const { return m_bWithoutLock; }
    // The last Acquire failed, without locks, on a mark of this machine's id whose boot the record
    // of boots cannot place: only the user can say whether that copy still runs (Problem says why).
    bool AsksWhetherEnded() const;
    // The user said that the copy the mark names no longer runs: the next Acquire goes on over it,
    // and this process takes that boot's marks for this machine's before a restart.
    void TakeHolderAsEnded();
    // The cause, in words, of a lock file that cannot be opened (errno of the attempt).
    static std::string OpenFailureText(int nError);
    // The cause, in words, of a lock that fails for another reason than a held lock or a file
    // system without locks (errno of the attempt).
    static std::string LockFailureText(int nError);

private:
    void Refuse(const std::string& strPath, const std::string& strWhy);
    // Another process holds the folder (strPid: its number, when the file tells it).
    void RefuseHeld(const std::string& strPath, const std::string& strPid);
    // Without locks, the file's mark names a copy of the program on another machine, which may be
    // a clone of this one that shares its machine id, or unplaced.
    void RefuseOtherMachine(const std::string& strPath, const std::string& strMark);

    int m_fd = -1;
    std::string m_strMark;     // the mark this run wrote into the file
    std::string m_strHolder;   // the mark of another machine that the last Acquire found
    std::string m_strProblem;
    bool m_bHeldElsewhere = false;
    bool m_bWithoutLock = false;
};
