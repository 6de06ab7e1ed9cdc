// Trade entry without its window: defaults, the consumption-tax rate by date, the checks and
// what is stored.
#include "TradeFixture.h"

#include "trade/model/TradeEntry.h"

// The rate follows the calendar day, and each change takes effect at midnight: 2014/3/31 23:59
// still gives 5, while 2014/4/1 0:00 gives 8. Days before the first boundary keep 5 and days after
// the last keep 10.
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
        // A new trade takes its rate from its own date, so the text in the field has to agree with
        // CTaxRateOn; the time of day is dropped from the date field.
        e.SetNewTrade(3, c.day, "1301", "");
        EXPECT_EQ(e.m_strCTax, c.text);
        EXPECT_EQ(e.m_strDate, c.day.Format("%Y/%m/%d"));
    }
}

TEST(TradeEntry, ChecksRefuseBadFields)
{
    // A valid entry that the cases below copy. Each copy has one field changed, so a refusal can
    // come from that field alone.
    CTradeEntry good;
    good.SetNewTrade(0, CDateTime(2024, 5, 1), "1301", "極洋");
    STradeRecord out;
    std::string error;
    ASSERT_TRUE(good.Check(out, error)) << error;
    EXPECT_EQ(out.kind, "買");
    EXPECT_EQ(out.tax, ""); // a buy has no income-tax mode
    // Price 1 and one share are the defaults of SetNewTrade, which makes a new entry pass the
    // checks before anything is typed.
    EXPECT_EQ(out.price, 1.0);
    EXPECT_EQ(out.unit, 1);

    // Pointers to members let one loop put the text into any field. The values sit just outside
    // the limits, such as 100.00001 for a tax rate that ends at 100, or are of the wrong form,
    // such as 1.5 shares.
    const struct {
        std::string CTradeEntry::*field;
        const char* text;
        const char* message;
        CTradeEntry::EField mend;   // the field the dialog sends the user to
    } bad[] = {
        {&CTradeEntry::m_strDate, "2024/13/01", "日付が正しくありません。(例 2024/3/15)", CTradeEntry::FIELD_DATE},
        {&CTradeEntry::m_strDate, "yesterday", "日付が正しくありません。(例 2024/3/15)", CTradeEntry::FIELD_DATE},
        {&CTradeEntry::m_strCode, "13011", "コードは4文字以内で入力して下さい。", CTradeEntry::FIELD_CODE},
        {&CTradeEntry::m_strCode, "", "コードを入力して下さい。", CTradeEntry::FIELD_CODE},
        {&CTradeEntry::m_strPrice, "1000000000.1", "株価は0から1,000,000,000までの数値を入力して下さい。", CTradeEntry::FIELD_PRICE},
        {&CTradeEntry::m_strPrice, "-0.05", "株価は0から1,000,000,000までの数値を入力して下さい。", CTradeEntry::FIELD_PRICE},
        {&CTradeEntry::m_strPrice, "1.2.3", "株価は0から1,000,000,000までの数値を入力して下さい。", CTradeEntry::FIELD_PRICE},
        {&CTradeEntry::m_strShares, "0", "株数は1から100,000,000までの整数を入力して下さい。", CTradeEntry::FIELD_SHARES},
        {&CTradeEntry::m_strShares, "1.5", "株数は1から100,000,000までの整数を入力して下さい。", CTradeEntry::FIELD_SHARES},
        {&CTradeEntry::m_strCoef1, "x", "係数１は数値を入力して下さい。", CTradeEntry::FIELD_COEF1},
        {&CTradeEntry::m_strCoef1, "", "係数１は数値を入力して下さい。", CTradeEntry::FIELD_COEF1},
        {&CTradeEntry::m_strCoef2, "-1", "係数２は0から10,000,000までの整数を入力して下さい。", CTradeEntry::FIELD_COEF2},
        {&CTradeEntry::m_strCoef2, "0.5", "係数２は0から10,000,000までの整数を入力して下さい。", CTradeEntry::FIELD_COEF2},
        {&CTradeEntry::m_strCTax, "101", "消費税率は0から100までの数値を入力して下さい。", CTradeEntry::FIELD_CTAX},
        {&CTradeEntry::m_strCTax, "100.00001", "消費税率は0から100までの数値を入力して下さい。", CTradeEntry::FIELD_CTAX},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        CTradeEntry e = good;
        e.*b.field = b.text;
        // Starts at a field no row expects, so a Check that refuses without naming the field fails
        // the comparison.
        CTradeEntry::EField field = CTradeEntry::FIELD_KIND;
        EXPECT_FALSE(e.Check(out, error, nullptr, &field));
        EXPECT_EQ(error, b.message);
        EXPECT_EQ(field, b.mend);
    }
    // Any price of 0 to 1e9, any fee rate, any consumption-tax rate of 0 to 100, as typed.
    const struct {
        std::string CTradeEntry::*field;
        const char* text;
        double STradeRecord::*stored;
        double value;
    } accepted[] = {
        {&CTradeEntry::m_strPrice, "100.05", &STradeRecord::price, 100.05},
        {&CTradeEntry::m_strPrice, "523.125", &STradeRecord::price, 523.125},
        {&CTradeEntry::m_strPrice, "0", &STradeRecord::price, 0},
        {&CTradeEntry::m_strPrice, "1,000,000,000", &STradeRecord::price, 1e9},
        {&CTradeEntry::m_strCoef1, "-0.1", &STradeRecord::coefficient1, -0.1},
        {&CTradeEntry::m_strCoef1, "150", &STradeRecord::coefficient1, 150},
        {&CTradeEntry::m_strCoef1, "0.00005", &STradeRecord::coefficient1, 0.00005},
        {&CTradeEntry::m_strCTax, "8.125", &STradeRecord::ctaxratio, 8.125},
    };
    for (const auto& a : accepted) {
        SCOPED_TRACE(a.text);
        CTradeEntry e = good;
        e.*a.field = a.text;
        ASSERT_TRUE(e.Check(out, error)) << error;
        // Compared exactly: the typed text has to give the same double as the literal, with no
        // rounding to a price step.
        EXPECT_EQ(out.*a.stored, a.value);
    }
    CTradeEntry noKind = good;
    noKind.m_nBuySell = CTradeEntry::KIND_NONE;
    // Starts at the date because the kind is the expected answer here, the reverse of the loop
    // above.
    CTradeEntry::EField field = CTradeEntry::FIELD_DATE;
    EXPECT_FALSE(noKind.Check(out, error, nullptr, &field));
    EXPECT_EQ(error, "売買の区分を選んで下さい。");
    EXPECT_EQ(field, CTradeEntry::FIELD_KIND);
}

