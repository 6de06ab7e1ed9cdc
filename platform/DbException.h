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

    long m_nErrorCode = 0;
    std::string m_strDescription;
};
