// The trade list from the portfolio views: per-stock subtotals, the month view's own group of
// open positions, the period filter, one open position per code, bulk mode, the summary rows
// and the list written as CSV.
#include "TradeFixture.h"

#include "board/model/ZembraxDocData.h"
#include "db/DownData.h"
#include "trade/model/PortfolioQuery.h"
#include "trade/model/TradeChartList.h"
#include "trade/model/TradeListModel.h"
#include "platform/Text.h"
#include "trade/model/TradeListText.h"

#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> Column(const std::vector<STradeListRow>& rows, int col)
{
    std::vector<std::string> out;
    for (const STradeListRow& r : rows)
        out.push_back(r.cells[static_cast<size_t>(col)]);
    return out;
}

using Texts = std::vector<std::string>;

} // namespace

class TradeListModelTest : public TradeFixture {
protected:
    std::vector<STradeListRow> List(STradeListOptions opt, int table = 0)
    {
        EXPECT_TRUE(CPortfolioQuery::MakeQuery(Db(), table, opt.bGivenPeriod, opt.start));
        return CTradeListModel::Build(CPortfolioQuery::ReadPortfolio(Db()), opt);
    }
    std::string Today() const { return CDateTime::Today().Format("%Y/%m/%d"); }
};

TEST_F(TradeListModelTest, StockViewSubtotalsAndSummaryRows)
{
    Trade("1301", "2024/01/10", STradeRecord::kBuy, 100, 1000, 0, "極洋", 0.1, 100, 5);
    Trade("1301", "2024/02/10", STradeRecord::kSell, 100, 1200, 0, "極洋", 0, 0, 0, "源泉");
    Trade("7203", "2024/03/01", STradeRecord::kBuy, 300, 2000, 0, "トヨタ");
    Trade("7203", "2024/03/05", STradeRecord::kBuy, 100, 9, 1); // another table

    const auto rows = List({});
    EXPECT_EQ(Column(rows, 1), (Texts{"未確定分", "収入金額計", "取得費,手数料 計", "全売買回数", "トヨタ", "トヨタ",
                                      "売買回数", "極洋", "極洋", "売買回数"}));
    // The still-held stock (flg 0) comes first: its open position, then its buy.
    EXPECT_EQ(Column(rows, 0), (Texts{" ", "", "", "", Today(), "2024/03/01", "", "2024/02/10", "2024/01/10", ""}));
    EXPECT_EQ(Column(rows, 5), (Texts{"", "", "", "合計", "未", "買", "小計", "売", "買", "小計"}));
    EXPECT_EQ(Column(rows, 6), (Texts{"750,150", "120,000", "-700,000", "168,680", "750,150", "-600,000", "150,150",
                                      "120,000", "-100,000", "18,530"}));
    EXPECT_EQ(Column(rows, 7), (Texts{"", "", "-1,470", "", "0", "0", "(0)", "0", "-200", "(-1,470)"}));
    EXPECT_EQ(Column(rows, 10), (Texts{"", "", "", "", "", "", "", "-1,260", "", ""}));
    EXPECT_EQ(Column(rows, 4), (Texts{"300", "100", "400", "", "300", "300", "", "100", "100", ""}));
    EXPECT_EQ(Column(rows, 2)[3], "3"); // trades; open positions do not count
    EXPECT_EQ(Column(rows, 14), (Texts{"", "", "", "", "0", "3", "", "2", "1", ""}));
    EXPECT_EQ(rows[4].kind, STradeListRow::OPEN);
    EXPECT_EQ(rows[4].TradeIndex(), 0);
    EXPECT_EQ(rows[5].TradeIndex(), 3);
}

TEST_F(TradeListModelTest, OldFormatHasOnlyTheTotalRow)
{
    Trade("1301", "2024/01/10", STradeRecord::kBuy, 100, 1000, 0, "極洋", 0.1, 100, 5);
    Trade("1301", "2024/02/10", STradeRecord::kSell, 100, 1000, 0, "極洋");
    STradeListOptions opt;
    opt.bOldFormat = true;
    const auto rows = List(opt);
    EXPECT_EQ(Column(rows, 5), (Texts{"合計", "売", "買", "小計"}));
    EXPECT_EQ(Column(rows, 6), (Texts{"-210", "100,000", "-100,210", "-210"}));
    EXPECT_EQ(Column(rows, 7), (Texts{"200", "0", "200", "200"}));
    EXPECT_EQ(Column(rows, 9), (Texts{"10", "0", "10", "10"}));
}

