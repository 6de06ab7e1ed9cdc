// Exact money of a trade row: the amounts, fees and taxes of the list's two formats, the
// floating-point traps that whole-number arithmetic avoids, and the typed-number reader.
#include "app/model/ZembraxAppCore.h"
#include "trade/model/TradeEntry.h"
#include "trade/model/TradeMoney.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks trade money against hand-worked whole amounts held in one shared table. A row gives a
// stored trade and the columns expected from it in the plain and old formats. One test feeds the
// rows straight to the calculation; another passes them through the entry dialog's check and
// compares the dialog's texts with the stored trade's amounts. The remaining tests cover the
// largest inputs and the conversion between typed text and scaled integers, for which no table row
// is needed.
struct SMoneyCase {
    const char* what;
    double price;
    int shares; // signed: a sell negative
    // c1 is a percentage of the amount, c2 a fixed sum added to it, and rate a percentage of the
    // resulting fee: 0.1 % of 100,000 plus 100 is 200, and 5 % of that is 10.
    double c1, c2, rate;
    const char* tax;
    // Plain keeps the gross amount in profit and shows charges as negatives; old nets them into
    // profit and shows them as positives. The withheld sale gives 523,000 and -5,491 in plain, but
    // 517,509 and 5,491 in old.
    STradeMoney::SColumns plain, old;
    bool bIncomeTax;
};

const SMoneyCase kMoneyCases[] = {
    {"buy 100 @ 1,000, 0.1 % + 100, rate 5", 1000, 100, 0.1, 100, 5, "", {-100000, -200, -10, 0},
     {-100210, 200, 10, 0}, false},
    {"sell 1,000 @ 523 withheld", 523, -1000, 0, 0, 0, "源泉", {523000, 0, 0, -5491}, {517509, 0, 0, 5491}, true},
    {"sell 1,000 @ 523.3 (a double gives 523,299)", 523.3, -1000, 0, 0, 0, "申告", {523300, 0, 0, 0},
     {523300, 0, 0, 0}, false},
    {"buy 1,000 @ 523.3", 523.3, 1000, 0, 0, 0, "", {-523300, 0, 0, 0}, {-523300, 0, 0, 0}, false},
    {"0.29 % of 100,000 (a double gives 289)", 1000, 100, 0.29, 0, 0, "", {-100000, -290, 0, 0},
     {-100290, 290, 0, 0}, false},
    {"fee tax truncated: 8 % of 1,259", 1259, 1000, 0.1, 0, 8, "", {-1259000, -1259, -100, 0},
     {-1260359, 1259, 100, 0}, false},
    {"open position of 300 at 2,500.5", 2500.5, -300, 0, 0, 0, "", {750150, 0, 0, 0}, {750150, 0, 0, 0}, false},
};

} // namespace

TEST(TradeMoney, ListColumnsInBothFormats)
{
    for (const SMoneyCase& c : kMoneyCases) {
        SCOPED_TRACE(c.what);
        const STradeMoney m = CTradeMoney::FromStored(c.price, c.shares, c.c1, c.c2, c.rate, c.tax);
        const auto plain = m.Columns(false);
        const auto old = m.Columns(true);
        EXPECT_EQ(plain.profit, c.plain.profit);
        EXPECT_EQ(plain.fee, c.plain.fee);
        EXPECT_EQ(plain.ctax, c.plain.ctax);
        EXPECT_EQ(plain.incomeTax, c.plain.incomeTax);
        EXPECT_EQ(old.profit, c.old.profit);
        EXPECT_EQ(old.fee, c.old.fee);
        EXPECT_EQ(old.ctax, c.old.ctax);
        EXPECT_EQ(old.incomeTax, c.old.incomeTax);
        EXPECT_EQ(m.bIncomeTax, c.bIncomeTax);
    }
}

