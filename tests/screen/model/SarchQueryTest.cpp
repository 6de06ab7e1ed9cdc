// The snapshot screen on a small table of stocks: the candidates copied with their derived
// values, and condition sets with the codes they must find.
#include "ScreenFixture.h"

#include "board/lists/model/ResultListModel.h"
#include "db/DownData.h"
#include "db/ZembraxDB.h"
#include "screen/model/SarchQuery.h"

#include <functional>

namespace {

using Codes = std::vector<std::string>;

// Holds five stocks and a result list bound to the table "screen". A test sets terms and calls
// Search, which fills that table and then queries it; Value reads the rows the latest Search left
// there, so it has to come after one.
class SarchQueryTest : public ScreenFixture {
protected:
    SarchQueryTest()
    {
        // The zeros and the odd texts are the cases under test. 1002 has no open and no unit, 1003
        // no close, and 1004's change equals its close, so its previous close is 300 - 300 = 0.
        // 1005's volume does not fit 32 bits.
        AddStocks({
            // code, name, industry, market, close, change, open, volume, unit, business, dividend
            {"1001", "一", "食品", "東証P", 1000, 50, 980, 12350, 100, "食品50%、車両部品", 20},
            {"1002", "二", "電気機器", "東証S", 500, -10, 0, 2000, 0, "O'Brien事業100%", 5},
            {"1003", "三", "電気機器", "東証P", 0, 0, 100, 5500, 1000, "割引10%事業", 0},
            {"1004", "四", "輸送用機器", "東証P", 300, 300, 290, 700, 10, "自動車_部品", 3},
            {"1005", "五", "食品", "グロース", 150.5, 0.5, 150, 10000000000LL, 1, "100%子会社", 1},
        });
        const auto fields = CSarchQuery::Columns();
        // EXPECT, since a fatal ASSERT cannot be used in a constructor.
        EXPECT_TRUE(m_list.Init(CSarchQuery::kColumns, fields.data(), "screen", 1));
    }

    Codes Search(const SSarchTerms& terms)
    {
        CScreenCondition cond;
        // The candidates with their derived values have to be in the table before DoQuery applies
        // the condition to them. Tests call Search repeatedly on one fixture, so each Fill has to
        // replace the earlier rows, or codes would come twice.
        EXPECT_TRUE(CSarchQuery::Fill(*m_list.m_pDB, "screen", terms));
        EXPECT_TRUE(CSarchQuery::BuildCondition(terms, cond)) << cond.Error();
        EXPECT_TRUE(m_list.DoQuery(cond.Text(), cond.Params()));
        Codes codes;
        for (int r = 0; r < m_list.m_iRowCount; ++r)
            codes.push_back(m_list.GetCellText(r, m_list.GetColumnOfField(0)));
        return codes;
    }
    // One stored value of the result table.
    CJetValue Value(const std::string& code, const std::string& column)
    {
        auto rs = m_list.m_pDB->OpenRecordset("SELECT \"" + column + "\" FROM screen WHERE \"ｺｰﾄﾞ\" = ?",
                                              CAdoRecordset::adOpenForwardOnly, CZembraxDB::adModeReadWrite, {code});
        // A failed query or an unknown code gives a default value instead of stopping the test.
        return rs && !rs->IsEOF() ? rs->GetCollect(0) : CJetValue();
    }
    // Finds a range's index by its column name, so the cases do not depend on the order of
    // kRangeRows. The column must be one of that table's.
    static int Range(const std::string& column)
    {
        for (int i = 0; i < CSarchQuery::kRanges; ++i)
            if (column == CSarchQuery::kRangeRows[i].pszColumn)
                return i;
        return -1;
    }

    CResultListModel m_list;
};

} // namespace

