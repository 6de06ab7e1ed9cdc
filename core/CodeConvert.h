// Turns Shift-JIS (CP932) text into the percent-encoded UTF-8 that search addresses take.
#pragma once

#include <cstddef>
#include <string>

class CCodeConvert {
public:
    virtual ~CCodeConvert() = default;

    // The UTF-8 form of `count` CP932 bytes; empty for empty input.
    std::string SJisToUTF8N(const char* bytes, size_t count) const;
    // Every byte as "%XX" (upper-case hexadecimal), letters and digits included.
    std::string UrlEncode(const std::string& text) const;
    // "file(line) : func\nerr code:N\n" and the system's text of the calling thread's last
    // error (errno), for callers that report a failed conversion.
    std::string LastErrorText(const std::string& file, int line, const std::string& func) const;
};
