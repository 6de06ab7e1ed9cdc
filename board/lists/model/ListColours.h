// The colours of the report lists, from the profile section Config (defaults not written back):
// even and odd row backgrounds and the default, positive and negative text colours.
#pragma once

#include <cstdint>

struct SListColours {
    using Colour = std::uint32_t;
    Colour m_colBk0 = 0xFFFFFF;   // ListColBK0
    Colour m_colBk1 = 0xDBDBDB;   // ListColBK1
    Colour m_colTextD = 0;        // ListColTextD
    Colour m_colTextP = 0x9F00;   // ListColTextP
    Colour m_colTextN = 0xFF;     // ListColTextN

    void Read();
    Colour RowBackground(int nRow) const { return nRow % 2 ? m_colBk1 : m_colBk0; }
    Colour SignColour(int nSign) const { return nSign > 0 ? m_colTextP : nSign < 0 ? m_colTextN : m_colTextD; }
};
