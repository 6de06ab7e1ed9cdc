/*
 * Turns the bytes of a script file into UTF-8 text with uniform line ends. ReadFile checks the
 * size and loads the bytes, Decode picks the encoding once for the whole file, and ForEachLine
 * feeds it line by line.
 */
#include "script/host/ZbcReader.h"

#include "platform/FileText.h"
#include "platform/Text.h"

#include <fstream>
#include <iterator>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The lines of the bytes, each without its line end, CR LF or LF.
template <class Fn>
bool ForEachLine(std::string_view bytes, Fn&& fn)
{
    size_t pos = 0;
    for (int n = 1; pos < bytes.size(); ++n) {
        size_t lf = bytes.find('\n', pos);
        const size_t end = lf == std::string_view::npos ? bytes.size() : lf;
        std::string_view line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!fn(line, n))
            return false;
        pos = end + 1;
    }
    return true;
}

}  // namespace

bool CZbcReader::Decode(std::string_view bytes, std::string& text, std::string& error)
{
    text.clear();
    const bool bom = bytes.substr(0, kBom.size()) == kBom;
    if (bom)
        bytes.remove_prefix(kBom.size());
    const bool utf8 = zb::FileCodeOf(bytes, bom) != zb::EFileCode::Cp932;
    // Splitting before decoding is sound because no CP932 double-byte character contains a
    // line-feed byte, and it lets the error name the line.
    return ForEachLine(bytes, [&](std::string_view line, int n) {
        if (utf8) {
            text.append(line);
        } else {
            std::optional<std::string> decoded = zb::Cp932ToUtf8Strict(line);
            if (!decoded) {
                error = zb::Sprintf("%d行目の文字コードを読めません。", n);
                text.clear();
                return false;
            }
            text.append(*decoded);
        }
        text.push_back('\n');
        return true;
    });
}

bool CZbcReader::ReadFile(const std::string& path, std::string& text, std::string& error)
{
    // Binary mode keeps the byte count exact and CR LF untouched.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "ファイルを開けません。";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Tested before the buffer is allocated: 8,388,608 bytes pass, one more is refused. A failed
    // tellg, -1, is caught before the cast.
    if (size < 0 || static_cast<size_t>(size) > kMaxBytes) {
        error = zb::Sprintf("ファイルが大きすぎます(上限 %zu バイト)。", kMaxBytes);
        return false;
    }
    in.seekg(0);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(bytes.data(), size)) {
        error = "ファイルを読めません。";
        return false;
    }
    return Decode(bytes, text, error);
}
