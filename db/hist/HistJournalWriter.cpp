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
    m_nSum = Sum(m_nSum, data, size);
    m_nPut += size;
    if (m_buf.size() + size > kBufSize)
        Flush();
    m_buf.append(static_cast<const char*>(data), size);
}

void CHistJournalWriter::Finish()
{
    const uint64_t sum = m_nSum;
    Put(sum);
    Flush();
    if (::fsync(m_fd) != 0)
        ThrowErrno("fsync", m_strPath, errno);
}

void CHistJournalWriter::Flush()
{
    size_t done = 0;
    while (done < m_buf.size()) {
        const ssize_t k = ::write(m_fd, m_buf.data() + done, m_buf.size() - done);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            ThrowErrno("write", m_strPath, k < 0 ? errno : ENOSPC);
        done += size_t(k);
    }
    m_buf.clear();
}
