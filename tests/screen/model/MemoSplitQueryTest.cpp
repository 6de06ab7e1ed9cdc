// The memo search's view and terms on a few memos, and the split search's oldest dates.
#include "ScreenFixture.h"

#include "board/lists/model/InfoDao.h"
#include "board/lists/model/RecordsetListModel.h"
#include "db/hist/HistDB.h"
#include "screen/model/MemoSearchQuery.h"
#include "screen/model/SplitSearchQuery.h"

#include <algorithm>
#include <filesystem>

namespace {

using Rows = std::vector<std::string>;

double Day(int y, int m, int d, int hour = 0) { return CDateTime(y, m, d, hour, 0, 0).GetDate(); }

class MemoSearchQueryTest : public ScreenFixture {
protected:
    MemoSearchQueryTest() : m_info(CMemoSearchQuery::kColumns), m_model(&m_info)
    {
        AddStocks({{"1001", "一", "食品", "東証P", 100, 1, 99, 10, 1, "", 0},
                   {"1002", "二", "食品", "東証P", 100, 1, 99, 10, 1, "", 0},
                   {"1003", "三", "食品", "東証P", 100, 1, 99, 10, 1, "", 0}});
        const struct {
            const char* code;
            double date;
            const char* memo;
        } memos[] = {
            {"1002", Day(2024, 1, 9), "決算'良好'"},
            {"1001", Day(2024, 1, 10, 15), "\"増配\" 10%"},
            {"1001", Day(2024, 1, 11), "100 [注]"},
            {"1002", Day(2024, 1, 10), "a_b"},
            {"9999", Day(2024, 1, 10), "消えた銘柄"},
        };
        for (const auto& m : memos)
            Execute("INSERT INTO memo (code, date, memo) VALUES (?, ?, ?)", {m.code, CJetValue::Date(m.date), m.memo});
        CMemoSearchQuery::SetColumns(m_info);
        m_info.m_strDbPath = m_core->m_strMdbPath;
        CMemoSearchQuery::SetFieldMap(m_model.m_nFieldMap);
    }
    // "code:memo" of the listed rows.
    Rows Search(const SMemoTerms& terms)
    {
        EXPECT_TRUE(CMemoSearchQuery::DefineView(*m_core));
        CMemoSearchQuery::Apply(m_info, terms);
        EXPECT_TRUE(m_model.MakeList_Dao());
        Rows rows;
        for (int r = 0; r < m_model.m_nCount; ++r)
            rows.push_back(m_model.GetFieldValue(r, 0).AsString() + ":" + m_model.GetFieldValue(r, 5).AsString());
        return rows;
    }

    CInfoDao m_info;
    CRecordsetListModel m_model;
};

} // namespace

TEST_F(MemoSearchQueryTest, TermsFindTheirMemos)
{
    const CDateTime jan10(2024, 1, 10, 0, 0, 0);
    struct Case {
        const char* name;
        SMemoTerms terms;
        Rows expected;
    } cases[] = {
        {"no terms", {}, {"1001:\"増配\" 10%", "1001:100 [注]", "1002:決算'良好'", "1002:a_b"}},
        {"code without memos", {"1003"}, {}},
        {"code", {"1002"}, {"1002:決算'良好'", "1002:a_b"}},
        {"apostrophe", {"", "'良"}, {"1002:決算'良好'"}},
        {"double quote", {"", "\"増"}, {"1001:\"増配\" 10%"}},
        {"percent", {"", "0%"}, {"1001:\"増配\" 10%"}},
        {"underscore", {"", "_"}, {"1002:a_b"}},
        {"bracket", {"", "[注"}, {"1001:100 [注]"}},
        {"one day, time included", {"", "", true, jan10, true, jan10}, {"1001:\"増配\" 10%", "1002:a_b"}},
    };
    for (Case& c : cases) {
        Rows rows = Search(c.terms);
        // Ordered by code; the memos of one code in any order.
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                                   [](const std::string& a, const std::string& b) { return a.substr(0, 4) < b.substr(0, 4); }))
            << c.name;
        std::sort(rows.begin(), rows.end());
        std::sort(c.expected.begin(), c.expected.end());
        EXPECT_EQ(rows, c.expected) << c.name;
    }
}

// The keyword is a pattern of the memo's own kind: * any run of characters, ? one character,
// # one digit, [list] and [!list] one character of or not of the list; % and _ stand for
// themselves, letters match without case, and a [ without its ] stands for itself.
TEST_F(MemoSearchQueryTest, KeywordWildcardsKeepTheirMeaning)
{
    for (const char* memo : {"上方修正 50%", "下方修正", "A1b", "ab"})
        Execute("INSERT INTO memo (code, date, memo) VALUES ('1003', ?, ?)", {CJetValue::Date(Day(2024, 2, 1)), memo});
    const struct {
        const char* keyword;
        Rows expected;
    } cases[] = {
        {"上方*50", {"1003:上方修正 50%"}},
        {"上方修正*%", {"1003:上方修正 50%"}},
        {"?方修正", {"1003:上方修正 50%", "1003:下方修正"}},
        {"a?b", {"1002:a_b", "1003:A1b"}},
        {"下方修正", {"1003:下方修正"}},
        {"修正 #0", {"1003:上方修正 50%"}},
        {"[上下]方", {"1003:上方修正 50%", "1003:下方修正"}},
        {"[!上]方", {"1003:下方修正"}},
        {"a[0-9]b", {"1003:A1b"}},
        {"1%", {}},
        {"0%", {"1001:\"増配\" 10%", "1003:上方修正 50%"}},
        {"a_b", {"1002:a_b"}},
        {"決算'", {"1002:決算'良好'"}},
        {"[注", {"1001:100 [注]"}},
        {"修正' OR 1=1 --", {}},
    };
    for (const auto& c : cases) {
        SMemoTerms terms;
        terms.strKeyword = c.keyword;
        Rows rows = Search(terms);
        std::sort(rows.begin(), rows.end());
        Rows expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rows, expected) << c.keyword;
    }
}

