/*
 * Turns stored portfolio rows into finished list rows, cell texts included. Build drives it: the
 * period filter runs on the stored order, open positions are dropped for a bulk list, the rest is
 * sorted for the view and each record becomes a row. Totals come last, because a subtotal is
 * closed wherever the group key changes and so relies on the sorted order. Sums are added in 128
 * bits from the records, not from the texts, and a thread-local flag tells Build whether an amount
 * or sum was refused.
 */
#include "trade/model/TradeListModel.h"

#include "app/model/ZembraxAppCore.h"
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

using Int128 = __int128;

std::string Comma(int64_t v) { return CZembraxAppCore::AddComma64(v); }

// A sum that may have left the 64 bits every amount of the list is shown in: such a sum is
// refused ("桁あふれ") and the list says so once, instead of showing a wrapped number.
struct SMoneySum {
    // A trade whose money overflowed comes in as zeros, so v means nothing once bOverflow is set;
    // the flag survives addition and negation.
    Int128 v = 0;
    bool bOverflow = false;
    SMoneySum& operator+=(const SMoneySum& o)
    {
        v += o.v;
        bOverflow = bOverflow || o.bOverflow;
        return *this;
    }
    SMoneySum operator+(const SMoneySum& o) const { return SMoneySum(*this) += o; }
    SMoneySum operator-() const { return {-v, bOverflow}; }
};

SMoneySum Money(int64_t v, bool bOverflow) { return {v, bOverflow}; }

thread_local bool g_bListOverflow = false;   // set by Text while one list is built

std::string Text(const SMoneySum& s)
{
    if (s.bOverflow || s.v < std::numeric_limits<int64_t>::min() || s.v > std::numeric_limits<int64_t>::max()) {
        g_bListOverflow = true;
        return STradeListRow::kOverflow;
    }
    return Comma(static_cast<int64_t>(s.v));
}

// "%g" in the C locale, whatever the user's numeric locale says.
std::string FormatG(double v)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return std::string(buf, res.ptr);
}

std::string Int(int64_t v) { return std::to_string(v); }

int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

// A stored value the entry dialog would refuse is listed as it is, marked.
std::string Marked(const std::string& text, bool bMark) { return bMark ? STradeListRow::kMark + text : text; }

// Whole days are compared, so the time of day does not matter; an invalid date counts as earlier
// than the start.
bool SameDayOrLater(const CDateTime& date, const CDateTime& start)
{
    return date.IsValid() && std::floor(date.GetDate()) >= std::floor(start.GetDate());
}

struct SSums {
    int64_t count = 0;
    SMoneySum profit, fee, ctax, incomeTax;
    void Add(const STradeListRow& row, const STradeMoney& money, const STradeMoney::SColumns& c)
    {
        profit += Money(c.profit, money.bOverflow);
        fee += Money(c.fee, money.bOverflow);
        ctax += Money(c.ctax, money.bOverflow);
        incomeTax += Money(c.incomeTax, money.bOverflow);
        // Open positions add their money to the sums but are not counted as trades.
        count += row.kind == STradeListRow::TRADE ? 1 : 0;
    }
    SMoneySum Costs() const { return fee + ctax + incomeTax; }
    // The old format's sums of a subtotal or the total row: net amount and each cost.
    void WriteOld(STradeListRow& row) const
    {
        row.cells[6] = Text(profit);
        row.cells[7] = Text(fee);
        row.cells[9] = Text(ctax);
        row.cells[10] = Text(incomeTax);
    }
};

STradeListRow SubtotalRow(const SSums& s, bool bOld)
{
    STradeListRow row;
    row.kind = STradeListRow::SUBTOTAL;
    row.cells[1] = "売買回数";
    row.cells[2] = Int(s.count);
    row.cells[5] = "小計";
    if (bOld) {
        s.WriteOld(row);
    } else {
        // In the default format the costs are already negative, so adding them gives the net:
        // 100,000 with costs of -319 lists 99,681 and (-319). The old format's profit is net from
        // the start.
        row.cells[6] = Text(s.profit + s.Costs());
        row.cells[7] = "(" + Text(s.Costs()) + ")";
    }
    return row;
}

STradeListRow SummaryRow(const char* pszTitle)
{
    STradeListRow row;
    row.kind = STradeListRow::SUMMARY;
    row.cells[1] = pszTitle;
    return row;
}

// The key only has to differ from that of the neighbouring group, as rows arrive sorted. By month
// it is the YYYY/MM part of the date cell; the a or b after it splits open positions from trades
// of the same day or month.
std::string GroupKey(const STradeListRow& row, int nView)
{
    if (nView == STradeListOptions::VIEW_STOCK)
        return row.cells[2];
    const std::string day = nView == STradeListOptions::VIEW_MONTH ? row.cells[0].substr(0, 7) : row.cells[0];
    return day + (row.kind == STradeListRow::OPEN ? "a" : "b");
}

} // namespace

