/*
 * Works out a row's painting as plain data. Plan first decides whether the row is highlighted,
 * since fill, label colour and bottom line follow from that, then adds the cells and the focus
 * rectangle. It keeps no state; everything comes from the arguments.
 */
#include "board/lists/model/TotalsRowLayout.h"

#include <algorithm>

bool CTotalsRowLayout::IsHighlighted(const SRowState& row, const SListState& list)
{
    return row.bDropHilited || (row.bSelected && (list.bHasFocus || list.bShowSelAlways));
}

CTotalsRowLayout::SRect CTotalsRowLayout::HighlightRect(const SRow& row, const SListState& list)
{
    SRect rc = row.bounds;
    if (list.nHighlightMode == 0) {
        const int nLabelRight = rc.left + (row.widths.empty() ? 0 : row.widths.front());
        // Mode 0 covers the label text plus the offset but stays inside column 0: with width 100
        // and offset 8, a text of 60 ends at 68 and one of 120 at 100.
        rc.right = std::min(nLabelRight, rc.left + row.nLabelTextWidth + list.nOffset);
    } else if (list.nHighlightMode == 2) {
        rc.right = std::max(rc.right, list.nClientRight);
    }
    return rc;
}

void CTotalsRowLayout::PlaceCells(const SRow& row, int nOffset, SPlan& plan)
{
    int x = row.bounds.left;
    for (size_t c = 0; c < row.widths.size(); ++c) {
        const SRect cell{x, row.bounds.top, x + row.widths[c], row.bounds.bottom};
        plan.cells.push_back(cell);
        // Half the offset is left free on both sides: a cell from 100 to 150 with offset 8 has its
        // text from 104 to 146, and its rule on pixel 99, the last of the cell before.
        plan.texts.push_back({cell.left + nOffset / 2, cell.top, cell.right - nOffset / 2, cell.bottom});
        if (c > 0)
            plan.rules.push_back({cell.left - 1, cell.top, cell.left, cell.bottom});
        x = cell.right;
    }
}

CTotalsRowLayout::SPlan CTotalsRowLayout::Plan(const SRow& row, const SListState& list, const STotalsColours& colours)
{
    SPlan plan;
    plan.bHighlighted = IsHighlighted(row.state, list);
    plan.highlight = HighlightRect(row, list);
    if (plan.bHighlighted) {
        plan.fill = {EInk::Highlight};
        plan.labelText = {EInk::HighlightText};
    } else {
        plan.fill = {EInk::Window};
        plan.labelText = list.nColorMode == 1 ? SInk{EInk::Rule, CTotalsRowStyle::TextColour(colours, row.texts)}
                                              : SInk{EInk::WindowText};
        // Only a row without highlight gets this line; bottom is exclusive, so it is one pixel
        // high.
        plan.bottom = SRect{row.bounds.left, row.bounds.bottom - 1, std::max(row.bounds.right, list.nClientRight),
                            row.bounds.bottom};
        plan.bottomColour = CTotalsRowStyle::LineColour(colours, row.texts);
    }
    // With the label alone highlighted, the other cells go back to the window's own colours.
    plan.bFillCells = list.nHighlightMode == 0;
    plan.cellText = plan.bFillCells ? SInk{EInk::WindowText} : plan.labelText;
    plan.ruleColour = colours.m_colLine2;
    PlaceCells(row, list.nOffset, plan);
    plan.bFocusRect = row.state.bFocused && list.bHasFocus;
    return plan;
}
