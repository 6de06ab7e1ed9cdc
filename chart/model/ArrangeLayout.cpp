/*
 * Works out window positions by arithmetic alone, without touching a window. A rectangle, from
 * LayoutRect or set by hand through the edge fixes, is cut up by Cells, and Place then pairs those
 * cells with the open slots.
 */
#include "chart/model/ArrangeLayout.h"

#include <algorithm>

CArrangeLayout::SRect CArrangeLayout::LayoutRect(int layout, const SRect& a)
{
    // Adding both edges gives the middle in desktop coordinates: edges 1920 and 3840 give 2880.
    const int midX = (a.left + a.right) / 2;
    const int midY = (a.top + a.bottom) / 2;
    switch (layout) {
    case 1: return {a.left, a.top, midX, a.bottom};
    case 2: return {midX, a.top, a.right, a.bottom};
    case 3: return {a.left, a.top, a.right, midY};
    case 4: return {a.left, midY, a.right, a.bottom};
    case 5: return {a.left, a.top, midX, midY};
    case 6: return {midX, a.top, a.right, midY};
    case 7: return {a.left, midY, midX, a.bottom};
    case 8: return {midX, midY, a.right, a.bottom};
    default: return a;
    }
}

std::vector<CArrangeLayout::SCell> CArrangeLayout::Cells(const SRect& rc, int rows, int columns)
{
    rows = std::clamp(rows, 1, kMaxGrid);
    columns = std::clamp(columns, 1, kMaxGrid);
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    const int w = width / columns;
    const int h = height / rows;
    std::vector<SCell> cells;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            // Width 1000 in 3 columns gives 333, 333 and 334, so no strip is left over at the
            // right.
            const int cw = col == columns - 1 ? width - (columns - 1) * w : w;
            const int ch = row == rows - 1 ? height - (rows - 1) * h : h;
            cells.push_back({rc.left + col * w, rc.top + row * h, cw, ch});
        }
    }
    return cells;
}

// Slots open, minimised, open with two cells give slot 0 the first cell and slot 2 the second.
// Surplus cells stay unused and surplus slots unplaced.
std::vector<CArrangeLayout::SPlacement> CArrangeLayout::Place(const std::vector<SCell>& cells,
                                                              const std::vector<int>& slotStates)
{
    std::vector<SPlacement> placed;
    size_t slot = 0;
    for (const SCell& cell : cells) {
        while (slot < slotStates.size() && slotStates[slot] != SLOT_OPEN)
            ++slot;
        if (slot == slotStates.size())
            break;
        placed.push_back({static_cast<int>(slot), cell});
        ++slot;
    }
    return placed;
}

int CArrangeLayout::FixLowEdge(int low, int high, int areaLow, int quarter)
{
    // With high 500 and quarter 200, a low edge of 400 is moved back to 300.
    if (low < areaLow)
        return areaLow;
    return high - low < quarter ? high - quarter : low;
}

int CArrangeLayout::FixHighEdge(int low, int high, int areaHigh, int quarter)
{
    if (high > areaHigh)
        return areaHigh;
    return high < low + quarter ? low + quarter : high;
}
