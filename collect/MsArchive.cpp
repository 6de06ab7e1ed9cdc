/*
 * Moves the broker tool's binary files between disk and memory and walks through the bytes in
 * between. The constructor that is given bytes makes a loading archive, the other a storing one,
 * and a call in the wrong direction throws. Loading goes from ReadFile through the Read calls,
 * with CheckCount before a count is used to allocate; storing appends through Write, and
 * WriteFileAtomic puts the finished bytes on disk.
 */
#include "collect/MsArchive.h"

#include "core/ErrorReporter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

CMsArchive::CMsArchive(std::string bytes, std::string fileName, CErrorReporter& reporter)
    : m_bytes(std::move(bytes)), m_strFileName(std::move(fileName)), m_reporter(reporter), m_bLoading(true)
{
}

CMsArchive::CMsArchive(std::string fileName, CErrorReporter& reporter)
    : m_strFileName(std::move(fileName)), m_reporter(reporter), m_bLoading(false)
{
}

void CMsArchive::Throw(int cause) const { throw CArchiveException(cause, m_strFileName); }

// Both tests come before the copy, so a throw leaves the position and the caller's buffer as they
// were.
void CMsArchive::Read(void* data, size_t count)
{
    if (!m_bLoading) Throw(CArchiveException::writeOnly);
    if (count > Remaining()) Throw(CArchiveException::endOfFile);
    if (count) std::memcpy(data, m_bytes.data() + m_nPos, count);
    m_nPos += count;
}

void CMsArchive::Write(const void* data, size_t count)
{
    if (m_bLoading) Throw(CArchiveException::readOnly);
    m_bytes.append(static_cast<const char*>(data), count);
}

int32_t CMsArchive::ReadInt32()
{
    unsigned char b[4];
    Read(b, 4);
    // Least significant byte first, whatever the machine's order: 01 02 00 00 gives 1 + 512 = 513.
    // The casts keep the shift by 24 out of int's sign bit.
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

void CMsArchive::WriteInt32(int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    Write(b, 4);
}

// Refuses a count read from a damaged file before memory is allocated for it. With 100 bytes left
// and entries of at least 16, 6 passes and 7 fails; dividing avoids the overflow a product could
// have. A minBytes of 0 leaves only the sign test.
bool CMsArchive::CheckCount(int64_t count, size_t minBytes, const std::string& func) const
{
    if (!m_bLoading) return true;
    if (count >= 0 && (!minBytes || static_cast<uint64_t>(count) <= Remaining() / minBytes)) return true;
    CArchiveException e(CArchiveException::badIndex, m_strFileName);
    m_reporter.ReportArchiveException(&e, ZB_HERE, func, "");
    return false;
}

bool CMsArchive::ReadFile(const std::string& path, std::string& bytes, CErrorReporter& reporter,
                          const std::string& func)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        reporter.ReportLastError(ZB_HERE, func, path);
        return false;
    }
    bytes.clear();
    char buf[65536];
    size_t got = 0;
    bool tooBig = false;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (bytes.size() + got > kMaxFileSize) {
            tooBig = true;
            break;
        }
        bytes.append(buf, got);
    }
    const bool failed = std::ferror(f) != 0;
    // fclose may change errno, so the read's error is kept for the report.
    const int err = errno;
    std::fclose(f);
    if (tooBig) {
        CArchiveException e(CArchiveException::badIndex, path);
        reporter.ReportArchiveException(&e, ZB_HERE, func, "");
        return false;
    }
    if (failed) {
        errno = err;
        reporter.ReportLastError(ZB_HERE, func, path);
        return false;
    }
    return true;
}

namespace {

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, and the caller reports errno.
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself durable. Errors are ignored because the target has already been replaced
// by then.
void SyncFolder(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// The target holds either its old bytes or all the new ones: it is replaced only after the
// temporary file has been written, synced and closed without error. Both paths must lie on one
// file system, or rename fails.
bool CMsArchive::WriteFileAtomic(const std::string& temp, const std::string& target, const std::string& bytes,
                                 CErrorReporter& reporter, const std::string& func)
{
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        reporter.ReportLastError(ZB_HERE, func, temp);
        return false;
    }
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        // The clean-up's unlink may have overwritten errno.
        errno = err;
        reporter.ReportLastError(ZB_HERE, func, target);
        return false;
    }
    SyncFolder(target);
    return true;
}
