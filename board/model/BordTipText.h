// The text of the board's tooltip for one entry: the name, then open, close, high and low and
// the volume, right-aligned to the longest value (for a fixed-pitch font), with as many
// decimal places as the prices need. On the rate-of-change search board (bAverages) the open
// and close fields hold the two averages and the volume the average volume.
#pragma once

#include <string>
#include <vector>

class CDownData;

class CBordTipText {
public:
    static std::vector<std::string> MakeLines(const CDownData& entry, bool bAverages);
    // The printf format of the prices: "%.0f", "%.1f", "%.2f", ...
    static std::string PriceFormat(const CDownData& entry, bool bAverages);
};
