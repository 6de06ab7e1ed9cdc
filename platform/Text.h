// Text helpers: the program keeps every text in UTF-8; code page 932 (Shift-JIS with the
// Windows mappings) appears only where files, pages or byte limits demand it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zb {

// UTF-8 -> CP932. A character CP932 cannot hold, or a broken UTF-8 byte, becomes '?'.
std::string Utf8ToCp932(std::string_view utf8);
// CP932 -> UTF-8. A byte sequence that is not CP932 becomes U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);
// Text in the named character set (an iconv name such as "CP950") -> UTF-8. A sequence
// that is not of that set becomes U+FFFD. Throws std::runtime_error when the system cannot
// convert from that set at all.
std::string CharsetToUtf8(std::string_view bytes, const char* charset);
// The text with every byte sequence that is not well-formed UTF-8 replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view text);
// True when the text is well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF).
bool IsValidUtf8(std::string_view text);
// Appends the UTF-8 form of the code point c.
void AppendUtf8(std::string& out, char32_t c);
// CP932 -> UTF-8, or nothing when any byte sequence is not CP932.
std::optional<std::string> Cp932ToUtf8Strict(std::string_view cp932);
// Length of the text in CP932 bytes (what Utf8ToCp932 would give).
size_t Cp932Length(std::string_view utf8);
// Whether every character of the text has a CP932 form (what a CP932 file can keep).
bool IsCp932Text(std::string_view utf8);
// The longest prefix whose CP932 form fits in maxBytes; never splits a character.
std::string CutCp932(std::string_view utf8, size_t maxBytes);
// Every byte as "%XX" with upper-case hexadecimal digits.
std::string PercentEncode(std::string_view bytes);
// printf-style formatting into a std::string (the format must be a literal of the code).
std::string Sprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace zb
