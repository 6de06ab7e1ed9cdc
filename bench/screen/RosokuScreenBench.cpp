// The script screening over a generated market of 4,000 stocks with 300 daily bars each, four
// ticked rows that call the search object's functions and a procedure of a function file of
// about 100 functions (13 KB, as users keep them): the walk's time (median of the rounds after
// a warm one) and how many texts the engine compiled in a walk (one per ticked row, whatever
// the number of stocks). Then the cost of one block through the script host beside the same
// text run on a bare engine from its cache, with the search object on one stock: what the host
// adds around the engine for every stock and row.
#include "app/model/ZembraxAppCore.h"
#include "bench/series/BenchMarket.h"
#include "board/lists/model/ResultListModel.h"
#include "db/ZembraxDB.h"
#include "screen/model/RosokuScreen.h"
#include "screen/model/RosokuScript.h"
#include "screen/model/RosokuSearchHost.h"
#include "script/search/SearchScriptHost.h"
#include "script/vbs/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kBars = 300;
constexpr int kRounds = 3;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A function file as users write them: a hundred small functions of the search object's price
// and average functions with a few branches, about 13 KB; Gap is the one the rows call.
std::string FunctionFile()
{
    std::string text = "' 乖離率 (%)\nFunction Gap(n)\n"
                       "  Gap = (ZBClose(0) - ZBMAClose(0, n)) / ZBMAClose(0, n) * 100\nEnd Function\n\n";
    for (int i = 1; text.size() < 13000; ++i) {
        const std::string f = "Fn" + std::to_string(i);
        switch (i % 3) {
        case 0:
            text += "' 終値の上昇日数\nFunction " + f + "(n)\n  Dim k, c\n  c = 0\n  For k = 0 To n - 1\n"
                    "    If ZBClose(k) > ZBClose(k + 1) Then c = c + 1\n  Next\n  " + f + " = c\nEnd Function\n\n";
            break;
        case 1:
            text += "' 出来高の比\nFunction " + f + "(a, b)\n  Dim v\n  v = ZBVol(0)\n"
                    "  If ZBMAClose(0, b) = 0 Then\n    " + f + " = 0\n  Else\n    " + f +
                    " = v / 1000 * ZBMAClose(0, a) / ZBMAClose(0, b)\n  End If\nEnd Function\n\n";
            break;
        default:
            text += "' 値幅\nFunction " + f + "(n)\n  " + f + " = Abs(ZBClose(0) - ZBClose(n)) / (ZBClose(n) + 1)\n"
                    "End Function\n\n";
        }
    }
    return text;
}

// Nanoseconds per call of `run`, the median of 7 rounds of `calls` calls.
template <class Run>
double NsPerCall(int calls, Run run)
{
    std::vector<double> rounds;
    for (int r = 0; r < 7; ++r) {
        const auto t0 = Clock::now();
        for (int i = 0; i < calls; ++i)
            run();
        rounds.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / calls);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

// One row's block on the first stock: through the host's RunScript0 and on a bare engine with
// the same search object, in turns.
void PrintBlockCost(const std::string& strFuncText)
{
    CSearchScriptHost search;
    CHistQuotes2 series;
    if (!search.m_objSearch.InitDBOpen(&series, MarketCode(0), 0, GetAppCore()->GetLastAccessDay(), kBars)) {
        std::printf("no bars for the block cost\n");
        return;
    }
    const std::string text = CRosokuScript::Assemble(CRosokuScript::EText::Normal, 1, "Gap(25)", &strFuncText);
    CVornScript& host = search.m_script;
    host.CreateScriptEngine(CVornScript::OBJ_SEARCH);
    zb::vbs::CVbsEngine engine;
    engine.AddNamedItem(CVornScript::kItemName, &search.m_objSearch, true);
    constexpr int kCalls = 200;
    const double hostNs = NsPerCall(kCalls, [&] { search.m_objSearch.BeginExpression(); host.RunScript0(text); });
    const double engineNs = NsPerCall(kCalls, [&] { search.m_objSearch.BeginExpression(); engine.Run(text); });
    std::printf("one block of %zu bytes (function file %zu bytes): host %.1f us, engine's cached run %.1f us, "
                "%.2fx (target <= 3x); errors: host %d, engine %d\n",
                text.size(), strFuncText.size(), hostNs / 1e3, engineNs / 1e3, hostNs / engineNs,
                int(host.m_bScriptError), int(engine.GetError().bError));
    host.ReleaseScript();
}

} // namespace

// Argument: the number of stocks (4,000 unless given).
int main(int argc, char** argv)
{
    const int nStocks = argc > 1 ? std::atoi(argv[1]) : 4000;
    CBenchMarket market;
    if (!market.Fill(nStocks, kBars))
        return 1;

    CResultListModel list;
    const std::vector<SInfoFields> fields = CRosokuScreen::Columns();
    list.Init(int(fields.size()), fields.data(), CRosokuScreen::kTable, 5);
    std::shared_ptr<CDaoDatabase> db = list.m_pDB->GetConnection();
    SRosokuSetting s;
    s.bBoard = false;
    const char* const exprs[] = {"Gap(25)", "ZBClose(0) - ZBClose(1)", "ZBMAClose(0, 75)", "ZBVol(0) / 1000"};
    for (int i = 0; i < 4; ++i)
        s.calc[size_t(i)] = {exprs[i], "式" + std::to_string(i + 1), true, {}, 2};
    const std::string strFuncText = FunctionFile();

    auto search = CRosokuSearchHost::Make();
    CRosokuScreen screen(search->Host(), search->Object());
    std::vector<double> times;
    for (int r = 0; r <= kRounds; ++r) {
        std::string strError;
        const auto t1 = Clock::now();
        if (!screen.Pass(*db, s, &strFuncText, nullptr, strError) || !market.Ui().Messages().empty()) {
            std::printf("the walk failed: %s %s\n", strError.c_str(),
                        market.Ui().Messages().empty() ? "" : market.Ui().Messages().back().c_str());
            return 1;
        }
        if (r > 0)
            times.push_back(Ms(Clock::now() - t1));
    }
    std::sort(times.begin(), times.end());
    CJetStatement st = db->Prepare("SELECT count(*) FROM rosoku2 WHERE cal1 IS NOT NULL AND cal4 IS NOT NULL");
    st.Step();
    std::printf("script screening, 4 rows with a function file: walk %.1f ms (median of %d, slowest %.1f ms), "
                "%.3f ms a stock\n",
                times[times.size() / 2], kRounds, times.back(), times[times.size() / 2] / nStocks);
    std::printf("texts compiled in a walk: %zu (ticked rows: 4); stocks with cal1 and cal4: %lld\n", screen.Compiles(),
                static_cast<long long>(st.GetInt64(0)));
    PrintBlockCost(strFuncText);
    SetAppCore(nullptr);
    return 0;
}
