// Small text helpers of the chart script objects.
#pragma once

#include "platform/Text.h"

#include <cstddef>
#include <cstdint>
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

// Why a data object cannot answer for row `index` of its `count` rows; empty when it can.
inline std::string RowIndexError(int32_t index, size_t count)
{
    if (count == 0)
        return "データ数が0です";
    if (index < 0 || size_t(index) >= count)
        return zb::Sprintf("[index:%d]が異常です。(0～%d)", index, int(count) - 1);
    return {};
}

} // namespace zb::chartscript
