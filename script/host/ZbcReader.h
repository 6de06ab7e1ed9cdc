// Reads a chart-script file (.zbc) into the text the engine runs: every line ended by "\n"
// (CR LF, a lone LF and a last line without a line end all read alike). Files are CP932 as
// the program writes them. A well-formed UTF-8 file is taken as UTF-8 when it begins with a
// byte-order mark or holds a sequence of three or more bytes (all Japanese does); one of
// two-byte sequences only may just as well be CP932 half-width katakana and is read as CP932.
// A file above kMaxBytes, or with a line that is not CP932, is refused with the reason.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CZbcReader {
public:
    static constexpr size_t kMaxBytes = size_t(8) << 20;

    // False with `error` set (the reason, naming the line where one is at fault).
    static bool ReadFile(const std::string& path, std::string& text, std::string& error);
    static bool Decode(std::string_view bytes, std::string& text, std::string& error);
};
