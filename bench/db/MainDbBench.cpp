// Prints the time of writing the board table from 5,000 board rows (ListupDaoBord) and of
// reading every fundamentals row of 4,000 stocks (CInfoData::ReadAdo), on a generated main
// database in a temporary program folder.
#include "app/model/ZembraxAppCore.h"
#include "db/DownData.h"
#include "db/InfoData.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Codes run from 1300 in steps of 2, so 4,000 stocks end at 9298; the board rows in main rely on
// this range.
constexpr int kStocks = 4000;
constexpr int kRuns = 7;

void FillStocks(CDaoDatabase& db)
{
    // One transaction spans all the inserts, so they are committed together rather than one by
    // one.
    CJetTransaction tr(db);
    CJetStatement st = db.Prepare(
        "INSERT INTO code (code, name, field, market, ratio, diff, valend, sell, valstart, valhight, vallow, sell2, roe, "
        "per, pbr, roa, dividend, composition, unit, ratingY, ratingL, ser, jika, sss, sssd, sbm, sbmd) VALUES "
        "(?, ?, '水産・農林業', '東証1部', 1.2, 15, 1234, 3000000000, 1220, 1240, 1210, 5.5e9, 50, 12.5, 1.1, 900, 30, "
        "'水産加工、冷凍食品', 100, 3, 2, 1, 5e10, 100000, 90000, 200000, 190000)");
    for (int i = 0; i < kStocks; ++i) {
        // Only the code and the name change from row to row; the other columns are literals in the
        // statement.
        st.Bind(1, std::to_string(1300 + i * 2));
        st.Bind(2, "銘柄" + std::to_string(i));
        st.Execute();
    }
    tr.Commit();
}

// Runs f kRuns times and answers the median in milliseconds, so one slow run does not shift the
// result; with 7 runs that is index 3 after the sort.
double TimeMs(const std::function<void()>& f)
{
    std::vector<double> runs;
    for (int r = 0; r < kRuns; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main()
{
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
    const std::string folder = ::mkdtemp(pattern.data());
    // Set before the app core below is constructed.
    setenv("ZEMBRAX_HOME", folder.c_str(), 1);
    CScriptedUserServices ui;
    {
        CZembraxAppCore app;
        SetAppCore(&app);
        if (!app.CheckDataBase() || !app.AddMdbTable(app.m_strMdbPath)) {
            std::fprintf(stderr, "could not make the main database\n");
            return 1;
        }
        {
            CDaoDatabase db;
            db.Open(app.m_strMdbPath);
            FillStocks(db);
        }
        // 5,000 board rows: every stock once, 500 repeats and 500 codes the table does not know.
        std::vector<CDownData> board(5000);
        for (int i = 0; i < 5000; ++i) {
            // Row 4000 gives n = 0 and repeats code 1300; row 4500 gives n = 104500 and code
            // 210300, far above the last stored code, 9298.
            const int n = i < kStocks ? i : (i < 4500 ? i - kStocks : 100000 + i);
            board[i].m_code = std::to_string(1300 + n * 2);
            board[i].m_bStatus = true;
        }
        int written = 0;
        // Each run overwrites written, so the count printed is that of the last run.
        const double listup = TimeMs([&] { written = app.ListupDaoBord(board.data()); });
        CInfoData info(&app.m_errReporter);
        bool ok = false;
        const double read = TimeMs([&] { ok = info.ReadAdo("code <> \"\""); });
        std::printf("ListupDaoBord, 5000 board rows (%d codes written): %.1f ms (median of %d)\n", written, listup, kRuns);
        std::printf("CInfoData::ReadAdo, all fundamentals rows of %d stocks (%zu rows, %s): %.1f ms (median of %d)\n",
                    kStocks, info.m_rows.size(), ok ? "ok" : "failed", read, kRuns);
        // Clears the global pointer while app still exists, so it never points to a destroyed
        // object.
        SetAppCore(nullptr);
    }
    // Comes after the block, so app and info are destroyed before their folder is deleted.
    std::filesystem::remove_all(folder);
    return 0;
}
