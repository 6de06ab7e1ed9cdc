#include "db/hist/NoReplaceMove.h"

#include "platform/FolderFlush.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void ThrowErrno(const char* what, const std::string& path, int err = errno)
{
    throw std::filesystem::filesystem_error(what, path, std::error_code(err, std::generic_category()));
}

// The answers of a file system that has no such call at all.
bool NoRenameFlags(int err) { return err == EINVAL || err == ENOSYS; }
bool NoLinks(int err) { return err == EPERM || err == EOPNOTSUPP; }

// Writes every byte of `in` to `out` from their starts, then gives `out` the time of `in` (a
// journal's time tells when its run began) and flushes it.
void CopyWhole(int in, int out, const std::string& to)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ThrowErrno("read", to);
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put < 0 && errno != EINTR)
                ThrowErrno("write", to);
            done += put > 0 ? put : 0;
        }
    }
    struct stat st{};
    if (::fstat(in, &st) != 0)
        ThrowErrno("fstat", to);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out, times) != 0)
        ThrowErrno("futimens", to);
    if (::fsync(out) != 0)
        ThrowErrno("fsync", to);
}

// The copy under a free name: locked from its making, so that a program that finds it while it
// is written leaves it as another program's; its name is on the disk before the old name goes.
bool CopyWithoutReplacing(const std::string& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        ThrowErrno("open", from);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        if (err == EEXIST)
            return false;
        ThrowErrno("open", to, err);
    }
    try {
        // A file system without locks lets the copy go on unlocked, as every journal there.
        (void)::flock(out, LOCK_EX | LOCK_NB);
        CopyWhole(in, out, to);
        CFolderFlush::FlushOrThrow(std::filesystem::path(to).parent_path().string());
        if (::unlink(from.c_str()) != 0)
            ThrowErrno("unlink", from);
    } catch (...) {
        ::unlink(to.c_str());
        ::close(out);
        ::close(in);
        throw;
    }
    ::close(out);
    ::close(in);
    return true;
}

} // namespace

bool MoveWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (!NoRenameFlags(errno))
        ThrowErrno("rename", to);
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) != 0)
            ThrowErrno("unlink", from);
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (!NoLinks(errno))
        ThrowErrno("link", to);
    return CopyWithoutReplacing(from, to);
}
