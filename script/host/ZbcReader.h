// Reads a chart-script file (.zbc) into the text the engine runs: every line ended by "\n"
// (CR LF, a lone LF and a last line without a line end all read alike). Files are CP932 as
// the program writes them; a file that is well-formed UTF-8 (with or without a byte-order
// mark) is taken as UTF-8, since a CP932 text with Japanese in it practically never is. A file
// above kMaxBytes, or with a line that is not CP932, is refused with the reason.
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
