// The rows of the trade list: one per trade and open position with its money worked out, the
// period filter, the order of each view, a subtotal after every group and the summary rows at
// the top ("未確定分", "収入金額計", "取得費,手数料 計", "合計"). Rows keep the stored values they
// came from; the texts are what the list shows and what the file writers write.
#pragma once

#include "trade/model/TradeRecord.h"

#include <array>
#include <string>
#include <vector>

struct STradeListOptions {
    enum { VIEW_STOCK = 0, VIEW_MONTH = 1, VIEW_DAY = 2 };
    int nView = VIEW_STOCK;
    bool bGivenPeriod = false;
    CDateTime start = CDateTime::Invalid();
    bool bBulk = false;      // trade rows only
    bool bOldFormat = false; // net amounts and positive costs
};

struct STradeListRow {
    static constexpr int kColumns = 15;
    // Put before a stored value that the entry dialog would refuse or that is no number (listed
    // as it is stored). Only the list shows it: the file output writes the value alone.
    static constexpr const char* kMark = "※";
    // Shown in place of an amount or sum beyond 64 bits.
    static constexpr const char* kOverflow = "桁あふれ";
    enum EKind { TRADE, OPEN, SUBTOTAL, SUMMARY };

    EKind kind = TRADE;
    std::array<std::string, kColumns> cells;
    STradeRecord record; // TRADE and OPEN rows

    // The trade behind a row, 0 for open positions and total rows.
    int32_t TradeIndex() const { return kind == TRADE ? record.index : 0; }
};

class CTradeListModel {
public:
    static const std::array<const char*, STradeListRow::kColumns>& Headers();
    // Column kinds for the file writers: 1 and 2 numeric, 0 text.
    static const std::vector<int>& ColumnKinds();

    // Keeps, per stock (a run of rows with one code), its first row and the rows dated on or after
    // the start day; an older row only while the stock's running share sum is not zero, so an
    // earlier round trip that was already closed stays out.
    static std::vector<STradeRecord> PeriodFilter(const std::vector<STradeRecord>& rows, const CDateTime& start);
    static constexpr const char* kOverflowWarning =
        "金額が大きすぎて計算できない取引または合計があります。(「桁あふれ」と表示しています)";

    // Every row of the list for the portfolio rows in their stored order. pWarning gets
    // kOverflowWarning when an amount or a sum was refused, else empty.
    static std::vector<STradeListRow> Build(const std::vector<STradeRecord>& portfolio, const STradeListOptions& opt,
                                            std::string* pWarning = nullptr);

private:
    static void SortForView(std::vector<STradeRecord>& rows, int nView);
    static STradeListRow MakeRow(const STradeRecord& r, bool bOldFormat);
    static void AddTotals(std::vector<STradeListRow>& rows, const STradeListOptions& opt);
};
