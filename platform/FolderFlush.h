// The one flush of a folder's entries (the names made, changed or removed in it) in the
// program: a rename or a new file is not on the disk until its folder is.
//
// Some file systems have no flush for folders (a virtual machine's shared folders, some CIFS
// mounts): Linux answers EINVAL there, and other systems EBADF or EISDIR. Such an answer counts
// as done, as a file system that keeps folders in step by itself (or never) gives nothing more to
// wait for; the report log says so once per folder and run. Every other answer (EIO, ENOSPC,
// EDQUOT, ...) fails the flush. A file's own flush is not made here: it never has an excuse.
#pragma once

#include <functional>
#include <string>

class CFolderFlush {
public:
    // Flushes the entries of strFolder; false (errno set) when they may not be on the disk.
    static bool Flush(const std::string& strFolder);
    // Flush of the folder that holds strPath (the current folder for a bare name).
    static bool FlushFolderOf(const std::string& strPath);
    // Flush that throws std::filesystem::filesystem_error ("open" or "fsync", the folder, errno).
    static void FlushOrThrow(const std::string& strFolder);

    // Whether a folder flush's errno means that the file system has no flush for folders.
    static bool MeansNoFolderFlush(int nError);
    // The report log's line for a folder whose entries cannot be flushed.
    static std::string UnflushableText(const std::string& strFolder, int nError);
    // Where that line goes (nowhere until set); safe from any thread.
    static void SetNoteWriter(std::function<void(const std::string&)> fnWrite);
};