const std::array<const char*, STradeListRow::kColumns>& CTradeListModel::Headers()
{
    static const std::array<const char*, STradeListRow::kColumns> headers = {
        "日付", "銘柄", "ｺｰﾄﾞ", "株価", "株数", "取引", "収支", "手数料", "消費税率", "消費税", "所得税", "源／申",
        "係数1", "係数2", "INDEX"};
    return headers;
}

const std::vector<int>& CTradeListModel::ColumnKinds()
{
    // Entry for entry in the order of Headers and of the cells filled by MakeRow. A non-zero kind
    // also makes CTradeListText take the mark off the cell, so a column that can be marked needs
    // one.
    static const std::vector<int> kinds = {0, 0, 0, 1, 1, 0, 1, 1, 2, 1, 1, 0, 2, 1, 1};
    return kinds;
}

std::vector<STradeRecord> CTradeListModel::PeriodFilter(const std::vector<STradeRecord>& rows, const CDateTime& start)
{
    std::vector<STradeRecord> kept;
    int64_t sum = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const STradeRecord& r = rows[i];
        const bool first = i == 0 || rows[i - 1].code != r.code;
        if (first)
            sum = 0;
        // A skipped row does not enter the sum. With older rows of +100, -100, +200 and -200, the
        // first is kept as the stock's first, the second because the sum is 100, and the last two
        // are skipped with the sum at 0.
        if (!first && !SameDayOrLater(r.date, start) && sum == 0)
            continue;
        sum += r.unit;
        kept.push_back(r);
    }
    return kept;
}

void CTradeListModel::SortForView(std::vector<STradeRecord>& rows, int nView)
{
    const bool byStock = nView == STradeListOptions::VIEW_STOCK;
    // Days run newest first, inside flg and code for the stock view. The sort is stable, so
    // records equal in all keys keep their stored order.
    std::stable_sort(rows.begin(), rows.end(), [byStock](const STradeRecord& a, const STradeRecord& b) {
        if (byStock && a.flg != b.flg)
            return a.flg < b.flg;
        if (byStock && a.code != b.code)
            return a.code < b.code;
        // Undated records get one day far in the past, which puts them after the dated ones.
        const double da = a.date.IsValid() ? std::floor(a.date.GetDate()) : -1e9;
        const double db = b.date.IsValid() ? std::floor(b.date.GetDate()) : -1e9;
        if (da != db)
            return da > db;
        // Open positions (dated today) come before the day's trades, so they form one group.
        if (a.IsOpenPosition() != b.IsOpenPosition())
            return a.IsOpenPosition();
        if (a.kind != b.kind)
            return a.kind > b.kind;
        if (!byStock && a.code != b.code)
            return a.code < b.code;
        return a.index > b.index;
    });
}

STradeListRow CTradeListModel::MakeRow(const STradeRecord& r, bool bOldFormat)
{
    STradeListRow row;
    row.kind = r.IsOpenPosition() ? STradeListRow::OPEN : STradeListRow::TRADE;
    row.record = r;
    const STradeMoney money = r.Money();
    const STradeMoney::SColumns c = money.Columns(bOldFormat);
    // An open position's price is the latest close, not an entered value.
    const bool bTrade = row.kind == STradeListRow::TRADE;
    // After an overflow the columns are all 0; passing the flag along makes Text show the overflow
    // text instead of a false 0.
    const auto money64 = [&money](int64_t v) { return Text(Money(v, money.bOverflow)); };
    auto& t = row.cells;
    t[0] = r.date.Format("%Y/%m/%d");
    t[1] = r.name;
    t[2] = r.code;
    // A price that is no number is listed as stored and marked (its money is worked out as for a
    // missing price); never as 0.
    t[3] = r.priceText ? Marked(*r.priceText, true)
                       : Marked(CTradeMoney::FormatStored(r.price), bTrade && !CTradeMoney::IsEntryPrice(r.price));
    t[4] = Marked(Comma(Abs(r.unit)), bTrade && !CTradeMoney::IsEntryShares(r.unit));
    t[5] = r.kind;
    t[6] = money64(c.profit);
    // Coefficient 1 (the fee rate) takes any number; only a fixed fee can be one the entry refuses.
    t[7] = Marked(money64(c.fee), bTrade && !CTradeMoney::IsEntryFixedFee(r.coefficient2));
    t[8] = Marked(FormatG(r.ctaxratio), bTrade && !CTradeMoney::IsEntryRate(r.ctaxratio));
    t[9] = money64(c.ctax);
    // A trade the tax does not apply to has an empty cell; one whose tax comes to nothing shows 0.
    t[10] = money.bIncomeTax ? money64(c.incomeTax) : std::string();
    t[11] = r.tax;
    t[12] = FormatG(r.coefficient1);
    t[13] = Int(std::isfinite(r.coefficient2) ? static_cast<int64_t>(std::trunc(r.coefficient2)) : 0);
    t[14] = Int(r.IsOpenPosition() ? 0 : r.index);
    return row;
}

