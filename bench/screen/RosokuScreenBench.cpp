// The script screening over a generated market of 4,000 stocks with 300 daily bars each, four
// ticked rows that call the search object's functions and a procedure of a function file:
// the walk's time (median of the rounds after a warm one) and how many texts the engine
// compiled in a walk (one per ticked row, whatever the number of stocks).
#include "app/model/ZembraxAppCore.h"
#include "bench/series/BenchMarket.h"
#include "board/lists/model/ResultListModel.h"
#include "db/ZembraxDB.h"
#include "screen/model/RosokuScreen.h"
#include "screen/model/RosokuSearchHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kBars = 300;
constexpr int kRounds = 3;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

const char* const kFuncText = "Function Gap(n)\n"
                              "  Gap = (ZBClose(0) - ZBMAClose(0, n)) / ZBMAClose(0, n) * 100\n"
                              "End Function\n"
                              "\n";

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
    const std::string strFuncText = kFuncText;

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
    SetAppCore(nullptr);
    return 0;
}
