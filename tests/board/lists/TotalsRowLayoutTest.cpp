// How the totals list paints a row: the colour rules by the row's texts, which rows are highlighted, how far the highlight reaches in
// each mode, the lines under and between the cells, and the colours of the texts.
#include "board/lists/model/TotalsRowLayout.h"

#include <gtest/gtest.h>

namespace {

using Layout = CTotalsRowLayout;
using EInk = Layout::EInk;

// Every colour gets a different small number, so an expected value in the tests points to exactly
// one member: 1 to 4 are text colours, 5 and 6 line colours.
STotalsColours Colours()
{
    STotalsColours c;
    c.m_colTextD = 1;
    c.m_colTextP = 2;
    c.m_colTextN = 3;
    c.m_colTextE1 = 4;
    c.m_colLine1 = 5;
    c.m_colLine2 = 6;
    return c;
}

// A row at y 20 of 16 pixels: columns of 40 and 60 from x 10, a label text 12 wide.
Layout::SRow Row(const std::string& strCol5 = "", bool bSelected = false)
{
    Layout::SRow row;
    // Right and bottom edges are exclusive: 10 + 40 + 60 gives the right edge 110, and the last
    // pixel line is y 35.
    row.bounds = {10, 20, 110, 36};
    row.widths = {40, 60};
    row.nLabelTextWidth = 12;
    row.texts = {"7203", "", strCol5, "100"};
    row.state.bSelected = bSelected;
    return row;
}

// A list with the rule colours switched on and a client area that reaches 190 pixels beyond the
// row's columns, so modes that stop at the columns differ from those that go on to the edge.
Layout::SListState List(int nMode, bool bFocus = true)
{
    Layout::SListState list;
    list.bHasFocus = bFocus;
    list.nHighlightMode = nMode;
    list.nColorMode = 1;
    list.nClientRight = 300;
    list.nOffset = 8;
    return list;
}

} // namespace

TEST(TotalsRowStyle, ColourRules)
{
    const STotalsColours c = Colours();
    struct Case {
        CTotalsRowStyle::SRow row;
        unsigned text, line;
    } cases[] = {
        {{"", "", "合計", "-1,200"}, 3, 5},
        {{"", "", "小計", "0"}, 2, 5},
        {{"", "", "", ""}, 2, 6},
        {{"7203", "", "未", "-5"}, 4, 6},
        {{"7203", "未確定分", "", ""}, 4, 6},
        {{"7203", "買", "済", "-5"}, 1, 6},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(CTotalsRowStyle::TextColour(c, k.row), k.text) << k.row.strCol5 << k.row.strCol6;
        EXPECT_EQ(CTotalsRowStyle::LineColour(c, k.row), k.line) << k.row.strCol5;
    }
}

TEST(TotalsRowLayout, HighlightFollowsSelectionFocusAndDrop)
{
    struct Case {
        // A drop target is highlighted even without the focus. A selected row needs the focus or
        // bShowSelAlways, and that flag does nothing for a row that is not selected.
        bool bSelected, bDrop, bFocus, bShowSelAlways, bWant;
    } cases[] = {
        {true, false, true, false, true},   {true, false, false, true, true},   {true, false, false, false, false},
        {false, true, false, false, true},  {false, false, true, true, false},
    };
    for (const Case& c : cases) {
        Layout::SListState list = List(2, c.bFocus);
        list.bShowSelAlways = c.bShowSelAlways;
        EXPECT_EQ(Layout::IsHighlighted({c.bSelected, c.bDrop, false}, list), c.bWant)
            << c.bSelected << c.bDrop << c.bFocus << c.bShowSelAlways;
    }
}

TEST(TotalsRowLayout, HighlightReachByMode)
{
    struct Case {
        int nMode, nTextWidth, nClientRight, nRight;
    } cases[] = {
        {0, 12, 300, 30},  // the label's text and the offset
        {0, 100, 300, 50}, // never beyond column 0
        {1, 12, 300, 110}, // the columns
        {2, 12, 300, 300}, // up to the client's right edge
        {2, 12, 80, 110},  // columns wider than the client: their right edge
    };
    for (const Case& c : cases) {
        Layout::SRow row = Row();
        row.nLabelTextWidth = c.nTextWidth;
        Layout::SListState list = List(c.nMode);
        list.nClientRight = c.nClientRight;
        EXPECT_EQ(Layout::HighlightRect(row, list), (Layout::SRect{10, 20, c.nRight, 36})) << c.nMode;
    }
}

