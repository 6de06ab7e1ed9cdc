// Small text helpers of the chart script objects.
#pragma once

#include <string>

namespace zb::chartscript {

// ASCII letters in lower case; other bytes (Japanese text) as they are.
inline std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

} // namespace zb::chartscript
