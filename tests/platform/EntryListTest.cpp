// The entries behind a list control: choosing, finding a typed text, stepping with the keys.
#include "platform/EntryList.h"

#include <gtest/gtest.h>

namespace {

// Entries 0 to 3. Two share the beginning 7203, and the last has Latin letters in mixed case for
// the comparison without case.
CEntryList Stocks()
{
    CEntryList list;
    list.Assign({"1301:極洋", "7203:トヨタ自動車", "7203A:別", "AbC:英字"});
    return list;
}

}  // namespace

TEST(EntryList, FindsTheFirstEntryThatBeginsWithTheText)
{
    const CEntryList list = Stocks();
    const struct {
        const char* text;
        int prefix;
    } kCases[] = {
        {"7203", 1}, {"7203A", 2}, {"7203:トヨタ自動車", 1}, {"abc", 3},
        {"ABC:英字", 3}, {"9999", -1}, {"", 0}, {"1301:極洋X", -1},
    };
    // "7203" begins entries 1 and 2 and the first wins; the empty text begins every entry, so it
    // finds 0; a text longer than its entry finds nothing.
    for (const auto& c : kCases)
        EXPECT_EQ(list.FindPrefix(c.text), c.prefix) << c.text;
}

TEST(EntryList, StepsFromTheChosenEntryWithinTheList)
{
    const struct {
        int selection, step, expected;
    } kCases[] = {{-1, 1, 0}, {-1, -1, 0}, {0, 1, 1}, {1, -1, 0}, {0, -1, 0}, {3, 1, 3}, {2, 1, 3}, {1, 10, 3}};
    // With nothing chosen (-1) a step either way lands on entry 0. Otherwise the target is held to
    // the list: 1 + 10 gives 3.
    for (const auto& c : kCases) {
        CEntryList list = Stocks();
        ASSERT_TRUE(list.Select(c.selection));
        EXPECT_EQ(list.Stepped(c.step), c.expected) << c.selection << " " << c.step;
    }
    // An empty list has no entry to step to.
    EXPECT_EQ(CEntryList().Stepped(1), -1);
}

TEST(EntryList, ChoosesOnlyEntriesOfTheListAndForgetsTheChoiceWithNewEntries)
{
    CEntryList list = Stocks();
    EXPECT_TRUE(list.Select(3));
    EXPECT_FALSE(list.Select(4));
    EXPECT_FALSE(list.Select(-2));
    // The refused calls left the earlier choice alone. Appending keeps it too, since the indices
    // before the new entry do not move.
    EXPECT_EQ(list.GetSelection(), 3);
    EXPECT_EQ(list.Append("9984:ソフトバンク"), 4);
    EXPECT_EQ(list.GetEntry(4), "9984:ソフトバンク");
    EXPECT_EQ(list.GetEntry(5), "");
    EXPECT_EQ(list.GetSelection(), 3);
    list.Assign({"1000:a"});
    EXPECT_EQ(list.GetSelection(), -1);
    EXPECT_EQ(list.GetCount(), 1);
}
