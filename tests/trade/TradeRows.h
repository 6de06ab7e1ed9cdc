// Records one trade of the tests in table history (a sell given with positive shares).
#pragma once

#include "trade/model/TradeStore.h"

#include <string>

inline int64_t AddTrade(CDaoDatabase& db, const std::string& code, const std::string& date, const char* kind,
                        int shares, double price, int table = 0, const std::string& name = "", double c1 = 0,
                        double c2 = 0, double rate = 0, const std::string& tax = "")
{
    STradeRecord r;
    r.code = code;
    r.name = name;
    r.date = CDateTime::Parse(date);
    r.kind = kind;
    r.unit = std::string(kind) == STradeRecord::kSell ? -shares : shares;
    r.price = price;
    r.group = table;
    r.coefficient1 = c1;
    r.coefficient2 = c2;
    r.ctaxratio = rate;
    r.tax = tax;
    return CTradeStore(db).Add(r);
}
