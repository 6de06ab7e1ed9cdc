// Speed of getting daily bars in:
//   - the CSV import of 1,000,000 lines (4,000 stocks x 250 days, newest last as exports are
//     written) into empty history files, through CCsvBarImport as the dialog runs it, with the
//     processor time beside the wall time; beside it its anchor, the raw parse + insert: the
//     same file read with fgets and from_chars (no checks at all) and each bar inserted with
//     raw SQLite, opened as the program opens the history files, into empty files of their own;
//   - parsing a 200-row page of the portal's history listing and of the second source's table,
//     each padded with the markup around a real page's table.
// Usage: bench_import [lines] [csv|raw|count|pages] (default: all three; csv or raw alone is one
// side; count runs each side once, each between a zeroing and a dump of callgrind's counts, which
// take in the threads that close the files: bench/collect/count-import-instructions.sh runs it
// under callgrind and prints both with the ratio); the program folders are new ones in TMPDIR,
// removed afterwards.
#include "app/model/ZembraxAppCore.h"
#include "bench/Callgrind.h"
#include "bench/LoadAverage.h"
#include "bench/hist/RawHistFiles.h"
#include "collect/CsvBarImport.h"
#include "core/ErrorReporter.h"
#include "core/VornHttpSettings.h"
#include "db/hist/HistDB.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetStatement.h"
#include "platform/jet/JetTransaction.h"
#include "tests/support/TempDir.h"
#include "tests/web/HistPages.h"
#include "web/ExtraWebData2.h"