TEST(TotalsRowLayout, PlainRowsGetLinesAndRuleColours)
{
    const STotalsColours colours = Colours();
    for (const char* col5 : {"合計", "小計", "未", ""}) {
        const Layout::SPlan plan = Layout::Plan(Row(col5), List(2), colours);
        EXPECT_FALSE(plan.bHighlighted);
        EXPECT_EQ(plan.fill, Layout::SInk{EInk::Window});
        ASSERT_TRUE(plan.bottom.has_value());
        EXPECT_EQ(*plan.bottom, (Layout::SRect{10, 35, 300, 36})) << "the last pixel line, to the client's edge";
        // Both total words contain 計, which is enough here to tell the two line colours apart.
        EXPECT_EQ(plan.bottomColour, std::string(col5).find("計") != std::string::npos ? 5u : 6u) << col5;
        // Row() always has a first text, so even the total rows get colour 1 here and not the
        // colour of their amount.
        const Layout::SInk text{EInk::Rule, std::string(col5) == "未" ? 4u : 1u};
        EXPECT_EQ(plan.labelText, text) << col5;
        EXPECT_EQ(plan.cellText, text) << col5;
    }
    // Colour mode 0 turns the rules off, so even a 未 row falls back to the plain window text.
    Layout::SListState plainList = List(2);
    plainList.nColorMode = 0;
    EXPECT_EQ(Layout::Plan(Row("未"), plainList, colours).labelText, Layout::SInk{EInk::WindowText});
}

TEST(TotalsRowLayout, CellsTextBoxesAndColumnLines)
{
    const Layout::SPlan plan = Layout::Plan(Row(), List(2), Colours());
    EXPECT_EQ(plan.cells, (std::vector<Layout::SRect>{{10, 20, 50, 36}, {50, 20, 110, 36}}));
    // Text boxes are four pixels narrower than their cell on each side: 10 to 50 becomes 14 to 46.
    EXPECT_EQ(plan.texts, (std::vector<Layout::SRect>{{14, 20, 46, 36}, {54, 20, 106, 36}}));
    // The line between columns takes the last pixel of the left cell, 49 to 50, and the last
    // column has none.
    EXPECT_EQ(plan.rules, (std::vector<Layout::SRect>{{49, 20, 50, 36}}));
    EXPECT_EQ(plan.ruleColour, 6u);
}

TEST(TotalsRowLayout, SelectedRowsInEachMode)
{
    struct Case {
        int nMode;
        bool bFillCells;
        EInk cellText;
    } cases[] = {{0, true, EInk::WindowText}, {1, false, EInk::HighlightText}, {2, false, EInk::HighlightText}};
    // In mode 0 the highlight stops within column 0, so the cells need a fill of their own and
    // keep the window text colour; modes 1 and 2 cover them with the highlight.
    for (const Case& c : cases) {
        Layout::SRow row = Row("合計", true);
        row.state.bFocused = true;
        const Layout::SPlan plan = Layout::Plan(row, List(c.nMode), Colours());
        EXPECT_TRUE(plan.bHighlighted);
        EXPECT_FALSE(plan.bottom.has_value()) << "no line under a highlighted row";
        EXPECT_EQ(plan.fill, Layout::SInk{EInk::Highlight});
        EXPECT_EQ(plan.labelText, Layout::SInk{EInk::HighlightText});
        EXPECT_EQ(plan.bFillCells, c.bFillCells) << c.nMode;
        EXPECT_EQ(plan.cellText.kind, c.cellText) << c.nMode;
        EXPECT_TRUE(plan.bFocusRect);
    }
    Layout::SRow row = Row("", true);
    row.state.bFocused = true;
    // bShowSelAlways keeps the row highlighted without the focus, so this shows that the frame
    // depends on the list's focus and not on the highlight.
    Layout::SListState unfocused = List(2, false);
    unfocused.bShowSelAlways = true;
    EXPECT_FALSE(Layout::Plan(row, unfocused, Colours()).bFocusRect) << "no focus frame without the focus";
}
