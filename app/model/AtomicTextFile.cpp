/*
 * Converts text and passes it to the replacing file; the constructor, Write and Commit turn each
 * failure into an exception through Fail.
 */
#include "app/model/AtomicTextFile.h"

#include "platform/Text.h"

#include <system_error>

CAtomicTextFile::CAtomicTextFile(const std::string& strPath) : m_strPath(strPath), m_file(strPath)
{
    if (!m_file.IsOpen())
        Fail("open");
}

void CAtomicTextFile::Write(const std::string& strUtf8)
{
    std::string out;
    out.reserve(strUtf8.size() + 16);
    // Scanning after the conversion is sound: no second byte of a CP932 character equals "\n".
    for (char c : zb::Utf8ToCp932(strUtf8)) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    if (!m_file.Write(out))
        Fail("write");
}

void CAtomicTextFile::Commit()
{
    if (!m_file.Commit())
        Fail("write");
}

void CAtomicTextFile::Fail(const char* what)
{
    throw std::system_error(m_file.Error(), std::generic_category(), std::string("cannot ") + what + " " + m_strPath);
}
