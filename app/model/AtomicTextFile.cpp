#include "app/model/AtomicTextFile.h"

#include "platform/Text.h"

#include <cerrno>
#include <system_error>

CAtomicTextFile::CAtomicTextFile(const std::string& strPath) : m_strPath(strPath), m_strTemp(strPath + ".tmp")
{
    m_pFile = std::fopen(m_strTemp.c_str(), "wb");
    if (!m_pFile)
        Fail("open");
}

CAtomicTextFile::~CAtomicTextFile()
{
    if (m_pFile) {
        std::fclose(m_pFile);
        std::remove(m_strTemp.c_str());
    }
}

void CAtomicTextFile::Write(const std::string& strUtf8)
{
    std::string out;
    out.reserve(strUtf8.size() + 16);
    for (char c : zb::Utf8ToCp932(strUtf8)) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    if (std::fwrite(out.data(), 1, out.size(), m_pFile) != out.size())
        Fail("write");
}

void CAtomicTextFile::Commit()
{
    const int nClose = std::fclose(m_pFile);
    m_pFile = nullptr;
    if (nClose != 0 || std::rename(m_strTemp.c_str(), m_strPath.c_str()) != 0) {
        const int nErr = errno;
        std::remove(m_strTemp.c_str());
        throw std::system_error(nErr, std::generic_category(), "cannot write " + m_strPath);
    }
}

void CAtomicTextFile::Fail(const char* what)
{
    throw std::system_error(errno, std::generic_category(), std::string("cannot ") + what + " " + m_strPath);
}
