// A program folder with a started main database (every trade-table column present), a few
// stocks in table code, and helpers to record trades.
#pragma once

#include "db/MainDbFixture.h"
#include "TradeRows.h"

#include <string>

class TradeFixture : public MainDbFixture {
protected:
    void SetUp() override
    {
        Start();
        Db().Execute("INSERT INTO code (code, name, valend) VALUES ('1301', '極洋', 3000), ('7203', 'トヨタ', 2500.5)");
    }

    // A trade of table `table` (a sell given with positive shares).
    int64_t Trade(const std::string& code, const std::string& date, const char* kind, int shares, double price,
                  int table = 0, const std::string& name = "", double c1 = 0, double c2 = 0, double rate = 0,
                  const std::string& tax = "")
    {
        return AddTrade(Db(), code, date, kind, shares, price, table, name, c1, c2, rate, tax);
    }
};
