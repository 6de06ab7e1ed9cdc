// Selecting, copying, deleting and moving the board's selected entries without windows, and
// saving a moved order into the group on show.
#include "board/BoardModelFixture.h"
#include "board/model/BordFill.h"
#include "board/model/BordSelection.h"

using zbtest::BoardModelTest;

namespace {

// The result lists old indices in their new order, so result[n] is the old place of the entry now
// at n. Indices in selected must lie below nCount, because the flags are written without a range
// check.
std::vector<int> Order(int nCount, std::initializer_list<int> selected, int nTarget, int* pInsert = nullptr)
{
    std::vector<bool> flags(nCount);
    for (int n : selected)
        flags[n] = true;
    return CBordSelection::MoveOrder(flags, nTarget, pInsert);
}

class BordSelectionTest : public BoardModelTest {};

} // namespace

TEST(BordSelectionOrder, SelectedEntriesMoveAsOneBlockBeforeTheTarget)
{
    int nInsert = -1;
    // The target counts in the old order, before the block is taken out. Five unselected entries
    // (0, 1, 3, 4, 6) stand before entry 7, so the block starts at place 5 of the result, which
    // nInsert reports.
    EXPECT_EQ(Order(10, {2, 5}, 7, &nInsert), (std::vector<int>{0, 1, 3, 4, 6, 2, 5, 7, 8, 9}));
    EXPECT_EQ(nInsert, 5);
    // A target equal to the count has no entry to stand before and appends the block.
    EXPECT_EQ(Order(10, {2, 5}, 10), (std::vector<int>{0, 1, 3, 4, 6, 7, 8, 9, 2, 5}));
    EXPECT_EQ(Order(10, {2, 5}, 0), (std::vector<int>{2, 5, 0, 1, 3, 4, 6, 7, 8, 9}));
    // A target inside the selection still works: the unselected 0, 1, 3 and 4 lie before it, so
    // the block lands before 6.
    EXPECT_EQ(Order(10, {2, 5}, 5), (std::vector<int>{0, 1, 3, 4, 2, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Order(4, {0, 1, 2, 3}, 2), (std::vector<int>{0, 1, 2, 3}));
}

TEST(BordSelectionDrag, PressModesAndDragging)
{
    // Mode 1, a plain press, is settled by the first entry it meets: an unselected one turns it
    // into 2 (select), a selected one into 3 (deselect). The rest of the drag then treats entries
    // alike instead of flipping each. Mode 4 flips and stays 4.
    struct SCase {
        bool bShift, bCtrl, bSelected;
        int nMode;
        bool bAfter;
        int nModeAfter;
    };
    const SCase cases[] = {
        {false, false, false, 1, true, 2},  {false, false, true, 1, false, 3}, {true, false, false, 2, true, 2},
        {true, false, true, 2, true, 2},    {false, true, true, 3, false, 3},  {true, true, true, 4, false, 4},
        {true, true, false, 4, true, 4},
    };
    for (const SCase& c : cases) {
        CDownData entry;
        entry.m_bSelected = c.bSelected;
        int nMode = CBordSelection::DragModeOf(c.bShift, c.bCtrl);
        EXPECT_EQ(nMode, c.nMode);
        // The return value tells whether the flag changed, so selecting an already selected entry
        // gives false. nMode is updated in place.
        EXPECT_EQ(CBordSelection::ApplyDrag(entry, nMode), c.bSelected != c.bAfter);
        EXPECT_EQ(entry.m_bSelected, c.bAfter);
        EXPECT_EQ(nMode, c.nModeAfter);
    }
    CDownData entry;
    int nMode = 0;
    EXPECT_FALSE(CBordSelection::ApplyDrag(entry, nMode));
}

TEST_F(BordSelectionTest, MoveKeepsOrderAndSelectionAndLeavesTheClipboard)
{
    ShowCodes(Codes(0, 10));
    Select({2, 5});
    m_clip.m_strText = "before";
    CBordSelection sel(m_doc);
    EXPECT_EQ(sel.SelBordMove(7), CBordSelection::EMove::kMoved);
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"1000", "1001", "1003", "1004", "1006", "1002", "1005", "1007",
                                                      "1008", "1009"}));
    // The flags travel with their entries: 1002 and 1005 now stand at 5 and 6, and 1007 at 7 is
    // unselected.
    EXPECT_TRUE(m_doc.m_BordData[5].m_bSelected);
    EXPECT_TRUE(m_doc.m_BordData[6].m_bSelected);
    EXPECT_FALSE(m_doc.m_BordData[7].m_bSelected);
    EXPECT_EQ(m_doc.m_strBordTitle, "2件移動しました");
    EXPECT_EQ(m_clip.m_nSets, 0);
    EXPECT_EQ(m_clip.m_strText, "before");

    // No new selection is needed, since the moved entries are still selected.
    EXPECT_EQ(sel.SelBordMove(10), CBordSelection::EMove::kMoved);
    EXPECT_EQ(BoardCodes().back(), "1005");

    const auto before = BoardCodes();
    EXPECT_EQ(sel.SelBordMove(-1), CBordSelection::EMove::kNone);
    sel.SelectNone();
    EXPECT_EQ(sel.SelBordMove(3), CBordSelection::EMove::kNone);
    EXPECT_EQ(BoardCodes(), before);
}

