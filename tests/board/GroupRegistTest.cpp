// Group registrations without windows: the entry editor's checks and statements, the bulk
// registration with its duplicate answers, and removing the selection from groups.
#include "board/BoardModelFixture.h"
#include "board/model/GroupRegist.h"
#include "platform/DbException.h"
#include "platform/jet/JetError.h"

using zbtest::BoardModelTest;

namespace {

class GroupRegistTest : public BoardModelTest {
protected:
    // Answers the duplicate question from a list, counting the questions.
    CGroupRegist::AskDuplicate Answers(std::vector<std::pair<bool, bool>> answers, bool bStopAfter = false)
    {
        // The list is captured by copy because the callback outlives this call; the questions go
        // to the fixture's m_asked, so their count runs on across callbacks within a test.
        return [this, answers, bStopAfter](const std::string& code, bool& bAll, bool& bSkip) {
            m_asked.push_back(code);
            // The code is already pushed, so the size is this question's number, counted from 1.
            // Past the end of the list bAll and bSkip stay untouched, and the return value alone
            // decides whether the registration goes on.
            if (m_asked.size() > answers.size())
                return !bStopAfter;
            bAll = answers[m_asked.size() - 1].first;
            bSkip = answers[m_asked.size() - 1].second;
            return true;
        };
    }
    double Val0(const std::string& code, int nGroup)
    {
        SRegistValues v;
        // An ASSERT can't be used in a function that returns a value. If the row is missing, the
        // failure is recorded and the value of a fresh SRegistValues is returned.
        EXPECT_TRUE(CRegistEntry::Load(code, nGroup, v));
        return v.dVal[0];
    }
    std::vector<std::string> m_asked;
};

} // namespace

TEST(RegistEntryCheck, ScaleRulesAndDates)
{
    struct SCase {
        double dMax, dMin, dScale;
        const char* pszMessage; // nullptr: accepted
    };
    // With a step of 2, a range of 50 (25 steps) is refused and one of 40 (20 steps) is accepted.
    // A step of 1 gets its own message although 30 steps would be too many as well. Equal maximum
    // and minimum are refused.
    const SCase cases[] = {
        {30, 0, 1, "目盛り幅は2以上を設定して下さい。"},
        {60, 10, 2, "目盛り幅が小さすぎます"},
        {50, 10, 2, nullptr},
        {9, 0, 2, "最大値は10以上を設定して下さい。"},
        {20, -1, 2, "最小値は0以上を設定して下さい。"},
        {20, 20, 2, "最大値は最小値より大きな値を設定して下さい。"},
    };
    for (const SCase& c : cases) {
        SRegistValues v;
        v.nAuto = 0;
        v.dMaxM = c.dMax;
        v.dMinM = c.dMin;
        v.dScaleM = c.dScale;
        std::string strMessage;
        EXPECT_EQ(CRegistEntry::CheckScale(v, strMessage), c.pszMessage == nullptr) << c.dMax;
        EXPECT_EQ(strMessage, c.pszMessage ? c.pszMessage : "");
        // The same values, refused ones included, pass once the scale is automatic.
        v.nAuto = 1;
        EXPECT_TRUE(CRegistEntry::CheckScale(v, strMessage));
    }
    CDateTime date;
    EXPECT_FALSE(CRegistEntry::ParseSetDate("2024/13/01", date));
    // 2024 is a leap year, and the month needs no leading zero.
    EXPECT_TRUE(CRegistEntry::ParseSetDate("2024/2/29", date));
    EXPECT_EQ(date, CDateTime(2024, 2, 29));
}

