/*
 * Flushes one path to the disk through a descriptor of its own, and turns a failed open or fsync
 * into an exception.
 */
#include "db/hist/SyncPath.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

void SyncPath(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::filesystem::filesystem_error("open", path, std::error_code(errno, std::generic_category()));
    const int rc = ::fsync(fd);
    // Saved before close, which may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        throw std::filesystem::filesystem_error("fsync", path, std::error_code(err, std::generic_category()));
}
