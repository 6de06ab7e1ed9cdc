// The error of reading or writing a serialized file: a cause code and the file's name.
#pragma once

#include <exception>
#include <string>

class CArchiveException : public std::exception {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        readOnly = 2,     // write to an archive opened for loading
        endOfFile = 3,    // end of file while reading an object
        writeOnly = 4,    // read from an archive opened for storing
        badIndex = 5,     // invalid file format
        badClass = 6,     // object of the wrong class
        badSchema = 7,    // class version differs
    };

    CArchiveException(int cause, std::string fileName) : m_cause(cause), m_strFileName(std::move(fileName)) {}
    const char* what() const noexcept override { return m_strFileName.c_str(); }

    int m_cause = none;
    std::string m_strFileName;
};