TEST_F(GroupRegistTest, EntryAddsAtTheGroupsEndAndChangesAndDeletesItsRow)
{
    Register(1, {"1003", "1004"});
    SRegistValues v;
    v.dVal[1] = 1234.5;
    v.date[0] = CDateTime(2024, 5, 1);
    v.nAuto = 0;
    v.dMaxW = 300;
    CRegistEntry::Add("1001", 1, v);
    EXPECT_EQ(GroupCodes(1), (std::vector<std::string>{"1003", "1004", "1001"}));
    SRegistValues back;
    ASSERT_TRUE(CRegistEntry::Load("1001", 1, back));
    EXPECT_DOUBLE_EQ(back.dVal[1], 1234.5);
    EXPECT_EQ(back.date[0], CDateTime(2024, 5, 1));
    EXPECT_EQ(back.nAuto, 0);
    EXPECT_DOUBLE_EQ(back.dMaxW, 300);
    // A code can be in a group once: a second Add throws instead of overwriting, so callers must
    // use Change for an existing row.
    EXPECT_THROW(CRegistEntry::Add("1001", 1, v), CDaoException);

    back.dVal[0] = 99;
    CRegistEntry::Change("1001", 1, back);
    EXPECT_DOUBLE_EQ(Val0("1001", 1), 99);
    CRegistEntry::Delete("1001", 1);
    EXPECT_FALSE(CRegistEntry::Load("1001", 1, back));
    // EXPECT_THROW would check the type alone; the catch also checks the error code. ADD_FAILURE
    // reports the case where nothing is thrown.
    try {
        CRegistEntry::Change("1001", 1, back);
        ADD_FAILURE() << "a change of a missing row succeeded";
    } catch (const CDaoException& e) {
        EXPECT_EQ(e.m_nErrorCode, zb::jet::kErrNoCurrentRecord);
    }
    EXPECT_THROW(CRegistEntry::Delete("1001", 1), CDaoException);
}

TEST_F(GroupRegistTest, BulkRegistrationAddsTheSelectionInBoardOrder)
{
    Register(5, {"1010"});
    ShowCodes({"1004", "1002", "1003", "1001"});
    // Position 2, stock 1003, stays unselected and must not turn up in the group. The other three
    // follow 1010 in board order, not code order.
    Select({0, 1, 3});
    SRegistValues v;
    v.dVal[0] = 7;
    CGroupRegist::SAddCounts counts;
    ASSERT_TRUE(CGroupRegist(m_doc).SelAllAdd(5, v, Answers({}), &counts));
    EXPECT_EQ(GroupCodes(5), (std::vector<std::string>{"1010", "1004", "1002", "1001"}));
    EXPECT_EQ(counts.nAdded, 3);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "3件、追加しました。");
    EXPECT_EQ(Boxes()[0].caption, "グループNO.5:" + m_core->m_strGroupName[5] + "への一括登録");
    // The count held in memory must follow the table: one row before plus three added.
    EXPECT_EQ(m_core->m_nGroupCount[5], 4);
    EXPECT_DOUBLE_EQ(Val0("1002", 5), 7);

    m_ui.Clear();
    // An empty board is no error: the call succeeds and still reports zero additions.
    ShowCodes({});
    ASSERT_TRUE(CGroupRegist(m_doc).SelAllAdd(6, v, Answers({})));
    EXPECT_EQ(m_ui.Messages().back(), "0件、追加しました。");
}

TEST_F(GroupRegistTest, StandingSkipAnswerHandlesEveryLaterDuplicate)
{
    Register(2, Codes(0, 4));
    ShowCodes(Codes(0, 6));
    for (int n = 0; n < 6; ++n)
        m_doc.m_BordData[n].m_bSelected = true;
    SRegistValues v;
    v.dVal[0] = 5;
    CGroupRegist::SAddCounts counts;
    // One overwrite, then "以降全てスキップ".
    ASSERT_TRUE(CGroupRegist(m_doc).SelAllAdd(2, v, Answers({{false, false}, {true, true}}), &counts));
    EXPECT_EQ(m_asked, (std::vector<std::string>{"1000", "1001"}));
    EXPECT_EQ(counts.nOverwritten, 1);
    EXPECT_EQ(counts.nSkipped, 3);
    EXPECT_EQ(counts.nAdded, 2);
    EXPECT_DOUBLE_EQ(Val0("1000", 2), 5);
    // The skipped row keeps the value it was registered with, not the 5 of this run.
    EXPECT_DOUBLE_EQ(Val0("1001", 2), 0);
    EXPECT_EQ(GroupCodes(2), Codes(0, 6));
    EXPECT_EQ(m_ui.Messages().back(), "2件、追加しました。\n1件、上書きしました。\n3件、スキップしました。");
}

