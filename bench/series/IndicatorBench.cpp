// Prints the cost of every indicator over a 7,500-bar daily series at its usual periods, and
// of summing the daily bars into the daily, weekly and monthly forms. Beside the moving
// averages, Bollinger bands and RSI it times a plain textbook loop of its own over the same
// closes in a vector (the anchor: what a running computation costs with nothing around it) and
// prints the ratio; MACD and the stochastics likewise, over the same lines they write. Each
// figure is a median of several timed rounds.
//
// "count" on the command line, under callgrind (bench/series/count-instructions.sh), runs each
// anchored pair once more after a warm run and dumps the instructions of the project's call and
// of the textbook loop as two parts of the same run's profile, named after the case.
//
// "side NAME project|textbook RUNS" runs that side of the anchored case whose name begins with
// NAME (e.g. MACD, Bollinger) RUNS times and nothing else, so that an outside timer can set the
// two sides against each other as whole processes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "series/HistQuotes2.h"
#include "bench/LoadAverage.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZB_BENCH_CALLGRIND 1
#endif

namespace {

constexpr unsigned BARS = 7500;

CQuoteBars MakeBars() {
    CQuoteBars bars;
    uint32_t state = 2024;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    };
    double price = 1500;
    CDateTime day(1995, 1, 4);
    for (unsigned i = 0; bars.size() < BARS; ++i) {
        CQuoteRec q;
        q.date = day + double(i);
        const int weekday = q.date.GetDayOfWeek();
        if (weekday == 1 || weekday == 7) continue;
        price = std::max(10.0, price * (1 + (next() - 0.5) * 0.05));
        q.open = std::round(price * (1 + (next() - 0.5) * 0.02));
        q.close = std::round(price);
        q.high = std::max(q.open, q.close) + std::round(next() * 30);
        q.low = std::min(q.open, q.close) - std::round(next() * 30);
        q.volume = int64_t(next() * 5e6);
        q.value = double(q.volume) * q.close / 1000;
        bars.push_back(q);
    }
    return bars;
}

// "once" on the command line runs every case a single time, for counting instructions under a
// profiler; the times printed then mean little.
bool g_once = false;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs `run` for at least 10 ms (once with "once"); the mean time of one run in nanoseconds.
double NanosecondsPerRound(const std::function<bool()>& run) {
    using Clock = std::chrono::steady_clock;
    int runs = 0;
    const auto start = Clock::now();
    auto elapsed = Clock::duration::zero();
    while (runs < (g_once ? 1 : 3) || (!g_once && elapsed < std::chrono::milliseconds(10))) {
        if (!run()) {
            std::printf("  calculation failed\n");
            return 0;
        }
        ++runs;
        elapsed = Clock::now() - start;
    }
    return std::chrono::duration<double, std::nano>(elapsed).count() / runs;
}

// The median of five rounds of `run`, in nanoseconds per run.
double NanosecondsPerRun(const std::function<bool()>& run) {
    std::vector<double> rounds;
    for (int r = 0; r < (g_once ? 1 : 5); ++r) rounds.push_back(NanosecondsPerRound(run));
    return Median(rounds);
}

// ---- the textbook loops: a running sum over a vector, no marks, no checks ---------------

__attribute__((noinline)) void TextbookSMA(const std::vector<double>& x, std::vector<double>& out, size_t term) {
    double sum = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sum += x[i];
        if (i >= term) sum -= x[i - term];
        out[i] = sum / double(term);
    }
}

__attribute__((noinline)) void TextbookEMA(const std::vector<double>& x, std::vector<double>& out, size_t term) {
    const double alpha = 2.0 / double(term + 1);
    double ema = x[0];
    for (size_t i = 0; i < x.size(); ++i) {
        ema += alpha * (x[i] - ema);
        out[i] = ema;
    }
}

