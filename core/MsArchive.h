// The archive that the broker tool's files and the back-test wizard's settings are read and
// written through: 32-bit signed little-endian integers, IEEE doubles, length-prefixed strings
// and raw byte blocks, no alignment gaps. A loading archive holds the
// whole file in memory, so every count read from it can be checked against the bytes left
// before anything is allocated; a storing archive collects the bytes that the caller then
// writes in one step. Errors throw CArchiveException.
#pragma once

#include "platform/ArchiveException.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CErrorReporter;

class CMsArchive {
public:
    // Loading archive over the bytes of the named file.
    CMsArchive(std::string bytes, std::string fileName, CErrorReporter& reporter);
    // Storing archive for the named file.
    CMsArchive(std::string fileName, CErrorReporter& reporter);

    bool IsLoading() const { return m_bLoading; }
    bool IsStoring() const { return !m_bLoading; }
    // Bytes not yet read (0 when storing).
    size_t Remaining() const { return m_bLoading ? m_bytes.size() - m_nPos : 0; }
    CErrorReporter& Reporter() const { return m_reporter; }
    const std::string& FileName() const { return m_strFileName; }

    void Read(void* data, size_t count);
    void Write(const void* data, size_t count);
    int32_t ReadInt32();
    void WriteInt32(int32_t value);
    double ReadDouble();
    void WriteDouble(double value);
    // A string: its byte length (one byte below 0xFF; else 0xFF and 16 bits below 0xFFFE; else
    // 0xFF, 0xFFFF and 32 bits), then the bytes. On reading, the wide form (0xFF, 0xFFFE, then
    // a length as above in UTF-16 units) gives the UTF-16LE bytes and `wide` true. A length
    // above maxBytes is refused as an invalid file format.
    std::string ReadString(size_t maxBytes, bool& wide);
    void WriteString(const std::string& bytes);
    // Loading only: refuses a count that is negative or whose items, each at least minBytes
    // long, cannot fit in the bytes left: reported as an invalid file format naming func, false.
    bool CheckCount(int64_t count, size_t minBytes, const std::string& func) const;

    // The stored bytes.
    const std::string& Bytes() const { return m_bytes; }

    // The whole file; false after reporting through the reporter (func names the caller).
    // Files beyond kMaxFileSize are refused: the tool's files are a few hundred kilobytes.
    static bool ReadFile(const std::string& path, std::string& bytes, CErrorReporter& reporter,
                         const std::string& func);
    // Writes the bytes to a temporary beside target, flushes and syncs them, and renames it over
    // target in one step; a failure leaves target as it was and removes the temporary.
    static bool WriteFileAtomic(const std::string& target, const std::string& bytes, CErrorReporter& reporter,
                                const std::string& func);
    static constexpr size_t kMaxFileSize = 64u << 20;

private:
    [[noreturn]] void Throw(int cause) const;

    std::string m_bytes;
    std::string m_strFileName;
    CErrorReporter& m_reporter;
    size_t m_nPos = 0;
    bool m_bLoading;
};
