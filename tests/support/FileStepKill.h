// The renames, links and removals of files of a test program, seen from below: a program that
// lists FileStepKill.cpp among its sources has the C library's rename, link and unlink replaced
// by wrappers that count each call on a path in a watched folder and can end the process, as a
// kill does, just before a chosen one.
#pragma once

#include <string>

namespace zbtest {

class CFileStepKill {
public:
    // Counts from 0 the calls on paths that begin with `folder`.
    static void Watch(const std::string& folder);
    // The calls counted so far.
    static int Steps();
    // The process is killed just before call `step` (from 1); 0 never kills.
    static void KillBefore(int step);
};

} // namespace zbtest