// The same eight lines as the project's bands: the mean, one to three deviations either side
// and the position of the close in deviations.
__attribute__((noinline)) void TextbookBollinger(const std::vector<double>& x, std::vector<double> (&lines)[8],
                       size_t term) {
    double sum = 0, squares = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sum += x[i];
        squares += x[i] * x[i];
        if (i >= term) {
            sum -= x[i - term];
            squares -= x[i - term] * x[i - term];
        }
        const double mean = sum / double(term);
        const double sd = std::sqrt(std::max(0.0, squares / double(term) - mean * mean));
        lines[0][i] = mean;
        lines[1][i] = mean + sd;
        lines[2][i] = mean - sd;
        lines[3][i] = mean + 2 * sd;
        lines[4][i] = mean - 2 * sd;
        lines[5][i] = mean + 3 * sd;
        lines[6][i] = mean - 3 * sd;
        lines[7][i] = (x[i] - mean) / sd;
    }
}

// Gains over all moves in the window (the same form as the project's).
__attribute__((noinline)) void TextbookRSI(const std::vector<double>& x, std::vector<double>& out, size_t term) {
    double gain = 0, move = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        const double d = x[i] - x[i - 1];
        gain += d > 0 ? d : 0;
        move += std::fabs(d);
        if (i > term) {
            const double g = x[i - term] - x[i - term - 1];
            gain -= g > 0 ? g : 0;
            move -= std::fabs(g);
        }
        out[i] = gain / move * 100;
    }
}

// The two exponential averages, their difference as a percentage of the longer-term one (what
// the chart and the screens ask for), its mean over `signal` bars and the difference of the
// two: five lines, as the project's MACD writes them.
__attribute__((noinline)) void TextbookMACD(const std::vector<double>& x, std::vector<double> (&lines)[8],
                                            size_t fast, size_t slow, size_t signal) {
    const double af = 2.0 / double(fast + 1), as = 2.0 / double(slow + 1);
    double ef = x[0], es = x[0], sum = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        ef += af * (x[i] - ef);
        es += as * (x[i] - es);
        const double macd = (ef - es) / es * 100;
        sum += macd;
        if (i >= signal) sum -= lines[2][i - signal];
        const double mean = sum / double(signal);
        lines[0][i] = ef;
        lines[1][i] = es;
        lines[2][i] = macd;
        lines[3][i] = mean;
        lines[4][i] = macd - mean;
    }
}

// The window's highest and lowest (searched again only when the old one leaves the window; a
// high or low of 0 gives way to the close, and the search starts from 0 and 100000000, as in
// the project's formula), %K, %D as the ratio of the sums over sumTerm bars and its mean over
// slowTerm bars: the seven lines the project's stochastics write.
__attribute__((noinline)) void TextbookStochastics(const std::vector<double>& high, const std::vector<double>& low,
                                                   const std::vector<double>& close, std::vector<double> (&lines)[8],
                                                   size_t term, size_t sumTerm, size_t slowTerm) {
    auto highAt = [&](size_t k) { return high[k] == 0 ? close[k] : high[k]; };
    auto lowAt = [&](size_t k) { return low[k] == 0 ? close[k] : low[k]; };
    size_t top = 0, bottom = 0;
    double high0 = highAt(0), low0 = lowAt(0);  // the values at top and bottom
    double diffs = 0, ranges = 0, ratios = 0;
    for (size_t i = 0; i < close.size(); ++i) {
        const size_t from = i + 1 >= term ? i + 1 - term : 0;
        if (top < from) {
            top = from, high0 = highAt(from);
            for (size_t k = from + 1; k <= i; ++k)
                if (const double h = highAt(k); h >= high0) top = k, high0 = h;
        } else if (const double h = highAt(i); h >= high0) {
            top = i, high0 = h;
        }
        if (bottom < from) {
            bottom = from, low0 = lowAt(from);
            for (size_t k = from + 1; k <= i; ++k)
                if (const double l = lowAt(k); l <= low0) bottom = k, low0 = l;
        } else if (const double l = lowAt(i); l <= low0) {
            bottom = i, low0 = l;
        }
        const double highest = std::max(0.0, high0), lowest = std::min(100000000.0, low0);
        const double d = close[i] - lowest, r = highest - lowest;
        lines[0][i] = highest;
        lines[1][i] = lowest;
        lines[2][i] = d;
        lines[3][i] = r;
        lines[4][i] = r == 0 ? 0 : d / r * 100;
        diffs += d;
        ranges += r;
        if (i >= sumTerm) {
            diffs -= lines[2][i - sumTerm];
            ranges -= lines[3][i - sumTerm];
        }
        const double ratio = ranges == 0 ? 0 : diffs / ranges * 100;
        lines[5][i] = ratio;
        ratios += ratio;
        if (i >= slowTerm) ratios -= lines[5][i - slowTerm];
        lines[6][i] = ratios / double(slowTerm);
    }
}

