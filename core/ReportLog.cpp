#include "core/ReportLog.h"

#include "core/ErrorReporter.h"
#include "platform/FolderFlush.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace {

struct SLog {
    std::mutex mutex;
    std::string path;
    uint64_t maxBytes = CReportLog::kMaxBytes;
};

SLog& Log()
{
    static SLog log;
    return log;
}

bool WriteAll(int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Why the file st describes is no log to append to; empty when it is one.
std::string Unusable(const struct stat& st)
{
    if (S_ISLNK(st.st_mode))
        return "シンボリックリンクです";
    if (S_ISDIR(st.st_mode))
        return "フォルダです";
    if (!S_ISREG(st.st_mode))
        return "通常のファイルではありません";
    if (st.st_nlink > 1)
        return "ほかのファイルへのハードリンクです";
    return std::string();
}

// Why reports cannot be appended to `path`; empty when they can. Changes nothing on the disk.
std::string Check(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return std::strerror(errno);
        const std::string folder = std::filesystem::path(path).parent_path().string();
        return access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0 ? std::string() : std::strerror(errno);
    }
    std::string why = Unusable(st);
    if (!why.empty())
        return why;
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::strerror(errno);
    close(fd);
    return std::string();
}

}  // namespace

std::string CReportLog::Open(const std::string& path, uint64_t maxBytes)
{
    SLog& log = Log();
    const std::lock_guard lock(log.mutex);
    log.path = path;
    log.maxBytes = maxBytes;
    // The platform layer has no reporter: its notes come here directly.
    CFolderFlush::SetNoteWriter(&CReportLog::Append);
    if (path.empty())
        return std::string();
    const std::string why = Check(path);
    return why.empty() ? why : "レポートログ: " + path + "\nこのファイルに報告を書き込めません（" + why + "）。";
}

void CReportLog::Start(const std::string& path, CErrorReporter& reporter)
{
    const std::string problem = Open(path);
    if (!problem.empty())
        reporter.Report(ZB_HERE, "CReportLog::Start", problem, true);
}

std::string CReportLog::Path()
{
    SLog& log = Log();
    const std::lock_guard lock(log.mutex);
    return log.path;
}

void CReportLog::Append(const std::string& text) noexcept
{
    try {
        SLog& log = Log();
        const std::lock_guard lock(log.mutex);
        if (log.path.empty()) return;
        std::string entry = "[" + CErrorReporter::Timestamp() + "]\n" + text;
        if (entry.back() != '\n') entry += '\n';
        struct stat st {};
        if (lstat(log.path.c_str(), &st) == 0) {
            if (!Unusable(st).empty()) return;
            if (static_cast<uint64_t>(st.st_size) + entry.size() > log.maxBytes)
                std::rename(log.path.c_str(), (log.path + ".1").c_str());
        }
        // Never through a link someone planted in place of the log, nor into a file that has
        // another name too.
        const int fd = open(log.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return;
        if (fstat(fd, &st) == 0 && Unusable(st).empty())
            WriteAll(fd, entry);
        close(fd);
    } catch (...) {
        // A report must reach its caller's list whatever happens to the log.
    }
}