TEST_F(BordSelectionTest, MovedGroupOrderIsSavedByCodeAlsoWhenTheGroupShowsInCodeOrder)
{
    // The group's own order differs from code order; the board shows it by code.
    Register(2, {"1009", "1008", "1007", "1006", "1005", "1004", "1003", "1002", "1001", "1000"});
    m_core->m_settings.m_nCodeSortFromGroup = 1;
    ASSERT_TRUE(CBordFill(m_doc).GroupExtra(2));
    ASSERT_EQ(BoardCodes(), Codes(0, 10));
    Select({2, 5});
    // The answer must be queued before the move, which asks its question while it runs.
    m_ui.QueueAnswer(IDYES);
    CBordSelection sel(m_doc);
    EXPECT_EQ(sel.SelBordMove(7), CBordSelection::EMove::kMoved);
    const std::vector<std::string> expected = {"1000", "1001", "1003", "1004", "1006", "1002", "1005", "1007",
                                               "1008", "1009"};
    EXPECT_EQ(BoardCodes(), expected);
    // The group takes over the order on show, not a change to its own reversed order.
    EXPECT_EQ(GroupCodes(2), expected);
    EXPECT_TRUE(m_doc.m_bGroupBord);
    EXPECT_FALSE(m_doc.m_bGroupOrder);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "移動保存");

    // Later moves on the group save without asking.
    EXPECT_EQ(sel.SelBordMove(0), CBordSelection::EMove::kMoved);
    // The first yes left m_bGroupBord set, so this move adds no second question.
    EXPECT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(GroupCodes(2)[0], "1002");
}

TEST_F(BordSelectionTest, NoToSavingMovesOnlyTheBoard)
{
    Register(2, Codes(0, 10));
    ASSERT_TRUE(CBordFill(m_doc).GroupExtra(2));
    Select({0});
    m_ui.QueueAnswer(IDNO);
    CBordSelection sel(m_doc);
    EXPECT_EQ(sel.SelBordMove(10), CBordSelection::EMove::kMoved);
    EXPECT_EQ(BoardCodes().back(), "1000");
    EXPECT_EQ(GroupCodes(2), Codes(0, 10));
    EXPECT_FALSE(m_doc.m_bGroupBord);
}

TEST_F(BordSelectionTest, FailedOrderSaveLeavesTheOldOrderInGroupAndBoard)
{
    Register(2, Codes(0, 10));
    ASSERT_TRUE(CBordFill(m_doc).GroupExtra(2));
    // SQLite's ABORT undoes only the failing statement. Rows updated by earlier statements return
    // to their old order only if the whole save is rolled back.
    Execute("CREATE TRIGGER fail_move BEFORE UPDATE ON regist WHEN NEW.code = '1006' "
            "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
    Select({2, 5});
    m_ui.QueueAnswer(IDYES);
    // Counted first, so that reports from the setup don't matter.
    const size_t nReports = m_core->m_errReporter.m_arrReport.size();
    CBordSelection sel(m_doc);
    EXPECT_EQ(sel.SelBordMove(7), CBordSelection::EMove::kFailed);
    EXPECT_EQ(GroupCodes(2), Codes(0, 10));
    EXPECT_EQ(BoardCodes(), Codes(0, 10));
    EXPECT_TRUE(m_doc.m_bGroupOrder);
    ASSERT_EQ(m_core->m_errReporter.m_arrReport.size(), nReports + 1);
    EXPECT_NE(m_core->m_errReporter.m_arrReport.back().find("CZembraxView::OnSelbordmove"), std::string::npos);
}

TEST_F(BordSelectionTest, CopyAndDeleteOfTheSelection)
{
    ShowCodes(Codes(0, 6));
    Select({1, 3, 4});
    CBordSelection sel(m_doc);
    EXPECT_EQ(sel.SelCopy(), 3);
    EXPECT_EQ(m_clip.m_strText, "1001\r\n1003\r\n1004\r\n");

    // The board follows the new array even when the clipboard refuses the codes.
    m_clip.m_bFail = true;
    // Set by hand to show that deleting clears it.
    m_doc.m_bGroupBord = true;
    sel.SelBordDel();
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"1000", "1002", "1005"}));
    EXPECT_EQ(m_doc.m_NameCount, 3);
    EXPECT_TRUE(m_doc.m_BordData[3].m_code.empty());
    EXPECT_EQ(m_doc.m_strBordTitle, "削除後のリスト");
    EXPECT_FALSE(m_doc.m_bGroupBord);

    // Deleting removed the selected entries, so inverting selects the three left. It stops at
    // m_NameCount: the emptied slot 3 stays unselected.
    sel.SelectInvert();
    EXPECT_TRUE(m_doc.m_BordData[2].m_bSelected);
    EXPECT_FALSE(m_doc.m_BordData[3].m_bSelected);
    sel.SelectNone();
    // The clipboard works again, so the kept text below comes from the empty selection, not from a
    // refusal.
    m_clip.m_bFail = false;
    m_clip.m_strText = "kept";
    EXPECT_EQ(sel.SelCopy(), 0);
    EXPECT_EQ(m_clip.m_strText, "kept");
    sel.SelectAll();
    EXPECT_EQ(sel.SelCopy(), 3);
}
