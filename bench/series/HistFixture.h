// The generated market of the benchmarks: a stock's daily bars backward from 2026/12/11 with
// a split every 1,500 bars, written through prepared statements of its history file and of
// the main database's split table; and a whole market of such stocks in table code.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/model/ZembraxAppCore.h"
#include "db/hist/HistDB.h"
#include "platform/DateTime.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetStatement.h"
#include "platform/jet/JetTransaction.h"

// Weekdays backward from 2026/12/11: `count` bars of `code`, with a split every 1,500 bars.
// Each stock has its own price level, step and share of rising days (2 to 5 of 7), so that
// indicators and rates of change differ from stock to stock and a range lists some of them.
inline void AddStock(CJetStatement& insertBar, CJetStatement& insertSplit, const std::string& code,
                     int count) {
    unsigned seed = 0;
    for (const char c : code) seed = seed * 31 + static_cast<unsigned char>(c);
    const int rising = 2 + int(seed % 4);
    const double step = 0.001 * (1 + seed / 4 % 5);
    double day = CDateTime(2026, 12, 11).GetDate();
    double price = 200 + seed % 4800;
    for (int i = 0; i < count; --day) {
        const int weekday = int((long(day) + 6) % 7) + 1;  // day 0 was a Saturday
        if (weekday == 1 || weekday == 7) continue;
        price *= (int((i + seed) % 7) < rising) ? 1 + step : 1 - step;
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


// The code of the market's stock i.
inline std::string MarketCode(int i) { return std::to_string(1300 + i); }

// `nStocks` stocks in table code (with a PER), each with `nBars` daily bars in its history file.
inline void FillMarket(CZembraxAppCore& core, CHistDB& hist, int nStocks, int nBars)
{
    CDaoDatabase main;
    main.Open(core.m_strMdbPath);
    CJetTransaction tm(main);
    CJetStatement split = main.Prepare("INSERT INTO bunkatu (code, \"date\", ratio1, ratio2) VALUES (?, ?, ?, ?)");
    std::map<std::string, std::vector<std::string>> byFile;
    for (int i = 0; i < nStocks; ++i) {
        main.Execute("INSERT INTO code (code, name, field, market, unit, per) VALUES (?, ?, '食品', '東証P', 100, ?)",
                     {MarketCode(i), "銘柄" + MarketCode(i), 5.0 + i % 40});
        byFile[hist.GetHistDBPath(MarketCode(i))].push_back(MarketCode(i));
    }
    for (const auto& [path, codes] : byFile) {
        CDaoDatabase file;
        file.Open(path);
        CJetTransaction th(file);
        CJetStatement bar = file.Prepare("INSERT INTO data VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (const std::string& code : codes)
            AddStock(bar, split, code, nBars);
        th.Commit();
    }
    tm.Commit();
}
