/*
 * Reads and writes the archive format byte by byte, so the result does not depend on the machine's
 * byte order or padding. Every typed read and write goes through Read or Write, which check the
 * direction and, when loading, the bytes left. To load, ReadFile fetches the bytes for the loading
 * constructor; to store, the caller passes Bytes() to WriteFileAtomic. Format errors throw, while
 * CheckCount and the two file functions report and return false.
 */
#include "core/MsArchive.h"

#include "core/ErrorReporter.h"
#include "platform/ReplacingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// The reporter is held by reference and must outlive the archive.
CMsArchive::CMsArchive(std::string bytes, std::string fileName, CErrorReporter& reporter)
    : m_bytes(std::move(bytes)), m_strFileName(std::move(fileName)), m_reporter(reporter), m_bLoading(true)
{
}

CMsArchive::CMsArchive(std::string fileName, CErrorReporter& reporter)
    : m_strFileName(std::move(fileName)), m_reporter(reporter), m_bLoading(false)
{
}

void CMsArchive::Throw(int cause) const { throw CArchiveException(cause, m_strFileName); }

void CMsArchive::Read(void* data, size_t count)
{
    if (!m_bLoading) Throw(CArchiveException::writeOnly);
    // Comparing with the bytes left avoids adding count to the position, which could overflow. A
    // refused read leaves the position where it was.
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
    // Each byte is widened to unsigned before its shift, so a high bit in the top byte is well
    // defined: 2C 01 00 00 gives 300.
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

void CMsArchive::WriteInt32(int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    Write(b, 4);
}

double CMsArchive::ReadDouble()
{
    unsigned char b[8];
    Read(b, 8);
    uint64_t u = 0;
    // Starts at the last byte because the lowest one is stored first.
    for (int i = 7; i >= 0; --i)
        u = u << 8 | b[i];
    double value;
    std::memcpy(&value, &u, sizeof value);
    return value;
}

void CMsArchive::WriteDouble(double value)
{
    uint64_t u;
    std::memcpy(&u, &value, sizeof u);
    unsigned char b[8];
    for (unsigned char& byte : b) {
        byte = static_cast<unsigned char>(u);
        u >>= 8;
    }
    Write(b, 8);
}

namespace {

// A string's length; `wideMarker` when the 16-bit word says a UTF-16 string follows.
uint32_t ReadLength(CMsArchive& ar, bool& wideMarker)
{
    wideMarker = false;
    unsigned char first = 0;
    ar.Read(&first, 1);
    // 0xFF is no length but the sign that a longer form follows: FF 2C 01 means 300.
    if (first < 0xFF) return first;
    unsigned char b[2];
    ar.Read(b, 2);
    const uint32_t n16 = uint32_t(b[0]) | uint32_t(b[1]) << 8;
    if (n16 < 0xFFFE) return n16;
    if (n16 == 0xFFFE) {
        wideMarker = true;
        return 0;
    }
    return static_cast<uint32_t>(ar.ReadInt32());
}

}  // namespace

std::string CMsArchive::ReadString(size_t maxBytes, bool& wide)
{
    bool marker = false;
    uint64_t length = ReadLength(*this, marker);
    wide = marker;
    if (wide) {
        // Doubled in 64 bits, since a 32-bit length in UTF-16 units could wrap. A second wide
        // marker is refused.
        length = uint64_t(ReadLength(*this, marker)) * 2;
        if (marker) Throw(CArchiveException::badIndex);
    }
    // Tested before the string is allocated, so a damaged length cannot claim memory beyond
    // maxBytes.
    if (length > maxBytes) Throw(CArchiveException::badIndex);
    std::string bytes(static_cast<size_t>(length), '\0');
    Read(bytes.data(), bytes.size());
    return bytes;
}

void CMsArchive::WriteString(const std::string& bytes)
{
    const size_t n = bytes.size();
    const unsigned char ff = 0xFF;
    // The limits leave out the values that ReadLength takes as marks: 254 fits one byte, 255 needs
    // three, and 65534 already takes the 32-bit form because 0xFFFE announces a wide string.
    if (n < 0xFF) {
        const unsigned char b = static_cast<unsigned char>(n);
        Write(&b, 1);
    } else if (n < 0xFFFE) {
        const unsigned char b[3] = {ff, static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8)};
        Write(b, 3);
    } else {
        const unsigned char b[3] = {ff, ff, ff};
        Write(b, 3);
        WriteInt32(static_cast<int32_t>(n));
    }
    Write(bytes.data(), n);
}

bool CMsArchive::CheckCount(int64_t count, size_t minBytes, const std::string& func) const
{
    if (!m_bLoading) return true;
    // Dividing avoids an overflow of count times minBytes: with 100 bytes left and items of 8, at
    // most 12 pass. A minBytes of 0 leaves only the sign test.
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
        // On this path, as after a read error, bytes keeps the part read so far, so callers must
        // go by the result.
        if (bytes.size() + got > kMaxFileSize) {
            tooBig = true;
            break;
        }
        bytes.append(buf, got);
    }
    const bool failed = std::ferror(f) != 0;
    // Saved because fclose may change errno, and put back below for ReportLastError, which reads
    // it.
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


bool CMsArchive::WriteFileAtomic(const std::string& target, const std::string& bytes, CErrorReporter& reporter,
                                 const std::string& func)
{
    if (CReplacingFile::WriteWhole(target, bytes))
        return true;
    // Reads errno, so no other call may come between the failed write and this report.
    reporter.ReportLastError(ZB_HERE, func, target);
    return false;
}
