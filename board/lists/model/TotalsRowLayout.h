// How the totals list paints one row: whether it is highlighted, which part the highlight covers
// (the label only, the columns, or up to the list's right edge), the cells with their text boxes,
// the grid lines and their colours. The window only carries the plan out.
#pragma once

#include "board/lists/model/TotalsRowStyle.h"

#include <optional>
#include <vector>

class CTotalsRowLayout {
public:
    using Colour = STotalsColours::Colour;
    // Right and bottom are exclusive.
    struct SRect {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const SRect&) const = default;
    };
    // The colours a row is painted in: the system's, or one of the totals rules.
    enum class EInk { Window, WindowText, Highlight, HighlightText, Rule };
    struct SInk {
        EInk kind = EInk::WindowText;
        Colour rule = 0;
        bool operator==(const SInk&) const = default;
    };
    struct SRowState {
        bool bSelected = false, bDropHilited = false, bFocused = false;
    };
    struct SListState {
        bool bHasFocus = false, bShowSelAlways = false;
        // 0: the label of column 0; 1: the columns; 2: up to the client area's right edge.
        int nHighlightMode = 2;
        int nColorMode = 0;
        int nClientRight = 0;
        int nOffset = 0; // twice the width of " " in the list's font
    };
    // The row: its bounds (column 0's left edge to the last column's right edge), its column
    // widths in column order, the width of column 0's text and the texts the rules look at.
    struct SRow {
        SRect bounds;
        std::vector<int> widths;
        int nLabelTextWidth = 0;
        CTotalsRowStyle::SRow texts;
        SRowState state;
    };
    struct SPlan {
        bool bHighlighted = false;
        SRect highlight;
        SInk fill, labelText, cellText;
        bool bFillCells = false;     // each further cell is filled with the window colour
        std::vector<SRect> cells;    // the column rectangles in column order
        std::vector<SRect> texts;    // their text boxes
        std::vector<SRect> rules;    // the vertical line left of each further column
        std::optional<SRect> bottom; // the line on the row's last pixel line
        Colour ruleColour = 0, bottomColour = 0;
        bool bFocusRect = false;
    };

    static bool IsHighlighted(const SRowState& row, const SListState& list);
    static SRect HighlightRect(const SRow& row, const SListState& list);
    static SPlan Plan(const SRow& row, const SListState& list, const STotalsColours& colours);

private:
    static void PlaceCells(const SRow& row, int nOffset, SPlan& plan);
};
