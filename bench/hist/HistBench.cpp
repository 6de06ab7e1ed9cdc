// Speed of the history files at full size: generated bars of 4,000 codes x 7,500 trading days
// (30 million rows in the nineteen files), then
//   - a day's collection: 4,000 AddNew calls across the files, new bars and then the same bars
//     again ("equal"), each including opening, the commit and the close of the run, with the
//     time and page faults of each of those steps; the new bars beside raw SQLite adding a new
//     bar of every code into the same files, committed and closed (the day's anchor);
//   - a historical import: 1,000 stocks x 2,500 older bars through AddNew, beside raw SQLite
//     inserting as many older bars of 1,000 other stocks into the same files (the anchor);
//   every anchor opens the files as the program opens them (bench/hist/RawHistFiles.h);
//   - reading one stock's whole history through DBHistQuotesOpen;
//   - a date-range delete over all files and over a 200-stock board;
//   - a full compaction, with the sizes before and after;
//   - the first four days' collections after it: the first beside the median of the later ones,
//     with the load average.
// Usage: bench_hist [folder [codes [days [import stocks [day|compact]]]]]; the folder (default: a
// new one in the temporary folder, TMPDIR) is removed afterwards unless it was given; "day" stops
// after the day's collection of new bars and its anchor; "compact" counts only a compaction of the
// generated files, its room checks and its anchor (bench/hist/count-compact-instructions.sh).
#include "bench/Callgrind.h"
#include "bench/LoadAverage.h"
#include "bench/hist/RawHistFiles.h"
#include "db/hist/HistCompactor.h"
#include "db/hist/HistDB.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor seconds of the process so far (user, system) and its page faults: with others' work on
// the machine, they show the program's own cost better than the wall time.
struct SCpu {
    double m_dUser = 0;
    double m_dSystem = 0;
    long m_nFaults = 0;
};

SCpu CpuSeconds()
{
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    const auto secs = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; };
    return {secs(ru.ru_utime), secs(ru.ru_stime), ru.ru_minflt + ru.ru_majflt};
}

// Codes spread over files 01 to 18 like the listed stocks.
std::vector<std::string> MakeCodes(int count)
{
    std::vector<std::string> codes;
    for (int i = 0; i < count; ++i)
        codes.push_back(std::to_string(1000 + static_cast<long long>(i) * 9000 / count));
    return codes;
}

// Trading days: weekdays backwards from 2024/12/27, oldest first.
std::vector<double> MakeDays(int count, double last)
{
    std::vector<double> days;
    for (double d = last; static_cast<int>(days.size()) < count; d -= 1) {
        const int dow = CDateTime(d).GetDayOfWeek();
        if (dow != 1 && dow != 7)
            days.insert(days.begin(), d);
    }
    return days;
}

double Price(int code, int day)
{
    return 100.0 + (code * 7 + day * 13) % 997 + (day % 10) / 10.0;
}

// Fills the files straight through one prepared statement per file, in key order.
void Generate(CHistDB& db, const std::vector<std::string>& codes, const std::vector<double>& days)
{
    std::vector<std::vector<int>> byFile(db.m_nHistCount);
    for (size_t i = 0; i < codes.size(); ++i)
        byFile[CHistDB::GetHistDBNo(codes[i])].push_back(static_cast<int>(i));
    for (unsigned n = 0; n < db.m_nHistCount; ++n) {
        CDaoDatabase file;
        file.Open(db.m_strHistPath[n]);
        CJetTransaction tr(file);
        CJetStatement st = file.Prepare("INSERT INTO data(code, \"date\", valend, valstart, valhight, vallow, sell)"
                                        " VALUES(?, ?, ?, ?, ?, ?, ?)");
        for (int i : byFile[n])
            for (size_t d = 0; d < days.size(); ++d) {
                const double p = Price(i, static_cast<int>(d));
                st.Reset();
                st.Bind(1, codes[i]);
                st.Bind(2, days[d]);
                st.Bind(3, p);
                st.Bind(4, p - 1);
                st.Bind(5, p + 2);
                st.Bind(6, p - 2);
                st.Bind(7, static_cast<int64_t>(1000 + d * 37 + i));
                st.Execute();
            }
        tr.Commit();
    }
}

