// Prints the cost of every indicator over a 7,500-bar daily series at its usual periods, and
// of summing the daily bars into the daily, weekly and monthly forms.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

#include "series/HistQuotes2.h"

namespace {

constexpr unsigned BARS = 7500;

std::deque<CQuoteRec> MakeBars() {
    std::deque<CQuoteRec> bars;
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

// Runs `run` for at least 200 ms; the mean time of one run in nanoseconds.
double NanosecondsPerRun(const std::function<bool()>& run) {
    using Clock = std::chrono::steady_clock;
    int rounds = 0;
    const auto start = Clock::now();
    auto elapsed = Clock::duration::zero();
    while (rounds < 3 || elapsed < std::chrono::milliseconds(200)) {
        if (!run()) {
            std::printf("  calculation failed\n");
            return 0;
        }
        ++rounds;
        elapsed = Clock::now() - start;
    }
    return std::chrono::duration<double, std::nano>(elapsed).count() / rounds;
}

}  // namespace

int main() {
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
    std::printf("indicators over %u daily bars (ns per bar)\n", BARS);
    for (const Case& c : cases) std::printf("  %-24s %10.1f\n", c.name, NanosecondsPerRun(c.run) / BARS);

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
