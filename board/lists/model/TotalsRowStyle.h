// The colour rules of the totals list of the trade and chart-list dialogs, by the texts of a
// row: total rows (no code) by the sign of their amount, unsettled entries in a colour of their
// own, and a dark line under total and subtotal rows.
#pragma once

#include <cstdint>
#include <string>

struct STotalsColours {
    using Colour = std::uint32_t;
    Colour m_colTextD = 0;         // ListColTextD
    Colour m_colTextP = 0x9F00;    // ListColTextP
    Colour m_colTextN = 0xFF;      // ListColTextN
    Colour m_colTextE1 = 0xFF0000; // ListColTextE1
    Colour m_colLine1 = 0;         // ListColLine1
    Colour m_colLine2 = 0xBFBFBF;  // ListColLine2

    void Read();
};

class CTotalsRowStyle {
public:
    using Colour = std::uint32_t;
    // The texts of columns 0, 1, 5 and 6 of a row.
    struct SRow {
        std::string strCol0, strCol1, strCol5, strCol6;
    };
    static Colour TextColour(const STotalsColours& colours, const SRow& row);
    static Colour LineColour(const STotalsColours& colours, const SRow& row);
};