uint64_t TotalSize(const CHistDB& db)
{
    uint64_t total = 0;
    for (const std::string& path : db.m_strHistPath)
        total += fs::file_size(path);
    return total;
}

// Bytes in the files' write-ahead logs (none between runs: the last close folds them in).
uint64_t LogSize(const CHistDB& db)
{
    uint64_t total = 0;
    std::error_code ec;
    for (const std::string& path : db.m_strHistPath) {
        const auto size = fs::file_size(path + "-wal", ec);
        total += ec ? 0 : size;
    }
    return total;
}

// Where the wall time of a collection run goes: seconds and page faults of each step.
struct SRunSplit {
    enum { kOpen, kAdds, kCommit, kClose, kSteps };
    double m_dSeconds[kSteps] = {};
    long m_nFaults[kSteps] = {};
    uint64_t m_nLogBytes = 0; // the files' write-ahead logs after the commit: the pages the run wrote
    double Closing() const { return m_dSeconds[kCommit] + m_dSeconds[kClose]; }
    double Total() const { return m_dSeconds[kOpen] + m_dSeconds[kAdds] + Closing(); }
    // Runs one step and records its time and page faults.
    template <class F>
    void Time(int step, F&& f)
    {
        const long faults = CpuSeconds().m_nFaults;
        const auto start = Clock::now();
        f();
        m_dSeconds[step] = Seconds(start);
        m_nFaults[step] = CpuSeconds().m_nFaults - faults;
    }
};

// A day's collection: one bar per code; opening (OpenHistDBAll), the adds, the commit
// (CommitBars) and the close (CloseDB: the logs folded into the files), timed apart.
SRunSplit Collect(CHistDB& db, const std::vector<std::string>& codes, double day, int* counts)
{
    SRunSplit split;
    const SCpu cpu = CpuSeconds();
    int mode = HIST_ADD_ASK;
    split.Time(SRunSplit::kOpen, [&] { db.OpenHistDBAll(CDaoRecordset::dbOpenTable, CDaoRecordset::dbAppendOnly); });
    split.Time(SRunSplit::kAdds, [&] {
        for (size_t i = 0; i < codes.size(); ++i) {
            const double p = Price(static_cast<int>(i), 99999);
            ++counts[db.AddNew(&mode, "", codes[i], CDateTime(day), p - 1, p - 2, p + 2, p, 123456789012LL) + 1];
        }
    });
    split.Time(SRunSplit::kCommit, [&] { db.CommitBars(); });
    split.m_nLogBytes = LogSize(db);
    split.Time(SRunSplit::kClose, [&] { db.CloseDB(); });
    const SCpu cpuEnd = CpuSeconds();
    std::printf("  (processor: user %.3f s, system %.3f s)\n", cpuEnd.m_dUser - cpu.m_dUser,
                cpuEnd.m_dSystem - cpu.m_dSystem);
    return split;
}

void PrintSplit(const SRunSplit& split)
{
    std::printf("  (open %.3f s, adds %.3f s, commit %.3f s, checkpoint and close %.3f s;"
                " page faults %ld / %ld / %ld / %ld; %.1f MB written to the logs)\n",
                split.m_dSeconds[SRunSplit::kOpen], split.m_dSeconds[SRunSplit::kAdds],
                split.m_dSeconds[SRunSplit::kCommit], split.m_dSeconds[SRunSplit::kClose],
                split.m_nFaults[SRunSplit::kOpen], split.m_nFaults[SRunSplit::kAdds],
                split.m_nFaults[SRunSplit::kCommit], split.m_nFaults[SRunSplit::kClose], split.m_nLogBytes / 1e6);
}

// Historical import: the older bars of the first `count` stocks, stock after stock, through
// AddNew, then the commit; `adds` gets the seconds before the commit.
long long Import(CHistDB& db, const std::vector<std::string>& codes, const std::vector<double>& days, int count,
                 double* adds)
{
    const auto start = Clock::now();
    int mode = HIST_ADD_ASK;
    long long imported = 0;
    for (int i = 0; i < count; ++i)
        for (int d = 0; d < 2500; ++d) {
            const double p = Price(i, d);
            imported += db.AddNew(&mode, "", codes[i], CDateTime(days[d]), p - 1, p - 2, p + 2, p, 1000 + d) ==
                        HIST_ADD_ADDED;
        }
    *adds = Seconds(start);
    db.CloseDB();
    return imported;
}

