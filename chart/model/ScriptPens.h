// What chart scripts draw with: standard pens (a value pair, a flag and a colour per bar) and
// line pens (one straight segment), kept by the chart document in numbered slots. The script
// side creates and fills them; the view reads them while painting. Both sides touch them only
// under the document's script lock. A script may still hold a pen whose slot was emptied: it
// shares the data, which is then no longer live and never drawn.
#pragma once

#include "series/HistQuotes2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct SScriptPenBase {
    bool m_bLive = true;        // set when created; pens live until the document deletes them
    int m_nArea = -1;           // pane -1 to 5
    int16_t m_nWidth = 1;       // 1 to 15
    int m_nStyle = 0;           // 0 solid, 2 dotted
    int m_nRop = 13;            // binary raster mode, copy by default
};

class CStdPenData : public SScriptPenBase {
public:
    enum { PATTERN_LINE = 1, PATTERN_BAR = 2, PATTERN_FULL_BAR = 3 };
    struct SBar {
        double m_dData1 = NO_VALUE_MARK;
        double m_dData2 = NO_VALUE_MARK;
        int m_nFlag = 0;        // 0: not drawn
        std::uint32_t m_crColour = 0;
    };
    int m_nPattern = PATTERN_LINE;
    std::vector<SBar> m_bars;   // one per bar of the series
};

class CLinePenData : public SScriptPenBase {
public:
    double m_dX1 = 0, m_dX2 = 0;        // chart pixels in strip coordinates
    double m_dValue1 = 0, m_dValue2 = 0;
    std::uint32_t m_crColour = 0;
    bool m_bFlag = false;       // given with the segment; not drawn
};

struct CScriptPens {
    static constexpr int kStdPens = 32;
    static constexpr int kLinePens = 512;
    std::array<std::shared_ptr<CStdPenData>, kStdPens> m_std;
    std::array<std::shared_ptr<CLinePenData>, kLinePens> m_line;
};
