// The mark a process leaves in a file it works with ("<process number> <start time>"), and
// whether the process a mark names still runs this program. Where a file system keeps no locks,
// the mark is all that tells a live copy of the program from one that ended: a process number
// alone may have passed to another process since, but not with the same start time (the
// kernel's, in clock ticks since boot).
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

class CProcessMark {
public:
    // This process's mark, ending with a line feed.
    static std::string Own();
    // The process number a mark names; empty when the text names none.
    static std::string PidOf(const std::string& strMark);
    // Whether the mark names another process than this one that still runs, since the start
    // the mark gives, an executable of this program's name (an updated program's old one too).
    // A mark without a start time (an older one) is taken by the number and the name alone.
    static bool IsOtherLiveCopy(const std::string& strMark);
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
};
