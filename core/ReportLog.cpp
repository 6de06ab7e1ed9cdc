#include "core/ReportLog.h"

#include "core/ErrorReporter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

}  // namespace

void CReportLog::Open(const std::string& path, uint64_t maxBytes)
{
    SLog& log = Log();
    const std::lock_guard lock(log.mutex);
    log.path = path;
    log.maxBytes = maxBytes;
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
        if (lstat(log.path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) + entry.size() > log.maxBytes)
            std::rename(log.path.c_str(), (log.path + ".1").c_str());
        // Never through a link someone planted in place of the log.
        const int fd = open(log.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return;
        WriteAll(fd, entry);
        close(fd);
    } catch (...) {
        // A report must reach its caller's list whatever happens to the log.
    }
}
