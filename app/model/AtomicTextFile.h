// A text file for the user's other programs, written in code page 932 with CR LF line ends:
// the lines collect in a temporary file beside the target, which replaces the target only when
// complete. Failures throw std::system_error and leave no partial file.
#pragma once

#include "platform/ReplacingFile.h"

#include <string>

class CAtomicTextFile {
public:
    explicit CAtomicTextFile(const std::string& strPath);

    // Writes UTF-8 text as CP932; every "\n" becomes CR LF.
    void Write(const std::string& strUtf8);
    void Commit();

private:
    [[noreturn]] void Fail(const char* what);

    std::string m_strPath;
    CReplacingFile m_file;
};
