// The error the database layer throws: an engine error number with Jet's meanings and a
// description.
#pragma once

#include <exception>
#include <string>

class CDaoException : public std::exception {
public:
    // Engine error numbers that callers test for.
    static constexpr long kTableExists = 3010;
    static constexpr long kObjectNotFound = 3011;
    static constexpr long kDuplicateKey = 3022;
    static constexpr long kLocked = 3050;

    CDaoException() = default; // no error information
    CDaoException(long errorCode, std::string description)
        : m_nErrorCode(errorCode), m_strDescription(std::move(description))
    {
    }

    // False for an exception that carries no engine error.
    bool HasErrorInfo() const { return m_nErrorCode != 0 || !m_strDescription.empty(); }
    const char* what() const noexcept override { return m_strDescription.c_str(); }

    // The description without the part that names what the failure met (a statement, a file),
    // which a report log keeps and a box need not show.
    std::string Summary() const
    {
        return m_nContextAt >= m_strDescription.size()
                   ? m_strDescription
                   : m_strDescription.substr(0, m_nContextAt) + m_strDescription.substr(m_nContextAt + m_nContextLength);
    }

    long m_nErrorCode = 0;
    std::string m_strDescription;
    // Where that part lies in the description (npos: it has none).
    size_t m_nContextAt = std::string::npos;
    size_t m_nContextLength = 0;
};
