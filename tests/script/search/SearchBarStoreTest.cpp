// The per-screening bar store: the bars it gives out equal a read of exactly that many, and the
// functions of a stock read the history file once per reach, not once per call.
#include "tests/script/search/SearchFixture.h"

#include "series/HistBarStream.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace zbtest {
namespace {

// Bars whose every field moves up and down at its own pace, so that a window taken from the
// wrong place, a column of another field or of another stock shows.
SFixtureBar Wavy(int i, double base)
{
    const double c = base + 50 * std::sin(i * 0.3) + i % 7;
    return {c + 3 * std::cos(i * 0.7), c + 20 + i % 5, c - 15 - i % 3, c, 1000LL * (1 + (i * 37) % 101)};
}

class SearchBarStoreTest : public SearchObjectTest {
protected:
    SearchBarStoreTest()
    {
        m_folder.AddRising("7203", 300);
        m_folder.AddBars("6758", 300, [](int i) { return Wavy(i, 3000); });
        m_folder.AddBars("9432", 250, [](int i) { return Wavy(i * 3, 150); });
    }
};

TEST_F(SearchBarStoreTest, KeptReadsGiveTheBarsOfAnExactRead)
{
    CSearchBarStore store;
    CHistBarStream stream;
    CHistQuotes2 got, exact;
    for (int period : {0, 1, 2}) {
        // A first read of few bars, then deeper ones, then smaller ones served from the kept read.
        for (int need : {3, 150, 0, 40, 1}) {
            store.Read(got, "7203", period, CDateTime(0.0), false, need);
            stream.Read(exact, "7203", period, CDateTime(0.0), CDateTime(0.0), false, need);
            ASSERT_EQ(got.m_dqQuote.size(), exact.m_dqQuote.size()) << period << "/" << need;
            for (size_t k = 0; k < got.m_dqQuote.size(); ++k) {
                EXPECT_EQ(got.m_dqQuote[k].date, exact.m_dqQuote[k].date) << period << "/" << need << "/" << k;
                EXPECT_EQ(got.m_dqQuote[k].close, exact.m_dqQuote[k].close);
                EXPECT_EQ(got.m_dqQuote[k].volume, exact.m_dqQuote[k].volume);
            }
        }
    }
    // A base date is part of what is kept.
    store.Read(got, "7203", 0, CDateTime(2026, 12, 4), false, 1);
    EXPECT_EQ(got.m_dqQuote[0].close, 1000.0 + 294);
}

TEST_F(SearchBarStoreTest, FunctionsOfAStockReadTheHistoryOncePerReach)
{
    ASSERT_TRUE(Init("7203"));
    const size_t atStart = Obj().Store().FileReads();
    Eval("ZBClose(0) + ZBMAClose(0, 25) + ZBSTDClose(3, 50)");
    EXPECT_EQ(Obj().Store().FileReads(), atStart);   // within the first read
    Eval("ZBMACD(0, 12, 26, 9, 0, 1)");
    const size_t afterMacd = Obj().Store().FileReads();
    EXPECT_EQ(afterMacd, atStart + 1);
    const double macd = Eval("ZBMACD(0, 12, 26, 9, 0, 1)");
    Eval("ZBMACD(5, 12, 26, 9, 2, 1) + ZBMACD(9, 12, 26, 9, 1, 0) + ZBMAClose(200, 50) + ZBClose(1)");
    EXPECT_EQ(Obj().Store().FileReads(), afterMacd);
    EXPECT_EQ(Obj().m_strError, "OK");
    // The MACD line of rising closes by 1 a bar: EMA12 - EMA26 settles at (26 - 12) / 2.
    EXPECT_NEAR(macd, 7.0, 1e-6);

    // A second code named by every stock's expression stays kept from stock to stock.
    ASSERT_TRUE(Init("1301"));
    Eval("ZBBetaVal(0, 20, \"7203\")");
    const size_t before = Obj().Store().FileReads();
    ASSERT_TRUE(Init("1301"));
    Eval("ZBBetaVal(0, 20, \"7203\")");
    EXPECT_EQ(Obj().Store().FileReads(), before);

    // The end of a screening forgets every kept read.
    Obj().EndSearch();
    ASSERT_TRUE(Init("1301"));
    EXPECT_EQ(Obj().Store().FileReads(), 1u);
}

// The families and prices of one stock after another, mixed in one expression after another
// (fields, windows and reaches that go past the first read), against plain loops over the bars
// the stock was made of.
TEST_F(SearchBarStoreTest, FamiliesAndPricesOverTheKeptBarsEqualPlainLoops)
{
    struct SStock {
        const char* code;
        int bars;
        std::function<SFixtureBar(int)> bar;
    };
    const SStock stocks[] = {{"6758", 300, [](int i) { return Wavy(i, 3000); }},
                             {"9432", 250, [](int i) { return Wavy(i * 3, 150); }}};
    struct SCall {
        const char* family;
        int i, n;
    };
    const SCall calls[] = {{"ZBMAClose", 0, 25}, {"ZBMAVol", 3, 10},  {"ZBMAXHi", 0, 5},   {"ZBMINLow", 7, 9},
                           {"ZBMAClose", 2, 75}, {"ZBSTDClose", 0, 20}, {"ZBMAOpen", 150, 40}, {"ZBMAClose", 0, 25},
                           {"ZBMINClose", 180, 60}, {"ZBMAXVol", 1, 3}};
    for (int round = 0; round < 2; ++round)
        for (const SStock& stock : stocks) {
            ASSERT_TRUE(Init(stock.code));
            auto back = [&](int k) { return stock.bar(stock.bars - 1 - k); };   // k bars back
            for (const SCall& c : calls) {
                std::vector<double> window;
                for (int k = c.i; k < c.i + c.n; ++k) {
                    const SFixtureBar b = back(k);
                    const std::string f = c.family;
                    window.push_back(f.find("Vol") != std::string::npos    ? double(b.volume)
                                     : f.find("Hi") != std::string::npos   ? b.high
                                     : f.find("Low") != std::string::npos  ? b.low
                                     : f.find("Open") != std::string::npos ? b.open
                                                                           : b.close);
                }
                double sum = 0, squares = 0;
                for (double v : window)
                    sum += v, squares += v * v;
                const double mean = sum / c.n;
                const std::string family = c.family;
                const double expected = family.rfind("ZBMA", 0) == 0 && family.rfind("ZBMAX", 0) != 0
                                            ? mean
                                        : family.rfind("ZBMAX", 0) == 0 ? *std::max_element(window.begin(), window.end())
                                        : family.rfind("ZBMIN", 0) == 0 ? *std::min_element(window.begin(), window.end())
                                                                        : std::sqrt(squares / c.n - mean * mean);
                const std::string expr = family + "(" + std::to_string(c.i) + ", " + std::to_string(c.n) + ")";
                EXPECT_NEAR(Eval(expr), expected, 1e-6 * std::max(1.0, std::fabs(expected))) << stock.code << " " << expr;
                EXPECT_EQ(Obj().m_strError, "OK") << expr;
                EXPECT_EQ(Eval("ZBClose(" + std::to_string(c.i) + ")"), back(c.i).close) << stock.code;
            }
            // Reaching past the oldest bar, a price is the oldest bar's and a window the oldest one.
            EXPECT_EQ(Eval("ZBOpen(" + std::to_string(stock.bars + 5) + ")"), stock.bar(0).open);
            double oldest = 0;
            for (int k = 0; k < 5; ++k)
                oldest += stock.bar(k).close / 5;
            EXPECT_NEAR(Eval("ZBMAClose(" + std::to_string(stock.bars - 3) + ", 5)"), oldest, 1e-6 * oldest);
            EXPECT_EQ(Obj().m_strError, "OK");
        }
}

} // namespace
} // namespace zbtest
