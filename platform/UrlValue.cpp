/*
 * Escapes a value byte by byte, so a three-byte UTF-8 character gives three escapes and a space
 * gives %20.
 */
#include "platform/UrlValue.h"

namespace zb {

std::string EncodeUrlValue(std::string_view value)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            // 0xE3 gives 'E' here, then '3' below.
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

} // namespace zb
