// Which code a text file is in: the program reads files that users bring in UTF-8 or in CP932.
#pragma once

#include <string_view>

namespace zb {

enum class EFileCode { Ascii, Utf8, Cp932 };

// The code of a file's text (`bytes`, after the UTF-8 BOM when `bom` says it began with one),
// from the bytes as they were read, without a copy: text of ASCII alone reads the same either
// way and is told by the scan for its first other byte; any other text is UTF-8 when it is
// well-formed UTF-8 that either had the BOM or holds a sequence of three or more bytes, else
// CP932. Japanese in UTF-8 always holds such a sequence, while CP932 text may be well-formed
// UTF-8 of two-byte sequences only (half-width katakana such as "ﾃｽ", C3 BD).
EFileCode FileCodeOf(std::string_view bytes, bool bom);

} // namespace zb