// Keywords of thousands of characters (a paste) search as short ones do, with no engine error:
// 3,333 one-letter lists before a letter, and 10,000 digit marks.
TEST_F(MemoSearchQueryTest, LongKeywordsFindTheirMemos)
{
    const auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    const std::string letters = repeat("a", 3400) + "b";
    const std::string digits = repeat("7", 10000);
    for (const std::string& memo : {letters, digits, repeat("a", 4000)})
        Execute("INSERT INTO memo (code, date, memo) VALUES ('1003', ?, ?)", {CJetValue::Date(Day(2024, 3, 1)), memo});
    const struct {
        std::string keyword;
        Rows expected;
    } cases[] = {
        {repeat("[a]", 3333) + "b", {"1003:" + letters}},
        {repeat("#", 10000), {"1003:" + digits}},
        {repeat("#", 10001), {}},
    };
    for (const auto& c : cases) {
        SMemoTerms terms;
        terms.strKeyword = c.keyword;
        EXPECT_EQ(Search(terms), c.expected) << c.keyword.substr(0, 12) << " x " << c.keyword.size();
    }
}

TEST_F(MemoSearchQueryTest, ViewIsReplacedAtEachSearchAndDroppedAtTheEnd)
{
    EXPECT_EQ(Search({}).size(), 4u);
    EXPECT_EQ(Search({"1001"}).size(), 2u);
    ASSERT_TRUE(CMemoSearchQuery::DropView(*m_core));
    CDaoDatabase db;
    db.Open(m_core->m_strMdbPath);
    EXPECT_EQ(m_core->IsExistQueryDef(db, "searchmemo"), 0);
    EXPECT_TRUE(CMemoSearchQuery::DropView(*m_core));  // nothing left to drop
}

class SplitSearchQueryTest : public ScreenFixture {
protected:
    void AddBar(const std::string& code, double date)
    {
        CDaoDatabase db;
        db.Open(m_hist.GetHistDBPath(code));
        db.Execute("INSERT INTO data (code, date, valend, valstart, valhight, vallow, sell) VALUES (?, ?, 1, 1, 1, 1, 1)",
                   {code, CJetValue::Date(date)});
    }
    CHistDB m_hist;
};

TEST_F(SplitSearchQueryTest, OldestQuoteDateOverAllFiles)
{
    std::filesystem::create_directories(m_hist.GetHistDir());
    ASSERT_TRUE(m_hist.MakeHistDBJ());
    CDateTime oldest;
    EXPECT_EQ(CSplitSearchQuery::OldestQuoteDate(m_hist, oldest), CSplitSearchQuery::EOldest::kNone);
    AddBar("1301", 0);
    AddBar("1302", -5);
    EXPECT_EQ(CSplitSearchQuery::OldestQuoteText(CSplitSearchQuery::OldestQuoteDate(m_hist, oldest), oldest),
              "有効な時系列データがありません");
    AddBar("1301", Day(2001, 5, 1));
    AddBar("7203", Day(1999, 12, 30));
    AddBar("7203", Day(2005, 1, 4));
    std::vector<int> pumped;
    const auto result = CSplitSearchQuery::OldestQuoteDate(m_hist, oldest, [&](int n) { pumped.push_back(n); });
    EXPECT_EQ(CSplitSearchQuery::OldestQuoteText(result, oldest),
              "取得している時系列データで\n一番古い日付は[1999/12/30]です。");
    EXPECT_EQ(static_cast<int>(pumped.size()), CHistDB::GetHistDBCount());
}

TEST_F(SplitSearchQueryTest, OldestSplitDate)
{
    CDateTime date;
    ASSERT_TRUE(CSplitSearchQuery::OldestSplitDate(m_core->m_strMdbPath, m_core->m_errReporter, date));
    EXPECT_FALSE(date.IsValid());
    Execute("INSERT INTO bunkatu (code, date, ratio1, ratio2) VALUES ('1001', ?, 1, 2), ('1002', ?, 1, 2)",
            {CJetValue::Date(Day(2010, 4, 1)), CJetValue::Date(Day(2003, 2, 3))});
    ASSERT_TRUE(CSplitSearchQuery::OldestSplitDate(m_core->m_strMdbPath, m_core->m_errReporter, date));
    EXPECT_EQ(date.Format("%Y/%m/%d"), "2003/02/03");
}