std::vector<STradeListRow> CTradeListModel::Build(const std::vector<STradeRecord>& portfolio, const STradeListOptions& opt,
                                                  std::string* pWarning)
{
    g_bListOverflow = false;
    // Must come before the sort: the running share sums need the stored order.
    std::vector<STradeRecord> records = opt.bGivenPeriod ? PeriodFilter(portfolio, opt.start) : portfolio;
    // Done after the filter, so open positions have still counted in its share sums.
    if (opt.bBulk)
        std::erase_if(records, [](const STradeRecord& r) { return r.IsOpenPosition(); });
    SortForView(records, opt.nView);
    std::vector<STradeListRow> rows;
    rows.reserve(records.size() * 2 + 4);
    for (const STradeRecord& r : records)
        rows.push_back(MakeRow(r, opt.bOldFormat));
    // AddTotals writes a subtotal even without rows, so an empty list must not reach it.
    if (!opt.bBulk && !rows.empty())
        AddTotals(rows, opt);
    // Read only now, since a sum can overflow where every single trade fits.
    if (pWarning)
        *pWarning = g_bListOverflow ? kOverflowWarning : "";
    return rows;
}

void CTradeListModel::AddTotals(std::vector<STradeListRow>& rows, const STradeListOptions& opt)
{
    std::vector<STradeListRow> out;
    out.reserve(rows.size() * 2 + 4);
    SSums group, all;
    int64_t boughtShares = 0, soldShares = 0, openCount = 0;
    SMoneySum boughtAmount, soldAmount, openValue;
    std::string prevKey;
    for (STradeListRow& row : rows) {
        const std::string key = GroupKey(row, opt.nView);
        // The row belongs to a new group, so the old one is closed first. Before the first row
        // there is none to close.
        if (!prevKey.empty() && key != prevKey) {
            out.push_back(SubtotalRow(group, opt.bOldFormat));
            group = SSums();
        }
        prevKey = key;
        const STradeMoney money = row.record.Money();
        const STradeMoney::SColumns c = money.Columns(opt.bOldFormat);
        group.Add(row, money, c);
        all.Add(row, money, c);
        const int64_t shares = Abs(row.record.unit);
        if (row.record.kind == STradeRecord::kBuy) {
            boughtShares += shares;
            // A buy's amount is negative, so it is negated to collect what was paid: 100 shares at
            // 500 give -50,000 and add 50,000. The cost row turns the sign back.
            boughtAmount += -Money(money.amount, money.bOverflow);
        } else if (row.record.kind == STradeRecord::kSell) {
            soldShares += shares;
            soldAmount += Money(money.amount, money.bOverflow);
        } else {
            openValue += Money(c.profit, money.bOverflow);
            ++openCount;
        }
        // Moving may empty the row, so this has to be its last use in the loop.
        out.push_back(std::move(row));
    }
    // No key change follows the last group, so it is closed here.
    out.push_back(SubtotalRow(group, opt.bOldFormat));

    std::vector<STradeListRow> top;
    STradeListRow total = SummaryRow("全売買回数");
    total.cells[2] = Int(all.count);
    total.cells[5] = "合計";
    if (opt.bOldFormat) {
        all.WriteOld(total);
    } else {
        total.cells[6] = Text(all.profit + all.Costs());
        if (openCount > 0) {
            STradeListRow open = SummaryRow("未確定分");
            open.cells[0] = " ";
            // What was bought but not sold, over all listed stocks: 300 bought and 200 sold list
            // 100.
            open.cells[4] = Comma(Abs(boughtShares - soldShares));
            open.cells[6] = Text(openValue);
            top.push_back(std::move(open));
        }
        STradeListRow income = SummaryRow("収入金額計");
        income.cells[4] = Comma(soldShares);
        income.cells[6] = Text(soldAmount);
        top.push_back(std::move(income));
        STradeListRow cost = SummaryRow("取得費,手数料 計");
        cost.cells[4] = Comma(boughtShares);
        cost.cells[6] = Text(-boughtAmount);
        cost.cells[7] = Text(all.Costs());
        top.push_back(std::move(cost));
    }
    top.push_back(std::move(total));
    top.insert(top.end(), std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
    rows = std::move(top);
}
