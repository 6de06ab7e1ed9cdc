// One straight line drawn by the user on a chart pane, and the stored form of a list of them
// (one memo text per stock, period and kind in table drawdata).
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

class CDrawLineData {
public:
    using Colour = std::uint32_t;
    static constexpr const char* kVersion = "L1.0";
    static constexpr int kMaxPenWidth = 15;
    static constexpr int kMaxPenStyle = 6;

    // "L1.0\r\n", then "-1\r\n" for no lines, or "0\r\n" and one row per line:
    // style, width, colour, start value, end value, start bar, end bar, pane, kind, each
    // followed by ",", then "\r\n".
    static std::string MakeMemo(const std::list<CDrawLineData>& lines);
    // Appends the stored lines; false when the memo has another version or a row that is
    // missing a field, holds a number out of range or is cut short (the rows before it stay).
    static bool ReadMemo(std::string_view memo, std::list<CDrawLineData>& lines);

    int m_nStyle = 0;               // pen style, 0 solid
    int m_nWidth = 2;               // pen width in pixels
    Colour m_crColour = 0xFF0000;
    int m_nStartBar = 0;            // bar index of the first point (0 = oldest bar)
    int m_nEndBar = 0;
    double m_dStartValue = 0.0;
    double m_dEndValue = 0.0;
    int m_nPane = 4;                // 0-3 option areas, 4 price, 5 volume
    int m_nKind = 0;                // indicator kind of the area when drawn (panes 0-3)
    std::string m_strVersion = kVersion;

private:
    bool ParseRow(std::string_view row);
};