// The entry dialog shows what the list will show for the trade it stores.
TEST(TradeMoney, EntryAndListAgree)
{
    for (const SMoneyCase& c : kMoneyCases) {
        if (c.shares < 0 && std::string(c.tax).empty())
            continue; // open positions are never entered
        SCOPED_TRACE(c.what);
        CTradeEntry entry;
        STradeRecord r;
        r.price = c.price;
        r.unit = c.shares;
        r.kind = c.shares < 0 ? STradeRecord::kSell : STradeRecord::kBuy;
        r.coefficient1 = c.c1;
        r.coefficient2 = c.c2;
        r.ctaxratio = c.rate;
        r.tax = c.tax;
        r.date = CDateTime(2024, 5, 1);
        r.code = "1301";
        entry.SetTrade(r);
        STradeRecord stored;
        std::string error;
        // Check fills the record used below, so a refusal has to end the test here.
        ASSERT_TRUE(entry.Check(stored, error)) << error;
        const STradeMoney listed = stored.Money();
        // The dialog's texts come from the entry itself, not from the stored record, so the two
        // paths are really compared.
        const CTradeEntry::SShown shown = entry.Recalc();
        EXPECT_EQ(shown.fee, CZembraxAppCore::AddComma64(listed.fee));
        EXPECT_EQ(shown.ctax, CZembraxAppCore::AddComma64(listed.ctax));
        EXPECT_EQ(listed.Columns(false).profit, c.plain.profit);
        EXPECT_EQ(listed.Columns(true).profit, c.old.profit);
    }
}

TEST(TradeMoney, ExtremeInputsStayInRange)
{
    // The largest accepted price, shares and rate: the 128-bit products keep every value exact.
    const STradeMoney m = CTradeMoney::FromStored(1e9, 100000000, 100, 10000000, 100, "源泉");
    EXPECT_FALSE(m.bOverflow);
    // 1e9 times 1e8 is 1e17, which fits in 64 bits, but multiplying that by a rate of 100 before
    // dividing gives 1e19, which does not.
    EXPECT_EQ(m.amount, -100000000000000000LL);
    EXPECT_EQ(m.fee, 100000000000000000LL + 10000000);
    EXPECT_EQ(m.ctax, m.fee);
    // 1.05 % of 1e17, the same rate that takes 5,491 from 523,000 once 5,491.5 is truncated.
    EXPECT_EQ(m.incomeTax, 1050000000000000LL);
}

TEST(TradeMoney, TypedNumbers)
{
    struct {
        const char* text;
        int decimals;
        bool ok;
        // The value times ten to the power of decimals: "0.29" with 4 gives 2900. Surplus digits
        // are refused, not rounded, as "523.35" with 1 shows.
        int64_t units;
    } const cases[] = {
        {"523.3", 1, true, 5233},   {"523.35", 1, false, 0}, {"1,000", 1, true, 10000}, {"1,000,000", 0, true, 1000000},
        {"0.29", 4, true, 2900},    {"0.00001", 4, false, 0}, {"-5", 1, true, -50},     {"", 1, false, 0},
        {"abc", 1, false, 0},       {"1.", 1, false, 0},     {".5", 1, false, 0},       {",100", 0, false, 0},
        {"1,,000", 0, false, 0},    {"1e3", 0, false, 0},    {"9999999999999999", 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t units = 0;
        EXPECT_EQ(CTradeMoney::ParseUnits(c.text, c.decimals, units), c.ok);
        if (c.ok) {
            EXPECT_EQ(units, c.units);
        }
    }
    // Commas are read more loosely here than strict thousands grouping: "1,00" is 100, yet a comma
    // after the decimal point is refused.
    const struct {
        const char* text;
        bool ok;
        double value;
    } numbers[] = {
        {"100.05", true, 100.05}, {"1,000,000.125", true, 1000000.125}, {"-0.1", true, -0.1}, {"0", true, 0},
        {"1.", false, 0},         {".5", false, 0},                     {"1,00", true, 100},  {"1.2.3", false, 0},
        {"1e3", false, 0},        {"", false, 0},                       {"1.0,5", false, 0},  {"abc", false, 0},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.text);
        // Starts at -1 so that the accepted "0" cannot pass with the output left unwritten.
        double value = -1;
        EXPECT_EQ(CTradeMoney::ParseNumber(n.text, value), n.ok);
        if (n.ok) {
            EXPECT_EQ(value, n.value);
        }
    }
    EXPECT_EQ(CTradeMoney::FormatGross(100.05, 200), "20,010");
    EXPECT_EQ(CTradeMoney::FormatGross(0.001, 3), "0.003");
    EXPECT_EQ(CTradeMoney::FormatUnits(5233, 1, true), "523.3");
    // A zero fraction is dropped together with its point.
    EXPECT_EQ(CTradeMoney::FormatUnits(12345670, 1, true), "1,234,567");
    // The sign must survive although the whole part is zero.
    EXPECT_EQ(CTradeMoney::FormatUnits(-5, 1, true), "-0.5");
    EXPECT_EQ(CTradeMoney::FormatUnits(2900, 4, false), "0.29");
}