TEST_F(TradeListModelTest, MonthViewGivesOpenPositionsAGroupOfTheirOwn)
{
    const std::string today = Today();
    Trade("1301", today, STradeRecord::kBuy, 100, 1000, 0, "極洋");
    Trade("7203", today, STradeRecord::kSell, 100, 2000, 0, "トヨタ");
    Trade("7203", "2024/03/01", STradeRecord::kBuy, 100, 1500, 0, "トヨタ");
    STradeListOptions opt;
    opt.nView = STradeListOptions::VIEW_MONTH;
    const auto rows = List(opt);
    // Summary rows, the open position of 1301, its subtotal, this month's trades, March.
    EXPECT_EQ(Column(rows, 5), (Texts{"", "", "", "合計", "未", "小計", "買", "売", "小計", "買", "小計"}));
    EXPECT_EQ(Column(rows, 1)[0], "未確定分");
    EXPECT_EQ(Column(rows, 6)[0], "300,000");
    EXPECT_EQ(Column(rows, 6)[5], "300,000");

    opt.nView = STradeListOptions::VIEW_DAY;
    EXPECT_EQ(Column(List(opt), 5), (Texts{"", "", "", "合計", "未", "小計", "買", "売", "小計", "買", "小計"}));
}

TEST_F(TradeListModelTest, PeriodKeepsTheHoldingAndDropsClosedRoundTrips)
{
    // 1001: a round trip closed before the period; 1002: held since before it; 1003: an old
    // closed round trip, then a new one opened on the start day itself.
    Trade("1001", "2024/01/10", STradeRecord::kBuy, 100, 100);
    Trade("1001", "2024/02/10", STradeRecord::kSell, 100, 120);
    Trade("1002", "2024/03/01", STradeRecord::kBuy, 100, 200);
    Trade("1002", "2024/07/01", STradeRecord::kBuy, 100, 210);
    Trade("1003", "2024/01/05", STradeRecord::kBuy, 100, 300);
    Trade("1003", "2024/01/20", STradeRecord::kSell, 100, 310);
    Trade("1003", "2024/06/01", STradeRecord::kBuy, 100, 320);
    Trade("1003", "2024/06/15", STradeRecord::kSell, 100, 330);
    STradeListOptions opt;
    opt.bGivenPeriod = true;
    opt.start = CDateTime(2024, 6, 1, 15, 30); // a time of day, as the date picker gives
    opt.bBulk = true;
    const auto rows = List(opt);
    EXPECT_EQ(Column(rows, 2), (Texts{"1002", "1002", "1003", "1003"}));
    EXPECT_EQ(Column(rows, 0), (Texts{"2024/07/01", "2024/03/01", "2024/06/15", "2024/06/01"}));

    opt.bGivenPeriod = false;
    EXPECT_EQ(List(opt).size(), 8u);
    EXPECT_FALSE(CPortfolioQuery::MakeQuery(Db(), 0, true, CDateTime::Invalid()));
    EXPECT_FALSE(CPortfolioQuery::MakeQuery(Db(), 10, false, CDateTime::Invalid()));
}

TEST_F(TradeListModelTest, TwoNamesForOneCodeGiveOnePosition)
{
    Trade("1004", "2024/01/10", STradeRecord::kBuy, 100, 100, 0, "旧社名");
    Trade("1004", "2024/05/10", STradeRecord::kBuy, 100, 100, 0, "新社名");
    Trade("1301", "2024/05/10", STradeRecord::kBuy, 100, 100, 0, "古い名前");
    const auto rows = List({});
    std::vector<std::string> open;
    for (const auto& r : rows)
        if (r.kind == STradeListRow::OPEN)
            open.push_back(r.cells[2] + ":" + r.cells[1] + ":" + r.cells[4]);
    // An unlisted stock takes its newest trade's name; a listed one the stock table's.
    EXPECT_EQ(open, (Texts{"1004:新社名:200", "1301:極洋:100"}));
}

TEST_F(TradeListModelTest, EmptyTableGivesNoRows)
{
    EXPECT_TRUE(List({}).empty());
    Trade("1301", "2024/01/10", STradeRecord::kBuy, 100, 1000, 3);
    EXPECT_TRUE(List({}, 0).empty());
    CPortfolioQuery::DropAll(Db());
    EXPECT_FALSE(Db().ViewExists("portfolio"));
}

