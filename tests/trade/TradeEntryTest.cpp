// Trade entry without its window: defaults, the consumption-tax rate by date, the checks and
// what is stored.
#include "TradeFixture.h"

#include "trade/model/TradeEntry.h"

TEST(TradeEntry, ConsumptionTaxRateAtEachBoundary)
{
    const struct {
        CDateTime day;
        double rate;
        const char* text;
    } cases[] = {
        {CDateTime(2014, 3, 31, 23, 59), 5, "5"}, {CDateTime(2014, 4, 1), 8, "8"},  {CDateTime(2019, 9, 30, 12), 8, "8"},
        {CDateTime(2019, 10, 1), 10, "10"},       {CDateTime(1990, 1, 1), 5, "5"},  {CDateTime(2030, 1, 1), 10, "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day.Format("%Y/%m/%d %H:%M"));
        EXPECT_EQ(CTradeEntry::CTaxRateOn(c.day), c.rate);
        CTradeEntry e;
        e.SetNewTrade(3, c.day, "1301", "");
        EXPECT_EQ(e.m_strCTax, c.text);
        EXPECT_EQ(e.m_strDate, c.day.Format("%Y/%m/%d"));
    }
}

TEST(TradeEntry, ChecksRefuseBadFields)
{
    CTradeEntry good;
    good.SetNewTrade(0, CDateTime(2024, 5, 1), "1301", "極洋");
    STradeRecord out;
    std::string error;
    ASSERT_TRUE(good.Check(out, error)) << error;
    EXPECT_EQ(out.kind, "買");
    EXPECT_EQ(out.tax, ""); // a buy has no income-tax mode
    EXPECT_EQ(out.price, 1.0);
    EXPECT_EQ(out.unit, 1);

    const struct {
        std::string CTradeEntry::*field;
        const char* text;
        const char* message;
    } bad[] = {
        {&CTradeEntry::m_strDate, "2024/13/01", "日付が正しくありません。(例 2024/3/15)"},
        {&CTradeEntry::m_strDate, "yesterday", "日付が正しくありません。(例 2024/3/15)"},
        {&CTradeEntry::m_strCode, "13011", "コードは4文字以内で入力して下さい。"},
        {&CTradeEntry::m_strCode, "", "コードは4文字以内で入力して下さい。"},
        {&CTradeEntry::m_strPrice, "523.35", "株価は0から1,000,000,000までの数値を小数第1位まで入力して下さい。"},
        {&CTradeEntry::m_strPrice, "1000000000.1", "株価は0から1,000,000,000までの数値を小数第1位まで入力して下さい。"},
        {&CTradeEntry::m_strShares, "0", "株数は1から100,000,000までの整数を入力して下さい。"},
        {&CTradeEntry::m_strShares, "1.5", "株数は1から100,000,000までの整数を入力して下さい。"},
        {&CTradeEntry::m_strCoef1, "100.0001", "係数１は0から100までの数値を小数第4位まで入力して下さい。"},
        {&CTradeEntry::m_strCoef1, "-1", "係数１は0から100までの数値を小数第4位まで入力して下さい。"},
        {&CTradeEntry::m_strCoef2, "-1", "係数２は0から10,000,000までの整数を入力して下さい。"},
        {&CTradeEntry::m_strCTax, "101", "消費税率は0から100までの数値を入力して下さい。"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        CTradeEntry e = good;
        e.*b.field = b.text;
        EXPECT_FALSE(e.Check(out, error));
        EXPECT_EQ(error, b.message);
    }
    CTradeEntry noKind = good;
    noKind.m_nBuySell = CTradeEntry::KIND_NONE;
    EXPECT_FALSE(noKind.Check(out, error));
    EXPECT_EQ(error, "売買の区分を選んで下さい。");
}

TEST(TradeEntry, StoredSellAndNames)
{
    CTradeEntry e;
    e.SetNewTrade(2, CDateTime(2024, 5, 1), "1301", "\u3000\u3000\u3000");
    e.m_nBuySell = CTradeEntry::SELL;
    e.m_nTaxChoice = CTradeEntry::TAX_WITHHELD;
    e.m_strShares = "200";
    STradeRecord out;
    std::string error;
    ASSERT_TRUE(e.Check(out, error));
    EXPECT_EQ(out.unit, -200);
    EXPECT_EQ(out.kind, "売");
    EXPECT_EQ(out.tax, "源泉");
    EXPECT_EQ(out.group, 2);
    EXPECT_EQ(out.name, "");

    const struct {
        const char* typed;
        const char* stored;
    } names[] = {{" 極洋", " 極洋"}, {"  ", ""}, {CTradeEntry::kUnknownName, ""}, {"極洋 ", "極洋 "}};
    for (const auto& n : names) {
        e.m_strName = n.typed;
        ASSERT_TRUE(e.Check(out, error));
        EXPECT_EQ(out.name, n.stored) << n.typed;
    }
}

class TradeEntryDbTest : public TradeFixture {};

TEST_F(TradeEntryDbTest, LookupAndRecalc)
{
    EXPECT_EQ(CTradeEntry::LookupName(Db(), "7203"), "トヨタ");
    EXPECT_EQ(CTradeEntry::LookupName(Db(), "9999"), "未登録か廃止銘柄です。");
    EXPECT_EQ(CTradeEntry::LookupName(Db(), "' OR 1=1 --"), "未登録か廃止銘柄です。");

    CTradeEntry e;
    e.SetNewTrade(0, CDateTime(2024, 5, 1), "1301", "");
    e.m_strPrice = "523.3";
    e.m_strShares = "1,000";
    e.m_strCoef1 = "0.29";
    e.m_strCoef2 = "100";
    const CTradeEntry::SShown s = e.Recalc();
    EXPECT_EQ(s.amount, "523,300");
    EXPECT_EQ(s.fee, "1,617"); // 523,300 x 0.29 % = 1,517.57 -> 1,517, + 100
    EXPECT_EQ(s.ctax, "161");
    e.m_strCoef1 = "x";
    EXPECT_EQ(e.Recalc().fee, "");
    e.m_strPrice = "";
    EXPECT_EQ(e.Recalc().amount, "");
}
