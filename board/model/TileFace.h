// What one board tile shows, worked out without drawing: background, text colour, the four
// text lines with their point sizes, the candle and the selection. The board view draws a
// face and repaints a tile only when its face changed.
#pragma once

#include "board/model/BordLayout.h"

#include <array>
#include <functional>
#include <string>

class CDownData;

using BordColour = unsigned; // 0x00BBGGRR

struct STileLine {
    enum EAlign { ALIGN_TOP, ALIGN_VCENTER, ALIGN_BOTTOM };
    std::string strText;
    int nPoint = 0;
    EAlign eAlign = ALIGN_TOP;
    bool operator==(const STileLine&) const = default;
};

struct STileFace {
    BordColour crBack = 0;
    bool bFilled = false;   // an entry with a code: texts and candle follow
    BordColour crText = 0;
    std::array<STileLine, CBordLayout::kLines> lines;
    SBordCandle candle;
    BordColour crCandle = 0;
    bool bSelected = false;
    bool operator==(const STileFace&) const = default;
};

// How the board looks: the settings and states that every tile shares.
struct SBordLook {
    BordColour crBack = 0xC0C0C0;               // Config/BordBackCol
    std::array<int, 3> nItems{1, 7, 8};         // Config/BordItem2..BordItem4
    std::function<BordColour(double)> changeColor; // the change classes' colours
    int nTextPoint = 9;
    int nVolumePoint = 9;
    int nPricePoint = 9;
    int nBasis = 0;          // change basis: 0 previous close, 1 open, 2 low, 3 high
    bool bLive = false;      // the live feed runs: ticks colour the tiles
    bool bIntraday = false;  // the board title is one of the intraday modes
};

class CTileFace {
public:
    static constexpr BordColour kTickUp = 0x00BF00;   // RGB(0, 191, 0)
    static constexpr BordColour kTickDown = 0x0000BF; // RGB(191, 0, 0)
    static constexpr int kCodeWidth = 6;  // display columns of the code line
    static constexpr int kNameWidth = 8;  // display columns of a name item

    static STileFace Make(const CDownData& entry, int nTile, const SBordLook& look);

    // The text of one tile item kind (0 code ... 8 change rate) under a change basis.
    static std::string FormatTileItem(const CDownData& entry, int nKind, int nBasis);
    static int ItemPoint(int nKind, const SBordLook& look);
    // The change in percent that colours a tile: the entry's rate for basis 0, else the change
    // of the close against the open, low or high (0 when that base is 0).
    static double ChangePercent(const CDownData& entry, int nBasis);
    // Leaves at most nWidth display columns (a double-width character counts two) and never
    // cuts a character in two.
    static std::string CutToWidth(const std::string& strText, int nWidth);
};