#include <sys/resource.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>
#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double CpuSeconds()
{
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

class CQuietView : public ICsvImportView {
public:
    void ShowFile(int, int, const std::string&) override {}
    void ShowStock(const std::string&, const std::string&) override {}
    void ShowDate(const CDateTime&) override {}
    void ShowOutcome(const std::string&) override {}
};

constexpr int kStocks = 4000;

std::string StockCode(int s) { return std::to_string(1300 + s * 2); }

// A program folder with table code of kStocks stocks and empty history files.
class CImportHome {
public:
    CImportHome() : m_home(true)
    {
        SetAppCore(&m_core);
        if (!m_core.CheckDataBase() || !m_core.AddMdbTable(m_core.m_strMdbPath))
            return;
        CDaoDatabase db;
        db.Open(m_core.m_strMdbPath);
        CJetTransaction tr(db);
        for (int s = 0; s < kStocks; ++s)
            db.Execute("INSERT INTO code (code, name) VALUES (?, ?)", {StockCode(s), "銘柄" + std::to_string(s)});
        tr.Commit();
        std::filesystem::create_directories(m_core.m_strHistDir);
        m_hist.MakeHistDBJ();
        m_core.m_pHistDB = &m_hist;
        m_bReady = true;
    }
    ~CImportHome()
    {
        m_core.m_pHistDB = nullptr;
        SetAppCore(nullptr);
    }
    bool Ready() const { return m_bReady; }
    std::string File(const std::string& name) const { return m_home.File(name); }

    zbtest::CTempDir m_home;
    CScriptedUserServices m_ui;
    CZembraxAppCore m_core;
    CHistDB m_hist;
    bool m_bReady = false;
};

void WriteBars(const std::string& path, long lines)
{
    std::ofstream out(path);
    const long days = (lines + kStocks - 1) / kStocks;
    long written = 0;
    for (int s = 0; s < kStocks && written < lines; ++s) {
        CDateTime day(2000, 1, 3, 0, 0, 0);
        for (long d = 0; d < days && written < lines; ++d, ++written, day += 1.0)
            out << day.Format("%Y/%m/%d") << ',' << StockCode(s) << ',' << 1000 + d % 50 << ',' << 1010 + d % 50
                << ',' << 990 + d % 50 << ',' << 1005 + d % 50 << '.' << d % 10 << ',' << 120000 + d << '\n';
    }
}

struct STimes {
    double wall = 0, cpu = 0;
};

// The import as the dialog runs it.
STimes CsvImport(const std::string& csv, std::string& result)
{
    CImportHome home;
    if (!home.Ready())
        return {};
    CCsvBarImport import(home.m_hist, home.m_core.m_errReporter, home.m_core.m_strMdbPath);
    CQuietView view;
    const std::atomic<bool> cancel{false};
    const double cpu0 = CpuSeconds();
    const Clock::time_point t0 = Clock::now();
    CALLGRIND_ZERO_STATS;
    result = import.Run({csv}, view, cancel);
    CALLGRIND_DUMP_STATS_AT("csv import");
    return {Seconds(t0), CpuSeconds() - cpu0};
}

// The anchor: the least a reader can do with the same lines, inserted with raw SQLite opened as
// the program opens the history files. Table code's names are read as the import reads them.
[[gnu::noinline]] long RawLoop(CImportHome& home, const std::string& csv)
{
    std::unordered_map<std::string, std::string> names;
    {
        CDaoDatabase db;
        db.Open(home.m_core.m_strMdbPath, false, true);
        CJetStatement st = db.Prepare("SELECT code, name FROM code");
        while (st.Step())
            names.emplace(st.GetText(0), st.GetText(1));
    }
    zbbench::CRawHistFiles files(home.m_hist.m_strHistPath);
    std::FILE* f = std::fopen(csv.c_str(), "rb");
    char line[256];
    long stored = 0;
    std::string code;
    bool known = false;   // whether the code of the line before is in table code
    while (f && std::fgets(line, sizeof line, f)) {
        const char* const end = line + std::strlen(line);
        const char* p = line;
        int y = 0, m = 0, d = 0;
        long number = 0;
        double o = 0, h = 0, l = 0, c = 0;
        long long v = 0;
        p = std::from_chars(p, end, y).ptr + 1;
        p = std::from_chars(p, end, m).ptr + 1;
        p = std::from_chars(p, end, d).ptr + 1;
        const char* codeEnd = std::from_chars(p, end, number).ptr;
        if (code.compare(0, std::string::npos, p, size_t(codeEnd - p)) != 0) {
            code.assign(p, codeEnd);
            known = names.find(code) != names.end();
        }
        p = std::from_chars(codeEnd + 1, end, o).ptr + 1;
        p = std::from_chars(p, end, h).ptr + 1;
        p = std::from_chars(p, end, l).ptr + 1;
        p = std::from_chars(p, end, c).ptr + 1;
        std::from_chars(p, end, v);
        if (known &&
            files.Insert(zbbench::CRawHistFiles::FileOf(number), code.data(), int(code.size()),
                         CDateTime(y, m, d, 0, 0, 0).GetDate(), o, h, l, c, v))
            ++stored;
    }
    if (f)
        std::fclose(f);
    files.Close();
    return stored;
}

STimes RawImport(const std::string& csv, long& stored)
{
    CImportHome home;
    if (!home.Ready())
        return {};
    const double cpu0 = CpuSeconds();
    const Clock::time_point t0 = Clock::now();
    CALLGRIND_ZERO_STATS;
    stored = RawLoop(home, csv);
    CALLGRIND_DUMP_STATS_AT("raw parse + insert");
    return {Seconds(t0), CpuSeconds() - cpu0};
}

void PrintImport(long lines, const STimes& t, const std::string& result)
{
    const double rate = double(lines) / t.wall;
    std::printf("csv import: %ld lines in %.2f s (%.2f s processor): %.0f lines/s, %.0f lines per processor second "
                "[limit 200000 lines/s: %s] (%s)\n",
                lines, t.wall, t.cpu, rate, double(lines) / t.cpu, rate >= 200000 ? "met" : "NOT met", result.c_str());
}

void PrintRaw(long lines, const STimes& t, long stored)
{
    std::printf("anchor, raw parse + insert (fgets, from_chars, raw SQLite opened as the program opens it): %ld lines in "
                "%.2f s (%.2f s processor), "
                "%ld stored\n",
                lines, t.wall, t.cpu, stored);
}

// Markup around the table, as the portal's pages carry it.
std::string Padded(std::string page)
{
    std::string head;
    while (head.size() < 60000)
        head += "<script>window.__DATA__ = {\"k\":\"値段\",\"v\":[1,2,3,4,5,6,7,8]};</script>";
    page.insert(page.find("</head>"), head);
    return page;
}

void PageParse()
{
    CVornHttpSettings::Current().strPortalOrigin = "https://portal.test";
    CErrorReporter reporter;
    CExtraWebData2 extra(1, nullptr, &reporter);
    const auto days = zbtest::HistDays(2024, 3, 29, 200);
    struct SPage {
        const char* name;
        std::string text;
    } const pages[] = {
        {"portal listing", Padded(zbtest::NewerPage(days, zbtest::EPager::ButtonNext))},
        {"second source", Padded(zbtest::GooglePage(days))},
    };
    for (const SPage& page : pages) {
        CParamHttp param;
        param.m_downBuff = page.text;
        param.m_loadedSize = uint32_t(page.text.size());
        param.m_strConType = "text/html; charset=utf-8";
        const int rounds = 500;
        int rows = 0;
        // A listing's buffer is made once per stock and lives through its pages: making and
        // freeing them stays out of the time.
        std::vector<std::unique_ptr<CExtraDataBuf>> bufs;
        for (int i = 0; i < rounds; ++i)
            bufs.push_back(std::make_unique<CExtraDataBuf>(6, 1000, 200, &reporter));
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < rounds; ++i) {
            if (page.name[0] == 'p')
                extra.ExtraHistYahooJ2(&param, bufs[size_t(i)].get(), false);
            else
                extra.ExtraHistGoogle(&param, bufs[size_t(i)].get(), 0, 200);
        }
        const double ms = Seconds(t0) * 1000 / rounds;
        for (const auto& buf : bufs)
            rows += buf->GetNowSize();
        std::printf("history page (%s): %zu bytes, 200 rows, %.3f ms per page over %d pages (%d rows) "
                    "[limit 1 ms: %s]\n",
                    page.name, page.text.size(), ms, rounds, rows, ms < 1 && rows == 200 * rounds ? "met" : "NOT met");
    }
}

} // namespace