// The anchor of the import: raw SQLite inserting the older bars of `count` stocks from `from` on
// into the same files, opened as the program opens them, as many bars as the import, stock after
// stock; answers the bars inserted.
long long RawImport(const CHistDB& db, const std::vector<std::string>& codes, const std::vector<double>& days,
                    int from, int count)
{
    zbbench::CRawHistFiles files(db.m_strHistPath);
    long long inserted = 0;
    for (int i = from; i < from + count; ++i) {
        const std::string& code = codes[i];
        const unsigned n = zbbench::CRawHistFiles::FileOf(std::stol(code));
        for (int d = 0; d < 2500; ++d) {
            const double p = Price(i, d);
            inserted += files.Insert(n, code.c_str(), static_cast<int>(code.size()), days[d], p - 1, p + 2, p - 2, p,
                                     1000 + d);
        }
    }
    files.Close();
    return inserted;
}

// The anchor of a day's collection: raw SQLite adding one new bar per code into the same files,
// opened as the program opens them, then the commit and the close; answers the seconds.
double RawCollect(const CHistDB& db, const std::vector<std::string>& codes, double day, int* added)
{
    const auto start = Clock::now();
    zbbench::CRawHistFiles files(db.m_strHistPath);
    for (size_t i = 0; i < codes.size(); ++i) {
        const double p = Price(static_cast<int>(i), 99999);
        *added += files.Insert(zbbench::CRawHistFiles::FileOf(std::stol(codes[i])), codes[i].c_str(),
                               static_cast<int>(codes[i].size()), day, p - 1, p + 2, p - 2, p, 123456789012LL);
    }
    files.Close();
    return Seconds(start);
}

// A main database as the program keeps it, for a run that compacts it with the history files.
void MakeMainDatabase(const std::string& folder)
{
    CDaoDatabase mdb;
    mdb.Create(folder + "/ZembraxJ.mdb");
    mdb.Execute("CREATE TABLE bord (code VARCHAR(16) NOT NULL PRIMARY KEY)");
}

