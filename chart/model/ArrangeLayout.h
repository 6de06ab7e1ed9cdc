// Tiling the open chart windows over a part of the screen: the rectangle of each layout choice
// of the arrange dialog, the grid of cells over it (the last column and row take what the
// division leaves), and which chart slot goes into which cell.
#pragma once

#include <vector>

class CArrangeLayout {
public:
    // Left and top inside; right and bottom are the last pixels inside.
    struct SRect {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const SRect&) const = default;
    };
    struct SCell {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const SCell&) const = default;
    };
    // A chart slot as the arrangement sees it.
    enum { SLOT_EMPTY = 0, SLOT_OPEN = 1, SLOT_MINIMISED = 2 };
    struct SPlacement {
        int slot = 0;
        SCell cell;
    };
    enum { LAYOUT_FULL = 0, LAYOUT_COUNT = 9 };
    static constexpr int kMaxGrid = 4;

    // The rectangle of layout 0-8 (full, left, right, top, bottom halves, then the quarters)
    // over the area; halves split at the area's middle, wherever the area lies on the desktop.
    static SRect LayoutRect(int layout, const SRect& area);
    // The custom rectangle's edges as the user leaves them: a low edge (left or top) not before
    // the area and at least a quarter of the area before the high edge; a high edge not past the
    // area and at least a quarter after the low edge.
    static int FixLowEdge(int low, int high, int areaLow, int quarter);
    static int FixHighEdge(int low, int high, int areaHigh, int quarter);
    // rows x columns cells over the rectangle, row by row from the top, left to right.
    static std::vector<SCell> Cells(const SRect& rc, int rows, int columns);
    // One open, not minimised slot per cell in slot order; empty and minimised slots are passed
    // over and keep their windows where they are.
    static std::vector<SPlacement> Place(const std::vector<SCell>& cells, const std::vector<int>& slotStates);
};
