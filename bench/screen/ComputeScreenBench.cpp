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
#include "bench/screen/RawRows.h"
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
