// Column orders: the stored text, the display map and the dialog's rows.
#include "board/lists/model/ColumnOrder.h"
#include "board/lists/model/ColumnSets.h"

#include <gtest/gtest.h>

TEST(ColumnOrder, ValueNamesByKind)
{
    std::string name;
    // Kinds 1 and 5 carry their number in the name, and 101 and 102 count from U1. Kind 50 is
    // accepted with an empty name, whereas the unknown kind 7 is refused.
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
    // Each column gives three digits, the visible flag and a two-digit position: {true, 2} becomes
    // "102".
    EXPECT_EQ(CColumnOrder::Format(columns), "100102101");
    std::vector<int> map;
    ASSERT_TRUE(CColumnOrder::DisplayMap(columns, map));
    EXPECT_EQ(map, (std::vector<int>{0, 2, 1}));
    // A gap in the positions: the columns before it only.
    ASSERT_FALSE(CColumnOrder::DisplayMap({{true, 0}, {true, 2}, {true, 2}}, map));
    // No column has position 1 and two claim position 2, so the map ends after position 0.
    EXPECT_EQ(map, (std::vector<int>{0}));
}

TEST(ColumnOrder, DialogRowsGivePositionsAndTheCodeStaysVisible)
{
    std::vector<SInfoFields> fields(3);
    // The set works on this vector itself: what ApplyRows changes is read back from fields below.
    CInfoFieldsColumns set(fields);
    fields[0].Set("ｺｰﾄﾞ", "code", "TEXT(16)", 0, 0, "", false, true, -1, 0, "");
    fields[1].Set("名前", "name", "TEXT(64)", 1, 0, "", false, true, -1, 3, "");
    fields[2].Set("終値", "valend", "DOUBLE", 2, 1, "", false, true, -1, 5, "");
    EXPECT_EQ(CColumnOrder::InPositionOrder(set), (std::vector<int>{0, 1, 2}));
    // Rows are matched by heading, and their order gives the positions 0, 1 and 2. The code was
    // unticked too, yet only the name gets hidden.
    CColumnOrder::ApplyRows(set, {{"終値", true}, {"ｺｰﾄﾞ", false}, {"名前", false}});
    EXPECT_EQ(fields[2].iColumnPos, 0);
    EXPECT_EQ(fields[0].iColumnPos, 1);
    EXPECT_TRUE(fields[0].bVisible);
    EXPECT_FALSE(fields[1].bVisible);
    EXPECT_EQ(CColumnOrder::InPositionOrder(set), (std::vector<int>{2, 0, 1}));
}
