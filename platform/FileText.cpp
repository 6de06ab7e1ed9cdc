#include "platform/FileText.h"

#include "platform/Text.h"

#include <algorithm>

namespace zb {

EFileCode FileCodeOf(std::string_view bytes, bool bom)
{
    const auto isHigh = [](unsigned char c) { return c >= 0x80; };
    const auto first = std::find_if(bytes.begin(), bytes.end(), isHigh);
    if (first == bytes.end())
        return EFileCode::Ascii;
    // Only the rest from the first byte past ASCII can decide; a lead byte of three or more
    // bytes (E0 and up) in well-formed UTF-8 is such a sequence.
    const std::string_view rest = bytes.substr(static_cast<size_t>(first - bytes.begin()));
    if (!IsValidUtf8(rest))
        return EFileCode::Cp932;
    if (bom)
        return EFileCode::Utf8;
    const bool bWide = std::any_of(rest.begin(), rest.end(), [](unsigned char c) { return c >= 0xE0; });
    return bWide ? EFileCode::Utf8 : EFileCode::Cp932;
}

} // namespace zb
