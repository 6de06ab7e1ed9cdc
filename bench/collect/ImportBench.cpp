// Speed of getting daily bars in:
//   - the CSV import of 1,000,000 lines (4,000 stocks x 250 days, newest last as exports are
//     written) into empty history files, through CCsvBarImport as the dialog runs it, with the
//     processor time beside the wall time;
//   - parsing a 200-row page of the portal's history listing and of the second source's table,
//     each padded with the markup around a real page's table.
// Usage: bench_import [lines]; the program folder is a new one in TMPDIR, removed afterwards.
#include "app/model/ZembraxAppCore.h"
#include "collect/CsvBarImport.h"
#include "core/ErrorReporter.h"
#include "core/VornHttpSettings.h"
#include "db/hist/HistDB.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"
#include "tests/support/TempDir.h"
#include "tests/web/HistPages.h"
#include "web/ExtraWebData2.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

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

void CsvImport(long lines)
{
    zbtest::CTempDir home(true);
    CScriptedUserServices ui;
    CZembraxAppCore core;
    SetAppCore(&core);
    if (!core.CheckDataBase() || !core.AddMdbTable(core.m_strMdbPath)) {
        std::printf("csv import: the main database could not be made\n");
        return;
    }
    const int stocks = 4000;
    {
        CDaoDatabase db;
        db.Open(core.m_strMdbPath);
        CJetTransaction tr(db);
        for (int s = 0; s < stocks; ++s)
            db.Execute("INSERT INTO code (code, name) VALUES (?, ?)",
                       {std::to_string(1300 + s * 2), "銘柄" + std::to_string(s)});
        tr.Commit();
    }
    std::filesystem::create_directories(core.m_strHistDir);
    CHistDB hist;
    hist.MakeHistDBJ();
    core.m_pHistDB = &hist;
    const std::string path = home.File("bars.csv");
    {
        std::ofstream out(path);
        const long days = (lines + stocks - 1) / stocks;
        long written = 0;
        for (int s = 0; s < stocks && written < lines; ++s) {
            CDateTime day(2000, 1, 3, 0, 0, 0);
            for (long d = 0; d < days && written < lines; ++d, ++written, day += 1.0)
                out << day.Format("%Y/%m/%d") << ',' << 1300 + s * 2 << ',' << 1000 + d % 50 << ','
                    << 1010 + d % 50 << ',' << 990 + d % 50 << ',' << 1005 + d % 50 << '.' << d % 10 << ','
                    << 120000 + d << '\n';
        }
    }
    CCsvBarImport import(hist, core.m_errReporter, core.m_strMdbPath);
    CQuietView view;
    const std::atomic<bool> cancel{false};
    const double cpu0 = CpuSeconds();
    const Clock::time_point t0 = Clock::now();
    const std::string result = import.Run({path}, view, cancel);
    const double s = Seconds(t0);
    const double cpu = CpuSeconds() - cpu0;
    const double rate = double(lines) / s;
    std::printf("csv import: %ld lines in %.2f s (%.2f s processor): %.0f lines/s, %.0f lines per processor second "
                "[limit 200000 lines/s: %s] (%s)\n",
                lines, s, cpu, rate, double(lines) / cpu, rate >= 200000 ? "met" : "NOT met", result.c_str());
    core.m_pHistDB = nullptr;
    SetAppCore(nullptr);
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
    PageParse();
    CsvImport(lines);
    return 0;
}
