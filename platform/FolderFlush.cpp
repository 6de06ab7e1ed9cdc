/*
 * Opens a folder read-only and calls fsync on it, then reports the outcome as a bool with errno or
 * as an exception. An fsync errno that MeansNoFolderFlush accepts becomes 0 after a note. The
 * notes share one process-wide record, whose mutex guards the writer and the set of folders noted.
 * A folder is entered there even while no writer is set, so SetNoteWriter must run before the
 * first flush or that folder's line is lost.
 */
#include "platform/FolderFlush.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

namespace {

struct SNotes {
    std::mutex mutex;
    std::function<void(const std::string&)> write;
    std::set<std::string> noted;   // the folders told about in this run, by their real path
};

SNotes& Notes()
{
    static SNotes notes;
    return notes;
}

// Tells once per folder (whatever the path's spelling) and run that its entries cannot be
// flushed.
void NoteUnflushable(const std::string& strFolder, int nError)
{
    std::error_code ec;
    std::string key = std::filesystem::canonical(strFolder, ec).string();
    if (ec)
        key = strFolder;
    SNotes& notes = Notes();
    std::function<void(const std::string&)> write;
    {
        const std::lock_guard lock(notes.mutex);
        if (!notes.noted.insert(key).second)
            return;
        // The writer is copied here and called after the lock is released, so one that flushes a
        // folder itself does not deadlock.
        write = notes.write;
    }
    if (write)
        write(CFolderFlush::UnflushableText(strFolder, nError));
}

// Flushes the folder; 0 when done (or nothing to be done there), else the errno and the call
// that failed.
int FlushFolder(const std::string& strFolder, const char*& call)
{
    call = "open";
    const int fd = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // An error from open is returned as it is, even a number that is excused after fsync.
    if (fd < 0)
        return errno;
    call = "fsync";
    // errno is taken at once, since the note and close below may change it.
    int nError = fsync(fd) == 0 ? 0 : errno;
    if (CFolderFlush::MeansNoFolderFlush(nError)) {
        NoteUnflushable(strFolder, nError);
        nError = 0;
    }
    close(fd);
    return nError;
}

} // namespace

bool CFolderFlush::Flush(const std::string& strFolder)
{
    const char* call = nullptr;
    const int nError = FlushFolder(strFolder, call);
    // Set last, as calls inside FlushFolder may have changed errno; success leaves it 0.
    errno = nError;
    return nError == 0;
}

bool CFolderFlush::FlushFolderOf(const std::string& strPath)
{
    const std::string folder = std::filesystem::path(strPath).parent_path().string();
    return Flush(folder.empty() ? "." : folder);
}

void CFolderFlush::FlushOrThrow(const std::string& strFolder)
{
    const char* call = nullptr;
    if (const int nError = FlushFolder(strFolder, call))
        throw std::filesystem::filesystem_error(call, strFolder, std::error_code(nError, std::generic_category()));
}

bool CFolderFlush::MeansNoFolderFlush(int nError) { return nError == EINVAL || nError == EBADF || nError == EISDIR; }

std::string CFolderFlush::UnflushableText(const std::string& strFolder, int nError)
{
    return "フォルダ " + strFolder + " のファイル名の変更は、このファイルシステムではディスクへ書き出せません（fsync: " +
           std::error_code(nError, std::generic_category()).message() + "）。ファイルの中身は書き出しています。";
}

void CFolderFlush::SetNoteWriter(std::function<void(const std::string&)> fnWrite)
{
    SNotes& notes = Notes();
    const std::lock_guard lock(notes.mutex);
    notes.write = std::move(fnWrite);
}