// The parts of a compaction, each counted between a zeroing and a dump of callgrind's counts:
// the room checks of every file as the run makes them, the anchor (a bare VACUUM INTO of every
// file into a copy beside it) and the whole run. Answers whether the run was done.
bool CountCompaction(CHistDB& db, const std::string& folder)
{
    MakeMainDatabase(folder);
    std::vector<std::string> files{db.GetMdbPath()};
    files.insert(files.end(), db.m_strHistPath.begin(), db.m_strHistPath.end());
    auto start = Clock::now();
    CALLGRIND_ZERO_STATS;
    for (size_t i = 0; i < files.size(); ++i)
        CHistCompactor::RoomRefusal(files[i], folder + (i == 0 ? "/~ZembraxJ.tmp" : "/HistDBJ/~HistDB.tmp"), i > 0);
    CALLGRIND_DUMP_STATS_AT("room check");
    std::printf("room checks of the %zu files: %.3f s\n", files.size(), Seconds(start));
    start = Clock::now();
    CALLGRIND_ZERO_STATS;
    for (const std::string& path : files) {
        CDaoDatabase file;
        file.Open(path);
        file.VacuumInto(path + ".bare");
    }
    CALLGRIND_DUMP_STATS_AT("bare vacuum into");
    std::printf("bare VACUUM INTO of the %zu files: %.2f s\n", files.size(), Seconds(start));
    for (const std::string& path : files)
        fs::remove(path + ".bare");
    std::string report;
    start = Clock::now();
    CALLGRIND_ZERO_STATS;
    const bool bDone = db.CompactDataBase(nullptr, &report, 0);
    CALLGRIND_DUMP_STATS_AT("compaction");
    std::printf("full compaction: %s in %.2f s\n", bDone ? "done" : "FAILED", Seconds(start));
    return bDone;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bool bOwnFolder = argc < 2 || argv[1][0] == 0;
    std::string folder = bOwnFolder ? std::string() : argv[1];
    if (bOwnFolder) {
        std::string pattern = (fs::temp_directory_path() / "zbhistbenchXXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    const int nCodes = argc > 2 ? std::atoi(argv[2]) : 4000;
    const int nDays = argc > 3 ? std::atoi(argv[3]) : 7500;
    const int nImportStocks = argc > 4 ? std::atoi(argv[4]) : 1000;
    fs::create_directories(folder + "/HistDBJ");
    ::setenv("ZEMBRAX_HOME", folder.c_str(), 1);

    CHistDB db;
    if (!db.MakeHistDBJ())
        return 1;
    const std::vector<std::string> codes = MakeCodes(nCodes);
    const std::vector<double> days = MakeDays(nDays + 2500, CDateTime(2024, 12, 27).GetDate());
    const std::vector<double> stored(days.begin() + 2500, days.end());
    auto start = Clock::now();
    Generate(db, codes, stored);
    std::printf("generated %d codes x %d days = %lld rows in %.1f s, %.1f MB in 19 files\n", nCodes, nDays,
                static_cast<long long>(nCodes) * nDays, Seconds(start), TotalSize(db) / 1e6);

    if (argc > 5 && std::string(argv[5]) == "compact") {
        const bool bDone = CountCompaction(db, folder);
        if (bOwnFolder)
            fs::remove_all(folder);
        return bDone ? 0 : 1;
    }

    const double today = CDateTime(2024, 12, 30).GetDate();
    int counts[5] = {};
    // Each side of the day is counted between a zeroing and a dump of callgrind's counts, which
    // take in the threads that close the files (bench/hist/count-day-instructions.sh).
    CALLGRIND_ZERO_STATS;
    const SRunSplit runNew = Collect(db, codes, today, counts);
    CALLGRIND_DUMP_STATS_AT("day's collection");
    std::printf("day's collection, new bars:   %d AddNew in %.3f s, of which commit and close %.3f s (added %d)"
                "   [target < 0.3 s]\n", nCodes, runNew.Total(), runNew.Closing(), counts[1]);
    PrintSplit(runNew);
    // The anchor's bars fall on a day after every one the benchmark collects.
    int rawAdded = 0;
    CALLGRIND_ZERO_STATS;
    const double tRawDay = RawCollect(db, codes, today + 10, &rawAdded);
    CALLGRIND_DUMP_STATS_AT("raw day");
    std::printf("  raw SQLite, a new bar of every code into the same files, committed and closed: %d bars in %.3f s;"
                " the day's collection takes %.2fx its time; load average %.2f\n",
                rawAdded, tRawDay, runNew.Total() / tRawDay, zbbench::LoadAverage());
    if (argc > 5 && std::string(argv[5]) == "day") {
        if (bOwnFolder)
            fs::remove_all(folder);
        return counts[0] == 0 ? 0 : 1;
    }
    int again[5] = {};
    const SRunSplit runEqual = Collect(db, codes, today, again);
    std::printf("day's collection, equal bars: %d AddNew in %.3f s, of which commit and close %.3f s (equal %d)"
                "   [target < 0.3 s]\n", nCodes, runEqual.Total(), runEqual.Closing(), again[2]);
    PrintSplit(runEqual);

    // Historical import: older bars of 1,000 stocks, stock after stock.
    const int nImportCodes = std::min(nImportStocks, nCodes);
    start = Clock::now();
    double tAdds = 0;
    const long long imported = Import(db, codes, days, nImportCodes, &tAdds);
    const double tImport = Seconds(start);
    std::printf("historical import: %lld bars (%d stocks x 2500) in %.2f s = %.0f bars/s, of which commit and"
                " close %.2f s   [target >= 300000]\n",
                imported, nImportCodes, tImport, imported / tImport, tImport - tAdds);
    if (nCodes >= 2 * nImportCodes) {
        start = Clock::now();
        const long long raw = RawImport(db, codes, days, nImportCodes, nImportCodes);
        const double tRaw = Seconds(start);
        std::printf("  raw SQLite, the same number of older bars of other stocks into the same files: %lld bars in"
                    " %.2f s = %.0f bars/s; the import takes %.2fx its time\n",
                    raw, tRaw, raw / tRaw, (tImport / imported) / (tRaw / raw));
    }

    start = Clock::now();
    long bars = 0;
    for (int i = 0; i < 20; ++i) {
        CDaoRecordset* rs = db.DBHistQuotesOpen(codes[i * nCodes / 20], 0, CDateTime(0.0), CDateTime(0.0));
        bars += rs ? rs->GetRecordCount() : 0;
    }
    std::printf("DBHistQuotesOpen: 20 stocks, %ld bars in %.3f s (%.1f ms per stock)\n", bars, Seconds(start),
                Seconds(start) * 1000 / 20);

    // Deletes of one month of bars: over every file, and over a board of 200 stocks.
    {
        CDaoDatabase mdb;
        mdb.Create(folder + "/ZembraxJ.mdb");
        mdb.Execute("CREATE TABLE bord (code VARCHAR(16) NOT NULL PRIMARY KEY)");
        CJetTransaction tr(mdb);
        for (int i = 0; i < 200; ++i)
            mdb.Execute("INSERT INTO bord(code) VALUES(?)", {CJetValue(codes[i * nCodes / 200])});
        tr.Commit();
    }
    const std::vector<CJetValue> month{CJetValue::Date(CDateTime(2024, 11, 1).GetDate()),
                                       CJetValue::Date(CDateTime(2024, 11, 30).GetDate())};
    start = Clock::now();
    const bool bBord = db.ExecuteForBord("DELETE FROM data WHERE (\"date\" >= ? AND \"date\" <= ?)", false, false,
                                         nullptr, month);
    std::printf("date-range delete over a 200-stock board: %s in %.3f s\n", bBord ? "done" : "FAILED",
                Seconds(start));
    const std::vector<CJetValue> month2{CJetValue::Date(CDateTime(2024, 10, 1).GetDate()),
                                        CJetValue::Date(CDateTime(2024, 10, 31).GetDate())};
    start = Clock::now();
    const bool bAll = db.ExecuteForAll("DELETE FROM data WHERE \"date\" >= ? AND \"date\" <= ?", false, false,
                                       nullptr, month2);
    std::printf("date-range delete over all 19 files: %s in %.2f s\n", bAll ? "done" : "FAILED", Seconds(start));

    const uint64_t before = TotalSize(db);
    std::string report;
    start = Clock::now();
    const bool bCompact = db.CompactDataBase(nullptr, &report, 0);
    std::printf("full compaction: %s in %.1f s, history files %.1f MB -> %.1f MB\n", bCompact ? "done" : "FAILED",
                Seconds(start), before / 1e6, TotalSize(db) / 1e6);
    std::printf("%s", report.c_str());

    // The collections after the compaction: the next days' new bars, the first one beside the
    // median of the later ones, whose pages have the room that earlier days' splits left.
    constexpr int kDaysAfter = 4;
    int after[kDaysAfter][5] = {};
    std::vector<SRunSplit> runs;
    for (int k = 0; k < kDaysAfter; ++k) {
        runs.push_back(Collect(db, codes, today + 1 + k, after[k]));
        std::printf("day's collection %d after the compaction: %d AddNew in %.3f s, of which commit and close %.3f s "
                    "(added %d)\n", k + 1, nCodes, runs[k].Total(), runs[k].Closing(), after[k][1]);
        PrintSplit(runs[k]);
    }
    std::vector<SRunSplit> later(runs.begin() + 1, runs.end());
    std::sort(later.begin(), later.end(), [](const SRunSplit& a, const SRunSplit& b) { return a.Total() < b.Total(); });
    const SRunSplit& median = later[later.size() / 2];
    // A log holds each page it was given once, after a 32-byte header, with a 24-byte frame header.
    const auto pagesPerStock = [&](const SRunSplit& run) {
        return (static_cast<double>(run.m_nLogBytes) - 32.0 * db.m_nHistCount) / (4096 + 24) / nCodes;
    };
    std::printf("first collection after the compaction %.3f s (%.1f MB to the logs, %.2f pages per stock) beside the"
                " median later day %.3f s (%.1f MB, %.2f pages per stock): %.2fx; load average %.2f"
                "   [target first < 0.3 s]\n",
                runs[0].Total(), runs[0].m_nLogBytes / 1e6, pagesPerStock(runs[0]), median.Total(),
                median.m_nLogBytes / 1e6, pagesPerStock(median), runs[0].Total() / median.Total(),
                zbbench::LoadAverage());
    if (bOwnFolder)
        fs::remove_all(folder);
    return counts[0] + again[0] == 0 && bBord && bAll && bCompact ? 0 : 1;
}
