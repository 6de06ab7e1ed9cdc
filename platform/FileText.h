// Which code a text file is in: the program reads files that users bring in UTF-8 or in CP932.
#pragma once

#include <string_view>

namespace zb {

// Whether a file's text (`bytes`, after the UTF-8 BOM when `bom` says it began with one) is
// UTF-8 rather than CP932: well-formed UTF-8 that either had the BOM or holds a sequence of three
// or more bytes. Japanese in UTF-8 always holds one, while CP932 text may be well-formed UTF-8 of
// two-byte sequences only (half-width katakana such as "ﾃｽ", C3 BD); text of ASCII alone reads
// the same either way.
bool IsUtf8FileText(std::string_view bytes, bool bom);

} // namespace zb
