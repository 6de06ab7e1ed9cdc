// The search object under a screening's load: a generated market of 4,000 stocks with 1,600
// daily bars each (split adjustment on), every stock started as a screening starts it (the
// newest 2 bars) and four expressions run on one engine, each behind a function file's text,
// as blocks of their own. The expressions call prices, averages, RSI, MACD over every bar, a
// beta against one index code and a fundamentals column. Prints the whole walk (median of the
// rounds after one warm-up walk) and the history file reads of a walk.
#include "app/model/ZembraxAppCore.h"
#include "bench/series/BenchMarket.h"
#include "db/hist/HistDB.h"
#include "script/search/SearchScriptHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBars = 1600;
constexpr int kRounds = 3;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A function file of a few helpers, put ahead of every expression as a screening does.
const char* const kFuncFile =
    "Function Rise(n)\n  Rise = ZBClose(0) / ZBClose(n) * 100 - 100\nEnd Function\n"
    "Function Cross(a, b)\n  Cross = ZBMAClose(0, a) - ZBMAClose(0, b)\nEnd Function\n";

const char* kExpressions[4] = {
    "Rise(20) + Cross(5, 25)",
    "ZBRSI(0, 14) + ZBSTDClose(0, 20)",
    "ZBMACD(0, 12, 26, 9, 0, 1) + ZBMACD(0, 12, 26, 9, 1, 1)",
    "ZBBetaVal(0, 60, \"1300\") + ZBInfoPER",
};

struct SWalk {
    double ms = 0;
    double startMs = 0;          // the stocks' starts
    double exprMs[4] = {};       // each expression over all stocks
    int values = 0;
    size_t fileReads = 0;
    std::string firstFailure;    // code, expression and the object's text of the first one
};

SWalk Walk(CSearchScriptHost& host, int nStocks, const std::vector<std::string>& texts)
{
    SWalk walk;
    CHistQuotes2 series;
    auto& obj = host.m_objSearch;
    const auto t0 = Clock::now();
    for (int i = 0; i < nStocks; ++i) {
        auto t = Clock::now();
        const bool started = obj.InitDBOpen(&series, MarketCode(i), 0, CDateTime(0.0), 2);
        walk.startMs += Ms(Clock::now() - t);
        if (!started)
            continue;
        for (size_t k = 0; k < texts.size(); ++k) {
            t = Clock::now();
            obj.BeginExpression();
            if (host.m_script.RunScript0(texts[k]) && obj.m_lErrNumber == 0 && !obj.m_bError)
                ++walk.values;
            else if (walk.firstFailure.empty())
                walk.firstFailure = MarketCode(i) + " " + kExpressions[k] + ": " + obj.m_strError + obj.m_strErrDescription;
            walk.exprMs[k] += Ms(Clock::now() - t);
        }
    }
    walk.ms = Ms(Clock::now() - t0);
    walk.fileReads = obj.Store().FileReads();
    obj.EndSearch();
    return walk;
}

} // namespace

// Arguments: the number of stocks (4,000 unless given), then up to four expressions in place of
// the ones above.
int main(int argc, char** argv)
{
    const int nStocks = argc > 1 ? std::atoi(argv[1]) : 4000;
    for (int k = 0; k < 4 && k + 2 < argc; ++k)
        kExpressions[k] = argv[k + 2];
    CBenchMarket market;
    market.Core().m_settings.m_nBunkatu = 1;
    if (!market.Fill(nStocks, kBars))
        return 1;

    std::vector<std::string> texts;
    for (int k = 0; k < 4; ++k)
        texts.push_back(std::string("Option Explicit\nOn Error Resume Next\n") + kFuncFile + "Cal" +
                        std::to_string(k + 1) + " " + kExpressions[k] +
                        "\nGetErrInfo Err.Number, Err.Description, Err.Source\n");
    CSearchScriptHost host;
    host.m_script.CreateScriptEngine(CVornScript::OBJ_SEARCH);
    Walk(host, nStocks, texts);
    std::vector<double> times;
    SWalk last;
    for (int r = 0; r < kRounds; ++r) {
        last = Walk(host, nStocks, texts);
        times.push_back(last.ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("%d stocks x 4 expressions with a function file: median %.0f ms, slowest %.0f ms "
                "(%d values, %zu history file reads per walk)\n",
                nStocks, times[times.size() / 2], times.back(), last.values, last.fileReads);
    std::printf("  last walk: starts %.0f ms", last.startMs);
    for (int k = 0; k < 4; ++k)
        std::printf(", %s %.0f ms", kExpressions[k], last.exprMs[k]);
    std::printf("\n");
    if (!last.firstFailure.empty())
        std::printf("  first stock without a value: %s\n", last.firstFailure.c_str());
    host.m_script.ReleaseScript();
    return 0;
}
