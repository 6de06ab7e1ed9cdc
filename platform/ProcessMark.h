// The mark a process leaves in a file it works with ("<process number> <start time> <host name>
// <boot id>"), and whether the process a mark names may still run this program. Where a file
// system keeps no locks, the mark is all that tells a live copy of the program from one that
// ended: a process number alone may have passed to another process since, but not with the same
// start time (the kernel's, in clock ticks since boot). A folder on a network may be shared by
// several machines, each with processes of its own: the host name tells which machine's process
// the mark names, and the boot id (the kernel's own, new at every boot) tells this machine's
// process from before a restart, which no longer runs, from one that may.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

class CProcessMark {
public:
    // This process's mark, ending with a line feed.
    static std::string Own();
    // Whether a mark is this process's own.
    static bool IsOwn(const std::string& strMark);
    // The process number a mark names; empty when the text names none.
    static std::string PidOf(const std::string& strMark);
    // The host name of the machine a mark names when it is another than this one (another host
    // name, as a machine in a namespace of its own has too); empty for this machine's marks and
    // for the older marks that name none (a process number and a start time at most).
    static std::string OtherMachineOf(const std::string& strMark);
    // Whether the mark names another process of this machine than this one that still runs,
    // since the start the mark gives, an executable of this program's name (an updated
    // program's old one too). A mark without a start time (an older one) is taken by the number
    // and the name alone. A mark of another machine or of this machine before a restart names
    // no live process here.
    static bool IsOtherLiveCopy(const std::string& strMark);
    // Whether the copy of the program a mark names may still run: a live one here, or one on
    // another machine, whose processes this machine cannot see.
    static bool MayStillRun(const std::string& strMark);
    // The mark at the start of a file (read without following a link); empty when there is none.
    static std::string ReadFrom(const std::string& strPath);
    // The mark at the start of an open file.
    static std::string ReadFrom(int fd);

private:
    // The start time of a running process, 0 when it has ended (a zombie too) or is unknown.
    static uint64_t StartTime(pid_t pid);
    // The file name of a process's executable, without the kernel's " (deleted)" of a replaced
    // one; empty when it cannot be read.
    static std::string ExecutableName(const std::string& strPid);
    // This machine's host name as a mark holds it: no blanks or control characters.
    static std::string HostName();
    // The id the kernel drew at this boot; "-" when it cannot be read.
    static std::string BootId();
    // Whether a mark names a process of this machine since its last boot (an older mark that
    // names no machine is taken for one).
    static bool IsOfThisBoot(const std::string& strMark);
};
