// Board code lists as the user exchanges them: the board's codes in board order, as clipboard
// text ("code\r\n" each) or as a text file in code page 932 with CR LF after every line; read
// back from a file in code page 932 or UTF-8 (with or without its BOM) with any line ends, each
// line followed by "\n".
#pragma once

#include <string>
#include <vector>

class CZembraxDocData;

class CCodeList {
public:
    // The codes from the first entry up to the first empty one, at most 5000.
    static std::vector<std::string> BoardCodes(const CZembraxDocData& doc);
    static std::string ClipText(const std::vector<std::string>& codes);
    // Written under a temporary name and renamed; throws std::system_error.
    static void WriteFile(const std::string& strPath, const std::vector<std::string>& codes);
    // Throws std::system_error when the file cannot be read.
    static std::string ReadFile(const std::string& strPath);
};
