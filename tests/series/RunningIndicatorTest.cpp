// The running calculators against the whole-window ones (WholeWindowIndicators.h) on long
// random series with days without trades, flat stretches, idle volumes and missing elements:
// the same result, the same marks, the same lines, the same messages, for every range asked.
#include <gtest/gtest.h>


#include "series/SeriesFixtures.h"
#include "series/WholeWindowIndicators.h"

using namespace zb::series::test;

namespace {

constexpr size_t N = 3000;
constexpr double JUNK = 7.25;  // what the output held before; slots no calculator writes keep it

// A random walk with whole-yen prices (every sum exact) or prices in tenths and thirds (sums
// that round), days without trade both scattered and in runs, flat stretches and idle volumes.
CQuoteBars MakeBars(uint32_t seed, double tick) {
    CHistQuotes2 series;
    FillRandom(series, N, seed, 0);
    uint32_t state = seed * 7 + 1;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    };
    for (size_t i = 0; i < N; ++i) {
        CQuoteRec& q = series.m_dqQuote[i];
        q.close = std::round(q.close / tick) * tick;
        const bool idle = next() < 0.05 || (i >= 700 && i < 740) || (i >= 2100 && i < 2108);
        if (idle) q.close = q.high = q.low = 0;
        if (i >= 1200 && i < 1300) {  // flat: one whole price, no range
            q.close = q.high = q.low = q.open = 812;
        }
        if (next() < 0.03 || (i >= 1500 && i < 1540)) q.volume = 0;
        q.value = double(q.volume) * q.close / 1000;
    }
    return series.m_dqQuote;
}

// A series built from the closes with marks scattered and in a run, and signed values.
std::deque<double> MakeSeries(const CQuoteBars& bars, bool centred) {
    std::deque<double> src;
    for (size_t i = 0; i < bars.size(); ++i) {
        double v = bars[i].close - (centred && i ? bars[i - 1].close : 0.0);
        if (i % 97 == 13 || (i >= 900 && i < 930)) v = NO_VALUE_MARK;
        src.push_back(v);
    }
    return src;
}

bool Close(double a, double b, bool exact) {
    if (a == b) return true;
    if (exact || a == NO_VALUE_MARK || b == NO_VALUE_MARK) return false;
    return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

void ExpectSame(const std::deque<double>& fast, const std::deque<double>& slow, bool exact,
                const std::string& label) {
    ASSERT_EQ(fast.size(), slow.size()) << label;
    int shown = 0;
    for (size_t i = 0; i < fast.size() && shown < 3; ++i)
        if (!Close(fast[i], slow[i], exact)) {
            ADD_FAILURE() << label << " index " << i << ": running " << fast[i]
                          << ", whole window " << slow[i];
            ++shown;
        }
}

// The message without its "file(line) : " head, which names where it was raised.
std::string MessageTail(const std::string& err) {
    const size_t at = err.find(" : ");
    return at == std::string::npos ? err : err.substr(at);
}

struct Range {
    unsigned first, last;
};

// The ranges asked for a window of `term`: all, from inside, one bar, past the end, reversed.
std::vector<Range> RangesFor(unsigned term) {
    return {{0, unsigned(N - 1)}, {term + 37, 2000}, {1777, 1777}, {500, unsigned(N + 20)},
            {40, 30}, {unsigned(N - 1), unsigned(N - 1)}};
}

class RunningIndicators : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override {
        bars = MakeBars(GetParam() == 1 ? 4242 : 777, GetParam());
        closes = MakeSeries(bars, false);
        moves = MakeSeries(bars, true);
    }

    // Runs one call on a fresh series with each kind of calculator and compares everything
    // it leaves: the return, the output, the ten work lines and the message.
    template <class Run>
    void Compare(const std::string& label, bool exact, Run run) {
        CHistQuotes2 fast, slow;
        for (CHistQuotes2* s : {&fast, &slow}) {
            s->m_dqQuote = bars;
            for (auto& line : s->m_work) line.assign(N + 30, JUNK);
            s->m_strErr = "before";
        }
        std::deque<double> outFast(N + 30, JUNK), outSlow(N + 30, JUNK);
        CWholeWindowIndicators oracle(slow);
        const bool okFast = run(fast, outFast);
        const bool okSlow = run(oracle, outSlow);
        EXPECT_EQ(okFast, okSlow) << label;
        EXPECT_EQ(MessageTail(fast.m_strErr), MessageTail(slow.m_strErr)) << label;
        ExpectSame(outFast, outSlow, exact, label);
        for (int k = 0; k < 10; ++k)
            ExpectSame(fast.m_work[k], slow.m_work[k], exact, label + " line " + std::to_string(k));
    }

    CQuoteBars bars;
    std::deque<double> closes, moves;
};

