// Prints the time LoadChart takes for one stock of 6,000 daily bars with drawn lines and texts
// stored for each period and 50 trades (daily, weekly, monthly), and the time to step a chart through a list
// of 100 such stocks. Figures are per load in milliseconds: median and worst of the rounds.
#include "chart/model/ChartDocData.h"
#include "tests/chart/ChartFixture.h"
#include "tools/chartprobe/ChartProbe.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// All stocks get this many bars, both for the per-period timings and the stepping list, so the two
// sets of figures describe the same load.
constexpr int kBars = 6000;
constexpr int kObjects = 20;   // lines and texts of each kind per period
constexpr int kRounds = 30;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The stock number shifts the sine by 37 bars, so no two neighbouring stocks hold the same series.
// Bar 0 of stock 0 gives c = 1000 and the row {997, 1008, 991, 1000, 100000}; the last figure
// stays between 100000 and 227856, because i % 977 is at most 976.
zbtest::SFixtureBar Walk(int stock, int i)
{
    const double c = 1000.0 + 300.0 * std::sin((i + stock * 37) / 90.0) + (i % 13);
    return {c - 3, c + 8, c - 9, c, 100000 + (i % 977) * 131};
}

// Writes six rows per stock: for each of the three periods, one row of type 1 holding all the
// lines and one of type 2 holding all the texts. Each list is packed into a single memo, so more
// objects lengthen the memo and add no rows.
void StoreDrawings(zbtest::CChartFolder& folder, const std::string& code)
{
    std::list<CDrawLineData> lines(kObjects);
    std::list<CDrawTextData> texts(kObjects);
    int i = 0;
    for (CDrawLineData& l : lines) {
        // The last line (i = 19) runs from bar 1900 to 2150, well inside the 6,000 daily bars.
        l.m_nStartBar = i * 100;
        l.m_nEndBar = i * 100 + 250;
        l.m_dStartValue = 900 + i;
        l.m_dEndValue = 1200 - i;
        ++i;
    }
    for (CDrawTextData& t : texts)
        t.m_strText = "支持線, ここで反発\r\n二行目";
    // The numbers 0, 1 and 2 must stay those that main passes to SelectPeriod, or the timed loads
    // would not meet these rows.
    for (int period = 0; period < 3; ++period) {
        folder.Execute("INSERT INTO drawdata (symbol, daymode, type, data) VALUES (?, ?, 1, ?)",
                       {code, period, CDrawLineData::MakeMemo(lines)});
        folder.Execute("INSERT INTO drawdata (symbol, daymode, type, data) VALUES (?, ?, 2, ?)",
                       {code, period, CDrawTextData::MakeMemo(texts)});
    }
}

// Takes a copy, so sorting leaves the caller's list in round order. The list must not be empty;
// with 30 rounds the median is element 15, the upper of the two middle ones.
void PrintTimes(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("  %-8s median %6.3f ms  worst %6.3f ms\n", what, times[times.size() / 2], times.back());
}

} // namespace

// Argument: the number of stocks of the stepping list (100 unless given).
int main(int argc, char** argv)
{
    // atoi turns text that is no number into 0, which skips the stepping part but not the period
    // timings.
    const int stocks = argc > 1 ? std::atoi(argv[1]) : 100;
    zbtest::CChartFolder folder;
    // At least stock 7000 is made, since the period timings load it whatever the argument says.
    for (int s = 0; s < std::max(stocks, 1); ++s) {
        const std::string code = std::to_string(7000 + s);
        folder.AddBars(code, kBars, [s](int i) { return Walk(s, i); });
        StoreDrawings(folder, code);
    }
    // All 50 trades belong to stock 7000, 60 days apart from 4 January 2010, with buys at even t
    // and sells at odd t.
    for (int t = 0; t < 50; ++t)
        folder.Execute("INSERT INTO history (\"date\", code, price, unit, kind, \"group\") VALUES (?, '7000', ?, 100, ?, 0)",
                       {CJetValue::Date(CDateTime(2010, 1, 4).GetDate() + t * 60), 1000.0 + t, t % 2 ? "売" : "買"});
    folder.m_core->m_settings.m_Port.m_nDisp = 1;

    CChartDocData doc;
    doc.m_listCodes.push_back("7000");
    doc.m_listNames.push_back("株7000[東証P(輸送用機器)]");
    doc.LoadChart("7000", CChartDocData::READ_BOARD);   // opens the files, as a running program has
    std::printf("LoadChart, %d daily bars, %d lines and %d texts stored per period (%d rounds)\n", kBars,
                kObjects, kObjects, kRounds);
    const char* const names[] = {"daily", "weekly", "monthly"};
    for (int period = 0; period < 3; ++period) {
        doc.m_param.SelectPeriod(period);
        std::vector<double> times;
        for (int r = 0; r < kRounds; ++r) {
            const auto t0 = Clock::now();
            // A failed load ends the run, so no failed load's time enters the median.
            if (!doc.LoadChart("7000", CChartDocData::READ_BOARD))
                return 1;
            times.push_back(Ms(Clock::now() - t0));
        }
        PrintTimes(names[period], times);
    }
    // The loop above ends on monthly; the report is made from a fresh daily load, outside any
    // timing.
    doc.m_param.SelectPeriod(0);
    doc.LoadChart("7000", CChartDocData::READ_BOARD);
    std::fputs(ChartProbeReport(doc).c_str(), stdout);

    if (stocks > 0) {
        // Codes and names are parallel lists: clear and fill them together, so that an index means
        // the same stock in both.
        doc.m_listCodes.clear();
        doc.m_listNames.clear();
        for (int s = 0; s < stocks; ++s) {
            doc.m_listCodes.push_back(std::to_string(7000 + s));
            doc.m_listNames.push_back("株[東証P(輸送用機器)]");
        }
        // The clock starts once the list is built, so only the steps themselves are timed.
        const auto t0 = Clock::now();
        int loaded = 0;
        for (int s = 0; s < stocks; ++s)
            loaded += doc.NextChart() ? 1 : 0;
        const double total = Ms(Clock::now() - t0);
        std::printf("stepping a list of %d charts (%d daily bars each, drawings stored): %d loaded, total %.1f ms, "
                    "%.2f ms per chart\n",
                    stocks, kBars, loaded, total, total / stocks);
    }
    return 0;
}
