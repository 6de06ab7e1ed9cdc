// One text placed by the user on a chart pane, with its box, colours and font, and the stored
// form of a list of them (one memo text per stock, period and kind in table drawdata).
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

class CDrawMemoReader;

// The font of a placed text, field for field as stored.
struct SDrawFont {
    static constexpr int kMaxFaceBytes = 31;   // CP932 bytes of the face name
    static constexpr int kMaxHeight = 1000;    // |height| and width in logical units

    int32_t lfHeight = -13;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 400;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 128;                   // Shift-JIS
    uint8_t lfOutPrecision = 3;
    uint8_t lfClipPrecision = 2;
    uint8_t lfQuality = 1;
    uint8_t lfPitchAndFamily = 0x32;
    std::string lfFaceName = "ＭＳ Ｐゴシック";
};

class CDrawTextData {
public:
    using Colour = std::uint32_t;
    static constexpr const char* kVersion = "T1.0";
    static constexpr Colour kPaneBackground = 0xFFFFFFFF;   // back colour -1
    enum { BACK_TRANSPARENT = 1, BACK_FILLED = 2 };

    // "T1.0\r\n", then "-1\r\n" for no texts, or "0\r\n" and one record per text ended by
    // "\t\r\n": bar, value, width, height, text colour, back colour, back mode, pane, kind, the
    // font fields and face name, the text's length in CP932 bytes, each followed by ",", then
    // the text itself.
    static std::string MakeMemo(const std::list<CDrawTextData>& texts);
    // Appends the stored texts; false when the memo has another version or a record that is
    // missing a field, holds a number out of range, or is cut short (the records before it stay).
    static bool ReadMemo(std::string_view memo, std::list<CDrawTextData>& texts);
    // True when every character of the text can be stored (CP932 holds it).
    static bool IsStorableText(std::string_view text);

    int m_nBar = 0;                 // bar index of the box's top-left corner
    double m_dValue = 0.0;          // value at that corner
    int m_nWidth = 0;               // box size in pixels
    int m_nHeight = 0;
    int m_nPane = 4;
    int m_nKind = 0;
    Colour m_crText = 0;
    Colour m_crBack = kPaneBackground;
    int m_nBackMode = BACK_TRANSPARENT;
    SDrawFont m_font;
    std::string m_strText;          // may hold line breaks
    std::string m_strVersion = kVersion;

private:
    bool ParseRecord(CDrawMemoReader& reader);
};