std::string Label(const char* name, unsigned term, Range r) {
    return std::string(name) + " term " + std::to_string(term) + " [" + std::to_string(r.first) +
           ", " + std::to_string(r.last) + "]";
}

}  // namespace

TEST_P(RunningIndicators, AveragesAndDeviations) {
    for (unsigned term : {0u, 1u, 2u, 5u, 25u, 75u, 260u})
        for (Range r : RangesFor(term)) {
            Compare(Label("CalMA", term, r), false,
                    [&](auto& c, auto& out) { return c.CalMA(out, r.first, r.last, term); });
            for (const auto* src : {&closes, &moves}) {
                Compare(Label("CalMA of a series", term, r), false, [&](auto& c, auto& out) {
                    return c.CalMA(*src, out, r.first, r.last, term);
                });
                Compare(Label("CalSTD", term, r), false, [&](auto& c, auto& out) {
                    return c.CalSTD(*src, out, r.first, r.last, term);
                });
            }
            Compare(Label("CalMAVol0", term, r), false, [&](auto& c, auto& out) {
                return c.CalMAVol0(out, int(r.first), int(r.last), int(term));
            });
            Compare(Label("CalMAVol1", term, r), false, [&](auto& c, auto& out) {
                return c.CalMAVol1(out, int(r.first), int(r.last), int(term));
            });
            Compare(Label("CalKairi", term, r), false,
                    [&](auto& c, auto& out) { return c.CalKairi(out, r.first, r.last, term); });
            Compare(Label("CalBB", term, r), false, [&](auto& c, auto&) {
                return c.CalBB(int(r.first), int(r.last), int(term));
            });
        }
}

TEST_P(RunningIndicators, HighestAndLowest) {
    for (unsigned term : {0u, 1u, 3u, 26u, 52u, 300u})
        for (Range r : RangesFor(term))
            for (int mode : {0, 1}) {
                for (const auto* src : {&closes, &moves}) {
                    Compare(Label("CalMAXMIN", term, r), true, [&](auto& c, auto& out) {
                        return c.CalMAXMIN(mode, *src, out, r.first, r.last, term);
                    });
                    Compare(Label("CalMAXMIN_Ex", term, r), true, [&](auto& c, auto& out) {
                        return c.CalMAXMIN_Ex(mode, *src, out, r.first, r.last, term,
                                              mode == 0 ? 900.0 : 0.5);
                    });
                }
                Compare(Label("CalHighLowMid", term, r), true, [&](auto& c, auto& out) {
                    return c.CalHighLowMid(out, int(r.first) - 5 * mode, int(r.last) - 40 * mode,
                                           int(term));
                });
            }
    for (Range r : RangesFor(52))
        Compare(Label("CalIchimoku", 52, r), true, [&](auto& c, auto&) {
            return c.CalIchimoku(int(r.first), int(std::min<unsigned>(r.last, N - 1)), 9, 26, 52,
                                 26, 26);
        });
}

