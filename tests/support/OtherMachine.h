// A forked child that stands for another machine sharing this one's folders (a home on a network
// file system): in PID, UTS and mount namespaces of its own, with a host name of its own, a /proc
// of its own and, when asked, a machine id of its own (another installed machine, which may have
// the same host name) and a boot id of its own (as this machine has after a restart, begun when
// the child was forked; or a clone of this machine, which shares its machine id). Another
// machine has a disk of its own: its /var/tmp, where the program keeps its record of boots, is
// its own (and ZEMBRAX_BOOT_RECORD is not passed on). This machine after a restart keeps this
// machine's disk and record. Making the namespaces needs the right to (root with CAP_SYS_ADMIN);
// OtherMachineWhyNot tells a test that cannot have them why, for its skip.
#pragma once

#include <string>
#include <sys/types.h>

namespace zbtest {

// Empty when a child can stand for another machine here; else why it cannot.
std::string OtherMachineWhyNot();

// This machine's host name.
std::string HostName();

// The machine id of another installed machine than this one.
constexpr const char* kOtherMachineId = "0123456789abcdef0123456789abcdef";
// The boot id of another boot than this one.
constexpr const char* kOtherBootId = "00000000-0000-4000-8000-000000000000";
// The boot id of a boot of this machine long before (in the record of boots it sets up).
constexpr const char* kEarlierBootId = "00000000-0000-4000-8000-000000000001";

// This machine's record of its boots for a scope, in `strFolder` (ZEMBRAX_BOOT_RECORD): a record
// of this machine since a boot long before (kEarlierBootId) and this boot, as on a machine that
// ran the program before; with bWithOtherBoot, kOtherBootId too (this machine ran the program in
// that boot). The variable is put back at the end.
class CBootRecordHere {
public:
    CBootRecordHere(const std::string& strFolder, bool bWithOtherBoot = false);
    ~CBootRecordHere();
    CBootRecordHere(const CBootRecordHere&) = delete;
    CBootRecordHere& operator=(const CBootRecordHere&) = delete;

    const std::string& Path() const { return m_strPath; }
    // Makes the record full, as after many boots without a start of the program since: strOldest
    // its oldest boot, then boots of other times up to the 100 it keeps; this boot is not in it.
    void FillFrom(const std::string& strOldest) const;

private:
    std::string m_strPath;
    std::string m_strOld;
    bool m_bHadOld = false;
};

// When this machine's boot began (the kernel's "btime"), seconds since the epoch.
long long BootTime();
// Sets a file's time of last writing: an hour before this boot began (this machine wrote it
// before a restart), or at least an hour after it (another machine wrote it since).
void SetWritten(const std::string& strPath, bool bBeforeThisBoot);
// Sets a file's time of last writing to `nSeconds` after this boot began (a clock that ran
// ahead when the file was written before this boot).
void SetWrittenAfterBoot(const std::string& strPath, long long nSeconds);

// Like fork: 0 in the child that runs as the other machine (it ends with _exit), in this process
// the number of the process that stands for it here, -1 when none can be forked. That process
// ends as the child ends (killed by the same signal, or with its exit status; 125 when the
// namespaces could not be made), and killing it ends the child. An empty `strBootId` or
// `strMachineId` leaves the child this machine's.
pid_t ForkOtherMachine(const std::string& strHost, const std::string& strBootId = std::string(),
                       const std::string& strMachineId = std::string());
// Like ForkOtherMachine: this machine after a restart (kOtherBootId), named `strHost` then, with
// this machine's disk and record of boots.
pid_t ForkAfterRestart(const std::string& strHost);

} // namespace zbtest
