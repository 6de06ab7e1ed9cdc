#include "platform/ui/FontTable.h"

#include <array>
#include <map>
#include <tuple>
#include <cmath>
#include <utility>

namespace {

// Stored face -> installed face. The "P" faces are proportional, the others monospaced.
const std::array<std::pair<const char*, const char*>, 6> kFaces{{
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"MS UI Gothic", "IPAPGothic"},
    {"メイリオ", "IPAPGothic"},
}};

} // namespace

wxString MapFontFace(const std::string& strFace)
{
    for (const auto& [from, to] : kFaces) {
        if (strFace == from)
            return to;
    }
    return wxString::FromUTF8(strFace);
}

wxFont MakePointFont(const std::string& strFace, int nPoint, bool bBold)
{
    // Making a font asks the toolkit's font map each time; a face and size once made is kept
    // (fonts are shared copies, used on the interface thread only). The table outlives the
    // toolkit's shutdown, so it is never destroyed.
    static auto& made = *new std::map<std::tuple<std::string, int, bool>, wxFont>;
    auto key = std::make_tuple(strFace, nPoint, bBold);
    if (auto it = made.find(key); it != made.end())
        return it->second;
    // Windows sizes a point font as its character height at 96 pixels per inch.
    const int nPixels = static_cast<int>(std::lround(nPoint * 96.0 / 72.0));
    wxFontInfo info(wxSize(0, nPixels));
    info.FaceName(MapFontFace(strFace));
    if (bBold)
        info.Bold();
    return made.emplace(std::move(key), wxFont(info)).first->second;
}
