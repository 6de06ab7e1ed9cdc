#include "db/hist/HistJournalWriter.h"

#include <cerrno>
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

CHistJournalWriter::CHistJournalWriter(int fd, std::string strPath) : m_fd(fd), m_strPath(std::move(strPath))
{
    m_buf.reserve(kBufSize);
}

void CHistJournalWriter::Bytes(const void* data, size_t size)
{
    m_nPut += size;
    if (m_buf.size() + size > kBufSize)
        Flush();
    m_buf.append(static_cast<const char*>(data), size);
}

void CHistJournalWriter::Finish()
{
    m_nSum = Sum(m_nSum, m_buf.data(), m_buf.size());
    m_buf.append(reinterpret_cast<const char*>(&m_nSum), sizeof m_nSum);
    m_nPut += sizeof m_nSum;
    Write(m_buf.data(), m_buf.size());
    m_buf.clear();
    if (::fsync(m_fd) != 0)
        ThrowErrno("fsync", m_strPath, errno);
}

void CHistJournalWriter::Flush()
{
    const size_t whole = m_buf.size() & ~(sizeof(uint64_t) - 1);
    m_nSum = Sum(m_nSum, m_buf.data(), whole);
    Write(m_buf.data(), whole);
    m_buf.erase(0, whole);
}

void CHistJournalWriter::Write(const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t k = ::write(m_fd, data + done, size - done);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            ThrowErrno("write", m_strPath, k < 0 ? errno : ENOSPC);
        done += size_t(k);
    }
}