TEST_F(TradeListModelTest, GoldenCsv)
{
    // Fixed records (the open position dated too), so the file does not depend on today.
    auto rec = [](int index, int flg, const char* date, const char* code, const char* name, double price, int unit,
                  const char* kind, double c1, double c2, double rate, const char* tax) {
        STradeRecord r;
        r.index = index;
        r.flg = flg;
        r.date = CDateTime::Parse(date);
        r.code = code;
        r.name = name;
        r.price = price;
        r.unit = unit;
        r.kind = kind;
        r.coefficient1 = c1;
        r.coefficient2 = c2;
        r.ctaxratio = rate;
        r.tax = tax;
        return r;
    };
    const std::vector<STradeRecord> portfolio = {
        rec(0, 0, "2024/12/30", "7203", "トヨタ \"新\"", 2500.5, -300, "未", 0, 0, 0, ""),
        rec(3, 0, "2024/03/01", "7203", "トヨタ \"新\"", 2000, 300, "買", 0.29, 0, 8, ""),
        rec(2, 1, "2024/02/10", "1301", "極洋", 523.3, -1000, "売", 0, 0, 0, "源泉"),
        rec(1, 1, "2024/01/10", "1301", "極洋", 1234.5, 1000, "買", 0.1, 100, 5, ""),
    };
    const auto rows = CTradeListModel::Build(portfolio, {});
    const std::string path = m_dir.File("売買履歴.csv");
    std::string status;
    CTradeListText(rows, STotalsColours()).Write(path, [&](const std::string& s) { status = s; }, "1.98y");
    std::ifstream got(path, std::ios::binary), want(std::string(ZB_SOURCE_DIR) + "/tests/trade/fixtures/list.csv",
                                                    std::ios::binary);
    std::stringstream g, w;
    g << got.rdbuf();
    w << want.rdbuf();
    EXPECT_EQ(g.str(), w.str());
    EXPECT_EQ(status, path + "へ10件出力しました");

    const std::string html = m_dir.File("list.htm");
    CTradeListText(rows, STotalsColours()).Write(html, {}, "1.98y");
    std::ifstream in(html, std::ios::binary);
    std::stringstream h;
    h << in.rdbuf();
    EXPECT_NE(h.str().find("&quot;"), std::string::npos); // cells escaped
    EXPECT_EQ(h.str().find("INDEX"), std::string::npos);
}

TEST_F(TradeListModelTest, ChartListTakesEachCodeOnceAtItsRow)
{
    Trade("1301", "2024/01/10", STradeRecord::kBuy, 100, 1000, 0, "極洋");
    Trade("1301", "2024/01/11", STradeRecord::kBuy, 100, 1000, 0, "極洋");
    Trade("9999", "2024/01/12", STradeRecord::kBuy, 100, 10, 0, "廃止銘柄");
    const auto rows = List({});
    std::vector<CDownData> list(CZembraxDocData::kMaxEntries);
    list[4999].m_code = "stale";
    EXPECT_EQ(CTradeChartList::Fill(Db(), rows, list), static_cast<int>(rows.size()));
    std::vector<std::string> filled;
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i].m_code.empty())
            filled.push_back(std::to_string(i) + ":" + list[i].m_code + ":" + list[i].m_name);
    // Rows 0-3 are summary rows; 4-6 hold 1301 (open position, two buys), 7 its subtotal.
    EXPECT_EQ(filled, (Texts{"4:1301:極洋", "8:9999:廃止銘柄"}));
    EXPECT_EQ(list[4].m_valend, 3000);
    EXPECT_TRUE(list[8].m_bStatus);

    std::vector<CDownData> small(3);
    EXPECT_EQ(CTradeChartList::Fill(Db(), rows, small), 3);
}

