// The computing screens over a generated market of 4,000 stocks with 1,600 daily bars each (a
// little over six years, a split every 1,500 bars, split adjustment on), warm (one pass of each
// before the timed rounds), medians of the rounds:
// - technical, five indicators on the newest 300 bars, and with MACD (every bar read);
// - rate of change, both periods over the last five years, and trend over the same five years;
// - a re-search with new bounds only: one query over the filled table, 20 bounds (the stocks'
//   values differ, so each listing has rows);
// - the screens' bar reader alone (CHistBarStream into the series, splits applied), every bar.
// Beside each pass, raw SQLite reading the same rows: one read-only connection per history file,
// the reader's statement prepared once, rows stepped into a vector; and the ratio of the two,
// the median of the ratios of rounds taken in turns. Each line ends with the load average of the
// last minute, taken when its rounds are done.
// Where the machine is busy, count instructions instead: run "bench_screen_compute 100 reader"
// under callgrind with --toggle-collect='CHistBarStream::Read*' and
// --toggle-collect='*RawRows::ReadAll*'; the inclusive counts of the two
// (callgrind_annotate --inclusive=yes) are the reader and the raw read of the same rows. The
// second argument "technical", "macd" (its MACD line alone), "change" or "trend" runs that
// screen's lines alone, to count its pass the same way (--toggle-collect='CTecScreen::Pass*',
// 'CTorakuScreen::Pass*', 'CTrendScreen::Pass*').
#include "app/model/ZembraxAppCore.h"
#include "bench/LoadAverage.h"
#include "bench/series/BenchMarket.h"
#include "board/lists/model/ResultListModel.h"
#include "db/ZembraxDB.h"
#include "db/hist/HistDB.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"
#include "screen/model/TecScreen.h"
#include "screen/model/TorakuScreen.h"
#include "screen/model/TrendScreen.h"
#include "series/HistBarStream.h"
#include "series/HistQuotes2.h"
#include "series/HistRows.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBars = 1600;
constexpr int kRounds = 5;
constexpr int kReaderRounds = 9;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string Code(int i) { return MarketCode(i); }

// Raw SQLite over the same rows: per file one connection and, per set of date bounds, one
// statement, prepared once: the reader's own query (the columns of a history row, newest
// first), each row's numbers stepped into a vector.
class RawRows {
public:
    explicit RawRows(CHistDB& hist) : m_hist(hist) {}
    ~RawRows()
    {
        for (auto& [path, file] : m_files) {
            for (sqlite3_stmt* st : file.st)
                sqlite3_finalize(st);
            sqlite3_close_v2(file.db);
        }
    }
    // Rows of the first `stocks` codes of the market between the two dates (days; 0: no bound),
    // at most `limit` of each (0: all); returns the count.
    __attribute__((noinline)) size_t ReadAll(int stocks, double upper, double lower, int limit)
    {
        size_t rows = 0;
        for (int i = 0; i < stocks; ++i)
            rows += Read(Code(i), upper, lower, limit);
        return rows;
    }
    // Rows of `code` between the two dates (days; 0: no bound), at most `limit` (0: all);
    // returns the count.
    size_t Read(const std::string& code, double upper, double lower, int limit)
    {
        sqlite3_stmt* st = Statement(m_hist.GetHistDBPath(code), upper > 0, lower > 0);
        int index = 1;
        sqlite3_bind_text(st, index++, code.data(), int(code.size()), SQLITE_STATIC);
        if (upper > 0)
            sqlite3_bind_double(st, index++, upper);
        if (lower > 0)
            sqlite3_bind_double(st, index++, lower);
        m_rows.clear();
        while (sqlite3_step(st) == SQLITE_ROW) {
            m_rows.push_back({sqlite3_column_double(st, 1), sqlite3_column_double(st, 2),
                              sqlite3_column_double(st, 3), sqlite3_column_double(st, 4),
                              sqlite3_column_double(st, 5), sqlite3_column_int64(st, 6)});
            if (limit > 0 && int(m_rows.size()) == limit)
                break;
        }
        sqlite3_reset(st);
        return m_rows.size();
    }

private:
    struct Row {
        double date, close, open, high, low;
        long long volume;
    };
    struct File {
        sqlite3* db = nullptr;
        sqlite3_stmt* st[4] = {};
    };
    sqlite3_stmt* Statement(const std::string& path, bool hasUpper, bool hasLower)
    {
        File& f = m_files[path];
        if (!f.db)
            sqlite3_open_v2(path.c_str(), &f.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_stmt*& st = f.st[(hasUpper ? 2 : 0) + (hasLower ? 1 : 0)];
        if (!st) {
            std::string sql = std::string(zb::series::HIST_ROW_COLUMNS) + " WHERE code = ?";
            if (hasUpper)
                sql += " AND \"date\" <= ?";
            if (hasLower)
                sql += " AND \"date\" >= ?";
            sqlite3_prepare_v2(f.db, (sql + " ORDER BY \"date\" DESC").c_str(), -1, &st, nullptr);
        }
        return st;
    }

    CHistDB& m_hist;
    std::map<std::string, File> m_files;
    std::vector<Row> m_rows;
};

// Both warmed once (files open, statements prepared, pages cached), then `rounds` pairs of a
// timed `pass` and a timed `raw`, in turns so that both meet the same load on a shared
// machine: the medians of each and the median of the pairs' ratios.
void Time(const char* pszName, const std::function<bool()>& pass, const std::function<size_t()>& raw,
          int rounds = kRounds)
{
    if (!pass()) {
        std::printf("%s: the pass failed\n", pszName);
        std::exit(1);
    }
    raw();
    std::vector<double> passes, raws, ratios;
    size_t rows = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        pass();
        const auto t1 = Clock::now();
        rows = raw();
        passes.push_back(Ms(t1 - t0));
        raws.push_back(Ms(Clock::now() - t1));
        ratios.push_back(passes.back() / raws.back());
    }
    std::printf("%-44s pass %8.1f ms   raw SQLite read of the same rows %8.1f ms (%zu rows)   %.2fx "
                "(median of %d pairs), load average %.2f\n",
                pszName, Median(passes), Median(raws), rows, Median(ratios), rounds, zbbench::LoadAverage());
}

} // namespace