TEST(TradeEntry, StoredSellAndNames)
{
    CTradeEntry e;
    // The name is three full-width spaces, which count as blank and are stored as an empty string.
    e.SetNewTrade(2, CDateTime(2024, 5, 1), "1301", "\u3000\u3000\u3000");
    e.m_nBuySell = CTradeEntry::SELL;
    e.m_nTaxChoice = CTradeEntry::TAX_WITHHELD;
    e.m_strShares = "200";
    STradeRecord out;
    std::string error;
    ASSERT_TRUE(e.Check(out, error));
    // Shares are typed without a sign and the kind supplies it: 200 sold becomes -200.
    EXPECT_EQ(out.unit, -200);
    EXPECT_EQ(out.kind, "売");
    EXPECT_EQ(out.tax, "源泉");
    EXPECT_EQ(out.group, 2);
    EXPECT_EQ(out.name, "");

    // Spaces around a real name are kept. Only a name made wholly of spaces, or the placeholder
    // kUnknownName, is stored as empty.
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

// A stored sell opened for editing (a fixed fee of 100.5 yen, out of the entry's range), one
// change at a time: the changed field's columns are stored with the value it now reads, every
// other column as it was; a change of kind turns the sign of the shares and sets the income-tax
// mode again.
TEST(TradeEntry, EachChangeOfAStoredTradeStoresItsOwnColumns)
{
    STradeRecord stored;
    stored.index = 7;
    stored.group = 2;
    stored.date = CDateTime(2024, 1, 10);
    stored.code = "1301";
    stored.name = "極洋";
    stored.price = 100.05;
    stored.unit = -1000;
    stored.kind = STradeRecord::kSell;
    stored.coefficient1 = 120;
    stored.coefficient2 = 100.5;
    stored.tax = "申告";
    stored.ctaxratio = 10;
    using R = STradeRecord;
    // Each row holds one edit, the exact column mask it must give and its effect on the record.
    // Changes are judged against what the field showed: the date retyped as 2024/01/10 gives mask
    // 0. Changing the kind to a buy turns -1000 into 1000 and clears the tax mode, so three
    // columns go together.
    const struct {
        const char* what;
        void (*edit)(CTradeEntry&);
        unsigned columns;
        void (*expect)(R&);
    } cases[] = {
        {"nothing", [](CTradeEntry&) {}, 0u, [](R&) {}},
        {"date", [](CTradeEntry& e) { e.m_strDate = "2024/1/12"; }, R::COL_DATE,
         [](R& r) { r.date = CDateTime(2024, 1, 12); }},
        {"date typed as shown", [](CTradeEntry& e) { e.m_strDate = "2024/01/10"; }, 0u, [](R&) {}},
        {"code", [](CTradeEntry& e) { e.m_strCode = "1332"; }, R::COL_CODE, [](R& r) { r.code = "1332"; }},
        {"name of spaces", [](CTradeEntry& e) { e.m_strName = "\u3000 "; }, R::COL_NAME, [](R& r) { r.name = ""; }},
        {"name", [](CTradeEntry& e) { e.m_strName = "日水"; }, R::COL_NAME, [](R& r) { r.name = "日水"; }},
        {"price", [](CTradeEntry& e) { e.m_strPrice = "99.5"; }, R::COL_PRICE, [](R& r) { r.price = 99.5; }},
        {"shares of a sell", [](CTradeEntry& e) { e.m_strShares = "500"; }, R::COL_UNIT, [](R& r) { r.unit = -500; }},
        {"kind", [](CTradeEntry& e) { e.m_nBuySell = CTradeEntry::BUY; }, R::COL_UNIT | R::COL_KIND | R::COL_TAX,
         [](R& r) { r.unit = 1000, r.kind = STradeRecord::kBuy, r.tax = ""; }},
        {"kind and shares", [](CTradeEntry& e) { e.m_nBuySell = CTradeEntry::BUY, e.m_strShares = "300"; },
         R::COL_UNIT | R::COL_KIND | R::COL_TAX, [](R& r) { r.unit = 300, r.kind = STradeRecord::kBuy, r.tax = ""; }},
        {"income tax withheld", [](CTradeEntry& e) { e.m_nTaxChoice = CTradeEntry::TAX_WITHHELD; }, R::COL_TAX,
         [](R& r) { r.tax = "源泉"; }},
        {"income tax none", [](CTradeEntry& e) { e.m_nTaxChoice = CTradeEntry::TAX_NONE; }, R::COL_TAX,
         [](R& r) { r.tax = ""; }},
        {"fee rate", [](CTradeEntry& e) { e.m_strCoef1 = "0.5"; }, R::COL_COEF1, [](R& r) { r.coefficient1 = 0.5; }},
        {"fixed fee", [](CTradeEntry& e) { e.m_strCoef2 = "200"; }, R::COL_COEF2, [](R& r) { r.coefficient2 = 200; }},
        {"consumption tax", [](CTradeEntry& e) { e.m_strCTax = "8"; }, R::COL_CTAX, [](R& r) { r.ctaxratio = 8; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTradeEntry e;
        e.SetTrade(stored);
        c.edit(e);
        // The expected record starts as a copy of the stored one, so expect states only the
        // differences, and every other column is held to its old value.
        STradeRecord out, want = stored;
        c.expect(want);
        std::string error;
        // Starts with all bits set, so the mask of 0 for an unchanged trade has to be written by
        // Check.
        unsigned columns = ~0u;
        // The stored fixed fee of 100.5 would be refused if typed. Passing here shows that fields
        // left alone skip the entry rules.
        ASSERT_TRUE(e.Check(out, error, &columns)) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(out.index, want.index);
        EXPECT_EQ(out.group, want.group);
        EXPECT_EQ(out.date.Format("%Y/%m/%d %H:%M:%S"), want.date.Format("%Y/%m/%d %H:%M:%S"));
        EXPECT_EQ(out.code, want.code);
        EXPECT_EQ(out.name, want.name);
        EXPECT_EQ(out.price, want.price);
        EXPECT_EQ(out.unit, want.unit);
        EXPECT_EQ(out.kind, want.kind);
        EXPECT_EQ(out.coefficient1, want.coefficient1);
        EXPECT_EQ(out.coefficient2, want.coefficient2);
        EXPECT_EQ(out.tax, want.tax);
        EXPECT_EQ(out.ctaxratio, want.ctaxratio);
    }
    // A new trade stores every column; a field of a stored trade that is edited and bad is named.
    CTradeEntry fresh;
    fresh.SetNewTrade(0, CDateTime(2024, 5, 1), "1301", "");
    STradeRecord out;
    std::string error;
    unsigned columns = 0;
    ASSERT_TRUE(fresh.Check(out, error, &columns)) << error;
    EXPECT_EQ(columns, unsigned(R::COL_ALL));
    CTradeEntry edited;
    edited.SetTrade(stored);
    // Another fraction in the same field: once its text differs from what was shown, the
    // whole-number rule applies and 100.6 is refused.
    edited.m_strCoef2 = "100.6";
    CTradeEntry::EField field = CTradeEntry::FIELD_DATE;
    // A dummy text, so the message must come from this call.
    error = "?";
    EXPECT_FALSE(edited.Check(out, error, &columns, &field));
    EXPECT_EQ(error, "係数２は0から10,000,000までの整数を入力して下さい。");
    EXPECT_EQ(field, CTradeEntry::FIELD_COEF2);
}

// A suite of its own for the tests that need a database; GoogleTest does not let TEST and TEST_F
// share a suite name.
class TradeEntryDbTest : public TradeFixture {};

TEST_F(TradeEntryDbTest, LookupAndRecalc)
{
    EXPECT_EQ(CTradeEntry::LookupName(Db(), "7203"), "トヨタ");
    EXPECT_EQ(CTradeEntry::LookupName(Db(), "9999"), "未登録か廃止銘柄です。");
    // The quote and SQL words are taken as part of the code, so they match no stock and give the
    // same answer as 9999.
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
    // The tax is 10 % of the fee after its fraction was cut: 161.7 gives 161. The rate of 10 came
    // from the trade's date.
    EXPECT_EQ(s.ctax, "161");
    e.m_strCoef1 = "x";
    // Recalc reports no error; a result whose input cannot be read is left blank, so it can run on
    // half-typed fields.
    EXPECT_EQ(e.Recalc().fee, "");
    e.m_strPrice = "";
    EXPECT_EQ(e.Recalc().amount, "");
}

// A stored trade (100.05 yen, fee rate 120 %, a fixed fee of 100.5 yen) opened for editing:
// the fields show it exactly, and only what the user changes is stored, by the entry rules.
TEST_F(TradeEntryDbTest, EditingStoresOnlyTheFieldsTheUserChanged)
{
    const int64_t index = Trade("1301", "2024/01/10", STradeRecord::kSell, 1000, 100.05, 0, "極洋", 120, 100.5, 10);
    CTradeStore store(Db());
    // Reads the table directly, so the checks see what was written and not what the entry holds.
    // The index is bound, but a column name cannot be and is joined into the text.
    const auto stored = [this, index](const char* column) {
        return Db().QueryValue(std::string("SELECT ") + column + " FROM history WHERE \"index\" = ?",
                               {CJetValue(index)});
    };
    CTradeEntry e;
    e.SetTrade(*store.Load(static_cast<int32_t>(index)));
    EXPECT_EQ(e.m_strPrice, "100.05");
    EXPECT_EQ(e.m_strCoef1, "120");
    EXPECT_EQ(e.m_strCoef2, "100.5");
    EXPECT_EQ(e.m_strCTax, "10");
    // The row holds -1000 for this sell; the field shows the count without its sign.
    EXPECT_EQ(e.m_strShares, "1000");
    EXPECT_EQ(e.m_nTaxChoice, CTradeEntry::TAX_NONE);

    // The dialog shows a sell with "申告" chosen; nothing else changed: nothing is stored.
    e.m_nTaxChoice = CTradeEntry::TAX_DECLARED;
    // Makes the current fields the baseline for later changes. Without it the tax mode just chosen
    // would count as a user edit and COL_TAX would be set.
    e.MarkShown();
    STradeRecord out;
    std::string error;
    unsigned columns = ~0u;
    ASSERT_TRUE(e.Check(out, error, &columns)) << error;
    EXPECT_EQ(columns, 0u);
    // An empty mask is a valid update that succeeds and writes nothing, so the tax column stays
    // NULL although the entry holds a mode.
    ASSERT_TRUE(store.Update(out, columns));
    EXPECT_DOUBLE_EQ(stored("price").AsDouble(), 100.05);
    EXPECT_EQ(stored("tax").IsNull(), true);

    // Only the date changed: only the date is stored.
    e.m_strDate = "2024/01/12";
    ASSERT_TRUE(e.Check(out, error, &columns)) << error;
    EXPECT_EQ(columns, unsigned(STradeRecord::COL_DATE));
    ASSERT_TRUE(store.Update(out, columns));
    EXPECT_EQ(CDateTime(stored("date").AsDouble()).Format("%Y/%m/%d"), "2024/01/12");
    EXPECT_DOUBLE_EQ(stored("price").AsDouble(), 100.05);
    EXPECT_DOUBLE_EQ(stored("coefficient1").AsDouble(), 120);
    EXPECT_DOUBLE_EQ(stored("coefficient2").AsDouble(), 100.5);
    EXPECT_EQ(stored("unit").AsInt64(), -1000);

    // A field the user edits follows the entry rules.
    e.m_strCTax = "120";
    EXPECT_FALSE(e.Check(out, error, &columns));
    EXPECT_EQ(error, "消費税率は0から100までの数値を入力して下さい。");
    e.m_strCTax = "10";   // back to what it showed: kept as stored
    e.m_strPrice = "100.1";
    e.m_nBuySell = CTradeEntry::BUY;
    ASSERT_TRUE(e.Check(out, error, &columns)) << error;
    // The date is still in the mask although it was stored above: changes are measured from
    // MarkShown, and Update does not move that baseline. The new kind brings in the unit and tax
    // columns.
    EXPECT_EQ(columns, unsigned(STradeRecord::COL_DATE | STradeRecord::COL_PRICE | STradeRecord::COL_UNIT |
                                STradeRecord::COL_KIND | STradeRecord::COL_TAX));
    ASSERT_TRUE(store.Update(out, columns));
    EXPECT_DOUBLE_EQ(stored("price").AsDouble(), 100.1);
    EXPECT_EQ(stored("unit").AsInt64(), 1000);
    EXPECT_EQ(stored("kind").AsString(), "買");
    EXPECT_DOUBLE_EQ(stored("coefficient1").AsDouble(), 120);
}

// A stored trade opened for editing shows its amount, fee and consumption tax, the same yen as
// the list; an amount keeps its fraction.
TEST_F(TradeEntryDbTest, AStoredTradeShowsItsAmountFeeAndTax)
{
    const int64_t index = Trade("1301", "2024/01/10", STradeRecord::kBuy, 200, 100.05, 0, "極洋", 0.5, 0, 10);
    const std::optional<STradeRecord> r = CTradeStore(Db()).Load(static_cast<int32_t>(index));
    ASSERT_TRUE(r);
    CTradeEntry e;
    e.SetTrade(*r);
    CTradeEntry::SShown shown = e.Recalc();
    EXPECT_EQ(shown.amount, "20,010");
    EXPECT_EQ(shown.fee, "100");   // 20,010 x 0.5 % = 100.05
    EXPECT_EQ(shown.ctax, "10");
    const STradeMoney listed = r->Money();
    // Money gives a buy's amount as negative, while the entry shows its size only: 200 x 100.05 =
    // 20,010. The fee and its tax have the same sign in both.
    EXPECT_EQ(listed.amount, -20010);
    EXPECT_EQ(shown.fee, CZembraxAppCore::AddComma64(listed.fee));
    EXPECT_EQ(shown.ctax, CZembraxAppCore::AddComma64(listed.ctax));

    e.m_strPrice = "523.35";
    e.m_strShares = "3";
    e.m_strCoef1 = "-0.1";   // no range: a rebate gives a fee below 0
    shown = e.Recalc();
    EXPECT_EQ(shown.amount, "1,570.05");
    // Fractions are cut toward zero, so -1.57 becomes -1 and not -2.
    EXPECT_EQ(shown.fee, "-1");   // 1,570 x -0.1 % = -1.57
    // 10 % of -1 is -0.1, which is cut to 0 and shown without a minus sign.
    EXPECT_EQ(shown.ctax, "0");
}

// A price stored as text is shown as it is, stays as it is through an edit of another field and
// a copy to another table, and is replaced only by a price the user types.
TEST_F(TradeEntryDbTest, APriceStoredAsTextIsShownAndKeptUntilEdited)
{
    const int64_t index = Trade("1301", "2024/01/10", STradeRecord::kBuy, 1000, 100, 0, "極洋");
    // The engine keeps text in a price column as text. No WHERE is needed, as the table holds one
    // trade.
    Db().Execute("UPDATE history SET price = 'abc'");
    CTradeStore store(Db());
    const std::optional<STradeRecord> r = store.Load(static_cast<int32_t>(index));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->IsPriceUnreadable());
    CTradeEntry e;
    e.SetTrade(*r);
    EXPECT_EQ(e.m_strPrice, "abc");
    // Only the shares change, so the unreadable price is neither checked nor put in the mask.
    e.m_strShares = "2000";
    STradeRecord out;
    std::string error;
    unsigned columns = 0;
    ASSERT_TRUE(e.Check(out, error, &columns)) << error;
    ASSERT_TRUE(store.Update(out, columns));
    ASSERT_TRUE(store.CopyToTable({static_cast<int32_t>(index)}, 1).Ok());
    // Two rows, the trade and its copy, both still text: neither the update nor the copy turned
    // the price into a number.
    EXPECT_EQ(Db().QueryValue("SELECT count(*) FROM history WHERE typeof(price) = 'text' AND price = 'abc'").AsInt64(),
              2);
    // 2000 + 2000: the copy was made after the update and so carries the new share count.
    EXPECT_EQ(Db().QueryValue("SELECT sum(unit) FROM history").AsInt64(), 4000);

    // Different text from what was shown makes this an edit, and the price rule then refuses it;
    // the stored abc passed only because it was untouched.
    e.m_strPrice = "abd";
    EXPECT_FALSE(e.Check(out, error, &columns));
    e.m_strPrice = "95.5";
    ASSERT_TRUE(e.Check(out, error, &columns)) << error;
    ASSERT_TRUE(store.Update(out, columns));
    EXPECT_DOUBLE_EQ(store.Load(static_cast<int32_t>(index))->price, 95.5);
    EXPECT_FALSE(store.Load(static_cast<int32_t>(index))->IsPriceUnreadable());
}
