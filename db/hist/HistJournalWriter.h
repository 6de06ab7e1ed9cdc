// Writes a journal file through a buffer, with a checksum of every byte put (summed as the
// buffer is written), and flushes it to the disk at the end. The descriptor stays with the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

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
    // Puts `size` bytes (a few thousand at most) that the caller stores at the answer before it
    // puts anything else (throws as Bytes). Inline: a journal takes a few of them per row.
    char* Room(size_t size)
    {
        if (m_nUsed + size > kBufSize)
            Flush();
        char* p = m_buf.get() + m_nUsed;
        m_nUsed += size;
        m_nPut += size;
        return p;
    }
    // Puts the checksum, writes what is buffered and then `unsummed` (bytes outside the
    // checksum, changed in place later), and flushes the file (throws filesystem_error).
    void Finish(std::string_view unsummed = {});
    // The number of bytes put so far: where the next one lands in the file.
    uint64_t Tell() const { return m_nPut; }
    int GetFd() const { return m_fd; }
    const std::string& GetPath() const { return m_strPath; }

    // The checksum of a journal's bytes, continued from `hash` (start from kSumBasis), eight
    // bytes at a time: every piece but the last holds whole words (a multiple of eight bytes).
    static uint64_t Sum(uint64_t hash, const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + sizeof(uint64_t) <= size; i += sizeof(uint64_t)) {
            uint64_t word;
            std::memcpy(&word, p + i, sizeof word);
            hash = Mix(hash, word);
        }
        if (i == size)
            return hash;
        // The last bytes, with their count in the top byte that they leave free.
        uint64_t word = 0;
        std::memcpy(&word, p + i, size - i);
        return Mix(hash, word ^ (uint64_t(size - i) << 56));
    }
    // One word into a checksum or fingerprint: a step that no other word of the same place can
    // repeat, so that a changed word always changes the result.
    static uint64_t Mix(uint64_t hash, uint64_t word)
    {
        hash = (hash ^ word) * kWordPrime;
        return hash ^ (hash >> 29);
    }
    // The checksum of the earlier layouts, a byte at a time: they are still read.
    static uint64_t ByteSum(uint64_t hash, const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ p[i]) * kBytePrime;
        return hash;
    }
    static constexpr uint64_t kSumBasis = 14695981039346656037ull;
    static constexpr uint64_t kBytePrime = 1099511628211ull;
    static constexpr uint64_t kWordPrime = 0x9E3779B97F4A7C15ull;

private:
    static constexpr size_t kBufSize = 1 << 20;

    // Sums and writes the buffer's whole words; the last few bytes stay for the next piece.
    void Flush();
    void Write(const char* data, size_t size);

    int m_fd;
    std::string m_strPath;
    std::unique_ptr<char[]> m_buf;
    size_t m_nUsed = 0;
    uint64_t m_nSum = kSumBasis;
    uint64_t m_nPut = 0;
};
