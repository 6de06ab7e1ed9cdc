// One row of the trade list as stored: a trade of table history, or an open position that the
// portfolio views make (index 0, kind "未", valued at the stock's latest close).
#pragma once

#include "platform/DateTime.h"
#include "trade/model/TradeMoney.h"

#include <cstdint>
#include <string>

class CJetStatement;

struct STradeRecord {
    static constexpr const char* kBuy = "買";
    static constexpr const char* kSell = "売";
    static constexpr const char* kOpen = "未";

    int32_t index = 0;      // 0 for an open position
    int32_t flg = 0;        // 0: the stock has an open position, 1: it has none
    CDateTime date = CDateTime::Invalid();
    std::string code;
    std::string name;
    double price = 0;       // a missing close reads as 0
    int32_t unit = 0;       // signed shares: a sell is negative
    std::string kind;
    double coefficient1 = 0;
    double coefficient2 = 0;
    std::string tax;
    double ctaxratio = 0;
    int group = 0;

    bool IsOpenPosition() const { return kind == kOpen; }
    // Columns 0-10 of a row in the order index, date, code, name, price, unit, kind,
    // coefficient1, coefficient2, tax, ctaxratio (a Null date invalid, a Null price 0).
    static STradeRecord FromRow(const CJetStatement& st);

    STradeMoney Money() const
    {
        return CTradeMoney::FromStored(price, unit, coefficient1, coefficient2, ctaxratio, tax);
    }
};