// Rows that older versions or other tools wrote hold values the entry dialog never gives (here a
// fixed fee with a fraction): the list computes with them as they are stored and marks them,
// never rounding or clamping. A price in hundredths and a fee rate above 100 % are entry values.
TEST_F(TradeListModelTest, StoredValuesOutsideTheEntryRangesAreListedExactlyAndMarked)
{
    Trade("1301", "2024/01/10", STradeRecord::kBuy, 1000, 100.05, 0, "極洋", 120, 0.5, 10);
    Trade("1301", "2024/01/11", STradeRecord::kSell, 1000, 100.05, 0, "極洋", 0.1, 0, 10, "源泉");
    const auto rows = List({});
    ASSERT_EQ(Column(rows, 5)[3], "売");
    ASSERT_EQ(Column(rows, 5)[4], "買");
    // The buy: A = -100.05 x 1,000 = -100,050; F = 100,050 x 120 % (+ 0.5 cut) = 120,060; C = 10 % of F.
    EXPECT_EQ(rows[4].cells[3], "100.05");
    EXPECT_EQ(rows[4].cells[6], "-100,050");
    EXPECT_EQ(rows[4].cells[7], "※-120,060");
    EXPECT_EQ(rows[4].cells[9], "-12,006");
    EXPECT_EQ(rows[4].cells[12], "120");
    // The sell: F = 100,050 x 0.1 % = 100 (100.05 cut); I = 100,050 x 1.05 % = 1,050 (1,050.525 cut).
    EXPECT_EQ(rows[3].cells[3], "100.05");
    EXPECT_EQ(rows[3].cells[6], "100,050");
    EXPECT_EQ(rows[3].cells[7], "-100");
    EXPECT_EQ(rows[3].cells[8], "10");
    EXPECT_EQ(rows[3].cells[10], "-1,050");
    // Nothing stored changed.
    EXPECT_DOUBLE_EQ(Db().QueryValue("SELECT coefficient1 FROM history WHERE kind = '買'").AsDouble(), 120);
    EXPECT_DOUBLE_EQ(Db().QueryValue("SELECT price FROM history WHERE kind = '買'").AsDouble(), 100.05);
}

// Trades at the entry dialog's largest values add up beyond 64 bits: the sums are refused with a
// word instead of showing a wrapped number.
TEST_F(TradeListModelTest, TotalsBeyondSixtyFourBitsAreRefusedWithAMessage)
{
    std::vector<STradeRecord> portfolio;
    for (int n = 0; n < 50; ++n) {
        STradeRecord r;
        r.index = n + 1, r.flg = 1, r.date = CDateTime(2024, 1, 10), r.code = "1301", r.kind = STradeRecord::kBuy;
        r.price = 1000000000, r.unit = 100000000, r.coefficient1 = 100, r.coefficient2 = 10000000, r.ctaxratio = 100;
        portfolio.push_back(r);
    }
    std::string warning;
    const auto rows = CTradeListModel::Build(portfolio, {}, &warning);
    EXPECT_EQ(warning, CTradeListModel::kOverflowWarning);
    EXPECT_EQ(rows[2].cells[1], "全売買回数");
    EXPECT_EQ(rows[2].cells[6], STradeListRow::kOverflow);
    EXPECT_EQ(rows[1].cells[6], "-5,000,000,000,000,000,000");   // the amounts alone still fit
    EXPECT_EQ(rows[1].cells[7], STradeListRow::kOverflow);        // their costs do not
    EXPECT_EQ(rows.back().cells[6], STradeListRow::kOverflow); // 小計
    EXPECT_EQ(rows[3].cells[6], "-100,000,000,000,000,000"); // each trade still fits

    portfolio.resize(3);
    CTradeListModel::Build(portfolio, {}, &warning);
    EXPECT_EQ(warning, "");
}

// A price stored as text is listed as it is with the mark, never as 0; the file output writes
// every number cell without the mark.
TEST_F(TradeListModelTest, APriceStoredAsTextIsMarkedAndTheFileHoldsPlainNumbers)
{
    Trade("1301", "2024/01/10", STradeRecord::kBuy, 1000, 100.05, 0, "極洋", 120, 0.5, 10);
    const int64_t bad = Trade("7203", "2024/01/11", STradeRecord::kBuy, 100, 2000, 0, "トヨタ");
    Db().Execute("UPDATE history SET price = 'abc' WHERE \"index\" = ?", {CJetValue(bad)});
    const auto rows = List({});
    const auto row = [&rows](const std::string& code, const char* kind) {
        for (const STradeListRow& r : rows)
            if (r.cells[2] == code && r.cells[5] == kind)
                return r;
        ADD_FAILURE() << code << kind;
        return STradeListRow();
    };
    EXPECT_EQ(row("7203", "買").cells[3], "※abc");
    EXPECT_EQ(row("7203", "買").cells[6], "0");   // its money as for a missing price
    EXPECT_EQ(row("1301", "買").cells[3], "100.05");
    EXPECT_EQ(row("1301", "買").cells[7], "※-120,060");

    const std::string path = m_dir.File("list.csv");
    CTradeListText(rows, STotalsColours()).Write(path, {}, "1.98y");
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string csv = zb::Cp932ToUtf8(text.str());
    EXPECT_EQ(csv.find("※"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",abc,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",100.05,"), std::string::npos) << csv;
}
