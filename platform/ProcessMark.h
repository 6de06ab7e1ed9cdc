// The mark a process leaves in a file it works with ("<process number> <start time> <host name>
// <boot id> <machine id>"), and whether the process a mark names may still run this program.
// Where a file system keeps no locks, the mark is all that tells a live copy of the program from
// one that ended: a process number alone may have passed to another process since, but not with
// the same start time (the kernel's, in clock ticks since boot). A folder on a network may be
// shared by several machines, each with processes of its own: the machine id (drawn when the
// system was installed; it stays through restarts and renames) tells which machine's process the
// mark names, and the boot id (the kernel's own, new at every boot) tells this machine's process
// from before a restart, which no longer runs, from one that may. Host names are often alike
// (every fresh install has the same default), so the host name only names the machine to the
// user, and tells machines apart only where the machine has no id.
//
// Only a mark in the exact form the program writes is believed: anything else in a file (a mark
// cut short by a crash, bytes another program left) names no process and no machine. Marks of
// earlier builds in their exact forms keep their meaning: a number alone, a number and a start
// time (this machine), and the four words before the machine id (the host name tells the machine).
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

class CProcessMark {
public:
    // This process's mark, ending with a line feed.
    static std::string Own();
    // The process number a mark names; empty when the text is no mark.
    static std::string PidOf(const std::string& strMark);
    // Each judgement of a mark takes the time its file was last written (nWritten: seconds since
    // the epoch, 0 when unknown), which tells a machine that shares this one's id.

    // The machine a mark names when it is another than this one, as the user knows it: its host
    // name in printable UTF-8 of at most kMaxNameChars characters (saying so when it is this
    // machine's name too, or that the name is unknown); empty for this machine's marks, for the
    // older marks that name none, and for texts that are no mark.
    static std::string OtherMachineOf(const std::string& strMark, int64_t nWritten);
    // Whether the other machine a mark names shares this machine's id (a clone).
    static bool SharesMachineId(const std::string& strMark, int64_t nWritten);
    // What the user is told of two machines that share one machine id: how to give a clone its own.
    static std::string SharedIdText();
    // Whether the mark names another process of this machine than this one that still runs,
    // since the start the mark gives, an executable of this program's name (an updated
    // program's old one too). A mark without a start time (an older one) is taken by the number
    // and the name alone. A mark of another machine or of this machine before a restart names
    // no live process here.
    static bool IsOtherLiveCopy(const std::string& strMark, int64_t nWritten);
    // Whether the copy of the program a mark names may still run: a live one here, or one on
    // another machine, whose processes this machine cannot see.
    static bool MayStillRun(const std::string& strMark, int64_t nWritten);
    // The mark at the start of a file (read without following a link) and when the file was last
    // written; empty (and 0) when there is none.
    static std::string ReadFrom(const std::string& strPath, int64_t& nWritten);
    // The mark at the start of an open file.
    static std::string ReadFrom(int fd);
    // When an open file was last written (seconds since the epoch); 0 when it cannot be told.
    static int64_t WrittenAt(int fd);

private:
    static constexpr size_t kMaxNameChars = 64;
    // A host name as a mark holds it, as a text shows it: bytes of no character replaced,
    // control characters as '?', cut to kMaxNameChars characters with "…".
    static std::string ShownName(const std::string& strHost);
    struct SFields;
    // The fields of a mark in one of the program's exact forms; false for anything else.
    static bool Parse(const std::string& strMark, SFields& fields);
    // Whether a mark's fields name another machine than this one.
    static bool IsOtherMachine(const SFields& fields, int64_t nWritten);
    // Whether a mark's fields name another machine that shares this machine's id.
    static bool IsClone(const SFields& fields, int64_t nWritten);
    // Whether a mark's fields name a process of this machine since its last boot (an older mark
    // that names no machine or boot is taken for one).
    static bool IsOfThisBoot(const SFields& fields, int64_t nWritten);
    // When this machine's boot began (seconds since the epoch); 0 when it cannot be read.
    static int64_t BootTime();
    // The start time of a running process, 0 when it has ended (a zombie too) or is unknown.
    static uint64_t StartTime(pid_t pid);
    // The file name of a process's executable, without the kernel's " (deleted)" of a replaced
    // one; empty when it cannot be read.
    static std::string ExecutableName(const std::string& strPid);
    // This machine's host name as a mark holds it: no blanks or control characters.
    static std::string HostName();
    // The id the kernel drew at this boot; "-" when it cannot be read.
    static std::string BootId();
    // The id the system drew at its installation; "-" when the machine has none.
    static std::string MachineId();
};
