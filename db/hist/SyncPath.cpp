#include "db/hist/SyncPath.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

void SyncPath(const std::string& path, bool bDirectory)
{
    const int fd = ::open(path.c_str(), bDirectory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        throw std::filesystem::filesystem_error("open", path, std::error_code(errno, std::generic_category()));
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        throw std::filesystem::filesystem_error("fsync", path, std::error_code(err, std::generic_category()));
}
