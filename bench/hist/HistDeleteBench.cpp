// Deletion by period over the whole market: the time and the peak memory of a deletion that
// keeps its take-back journal (ExecuteForAll), beside an anchor that deletes the same rows from
// the same files on the same connection settings without one. Each runs in a process of its
// own on a fresh copy of the market, so that its peak memory is its own; a fourth argument
// runs only that one in the process itself (for an instruction count).
//
//   bench_hist_delete [folder] [stocks=4000] [days=5000] [anchor|program]   (20 years of bars)
#include "bench/LoadAverage.h"
#include "db/hist/HistDB.h"
#include "platform/jet/DaoDatabase.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFirstDay = 30000.0;
constexpr int kFiles = 19;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string HistPath(const std::string& folder, int n)
{
    char name[16];
    std::snprintf(name, sizeof name, "/HistDBJ/%02d.mdb", n);
    return folder + name;
}

// Every stock's bars from kFirstDay on, straight into the files in key order.
long long Fill(const std::string& folder, int stocks, int days)
{
    std::vector<std::vector<std::string>> codes(kFiles);
    for (int i = 0; i < stocks; ++i) {
        const std::string code = std::to_string(1000 + static_cast<long long>(i) * 9000 / stocks);
        codes[size_t(CHistDB::GetHistDBNo(code))].push_back(code);
    }
    long long rows = 0;
    for (int n = 0; n < kFiles; ++n) {
        CDaoDatabase db;
        db.Open(HistPath(folder, n));
        db.Execute("BEGIN");
        CJetStatement st = db.Prepare("INSERT INTO data(code, \"date\", valend, valstart, valhight, vallow, sell)"
                                      " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        for (const std::string& code : codes[size_t(n)]) {
            for (int d = 0; d < days; ++d, ++rows) {
                const double price = 100.0 + (std::stoi(code) * 7 + d * 13) % 997;
                st.Reset();
                st.Bind(1, code);
                st.Bind(2, CJetValue::Date(kFirstDay + d));
                st.Bind(3, price);
                st.Bind(4, price - 1);
                st.Bind(5, price + 2);
                st.Bind(6, price - 3);
                st.Bind(7, int64_t(d) * 100);
                st.Execute();
            }
        }
        db.Execute("COMMIT");
    }
    return rows;
}

const char* const kDelete = "DELETE FROM data WHERE \"date\" >= ? AND \"date\" <= ?";

// The program's deletion: every file's rows go in one change, with the take-back journal.
bool DeleteWithJournal(const std::string&, const std::vector<CJetValue>& period)
{
    CHistDB db;
    return db.ExecuteForAll(kDelete, false, false, nullptr, period);
}

// The anchor: the same statement in a transaction per file on the connection settings the
// program writes with, every commit and log flushed, no journal.
bool DeleteRaw(const std::string& folder, const std::vector<CJetValue>& period)
{
    std::vector<CDaoDatabase> files(kFiles);
    for (int n = 0; n < kFiles; ++n) {
        files[size_t(n)].Open(HistPath(folder, n));
        files[size_t(n)].Execute("PRAGMA cache_size=64");
        files[size_t(n)].Execute("BEGIN IMMEDIATE");
        files[size_t(n)].Execute(kDelete, period);
    }
    for (int n = 0; n < kFiles; ++n) {
        files[size_t(n)].Execute("COMMIT");
        if (FILE* log = std::fopen((HistPath(folder, n) + "-wal").c_str(), "r")) {
            ::fsync(::fileno(log));
            std::fclose(log);
        }
    }
    return true;
}

using Deletion = std::function<bool(const std::string&, const std::vector<CJetValue>&)>;

// Builds a fresh market in `folder` and deletes every bar of it: the exit status.
int Run(const char* name, const std::string& folder, int stocks, int days, const Deletion& remove)
{
    fs::remove_all(folder);
    fs::create_directories(folder + "/HistDBJ");
    ::setenv("ZEMBRAX_HOME", folder.c_str(), 1);
    if (!CHistDB().MakeHistDBJ())
        return 1;
    auto start = Clock::now();
    const long long rows = Fill(folder, stocks, days);
    std::printf("%s: %lld rows in 19 files made in %.1f s\n", name, rows, Seconds(start));
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    start = Clock::now();
    const bool bOk = remove(folder, {CJetValue::Date(kFirstDay), CJetValue::Date(kFirstDay + days - 1)});
    const double wall = Seconds(start);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    const auto cpu = [](const rusage& ru) {
        return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    };
    std::printf("%s: deletion of %lld rows %s in %.2f s wall, %.2f s processor; peak memory %.1f MB"
                " (load average %.2f)\n",
                name, rows, bOk ? "done" : "FAILED", wall, cpu(after) - cpu(before), after.ru_maxrss / 1024.0,
                zbbench::LoadAverage());
    std::fflush(stdout);
    fs::remove_all(folder);
    return bOk ? 0 : 1;
}

// Runs the deletion in a process of its own.
void Measure(const char* name, const std::string& folder, int stocks, int days, const Deletion& remove)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0)
        ::_exit(Run(name, folder, stocks, days, remove));
    int status = 0;
    ::waitpid(child, &status, 0);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string folder = argc > 1 && argv[1][0] ? argv[1] : std::string();
    if (folder.empty()) {
        std::string pattern = (fs::temp_directory_path() / "zbdeletebenchXXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    const int stocks = argc > 2 ? std::atoi(argv[2]) : 4000;
    const int days = argc > 3 ? std::atoi(argv[3]) : 5000;
    const std::string only = argc > 4 ? argv[4] : "";
    if (only == "anchor" || only == "program") {
        const int rc = only == "anchor" ? Run("anchor, no journal", folder + "/anchor", stocks, days, DeleteRaw)
                                        : Run("deletion by period", folder + "/program", stocks, days, DeleteWithJournal);
        fs::remove_all(folder);
        return rc;
    }
    Measure("anchor, no journal", folder + "/anchor", stocks, days, DeleteRaw);
    Measure("deletion by period", folder + "/program", stocks, days, DeleteWithJournal);
    fs::remove_all(folder);
    return 0;
}