TEST_P(RunningIndicators, TrendSystems) {
    for (Range r : RangesFor(40)) {
        for (int mode : {0, 1})
            Compare(Label("CalMACD", 26, r), false,
                    [&](auto& c, auto&) { return c.CalMACD(r.first, r.last, 12, 26, 9, mode); });
        Compare(Label("CalDMI", 14, r), false,
                [&](auto& c, auto&) { return c.CalDMI(r.first, r.last, 14, 14); });
    }
}

// A history that opens with days without trade: the longer average stays 0, so the MACD in
// percent has no value until trading starts, and the signal none until its window has left
// those days behind.
TEST_P(RunningIndicators, MacdAfterIdleStart) {
    for (size_t i = 0; i < 40; ++i) bars[i].close = bars[i].high = bars[i].low = 0;
    for (Range r : RangesFor(40))
        Compare(Label("CalMACD", 26, r), false,
                [&](auto& c, auto&) { return c.CalMACD(r.first, r.last, 12, 26, 9, 0); });
}

// Odd terms: a longer-term "average" of one bar is the close itself, 0 on every day without
// trade (scattered through the series and in runs), so bars without a percentage and signals
// without a value turn up anywhere in a block of bars; equal terms give a difference of exactly
// 0 on every bar, whose signal sums to 0 at each step.
TEST_P(RunningIndicators, MacdWithOddTerms) {
    struct Terms {
        unsigned fast, slow, signal;
    };
    for (Terms t : {Terms{3, 1, 9}, Terms{1, 1, 1}, Terms{5, 5, 4}, Terms{2, 70, 30}})
        for (Range r : RangesFor(70))
            for (int mode : {0, 1})
                Compare(Label("CalMACD", t.slow, r) + " mode " + std::to_string(mode), false, [&](auto& c, auto&) {
                    return c.CalMACD(r.first, r.last, t.fast, t.slow, t.signal, mode);
                });
}

TEST_P(RunningIndicators, Oscillators) {
    for (unsigned term : {0u, 1u, 2u, 9u, 14u, 26u, 52u})
        for (Range r : RangesFor(term)) {
            Compare(Label("CalRSI", term, r), false,
                    [&](auto& c, auto& out) { return c.CalRSI(out, r.first, r.last, term); });
            Compare(Label("CalRCI", term, r), true,
                    [&](auto& c, auto& out) { return c.CalRCI(out, r.first, r.last, term); });
            Compare(Label("CalPhycholo", term, r), true,
                    [&](auto& c, auto& out) { return c.CalPhycholo(out, r.first, r.last, term); });
            for (int basis : {0, 1}) {
                Compare(Label("CalVR0", term, r), false, [&](auto& c, auto& out) {
                    return c.CalVR0(out, r.first, r.last, term, basis);
                });
                Compare(Label("CalVR1", term, r), false, [&](auto& c, auto& out) {
                    return c.CalVR1(out, r.first, r.last, term, basis);
                });
                Compare(Label("CalVR2", term, r), false, [&](auto& c, auto& out) {
                    return c.CalVR2(out, r.first, r.last, term, basis);
                });
            }
        }
}

TEST_P(RunningIndicators, Stochastics) {
    struct Terms {
        unsigned term, sum, slow;
    };
    for (Terms t : {Terms{9, 3, 3}, Terms{1, 3, 1}, Terms{1, 5, 2}, Terms{14, 70, 5},
                    Terms{0, 3, 3}, Terms{5, 0, 3}, Terms{5, 3, 0}})
        for (Range r : RangesFor(t.term + t.sum + t.slow))
            Compare(Label("CalStochas", t.term, r), false, [&](auto& c, auto&) {
                return c.CalStochas(r.first, r.last, t.term, t.sum, t.slow);
            });
}

// Whole-yen prices (sums exact whatever their order), tenths, and thirds as split adjustment
// leaves them.
INSTANTIATE_TEST_SUITE_P(Ticks, RunningIndicators, ::testing::Values(1.0, 0.1, 1.0 / 3));
