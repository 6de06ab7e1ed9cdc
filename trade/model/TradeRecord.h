// One row of the trade list as stored: a trade of table history, or an open position that the
// portfolio views make (index 0, kind "未", valued at the stock's latest close).
#pragma once

#include "platform/DateTime.h"
#include "trade/model/TradeMoney.h"

#include <cstdint>
#include <optional>
#include <string>

class CJetStatement;

struct STradeRecord {
    static constexpr const char* kBuy = "買";
    static constexpr const char* kSell = "売";
    static constexpr const char* kOpen = "未";

    // The columns of a trade, for storing only some of them.
    enum EColumn : unsigned {
        COL_DATE = 1u << 0, COL_CODE = 1u << 1, COL_NAME = 1u << 2, COL_PRICE = 1u << 3, COL_UNIT = 1u << 4,
        COL_KIND = 1u << 5, COL_COEF1 = 1u << 6, COL_COEF2 = 1u << 7, COL_TAX = 1u << 8, COL_CTAX = 1u << 9,
        COL_GROUP = 1u << 10, COL_ALL = (1u << 11) - 1
    };

    int32_t index = 0;      // 0 for an open position
    int32_t flg = 0;        // 0: the stock has an open position, 1: it has none
    CDateTime date = CDateTime::Invalid();
    std::string code;
    std::string name;
    double price = 0;       // a missing close reads as 0
    std::optional<std::string> priceText; // a stored price that is no number, as stored; price is then 0
    int32_t unit = 0;       // signed shares: a sell is negative
    std::string kind;
    double coefficient1 = 0;
    double coefficient2 = 0;
    std::string tax;
    double ctaxratio = 0;
    int group = 0;

    bool IsOpenPosition() const { return kind == kOpen; }
    bool IsPriceUnreadable() const { return priceText.has_value(); }
    // Columns 0-10 of a row in the order index, date, code, name, price, unit, kind,
    // coefficient1, coefficient2, tax, ctaxratio (a Null date invalid, a Null price 0, a price
    // that is text kept in priceText).
    static STradeRecord FromRow(const CJetStatement& st);

    STradeMoney Money() const
    {
        return CTradeMoney::FromStored(price, unit, coefficient1, coefficient2, ctaxratio, tax);
    }
};
