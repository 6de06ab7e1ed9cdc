// Prints the time to read one stock's 7,500 daily bars from a history file with split adjustment
// (daily, weekly and monthly forms), and the newest 300 bars of 4,000 stocks: through a
// recordset the caller opened (ReadMdb), through the chart's own way (the history object's
// DBHistQuotesOpen, then ReadMdb), and through the reader that opens the file itself and reads
// its rows straight into bars (ReadRosokuAdo).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/model/ZembraxAppCore.h"
#include "db/hist/HistDB.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoRecordset.h"
#include "platform/jet/JetTransaction.h"
#include "series/HistQuotes2.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr int SHORT_BARS = 320;
constexpr int LONG_BARS = 7500;

void CreateTables(CDaoDatabase& hist, CDaoDatabase& main) {
    hist.Execute(
        "CREATE TABLE data (code VARCHAR(16) COLLATE NOCASE NOT NULL, \"date\" DATETIME NOT NULL, "
        "valend DOUBLE, valstart DOUBLE, valhight DOUBLE, vallow DOUBLE, sell BIGINT, "
        "PRIMARY KEY(code, \"date\")) WITHOUT ROWID");
    main.Execute(
        "CREATE TABLE bunkatu (code VARCHAR(16) COLLATE NOCASE NOT NULL, \"date\" DATETIME NOT "
        "NULL, ratio1 DOUBLE NOT NULL, ratio2 DOUBLE NOT NULL, PRIMARY KEY(code, \"date\"))");
}

// Weekdays backward from 2026/12/11: `count` bars of `code`, with a split every 1,500 bars.
void AddStock(CJetStatement& insertBar, CJetStatement& insertSplit, const std::string& code,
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

const char* const PERIODS[] = {"daily", "weekly", "monthly"};

// Times 20 reads of the long stock for each period: `open(period, own)` opens the recordset
// (a recordset of the reader's own goes into `own`), then ReadMdb reads, adjusts and builds
// the series.
template <class Open>
void TimeLongReads(const std::string& code, Open open) {
    for (int period = 0; period < 3; ++period) {
        const int rounds = 20;
        Clock::duration opening{}, read{};
        int bars = 0;
        for (int r = 0; r < rounds; ++r) {
            std::unique_ptr<CDaoRecordset> own;
            const auto t0 = Clock::now();
            CDaoRecordset* rs = open(period, own);
            const auto t1 = Clock::now();
            CHistQuotes2 series;
            series.m_strCode = code;
            bars = series.ReadMdb(rs, true, 0, period);
            read += Clock::now() - t1;
            opening += t1 - t0;
        }
        std::printf("  %-8s %5d bars  recordset %6.3f ms  series %6.3f ms  total %6.3f ms\n",
                    PERIODS[period], bars, Ms(opening) / rounds, Ms(read) / rounds,
                    Ms(opening + read) / rounds);
    }
}

// The newest 300 bars of every short stock through a recordset the caller opened.
void TimeShortReads(CDaoDatabase& hist, int stocks) {
    Clock::duration open{}, read{};
    long total = 0;
    const double lower = CDateTime(2026, 12, 11).GetDate() - 300 * 7.0 / 5 - 10;
    for (int s = 0; s < stocks; ++s) {
        const std::string code = std::to_string(1000 + s);
        const auto t0 = Clock::now();
        CDaoRecordset rs(&hist);
        rs.Open(CDaoRecordset::dbOpenSnapshot,
                "SELECT * FROM data WHERE code = ? AND \"date\" >= ? ORDER BY \"date\"", 0,
                {code, CJetValue::Date(lower)});
        const auto t1 = Clock::now();
        CHistQuotes2 series;
        series.m_strCode = code;
        total += series.ReadMdb(&rs, true, 300, 0);
        read += Clock::now() - t1;
        open += t1 - t0;
    }
    std::printf("newest 300 bars of %d stocks, split-adjusted: %ld bars; recordsets %.1f ms, "
                "series %.1f ms, total %.1f ms\n",
                stocks, total, Ms(open), Ms(read), Ms(open + read));
}

}  // namespace

// Argument: the number of short stocks (4,000 unless given; 0 times the long stock alone).
int main(int argc, char** argv) {
    const int stocks = argc > 1 ? std::atoi(argv[1]) : 4000;
    zbtest::CTempDir dir(true);
    CZembraxAppCore core;
    CHistDB histDb;
    core.m_pHistDB = &histDb;
    SetAppCore(&core);
    // Every stock in the file of the long one, so that both readers find all of them.
    const std::string histPath = histDb.GetHistDBPath("7203");
    std::filesystem::create_directories(std::filesystem::path(histPath).parent_path());
    CDaoDatabase hist, main;
    hist.Create(histPath);
    main.Create(core.m_strMdbPath);
    CreateTables(hist, main);
    {
        CJetTransaction th(hist), tm(main);
        CJetStatement bar = hist.Prepare("INSERT INTO data VALUES (?, ?, ?, ?, ?, ?, ?)");
        CJetStatement split = main.Prepare("INSERT INTO bunkatu VALUES (?, ?, ?, ?)");
        AddStock(bar, split, "7203", LONG_BARS);
        for (int s = 0; s < stocks; ++s) AddStock(bar, split, std::to_string(1000 + s), SHORT_BARS);
        th.Commit();
        tm.Commit();
    }

    std::printf("one stock, %d daily bars, split-adjusted (ms per read)\n", LONG_BARS);
    TimeLongReads("7203", [&](int, std::unique_ptr<CDaoRecordset>& own) {
        own = std::make_unique<CDaoRecordset>(&hist);
        own->Open(CDaoRecordset::dbOpenSnapshot,
                  "SELECT * FROM data WHERE code = ? ORDER BY \"date\"", 0, {"7203"});
        return own.get();
    });

    // The chart's read: the history object's shared recordset over the stock's file. The object
    // keeps its file open between reads as in the program, so one untimed read opens the file.
    std::printf("one stock, %d daily bars, split-adjusted, DBHistQuotesOpen + ReadMdb (ms per "
                "read)\n", LONG_BARS);
    histDb.DBHistQuotesOpen("7203", 0, CDateTime(0.0), CDateTime(0.0));
    TimeLongReads("7203", [&](int period, std::unique_ptr<CDaoRecordset>&) {
        return histDb.DBHistQuotesOpen("7203", period, CDateTime(0.0), CDateTime(0.0));
    });

    std::printf("one stock, %d daily bars, split-adjusted, ReadRosokuAdo (ms per read, all "
                "included)\n", LONG_BARS);
    for (int period = 0; period < 3; ++period) {
        const int rounds = 20;
        Clock::duration read{};
        size_t bars = 0;
        for (int r = 0; r < rounds; ++r) {
            const auto t0 = Clock::now();
            CHistQuotes2 series;
            series.ReadRosokuAdo("7203", period, true);
            read += Clock::now() - t0;
            bars = series.m_dqQuote.size();
        }
        std::printf("  %-8s %5zu bars  %6.3f ms\n", PERIODS[period], bars, Ms(read) / rounds);
    }

    if (stocks > 0) TimeShortReads(hist, stocks);
    SetAppCore(nullptr);
    core.m_pHistDB = nullptr;
    return 0;
}
