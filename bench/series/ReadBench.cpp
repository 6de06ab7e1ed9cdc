// Prints the time to read one stock's 7,500 daily bars from a history file with split adjustment
// (daily, weekly and monthly forms), and the newest 300 bars of 4,000 stocks: through a
// recordset the caller opened (ReadMdb), through the chart's own way (the history object's
// DBHistQuotesOpen, then ReadMdb), and through the reader that opens the file itself and reads
// its rows straight into bars (ReadRosokuAdo). Beside the chart's read and the 300-bar reads it
// times the anchor, raw SQLite reading the same rows: one connection per file kept open, the
// statement prepared once, rows stepped into a vector and the same split rule applied, and prints
// the ratio. Figures are medians of several rounds.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/model/ZembraxAppCore.h"
#include "bench/LoadAverage.h"
#include "bench/series/HistFixture.h"
#include "db/hist/HistDB.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoRecordset.h"
#include "platform/jet/JetTransaction.h"
#include "series/HistQuotes2.h"
#include "series/HistRows.h"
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

const char* const PERIODS[] = {"daily", "weekly", "monthly"};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ---- the anchor: raw SQLite ----------------------------------------------------------------

struct RawBar {
    double date, close, open, high, low;
    int64_t volume;
    double value;
};

class RawReader {
public:
    RawReader(const std::string& histPath, const std::string& mainPath) {
        // One thread uses them, as the project's readers do: no per-call mutex.
        sqlite3_open_v2(histPath.c_str(), &m_hist, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        sqlite3_open_v2(mainPath.c_str(), &m_main, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        sqlite3_prepare_v2(m_hist,
                           "SELECT \"date\", valend, valstart, valhight, vallow, sell FROM data "
                           "WHERE code = ? AND \"date\" >= ? ORDER BY \"date\"",
                           -1, &m_rows, nullptr);
        sqlite3_prepare_v2(m_main,
                           "SELECT \"date\", ratio1, ratio2 FROM bunkatu WHERE code = ? AND "
                           "\"date\" <= ? ORDER BY \"date\" DESC",
                           -1, &m_splits, nullptr);
    }
    ~RawReader() {
        sqlite3_finalize(m_rows);
        sqlite3_finalize(m_splits);
        sqlite3_close_v2(m_hist);
        sqlite3_close_v2(m_main);
    }

    // The rows of `code` dated `lower` or later, oldest first, the newest `limit` of them (0:
    // all), split-adjusted: prices divided by the factor of the splits after the bar and rounded
    // to a tenth, volumes multiplied.
    size_t Read(const std::string& code, double lower, size_t limit, std::vector<RawBar>& bars) {
        bars.clear();
        sqlite3_bind_text(m_rows, 1, code.data(), int(code.size()), SQLITE_STATIC);
        sqlite3_bind_double(m_rows, 2, lower);
        while (sqlite3_step(m_rows) == SQLITE_ROW)
            bars.push_back({sqlite3_column_double(m_rows, 0), sqlite3_column_double(m_rows, 1),
                            sqlite3_column_double(m_rows, 2), sqlite3_column_double(m_rows, 3),
                            sqlite3_column_double(m_rows, 4), sqlite3_column_int64(m_rows, 5), 0});
        sqlite3_reset(m_rows);
        if (limit && bars.size() > limit) bars.erase(bars.begin(), bars.end() - long(limit));

        struct Split {
            double date, ratio1, ratio2;
        };
        std::vector<Split> splits;
        sqlite3_bind_text(m_splits, 1, code.data(), int(code.size()), SQLITE_STATIC);
        sqlite3_bind_double(m_splits, 2, CDateTime::Today().GetDate() + 0.5 / 86400);
        while (sqlite3_step(m_splits) == SQLITE_ROW)
            splits.push_back({sqlite3_column_double(m_splits, 0),
                              sqlite3_column_double(m_splits, 1),
                              sqlite3_column_double(m_splits, 2)});
        sqlite3_reset(m_splits);
        double factor = 1;
        size_t passed = 0;
        auto round = [&factor](double p) { return std::trunc((p / factor + 0.05) * 10) / 10; };
        for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
            while (passed < splits.size() && splits[passed].date - it->date >= 0.5 / 86400) {
                factor = splits[passed].ratio2 * factor / splits[passed].ratio1;
                ++passed;
            }
            it->close = round(it->close);
            it->open = round(it->open);
            it->high = round(it->high);
            it->low = round(it->low);
            it->volume = int64_t(std::trunc(double(it->volume) * factor));
            it->value = std::trunc(double(it->volume) * it->close / 1000);
        }
        return bars.size();
    }

private:
    sqlite3* m_hist = nullptr;
    sqlite3* m_main = nullptr;
    sqlite3_stmt* m_rows = nullptr;
    sqlite3_stmt* m_splits = nullptr;
};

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

// The chart's daily read (the history object's statement, then ReadRows with splits) and the
// recordset read it replaced (DBHistQuotesOpen, then ReadMdb) against the raw read of the same
// rows, in turns, 15 rounds each.
__attribute__((noinline)) int ChartRead(CHistDB& histDb) {
    CHistQuotes2 series;
    series.m_strCode = "7203";
    CJetStatement rows = histDb.DBHistQuotesStatement("7203", 0, CDateTime(0.0), CDateTime(0.0));
    return series.ReadRows(&rows, true, 0, 0);
}

__attribute__((noinline)) int RecordsetChartRead(CHistDB& histDb) {
    CHistQuotes2 series;
    series.m_strCode = "7203";
    return series.ReadMdb(histDb.DBHistQuotesOpen("7203", 0, CDateTime(0.0), CDateTime(0.0)),
                          true, 0, 0);
}

__attribute__((noinline)) size_t RawChartRead(RawReader& raw, std::vector<RawBar>& bars) {
    return raw.Read("7203", 0, 0, bars);
}

void TimeChartAgainstRaw(CHistDB& histDb, RawReader& raw) {
    std::vector<double> project, recordset, anchor;
    std::vector<RawBar> bars;
    int projectBars = 0, recordsetBars = 0;
    size_t rawBars = 0;
    for (int r = 0; r < 15; ++r) {
        auto t0 = Clock::now();
        projectBars = ChartRead(histDb);
        auto t1 = Clock::now();
        rawBars = RawChartRead(raw, bars);
        auto t2 = Clock::now();
        recordsetBars = RecordsetChartRead(histDb);
        auto t3 = Clock::now();
        project.push_back(Ms(t1 - t0));
        anchor.push_back(Ms(t2 - t1));
        recordset.push_back(Ms(t3 - t2));
    }
    const double p = Median(project), a = Median(anchor), rs = Median(recordset);
    std::printf("chart read, daily, split-adjusted (median ms): project %.3f (%d bars), raw SQLite "
                "%.3f (%zu bars), ratio %.2fx; through a recordset %.3f (%d bars), %.2fx\n",
                p, projectBars, a, rawBars, p / a, rs, recordsetBars, rs / a);
}

// The newest 300 bars of every short stock: one statement of the file rebound per stock and
// read by ReadRows (the series readers' way), and a recordset per stock read by ReadMdb (the way
// it replaced), against the raw read of the same rows; 3 rounds each, in turns.
__attribute__((noinline)) long StatementShortRead(CDaoDatabase& hist, int stocks, double lower) {
    long total = 0;
    for (int s = 0; s < stocks; ++s) {
        const std::string code = std::to_string(1000 + s);
        CJetStatement rows = hist.Prepare(std::string(zb::series::HIST_ROW_COLUMNS) +
                                          " WHERE code = ? AND \"date\" >= ? ORDER BY \"date\" DESC");
        rows.Bind(1, code);
        rows.Bind(2, CJetValue::Date(lower));
        CHistQuotes2 series;
        series.m_strCode = code;
        total += series.ReadRows(&rows, true, 300, 0);
    }
    return total;
}

__attribute__((noinline)) long RecordsetShortRead(CDaoDatabase& hist, int stocks, double lower) {
    long total = 0;
    for (int s = 0; s < stocks; ++s) {
        const std::string code = std::to_string(1000 + s);
        CDaoRecordset rs(&hist);
        rs.Open(CDaoRecordset::dbOpenSnapshot,
                "SELECT * FROM data WHERE code = ? AND \"date\" >= ? ORDER BY \"date\"", 0,
                {code, CJetValue::Date(lower)});
        CHistQuotes2 series;
        series.m_strCode = code;
        total += series.ReadMdb(&rs, true, 300, 0);
    }
    return total;
}

__attribute__((noinline)) long RawShortRead(RawReader& raw, int stocks, double lower) {
    std::vector<RawBar> bars;
    long total = 0;
    for (int s = 0; s < stocks; ++s) total += long(raw.Read(std::to_string(1000 + s), lower, 300, bars));
    return total;
}

void TimeShortAgainstRaw(CDaoDatabase& hist, RawReader& raw, int stocks) {
    const double lower = CDateTime(2026, 12, 11).GetDate() - 300 * 7.0 / 5 - 10;
    std::vector<double> project, recordset, anchor;
    long projectBars = 0, recordsetBars = 0, rawBars = 0;
    for (int r = 0; r < 3; ++r) {
        auto t0 = Clock::now();
        projectBars = StatementShortRead(hist, stocks, lower);
        auto t1 = Clock::now();
        rawBars = RawShortRead(raw, stocks, lower);
        auto t2 = Clock::now();
        recordsetBars = RecordsetShortRead(hist, stocks, lower);
        auto t3 = Clock::now();
        project.push_back(Ms(t1 - t0));
        anchor.push_back(Ms(t2 - t1));
        recordset.push_back(Ms(t3 - t2));
    }
    const double p = Median(project), a = Median(anchor), rs = Median(recordset);
    std::printf("newest 300 bars x %d stocks, split-adjusted (median ms): project %.1f (%ld bars), "
                "raw SQLite %.1f (%ld bars), ratio %.2fx; through recordsets %.1f (%ld bars), %.2fx\n",
                stocks, p, projectBars, a, rawBars, p / a, rs, recordsetBars, rs / a);
}

}  // namespace

// Argument: the number of short stocks (4,000 unless given; 0 times the long stock alone).
int main(int argc, char** argv) {
    std::printf("load average %.2f\n", zbbench::LoadAverage());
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

    RawReader raw(histPath, core.m_strMdbPath);
    TimeChartAgainstRaw(histDb, raw);
    if (stocks > 0) {
        TimeShortReads(hist, stocks);
        TimeShortAgainstRaw(hist, raw, stocks);
    }
    SetAppCore(nullptr);
    core.m_pHistDB = nullptr;
    return 0;
}
