// The snapshot screen over 4,000 stocks with five conditions (two industries, one market, a
// change-rate range, a volume bound and a keyword): from the search to the list's rows read,
// that is emptying and filling the result table and the query. Prints the median and the
// slowest of 30 searches.
#include "app/model/ZembraxAppCore.h"
#include "board/lists/model/ResultListModel.h"
#include "db/ZembraxDB.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"
#include "screen/model/SarchQuery.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kStocks = 4000;
constexpr int kRuns = 30;

using Clock = std::chrono::steady_clock;

// Values come from the loop index by remainders, so each run of the benchmark gets the same rows.
// No table is created here: the code table must already exist in the database at that path.
void FillStocks(const std::string& strMdbPath)
{
    static const char* const kFields[] = {"食品", "電気機器", "輸送用機器", "銀行業", "情報・通信業", "小売業"};
    static const char* const kMarkets[] = {"東証P", "東証S", "グロース"};
    CDaoDatabase db;
    db.Open(strMdbPath);
    // One transaction holds all 4,000 inserts, so that SQLite does not commit each row by itself.
    CJetTransaction tr(db);
    for (int i = 0; i < kStocks; ++i) {
        // Ranges from 100 to 2,500, so the low of close - 10 stays positive.
        const double close = 100 + (i % 97) * 25;
        // The 13 values follow the order of the question marks; per to dividend, unit and the two
        // ratings are the same for every stock.
        db.Execute("INSERT INTO code (code, name, field, market, ratio, diff, valend, sell, valstart, valhight, vallow, "
                   "sell2, per, pbr, roe, roa, dividend, composition, unit, ratingY, ratingL) VALUES (?, ?, ?, ?, ?, ?, "
                   "?, ?, ?, ?, ?, ?, 12.5, 1.1, 30, 400, 20, ?, 100, 3, 2)",
                   {std::to_string(1300 + i), "銘柄" + std::to_string(i), kFields[i % 6], kMarkets[i % 3],
                    (i % 41 - 20) * 0.5, close * 0.01, close, 1000LL * (i % 500), close - 5, close + 10, close - 10,
                    close * 1000, i % 4 == 0 ? "半導体50%、電子部品50%" : "食品100%"});
    }
    tr.Commit();
}

} // namespace

int main()
{
    zbtest::CTempDir dir(true);
    CScriptedUserServices ui;
    auto core = std::make_unique<CZembraxAppCore>();
    SetAppCore(core.get());
    if (!core->CheckDataBase() || !core->AddMdbTable(core->m_strMdbPath)) {
        std::fprintf(stderr, "no database\n");
        return 1;
    }
    FillStocks(core->m_strMdbPath);
    {
        CResultListModel list;
        const auto fields = CSarchQuery::Columns();
        list.Init(CSarchQuery::kColumns, fields.data(), "screen", 1);
        SSarchTerms terms;
        terms.fields = {"電気機器", "情報・通信業"};
        // Both industries sit at i % 6 of 1 or 4, where i % 3 is 1, so their stocks are all in
        // this market already.
        terms.markets = {"東証S"};
        terms.ranges[0] = {"-5", "8"};
        terms.ranges[4] = {"50", ""};
        // Stored only where i % 4 is 0; with the two industries that leaves i = 4, 16, 28 and so
        // on, 333 stocks before the ranges.
        terms.strKeyword = "半導体";
        std::vector<double> ms;
        int nRows = 0;
        for (int r = 0; r < kRuns; ++r) {
            const auto t0 = Clock::now();
            CScreenCondition cond;
            // The checks run left to right and stop at the first failure; the table is filled
            // before the query reads it.
            if (!CSarchQuery::BuildCondition(terms, cond) || !CSarchQuery::Fill(*list.m_pDB, "screen", terms) ||
                !list.DoQuery(cond.Text(), cond.Params())) {
                std::fprintf(stderr, "search failed\n");
                return 1;
            }
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            nRows = list.m_iRowCount;
        }
        // Sorting puts the slowest last; of 30 times, ms[15] is the upper of the two middle ones.
        std::sort(ms.begin(), ms.end());
        std::printf("snapshot screen of %d stocks, five conditions, %d hits: median %.1f ms, slowest %.1f ms "
                    "(target < 200)\n",
                    kStocks, nRows, ms[ms.size() / 2], ms.back());
    }
    // Cleared while core still lives, since the unique_ptr destroys it on return.
    SetAppCore(nullptr);
    return 0;
}
