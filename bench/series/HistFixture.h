// The generated market of the benchmarks: a stock's daily bars backward from 2026/12/11 with
// a split every 1,500 bars, written through prepared statements of its history file and of
// the main database's split table.
#pragma once

#include <string>

#include "platform/DateTime.h"
#include "platform/jet/JetStatement.h"

// Weekdays backward from 2026/12/11: `count` bars of `code`, with a split every 1,500 bars.
inline void AddStock(CJetStatement& insertBar, CJetStatement& insertSplit, const std::string& code,
                     int count) {
    double day = CDateTime(2026, 12, 11).GetDate();
    double price = 1000;
    for (int i = 0; i < count; --day) {
        const int weekday = int((long(day) + 6) % 7) + 1;  // day 0 was a Saturday
        if (weekday == 1 || weekday == 7) continue;
        price *= (i % 7 < 4) ? 1.001 : 0.999;
        insertBar.Bind(1, code);
        insertBar.Bind(2, CJetValue::Date(day));
        insertBar.Bind(3, price);
        insertBar.Bind(4, price - 1);
        insertBar.Bind(5, price + 3);
        insertBar.Bind(6, price - 4);
        insertBar.Bind(7, int64_t(100000 + i));
        insertBar.Execute();
        insertBar.Reset();
        if (i % 1500 == 1499) {
            insertSplit.Bind(1, code);
            insertSplit.Bind(2, CJetValue::Date(day));
            insertSplit.Bind(3, 1.0);
            insertSplit.Bind(4, 2.0);
            insertSplit.Execute();
            insertSplit.Reset();
        }
        ++i;
    }
}