TEST_F(SarchQueryTest, DerivedValuesGuardZeroOpenCloseUnitAndBase)
{
    SSarchTerms terms;
    terms.strRateTarget = "当日終";  // rate from the previous close, which is 0 for 1004
    EXPECT_EQ(Search(terms), (Codes{"1001", "1002", "1003", "1004", "1005"}));
    struct Case {
        const char* code;
        const char* column;
        double value;
    } cases[] = {
        {"1001", "騰落率2", (1000.0 - 980) / 980 * 100},
        {"1002", "騰落率2", 0},                 // open 0
        {"1003", "配当利回", 0},                // close 0
        {"1001", "配当利回", 2},
        {"1004", "騰落率3", 0},                 // previous close 0
        {"1001", "騰落率3", 50.0 / 950 * 100},
        {"1001", "価格差", 5000},               // (close - previous close) x unit
        {"1002", "価格差", 0},                  // unit 0
        {"1002", "単位株価格", 0},
        {"1005", "単位株価格", 151},            // 150.5 rounded half away from zero
        {"1001", "出来高", 124},                // 12350 / 100 rounded
        {"1002", "出来高", 2000},               // unit 0: shares
        {"1005", "出来高", 10000000000.0},      // 64 bits
        {"1001", "BPS", 0},
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place, which fractions such as 50 / 950 *
    // 100 need.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Value(c.code, c.column).AsDouble(), c.value) << c.code << " " << c.column;
    // The comparison as double above would also pass for a stored real, so the integer kind is
    // checked separately.
    EXPECT_EQ(Value("1001", "出来高").GetKind(), CJetValue::Kind::Integer);
    EXPECT_EQ(Value("1005", "出来高").AsInt64(), 10000000000LL);
}

TEST_F(SarchQueryTest, ConditionSetsFindTheirCodes)
{
    // Each keyword has a near miss among the stocks. As a wildcard, "10%" would also find the
    // "100%" of 1002 and 1005, and "車_部" would also find 車両部 in 1001. A lower bound above the
    // upper one selects what lies outside: 900 and 200 keep 1000, 0 and 150.5 but drop 500 and
    // 300.
    struct Case {
        const char* name;
        std::function<void(SSarchTerms&)> set;
        Codes expected;
    } cases[] = {
        {"two industries, one market",
         [](SSarchTerms& t) {
             t.fields = {"食品", "電気機器"};
             t.markets = {"東証P"};
         },
         {"1001", "1003"}},
        {"apostrophe", [](SSarchTerms& t) { t.strKeyword = "O'Brien"; }, {"1002"}},
        {"percent is literal", [](SSarchTerms& t) { t.strKeyword = "10%"; }, {"1003"}},
        {"underscore is literal", [](SSarchTerms& t) { t.strKeyword = "車_部"; }, {"1004"}},
        {"volume in units", [](SSarchTerms& t) { t.ranges[Range("出来高")] = {"124", "124"}; }, {"1001"}},
        {"volume in shares",
         [](SSarchTerms& t) {
             t.strVolUnit = "株数";
             t.ranges[Range("出来高")] = {"12350", "12350"};
         },
         {"1001"}},
        {"64-bit volume", [](SSarchTerms& t) { t.ranges[Range("出来高")] = {"9999999999", ""}; }, {"1005"}},
        // The price-pair difference, not the change per share (50 for 1001).
        {"price difference range", [](SSarchTerms& t) { t.ranges[Range("価格差")] = {"4000", ""}; }, {"1001"}},
        {"outside a span", [](SSarchTerms& t) { t.ranges[Range("取引値")] = {"900", "200"}; }, {"1001", "1003", "1005"}},
    };
    for (const Case& c : cases) {
        SSarchTerms terms;
        c.set(terms);
        EXPECT_EQ(Search(terms), c.expected) << c.name;
    }
}

TEST_F(SarchQueryTest, BoardTargetKeepsOnlyStocksInTheTableOfStocks)
{
    // The calls get a bare pointer without a length, so the array has the full list size although
    // two entries are used.
    std::vector<CDownData> board(CResultListModel::kMaxEntries);
    for (int i : {0, 1}) {
        board[i].m_bStatus = true;
        board[i].m_code = i == 0 ? "1004" : "1002";
    }
    ASSERT_EQ(m_core->ListupDaoBord(board.data()), 2);
    // A board code the table of stocks lost since the board was written.
    Execute("INSERT INTO bord (code) VALUES ('9999')");
    SSarchTerms terms;
    terms.nSource = 0;
    // The hits come in code order, not in board order, and 9999 has no row to join.
    EXPECT_EQ(Search(terms), (Codes{"1002", "1004"}));
}

TEST_F(SarchQueryTest, UnknownPricePointFallsBackToTheDefaultPair)
{
    SSarchTerms defaults, loaded;
    loaded.strRateBase = "前日終'; DROP TABLE code; --";
    loaded.strDiffTarget = "終値";
    // Equal statements show that nothing of the unknown names gets into the SQL text.
    EXPECT_EQ(CSarchQuery::InsertSql("screen", loaded), CSarchQuery::InsertSql("screen", defaults));
    EXPECT_EQ(CSarchQuery::GetPriceColumn("当日高"), "code.valhight");
    EXPECT_EQ(CSarchQuery::GetPriceColumn("x"), "");
    EXPECT_EQ(Search(loaded).size(), 5u);
}

TEST_F(SarchQueryTest, BoundThatIsNotANumberStopsTheCondition)
{
    SSarchTerms terms;
    terms.ranges[Range("PER")] = {"abc", ""};
    CScreenCondition cond;
    EXPECT_FALSE(CSarchQuery::BuildCondition(terms, cond));
    // The message names the range, which of its bounds failed and the text entered.
    EXPECT_EQ(cond.Error(), "株価収益率PER(倍)の下限「abc」は数値ではありません。");
}

TEST_F(SarchQueryTest, CopyOfMoreThan5000HitsKeeps5000AndSaysSo)
{
    CDaoDatabase db;
    db.Open(m_core->m_strMdbPath);
    // One transaction for all the rows spares a commit for each insert.
    db.Execute("BEGIN");
    for (int i = 0; i < 5100; ++i)
        db.Execute("INSERT INTO code (code, name, valend, diff, valstart, sell, unit) VALUES (?, 'x', 1, 0, 1, 5, 1)",
                   {std::to_string(20000 + i)});
    db.Execute("COMMIT");
    db.Close();
    // The 5 stocks of the fixture and the 5100 new ones.
    EXPECT_EQ(Search({}).size(), 5105u);
    std::vector<CDownData> board(CResultListModel::kMaxEntries);
    ASSERT_TRUE(m_list.CopyToDownData(board.data(), "2024/01/10"));
    EXPECT_EQ(m_ui.Messages(), (Codes{"5000件までコピーしました。残りの105件はコピーしていません。"}));
    EXPECT_EQ(board[0].m_code, "1001");
    // The copy takes the volume in units: 12350 / 100 = 123.5, rounded to 124.
    EXPECT_EQ(board[0].m_sell, 124);
    // The fixture's five codes sort first, so the last index, 4999, holds the new stock number
    // 4994, counted from 0: 20000 + 4994.
    EXPECT_EQ(board[4999].m_code, "24994");
    EXPECT_EQ(board[4999].m_strDateTime, "2024/01/10");
}