TEST_F(GroupRegistTest, StopKeepsTheRowsAddedSoFarAndAFailureKeepsNothing)
{
    Register(3, {"1002"});
    ShowCodes(Codes(0, 4));
    Select({0, 1, 2, 3});
    SRegistValues v;
    CGroupRegist::SAddCounts counts;
    // 1000 and 1001 are added, then the duplicate 1002 asks and the callback returns false, so
    // 1003 is never reached. A stop still returns true and shows no message; bStopped tells it
    // from a full run.
    ASSERT_TRUE(CGroupRegist(m_doc).SelAllAdd(3, v, Answers({}, true), &counts));
    EXPECT_TRUE(counts.bStopped);
    EXPECT_EQ(GroupCodes(3), (std::vector<std::string>{"1002", "1000", "1001"}));
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_EQ(m_core->m_nGroupCount[3], 3);

    // Group 4 holds no duplicates, so three inserts go through before the trigger aborts the one
    // for 1003. The empty group afterwards shows that those three were undone too.
    Execute("CREATE TRIGGER fail_add BEFORE INSERT ON regist WHEN NEW.code = '1003' "
            "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
    EXPECT_FALSE(CGroupRegist(m_doc).SelAllAdd(4, v, Answers({})));
    EXPECT_TRUE(GroupCodes(4).empty());
    EXPECT_NE(m_core->m_errReporter.m_arrReport.back().find("CZembraxView::SelAllAdd"), std::string::npos);
}

TEST_F(GroupRegistTest, RemovingTheSelectionReportsWhatTheGroupDidNotHold)
{
    Register(7, Codes(0, 6));
    // The board shows seven stocks and the group holds six, so 1006 is the one reported as not
    // registered.
    ShowCodes(Codes(0, 7));
    for (int n = 0; n < 7; ++n)
        m_doc.m_BordData[n].m_bSelected = true;
    // The answer must be queued before the call, which asks for confirmation first and shows the
    // result in a second box.
    m_ui.QueueAnswer(IDOK);
    ASSERT_TRUE(CGroupRegist(m_doc).SelDell(7));
    EXPECT_TRUE(GroupCodes(7).empty());
    const std::string strHeader = "　[グループNo：7] " + m_core->m_strGroupName[7];
    ASSERT_EQ(m_ui.Messages().size(), 2u);
    // The list names five stocks, then shortens the rest to "...他" with the total of six. The list
    // of stocks not held is short enough to go without a total.
    EXPECT_EQ(m_ui.Messages()[1], strHeader + "　から下記銘柄を削除しました。\n1000:株1000\n1001:株1001\n1002:株1002\n"
                                              "1003:株1003\n1004:株1004\n...他\n(計6件)\n\n\n" +
                                      strHeader + "　には下記銘柄は登録されていませんでした。\n1006:株1006\n");
    EXPECT_EQ(Boxes()[1].caption, "銘柄削除結果");

    m_ui.Clear();
    // After a cancel the confirmation is the only box, and the call returns false.
    m_ui.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(CGroupRegist(m_doc).SelDell(7));
    EXPECT_EQ(m_ui.Messages().size(), 1u);
}

TEST_F(GroupRegistTest, RemovingFromTheGroupOnShowSkipsStocksItDoesNotHold)
{
    Register(9, {"1001", "1003"});
    ShowCodes(Codes(0, 4));
    // SelAllDel takes no group number: it works on the group the board has on show.
    m_doc.m_nBordGroup = 9;
    Select({0, 1, 2});
    m_ui.QueueAnswer(IDOK);
    ASSERT_TRUE(CGroupRegist(m_doc).SelAllDel());
    // Of the three selected stocks the group holds just 1001, which goes. 1000 and 1002 don't make
    // the call fail, and 1003 stays because it wasn't selected.
    EXPECT_EQ(GroupCodes(9), (std::vector<std::string>{"1003"}));
    EXPECT_EQ(m_ui.Messages()[0],
              "現在表示している\n　[グループNo：9] " + m_core->m_strGroupName[9] + "\nから、選択している銘柄を削除します。");
}
