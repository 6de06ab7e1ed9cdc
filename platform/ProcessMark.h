// The mark a process leaves in a file it works with ("<process number> <start time> <host name>
// <boot id> <machine id>"), and whether the process a mark names may still run this program.
// Where a file system keeps no locks, the mark is all that tells a live copy of the program from
// one that ended: a process number alone may have passed to another process since, but not with
// the same start time (the kernel's, in clock ticks since boot). A folder on a network may be
// shared by several machines, each with processes of its own: the machine id (drawn when the
// system was installed; it stays through restarts and renames) tells which machine's process the
// mark names, and the boot id (the kernel's own, new at every boot) tells this machine's process
// from before a restart, which no longer runs, from one that may. A machine cloned from this
// one's disk shares its machine id: a mark of this machine's id from another boot is this
// machine's own only when this machine's record of its boots (CBootRecord) holds that boot, a
// clone's when the record does not, and unplaced where the record cannot tell (the program then
// asks). Host names are often alike (every fresh install has the same default) and change (a name
// from DHCP), and clocks run ahead or behind: the host name only names the machine to the user,
// and tells machines apart only where the machine has no id.
//
// Only a mark in the exact form the program writes is believed: anything else in a file (a mark
// cut short by a crash, bytes another program left) names no process and no machine. Marks of
// earlier builds in their exact forms keep their meaning: a number alone, a number and a start
// time (this machine), and the four words before the machine id (the host name tells the machine).
// A later build's mark, with more words after these five, is judged by these five.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

class CProcessMark {
public:
    // This process's mark, ending with a line feed; this boot goes into the record of boots first,
    // where the boots that the `present` marks name stay (the marks left on the folder that this
    // start judges by the record: the lock file's, an unfinished import's journal's).
    static std::string Own(const std::vector<std::string>& present = {});
    // The process number a mark names; empty when the text is no mark.
    static std::string PidOf(const std::string& strMark);
    // The machine a mark names when it is another than this one, as the user knows it: its host
    // name in printable UTF-8 of at most kMaxNameChars characters (saying so when it is this
    // machine's name too, or that the name is unknown); empty for this machine's marks, for the
    // older marks that name none, and for texts that are no mark.
    static std::string OtherMachineOf(const std::string& strMark);
    // Whether the other machine a mark names shares this machine's id (a clone: its boot is not
    // in this machine's record of boots).
    static bool SharesMachineId(const std::string& strMark);
    // Whether the mark is of this machine's id and a boot that the record of boots cannot place:
    // this machine before a restart, or a clone. Only the user can tell.
    static bool IsUnplaced(const std::string& strMark);
    // The user said that the copy an unplaced mark names no longer runs: for the rest of this
    // process, marks of that boot are taken for this machine's before a restart.
    static void TakeAsEnded(const std::string& strMark);
    // What the user is told of two machines that share one machine id: how to give a clone its
    // own, and that a rename or a clock never makes one.
    static std::string SharedIdText();
    // What the user is told of an unplaced mark: why the program cannot tell.
    static std::string UnplacedText();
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
    static constexpr size_t kMaxNameChars = 64;
    // A host name as a mark holds it, as a text shows it: bytes of no character replaced,
    // control characters as '?', cut to kMaxNameChars characters with "…".
    static std::string ShownName(const std::string& strHost);
    struct SFields;
    // Where the process a mark names ran.
    enum class EWhere {
        ThisBoot,       // this machine since its last boot (an older mark that names no machine
                        // or boot is taken for one)
        EarlierBoot,    // this machine before a restart
        Clone,          // another machine that shares this machine's id
        Unplaced,       // this machine before a restart or a clone: the record cannot tell
        OtherMachine,   // another machine
    };
    // The fields of a mark in one of the program's exact forms; false for anything else.
    static bool Parse(const std::string& strMark, SFields& fields);
    static EWhere Where(const SFields& fields);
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
