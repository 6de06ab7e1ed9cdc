// The fundamentals functions: one column of the current stock's row of table code each, the
// no-data texts, and the row read once per stock.
#include "tests/script/search/SearchFixture.h"

#include "platform/jet/JetCondition.h"

#include <chrono>
#include <thread>

namespace zbtest {
namespace {

class SearchFundamentalsTest : public SearchObjectTest {
protected:
    SearchFundamentalsTest()
    {
        m_folder.Execute("INSERT INTO code (code, name, roa, roe, per, pbr, ratingY, ratingL, unit, dividend, jika, "
                         "sss, sssd, sbm, sbmd) VALUES ('1301', 'A', 1.5, 2.5, 15.5, 1.25, 3, 4, 100, 2.75, 12345, "
                         "4294967295, 4294967295, 4294967295, 4294967295)");
        m_folder.Execute("INSERT INTO code (code, name, sss, sssd, sbm, sbmd) VALUES ('2000', 'B', 10, 20, 30, 40)");
    }
};

TEST_F(SearchFundamentalsTest, SelectorsAndNoDataTexts)
{
    // A successful lookup sets no "OK": the text stays as the start left it.
    CheckTable("1301", {
        {"ZBInfoBPS", 1.5, false, ""},
        {"ZBInfoEPS", 2.5, false, ""},
        {"ZBInfoPER", 15.5, false, ""},
        {"ZBInfoPBR", 1.25, false, ""},
        {"ZBInfoRATE1", 3, false, ""},
        {"ZBInfoRATE2", 4, false, ""},
        {"ZBInfoUNIT", 100, false, ""},
        {"ZBInfoDIVIDEND", 2.75, false, ""},
        {"ZBInfoJIKA", 12345, false, ""},
        {"ZBInfoSSS", 0, true, "ZBInfoSSS 売残データ無"},
        {"ZBInfoSSSD", 0, true, "ZBInfoSSSD 前週売残データ無"},
        {"ZBInfoSBM", 0, true, "ZBInfoSBM 買残データ無"},
        {"ZBInfoSBMD", 0, true, "ZBInfoSBMD 前週買残データ無"},
    });
    m_folder.AddBars("2000", 3, Bar1301);
    CheckTable("2000", {
        {"ZBInfoSSS", 10, false, ""},
        {"ZBInfoSSSD", 20, false, ""},
        {"ZBInfoSBM", 30, false, ""},
        {"ZBInfoSBMD", 40, false, ""},
    });
    EXPECT_EQ(Obj().GetInfoValue(7, "X"), 0);
    EXPECT_EQ(Obj().m_strError, "X 該当無2");
    EXPECT_EQ(Obj().GetInfoValue(15, "Y"), 0);
    EXPECT_EQ(Obj().m_strError, "Y 該当無2");
}

TEST_F(SearchFundamentalsTest, NoRowHoldsTheStocksBarFunctions)
{
    m_folder.AddBars("3000", 3, Bar1301);
    ASSERT_TRUE(Init("3000"));
    EXPECT_EQ(Eval("ZBInfoPER"), 0);
    EXPECT_TRUE(Obj().m_bError);
    EXPECT_EQ(Obj().m_strError, "ZBInfoPER 該当無1");
    EXPECT_EQ(Eval("ZBClose(0)"), 0);
    EXPECT_EQ(Obj().m_strError, "ZBInfoPER 該当無1");
}

TEST_F(SearchFundamentalsTest, AfterAFailedFunctionTheValueComesAndTheFailureStays)
{
    ASSERT_TRUE(Init("1301"));
    EXPECT_EQ(Eval("ZBMAClose(0, 31)"), 0);
    EXPECT_EQ(Eval("ZBInfoPER"), 15.5);
    EXPECT_TRUE(Obj().m_bError);
    EXPECT_EQ(Obj().m_strError, "ZBMAClose error");
}

TEST_F(SearchFundamentalsTest, TheRowIsReadOncePerStock)
{
    ASSERT_TRUE(Init("1301"));
    EXPECT_EQ(Eval("ZBInfoPER"), 15.5);
    m_folder.Execute("UPDATE code SET per = 99 WHERE code = '1301'");
    EXPECT_EQ(Eval("ZBInfoPER + ZBInfoUNIT"), 115.5);   // the row read at the first call
    ASSERT_TRUE(Init("1301"));
    EXPECT_EQ(Eval("ZBInfoPER"), 99);
}

// The reader keeps its connection through a whole screening, far longer than the time budget
// of a user's condition: no read may fail for it.
TEST_F(SearchFundamentalsTest, TheKeptReaderOutlivesAConditionsTimeBudget)
{
    const int budget = CJetConditionSettings::Current().nTimeBudgetMs;
    CJetConditionSettings::Current().nTimeBudgetMs = 20;
    ASSERT_TRUE(Init("1301"));
    EXPECT_EQ(Eval("ZBInfoPER"), 15.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Many reads, so that a statement's progress check comes round.
    int failed = 0;
    for (int k = 0; k < 300; ++k) {
        ASSERT_TRUE(Init("1301"));
        failed += Eval("ZBInfoUNIT") != 100 || Obj().m_bError;
    }
    EXPECT_EQ(failed, 0);
    CJetConditionSettings::Current().nTimeBudgetMs = budget;
}

} // namespace
} // namespace zbtest
