// Column orders: the stored text, the display map, the dialog's rows, and the totals list's
// colour rule.
#include "board/lists/model/ColumnOrder.h"
#include "board/lists/model/ColumnSets.h"
#include "board/lists/model/TotalsRowStyle.h"

#include <gtest/gtest.h>

TEST(ColumnOrder, ValueNamesByKind)
{
    std::string name;
    const std::pair<int, const char*> names[] = {{1, "Search1"}, {5, "Search5"}, {6, "SearchMemo"},
                                                 {50, ""}, {101, "SearchU1"}, {102, "SearchU2"}};
    for (const auto& [kind, expected] : names) {
        ASSERT_TRUE(CColumnOrder::ValueName(kind, name)) << kind;
        EXPECT_EQ(name, expected);
    }
    EXPECT_FALSE(CColumnOrder::ValueName(7, name));
}

TEST(ColumnOrder, FormatAndDisplayMap)
{
    const std::vector<CColumnOrder::SColumn> columns = {{true, 0}, {true, 2}, {true, 1}};
    EXPECT_EQ(CColumnOrder::Format(columns), "100102101");
    std::vector<int> map;
    ASSERT_TRUE(CColumnOrder::DisplayMap(columns, map));
    EXPECT_EQ(map, (std::vector<int>{0, 2, 1}));
    // A gap in the positions: the columns before it only.
    ASSERT_FALSE(CColumnOrder::DisplayMap({{true, 0}, {true, 2}, {true, 2}}, map));
    EXPECT_EQ(map, (std::vector<int>{0}));
}

TEST(ColumnOrder, DialogRowsGivePositionsAndTheCodeStaysVisible)
{
    std::vector<SInfoFields> fields(3);
    CInfoFieldsColumns set(fields);
    fields[0].Set("ｺｰﾄﾞ", "code", "TEXT(16)", 0, 0, "", false, true, -1, 0, "");
    fields[1].Set("名前", "name", "TEXT(64)", 1, 0, "", false, true, -1, 3, "");
    fields[2].Set("終値", "valend", "DOUBLE", 2, 1, "", false, true, -1, 5, "");
    EXPECT_EQ(CColumnOrder::InPositionOrder(set), (std::vector<int>{0, 1, 2}));
    CColumnOrder::ApplyRows(set, {{"終値", true}, {"ｺｰﾄﾞ", false}, {"名前", false}});
    EXPECT_EQ(fields[2].iColumnPos, 0);
    EXPECT_EQ(fields[0].iColumnPos, 1);
    EXPECT_TRUE(fields[0].bVisible);
    EXPECT_FALSE(fields[1].bVisible);
    EXPECT_EQ(CColumnOrder::InPositionOrder(set), (std::vector<int>{2, 0, 1}));
}

TEST(TotalsRowStyle, ColourRules)
{
    STotalsColours c;
    c.m_colTextD = 1;
    c.m_colTextP = 2;
    c.m_colTextN = 3;
    c.m_colTextE1 = 4;
    c.m_colLine1 = 5;
    c.m_colLine2 = 6;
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
