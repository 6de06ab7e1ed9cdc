// Prints the time of storing one trade as the trade entry stores it (CTradeStore::Add, one
// commit flushed to the disk), on the trade window's connection to a started main database in
// a temporary program folder: the first trade after the window opened its connection (the
// connection makes the database's log) and the later ones.
// Usage: bench_trade_save [trades]
#include "app/model/ZembraxAppCore.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "trade/model/TradeStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

STradeRecord Trade(int i)
{
    STradeRecord r;
    r.code = std::to_string(1301 + i % 500);
    r.date = CDateTime(2024, 1, 4 + i % 20, 0, 0, 0);
    r.kind = i % 2 ? STradeRecord::kSell : STradeRecord::kBuy;
    r.unit = i % 2 ? -100 : 100;
    r.price = 500 + i;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    const int trades = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
    const std::string folder = ::mkdtemp(pattern.data());
    setenv("ZEMBRAX_HOME", folder.c_str(), 1);
    CScriptedUserServices ui;
    int status = 0;
    {
        CZembraxAppCore app;
        SetAppCore(&app);
        if (!app.CheckDataBase() || !app.AddMdbTable(app.m_strMdbPath)) {
            std::fprintf(stderr, "could not make the main database\n");
            status = 1;
        } else {
            CDaoDatabase window;
            window.Open(app.m_strMdbPath);
            std::vector<double> later;
            double first = 0;
            for (int i = 0; i < trades; ++i) {
                const Clock::time_point start = Clock::now();
                CTradeStore(window).Add(Trade(i));
                (i == 0 ? first : later.emplace_back()) = Ms(Clock::now() - start);
            }
            std::sort(later.begin(), later.end());
            std::printf("CTradeStore::Add, first trade on the window's connection: %.2f ms; later trades: %.2f ms "
                        "(median of %zu)\n",
                        first, later[later.size() / 2], later.size());
        }
        SetAppCore(nullptr);
    }
    std::filesystem::remove_all(folder);
    return status;
}
