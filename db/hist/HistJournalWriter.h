// Writes a journal file through a buffer, with a running checksum of every byte put, and
// flushes it to the disk at the end. The descriptor stays with the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CHistJournalWriter {
public:
    CHistJournalWriter(int fd, std::string strPath);
    CHistJournalWriter(const CHistJournalWriter&) = delete;
    CHistJournalWriter& operator=(const CHistJournalWriter&) = delete;

    template <class T>
    void Put(const T& value)
    {
        Bytes(&value, sizeof value);
    }
    // Throws std::filesystem::filesystem_error when the file cannot take them (a full disk).
    void Bytes(const void* data, size_t size);
    // Puts the checksum, writes what is buffered and flushes the file (throws filesystem_error).
    void Finish();
    // The number of bytes put so far: where the next one lands in the file.
    uint64_t Tell() const { return m_nPut; }
    int GetFd() const { return m_fd; }
    const std::string& GetPath() const { return m_strPath; }

    // The checksum of a journal's bytes, continued from `hash` (start from kSumBasis).
    // Inline: a row's fingerprint sums a few bytes at a time, and a known size unrolls.
    static uint64_t Sum(uint64_t hash, const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
#pragma GCC unroll 8
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ p[i]) * kSumPrime;
        return hash;
    }
    static constexpr uint64_t kSumBasis = 14695981039346656037ull;
    static constexpr uint64_t kSumPrime = 1099511628211ull;

private:
    static constexpr size_t kBufSize = 1 << 20;

    void Flush();

    int m_fd;
    std::string m_strPath;
    std::string m_buf;
    uint64_t m_nSum = kSumBasis;
    uint64_t m_nPut = 0;
};