int main(int argc, char** argv)
{
    const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    const std::string only = argc > 2 ? argv[2] : "";
    std::printf("load average %.2f\n", zbbench::LoadAverage());
    if (only.empty() || only == "pages")
        PageParse();
    if (only == "pages")
        return 0;
    zbtest::CTempDir dir;
    const std::string csv = dir.File("bars.csv");
    WriteBars(csv, lines);
    STimes import, raw;
    std::string result;
    long stored = 0;
    // Alternating rounds, so that a change of the machine's speed falls on both sides.
    const int rounds = only.empty() ? 3 : 1;
    const bool count = only == "count";
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) {
        if (only.empty() || count || only == "csv") {
            import = CsvImport(csv, result);
            PrintImport(lines, import, result);
        }
        if (only.empty() || count || only == "raw") {
            raw = RawImport(csv, stored);
            PrintRaw(lines, raw, stored);
        }
        if (only.empty())
            ratios.push_back(import.cpu / raw.cpu);
    }
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        std::printf("csv import / raw parse + insert, processor time: median %.2fx of %zu rounds (%.2f..%.2f) "
                    "[limit 1.25x: %s]; load average %.2f\n",
                    ratios[ratios.size() / 2], ratios.size(), ratios.front(), ratios.back(),
                    ratios[ratios.size() / 2] <= 1.25 ? "met" : "NOT met", zbbench::LoadAverage());
    }
    return 0;
}