// Runs `run` once to warm it (its series grown, its work memory taken), then once more between
// a zeroing of callgrind's counts and a dump of them named `part`.
bool CountedRun(const std::function<bool()>& run, const std::string& part) {
    if (!run()) return false;
#ifdef ZB_BENCH_CALLGRIND
    CALLGRIND_ZERO_STATS;
    const bool ok = run();
    CALLGRIND_DUMP_STATS_AT(part.c_str());
    return ok;
#else
    (void)part;
    return run();
#endif
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("load average %.2f\n", zbbench::LoadAverage());
    g_once = argc > 1 && std::string(argv[1]) == "once";
    const bool count = argc > 1 && std::string(argv[1]) == "count";
    const bool side = argc == 5 && std::string(argv[1]) == "side";
    CHistQuotes2 s;
    s.m_dqQuote = MakeBars();
    const unsigned last = BARS - 1;
    std::deque<double> out, src;
    s.BuildSeries(src, 1);

    struct Case {
        const char* name;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"MA 5/25/75", [&] { return s.CalMA(out, 0, last, 5) && s.CalMA(out, 0, last, 25) && s.CalMA(out, 0, last, 75); }},
        {"Bollinger 25", [&] { return s.CalBB(0, int(last), 25); }},
        {"MACD 12/26/9", [&] { return s.CalMACD(0, last, 12, 26, 9, 0); }},
        {"DMI 14/14", [&] { return s.CalDMI(0, last, 14, 14); }},
        {"Ichimoku 9/26/52", [&] { return s.CalIchimoku(0, int(last), 9, 26, 52, 26, 26); }},
        {"RCI 9", [&] { return s.CalRCI(out, 0, last, 9); }},
        {"RCI 26", [&] { return s.CalRCI(out, 0, last, 26); }},
        {"Stochastics 9/3/3", [&] { return s.CalStochas(0, last, 9, 3, 3); }},
        {"RSI 14", [&] { return s.CalRSI(out, 0, last, 14); }},
        {"VR 25 (VR0+VR1+VR2)", [&] { return s.CalVR0(out, 0, last, 25, 0) && s.CalVR1(out, 0, last, 25, 0) && s.CalVR2(out, 0, last, 25, 0); }},
        {"Kairi 25", [&] { return s.CalKairi(out, 0, last, 25); }},
        {"Psychological 12", [&] { return s.CalPhycholo(out, 0, last, 12); }},
        {"Pivot", [&] { return s.CalPivot(0, int(last)); }},
        {"EMA 25 of a series", [&] { return s.CalEMA(src, out, 0, last, 25); }},
        {"STD 25 of a series", [&] { return s.CalSTD(src, out, 0, last, 25); }},
    };
    if (!count && !side) {
        std::printf("indicators over %u daily bars (ns per bar, median of 5 rounds)\n", BARS);
        for (const Case& c : cases) std::printf("  %-24s %10.1f\n", c.name, NanosecondsPerRun(c.run) / BARS);
    }

    std::vector<double> closes(BARS), highs(BARS), lows(BARS), line(BARS);
    for (size_t i = 0; i < BARS; ++i) {
        closes[i] = s.m_dqQuote[i].close;
        highs[i] = s.m_dqQuote[i].high;
        lows[i] = s.m_dqQuote[i].low;
    }
    std::vector<double> lines[8];
    for (auto& l : lines) l.resize(BARS);
    struct Anchored {
        const char* name;
        std::function<bool()> project, textbook;
    };
    const Anchored anchored[] = {
        {"SMA 25", [&] { return s.CalMA(out, 0, last, 25); },
         [&] { return TextbookSMA(closes, line, 25), true; }},
        {"EMA 12", [&] { return s.CalEMA(out, 0, last, 12); },
         [&] { return TextbookEMA(closes, line, 12), true; }},
        {"Bollinger 25 (8 lines)", [&] { return s.CalBB(0, int(last), 25); },
         [&] { return TextbookBollinger(closes, lines, 25), true; }},
        {"RSI 14", [&] { return s.CalRSI(out, 0, last, 14); },
         [&] { return TextbookRSI(closes, line, 14), true; }},
        {"MACD 12/26/9 (5 lines)", [&] { return s.CalMACD(0, last, 12, 26, 9, 0); },
         [&] { return TextbookMACD(closes, lines, 12, 26, 9), true; }},
        {"Stochastics 9/3/3 (7)", [&] { return s.CalStochas(0, last, 9, 3, 3); },
         [&] { return TextbookStochastics(highs, lows, closes, lines, 9, 3, 3), true; }},
    };
    if (side) {
        for (const Anchored& a : anchored) {
            if (std::strncmp(a.name, argv[2], std::strlen(argv[2])) != 0) continue;
            const std::function<bool()>& run = std::string(argv[3]) == "textbook" ? a.textbook : a.project;
            for (long r = std::atol(argv[4]); r > 0; --r)
                if (!run()) return 1;
            std::printf("%s, %s: %ld runs over %u bars\n", a.name, argv[3], std::atol(argv[4]), BARS);
            return 0;
        }
        std::printf("no anchored case begins with %s\n", argv[2]);
        return 2;
    }
    if (count) {
#ifndef ZB_BENCH_CALLGRIND
        std::printf("counting needs valgrind's headers (valgrind/callgrind.h) at build time\n");
        return 1;
#endif
        std::printf("bars %u\n", BARS);
        for (const Anchored& a : anchored)
            if (!CountedRun(a.project, std::string(a.name) + "|project") ||
                !CountedRun(a.textbook, std::string(a.name) + "|textbook"))
                return 1;
        return 0;
    }
    // The two in turns, so that both see the same load on a shared machine; the ratio is the
    // median of the ratios of the pairs.
    std::printf("against a textbook O(n) loop over a vector (ns per bar; medians of 15 pairs "
                "of rounds, taken in turns)\n");
    std::printf("  %-24s %10s %10s %8s\n", "", "project", "textbook", "ratio");
    for (const Anchored& a : anchored) {
        std::vector<double> project, textbook, ratio;
        for (int r = 0; r < (g_once ? 1 : 15); ++r) {
            project.push_back(NanosecondsPerRound(a.project) / BARS);
            textbook.push_back(NanosecondsPerRound(a.textbook) / BARS);
            ratio.push_back(project.back() / textbook.back());
        }
        std::printf("  %-24s %10.1f %10.1f %7.2fx\n", a.name, Median(project), Median(textbook),
                    Median(ratio));
    }

    std::printf("summing %u daily bars into a series (ms per series)\n", BARS);
    const char* periods[] = {"daily", "weekly", "monthly"};
    for (int period = 0; period < 3; ++period) {
        size_t made = 0;
        const double ns = NanosecondsPerRun([&] {
            CHistQuotes2 series;
            for (auto it = s.m_dqQuote.rbegin(); it != s.m_dqQuote.rend(); ++it)
                if (series.AddData(*it, period) < 0) return false;
            made = series.m_dqQuote.size();
            return true;
        });
        std::printf("  %-8s %5zu bars  %8.3f ms\n", periods[period], made, ns / 1e6);
    }
    return 0;
}