// Arguments: the number of stocks (4,000 unless given), then "reader", "technical", "macd",
// "change" or "trend" for those lines alone.
int main(int argc, char** argv)
{
    const int nStocks = argc > 1 ? std::atoi(argv[1]) : 4000;
    const std::string only = argc > 2 ? argv[2] : "";
    const auto runs = [&](const char* name) { return only.empty() || only == name; };
    CBenchMarket market;
    market.Core().m_settings.m_nBunkatu = 1;
    if (!market.Fill(nStocks, kBars))
        return 1;

    std::string strError;
    RawRows raw(market.Hist());
    const double newest = CDateTime(2026, 12, 11).GetDate(), fiveYears = CDateTime(2021, 12, 11).GetDate();
    const auto rawAll = [&](double upper, double lower, int limit) { return raw.ReadAll(nStocks, upper, lower, limit); };

    if (runs("technical") || only == "macd") {
        CResultListModel list;
        const std::vector<SInfoFields> fields = CTecScreen::Columns();
        list.Init(int(fields.size()), fields.data(), CTecScreen::kTable, 3);
        std::shared_ptr<CDaoDatabase> db = list.m_pDB->GetConnection();
        STecSetting calc;
        calc.bBoard = false;
        calc.bKairi2 = calc.bPsy = calc.bStc = calc.bDmi = calc.bMacd = false;  // five left
        calc.nKairiTerm = 300;  // the newest 300 bars
        std::printf("technical screen, newest %d bars\n", CTecScreen::Need(calc));
        if (only != "macd")
            Time("  five indicators", [&] { return CTecScreen::Pass(*db, calc, CDateTime(0.0), nullptr, strError); },
                 [&] { return rawAll(0, 0, CTecScreen::Need(calc)); });
        STecSetting macd = calc;
        macd.bMacd = true;
        Time("  five indicators and MACD (every bar)",
             [&] { return CTecScreen::Pass(*db, macd, CDateTime(0.0), nullptr, strError); },
             [&] { return rawAll(0, 0, 0); });

        // New bounds only: the list's one query over the filled table.
        std::vector<double> queries;
        int fewest = -1, most = -1;
        for (int r = 0; r < 20; ++r) {
            STecSetting bounded = calc;
            bounded.rsi = {std::to_string(20 + r), "80"};
            CScreenCondition cond;
            CTecScreen::BuildCondition(bounded, cond);
            const auto q0 = Clock::now();
            list.DoQuery(cond.Text(), cond.Params());
            queries.push_back(Ms(Clock::now() - q0));
            fewest = fewest < 0 ? list.m_iRowCount : std::min(fewest, list.m_iRowCount);
            most = std::max(most, list.m_iRowCount);
        }
        std::printf("  re-search with new bounds only: median %.2f ms, slowest %.2f ms (%d to %d rows listed "
                    "of %d stocks)\n",
                    Median(queries), *std::max_element(queries.begin(), queries.end()), fewest, most, nStocks);
    }
    if (runs("change")) {
        CResultListModel list;
        const std::vector<SInfoFields> fields = CTorakuScreen::Columns();
        list.Init(int(fields.size()), fields.data(), CTorakuScreen::kTable, 2);
        std::shared_ptr<CDaoDatabase> db = list.m_pDB->GetConnection();
        STorakuCalc calc;
        calc.universe = EScreenUniverse::All;
        calc.a0 = CDateTime(2021, 12, 11), calc.a1 = CDateTime(2024, 6, 11);
        calc.b0 = CDateTime(2024, 6, 12), calc.b1 = CDateTime(2026, 12, 11);
        Time("rate of change, two periods over 5 years",
             [&] { return CTorakuScreen::Pass(*db, calc, nullptr, strError); },
             [&] { return rawAll(newest, fiveYears, 0); });
    }
    if (runs("trend")) {
        CResultListModel list;
        const std::vector<SInfoFields> fields = CTrendScreen::Columns();
        list.Init(int(fields.size()), fields.data(), CTrendScreen::kTable, 4);
        std::shared_ptr<CDaoDatabase> db = list.m_pDB->GetConnection();
        STrendSetting calc;
        calc.bBoard = false;
        calc.nStartMode = 1, calc.dateStart = CDateTime(2021, 12, 11);
        calc.nEndMode = 1, calc.dateEnd = CDateTime(2026, 12, 11);
        Time("trend over 5 years", [&] { return CTrendScreen::Pass(*db, calc, nullptr, strError); },
             [&] { return rawAll(newest, fiveYears, 0); });
    }
    if (runs("reader")) {
        CHistBarStream stream;
        CHistQuotes2 series;
        Time("bar reader alone, every bar",
             [&] {
                 for (int i = 0; i < nStocks; ++i)
                     if (stream.Read(series, Code(i), 0, CDateTime(0.0), CDateTime(0.0), true, 0) != kBars)
                         return false;
                 return true;
             },
             [&] { return rawAll(0, 0, 0); }, kReaderRounds);
    }
    SetAppCore(nullptr);
    return 0;
}
