/*
 * Gathers a journal's bytes in a fixed buffer and writes them to the descriptor, extending a
 * running checksum as each piece leaves. Bytes copies its input in and calls Flush whenever the
 * buffer is full. Finish sums the remainder, appends the checksum and the unsummed tail, and then
 * syncs, so it has to be the last call.
 */
#include "db/hist/HistJournalWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

[[noreturn]] void ThrowErrno(const char* what, const std::string& path, int err)
{
    throw std::filesystem::filesystem_error(what, path, std::error_code(err, std::generic_category()));
}

} // namespace

CHistJournalWriter::CHistJournalWriter(int fd, std::string strPath)
    : m_fd(fd), m_strPath(std::move(strPath)), m_buf(std::make_unique_for_overwrite<char[]>(kBufSize))
{
}

void CHistJournalWriter::Bytes(const void* data, size_t size)
{
    m_nPut += size;
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        if (m_nUsed == kBufSize)
            Flush();
        const size_t k = std::min(size, kBufSize - m_nUsed);
        std::memcpy(m_buf.get() + m_nUsed, p, k);
        m_nUsed += k;
        p += k;
        size -= k;
    }
}

void CHistJournalWriter::Finish(std::string_view unsummed)
{
    m_nSum = Sum(m_nSum, m_buf.get(), m_nUsed);
    if (m_nUsed + sizeof m_nSum > kBufSize) {
        Write(m_buf.get(), m_nUsed);
        m_nUsed = 0;
    }
    std::memcpy(m_buf.get() + m_nUsed, &m_nSum, sizeof m_nSum);
    m_nUsed += sizeof m_nSum;
    m_nPut += sizeof m_nSum;
    Write(m_buf.get(), m_nUsed);
    m_nUsed = 0;
    Write(unsummed.data(), unsummed.size());
    m_nPut += unsummed.size();
    if (::fsync(m_fd) != 0)
        ThrowErrno("fsync", m_strPath, errno);
}

void CHistJournalWriter::Flush()
{
    // Sum folds a short tail in with its length, so only the last piece may have one: of 21 bytes,
    // 16 go out and 5 move to the front.
    const size_t whole = m_nUsed & ~(sizeof(uint64_t) - 1);
    m_nSum = Sum(m_nSum, m_buf.get(), whole);
    Write(m_buf.get(), whole);
    std::memmove(m_buf.get(), m_buf.get() + whole, m_nUsed - whole);
    m_nUsed -= whole;
}

void CHistJournalWriter::Write(const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t k = ::write(m_fd, data + done, size - done);
        if (k < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno; it is reported as a full disk instead of being retried
        // forever.
        if (k <= 0)
            ThrowErrno("write", m_strPath, k < 0 ? errno : ENOSPC);
        done += size_t(k);
    }
}
