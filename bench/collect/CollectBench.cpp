// A whole master-list collection of 4,000 generated stocks from the local fake maker service
// into history files pre-filled with 10 years of bars (about 2,450 trading days per stock):
// download and parse, AddList, AddKeyword and AddData each timed apart, the whole run, and the
// longest gap between two event dispatches (what keeps the window responsive) during it.
// Usage: bench_collect [stocks [days]]; the program folder is a new one under TMPDIR.
#include "app/model/ZembraxAppCore.h"
#include "bench/LoadAverage.h"
#include "collect/model/CollectRun.h"
#include "core/ParamHttp.h"
#include "core/VornHttpSettings.h"
#include "db/hist/HistDB.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"
#include "tools/collectrun/MakerService.h"
#include "tools/fakeweb/FakeWebServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Event dispatches: the longest time between two of them.
class CGapServices : public CScriptedUserServices {
public:
    // Each call closes the gap that the call before it opened. The zero time point in m_last means
    // there was no earlier call, so the first one only sets the mark. m_last moves on even while
    // m_bMeasure is off, and a gap counts only once a later call ends it.
    void PumpEvents() override
    {
        const Clock::time_point now = Clock::now();
        if (m_bMeasure && m_last != Clock::time_point{} && now - m_last > m_maxGap) {
            m_maxGap = now - m_last;
            m_strWhere = m_pWhere ? *m_pWhere : "";
        }
        m_last = now;
    }
    // Points into the owner, which main destroys before this object. m_bMeasure is switched off
    // before that, so the pointer is not read afterwards.
    const std::string* m_pWhere = nullptr;   // the caption shown
    std::string m_strWhere;                  // the caption shown when the longest gap ended
    bool m_bMeasure = false;
    Clock::time_point m_last{};
    Clock::duration m_maxGap{};
};

// Turns the run's captions into time stamps, from which main works out the length of each step.
// The texts main asks for must match the run's captions to the letter.
class CTimedOwner : public ICollectRunOwner {
public:
    void SetCaption(const std::string& text) override
    {
        // rfind with position 0 tests only the start of the text. Captions with this prefix get no
        // time stamp, but they still become m_strCaption and so can be named as the place of the
        // longest gap.
        if (text.rfind("[リストの更新]", 0) != 0) m_marks.emplace_back(text, Clock::now());
        m_strCaption = text;
    }
    std::string m_strCaption;
    void RunStarted(const CDateTime&) override {}
    void StopClock() override {}
    void RunEnded() override {}
    void ClearBoard() override {}
    void ReloadBoard() override {}
    void ShowTooFew(int count) override { std::printf("too few: %d\n", count); }
    void ShowNewVersion(const std::string&, const std::string&) override {}
    void OfferHistorical(const std::string&) override {}
    // The first moment the caption read `text`.
    Clock::time_point At(const std::string& text) const
    {
        // The marks are in order of arrival, so a caption shown twice gives its first moment.
        // Without a match there is no time to return, and the process ends with code 1.
        for (const auto& [caption, at] : m_marks)
            if (caption == text) return at;
        std::printf("caption missing: %s\n", text.c_str());
        std::exit(1);
    }
    std::vector<std::pair<std::string, Clock::time_point>> m_marks;
};

// Ten years of bars for every stock, written straight into the files.
void Prefill(CHistDB& hist, int stocks, int days)
{
    // Stocks are grouped by history file first, so that each file is opened once and filled in a
    // single transaction.
    std::map<int, std::vector<std::string>> byFile;
    for (int i = 0; i < stocks; ++i) {
        const std::string code = CMakerService::Code(i);
        byFile[CHistDB::GetHistDBNo(code)].push_back(code);
    }
    const double first = CDateTime(2014, 12, 12).GetDate();
    for (const auto& [n, codes] : byFile) {
        CDaoDatabase file;
        file.Open(hist.m_strHistPath[static_cast<size_t>(n)]);
        CJetTransaction tr(file);
        CJetStatement st = file.Prepare("INSERT INTO data(code, \"date\", valend, valstart, valhight, vallow, sell)"
                                        " VALUES(?, ?, ?, ?, ?, ?, ?)");
        for (const std::string& code : codes)
            for (int d = 0, day = 0; d < days; ++day) {
                // d counts stored bars and day counts calendar days, so a skipped day moves only
                // day. Five days in seven are kept: 2,450 bars span at most 3,430 days from the
                // first date, which ends in spring 2024, before the served list's date of
                // 2024/12/13.
                if ((static_cast<int>(first) + day) % 7 < 2) continue;   // weekends
                const double p = 1000 + (d % 97);
                // The one prepared statement serves every row of the file, and it must be reset
                // before new values can be bound.
                st.Reset();
                st.Bind(1, code);
                st.Bind(2, first + day);
                // Places 3 to 6 follow the column list of the INSERT, where valend comes before
                // valstart: p goes to valend and p - 1 to valstart.
                st.Bind(3, p);
                st.Bind(4, p - 1);
                st.Bind(5, p + 2);
                st.Bind(6, p - 2);
                st.Bind(7, static_cast<int64_t>(1000 + d));
                st.Execute();
                ++d;
            }
        // One commit per file. The default size is 9.8 million rows, and a commit for each row
        // would make the prefill far slower.
        tr.Commit();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int stocks = argc > 1 ? std::atoi(argv[1]) : 4000;
    const int days = argc > 2 ? std::atoi(argv[2]) : 2450;
    std::printf("load average %.2f\n", zbbench::LoadAverage());
    // The process id in the name keeps two benches running at once out of each other's folder.
    const fs::path home = fs::temp_directory_path() / ("bench-collect-" + std::to_string(getpid()));
    fs::create_directories(home / "HistDBJ");
    // Has to come before the core is created, so that its paths can lead into the new folder.
    setenv("ZEMBRAX_HOME", home.c_str(), 1);

    CGapServices ui;
    CFakeWebServer web;
    CMakerService maker(web);
    maker.ServeMaster(stocks, stocks, "2024/12/13 18:00");
    maker.ServeDateFile("2024/12/13 18:00");
    maker.ServeDirective("", CMakerService::kMasterPath);   // the list taken as it is
    CVornHttpSettings::Current().strMakerOrigin = web.Origin();

    int status = 1;
    {
        // The inner block destroys the run, the history files and the core before their folder is
        // removed below.
        CZembraxAppCore core;
        SetAppCore(&core);
        core.CheckDataBase();
        core.AddMdbTable(core.m_strMdbPath);
        CHistDB hist;
        hist.MakeHistDBJ();
        core.m_pHistDB = &hist;
        core.m_settings.m_Import.m_nWait = 15;
        core.m_settings.m_Import.m_nBuff = 20480;
        core.m_settings.m_nBunkatu2 = 1;
        const Clock::time_point p0 = Clock::now();
        Prefill(hist, stocks, days);
        std::printf("prefill: %d stocks x %d days in %.1f s\n", stocks, days, Ms(Clock::now() - p0) / 1000);

        CTimedOwner owner;
        CCollectRun run(core, owner, {nullptr, nullptr, nullptr});
        run.m_nSessions = 1;
        run.m_bVerCheck = false;
        ui.m_pWhere = &owner.m_strCaption;
        ui.m_bMeasure = true;
        const Clock::time_point start = Clock::now();
        // Returns only when the collection is over, so the captions are all stamped before the
        // steps look them up.
        run.RunCollect();
        const Clock::time_point end = Clock::now();
        ui.m_bMeasure = false;

        const auto step = [&](const char* name, Clock::time_point a, Clock::time_point b) {
            std::printf("%-22s %8.1f ms\n", name, Ms(b - a));
        };
        // Each step has its own pair of marks. Time between one step's end and the next one's
        // start appears only in the whole run, so the four need not add up to it.
        step("download and parse", start, owner.At("データ収集は終了しました。"));
        step("AddList", owner.At("銘柄リストの更新準備をしています"), owner.At("銘柄リストの追加は終了しました。"));
        step("AddKeyword", owner.At("事業構成用キーワードの更新中です"),
             owner.At("事業構成用キーワードの更新は終了しました。"));
        step("AddData", owner.At("データ追加中(数分掛かる場合があります)"), owner.At("終了:後処理をしています...."));
        const double total = Ms(end - start), gap = Ms(ui.m_maxGap);
        std::printf("whole run: %.1f ms [limit 5000 ms: %s]\n", total, total < 5000 ? "met" : "NOT met");
        std::printf("longest gap between dispatched events: %.1f ms, ending under \"%s\" [limit 200 ms: %s]\n", gap,
                    ui.m_strWhere.c_str(), gap < 200 ? "met" : "NOT met");
        // The exit code depends on the closing caption alone; the limits above are only printed.
        status = owner.At("データの追加は終了しました。") > start ? 0 : 1;
        // hist is declared after core and is destroyed first, so core must let go of the pointer
        // before the block ends.
        core.m_pHistDB = nullptr;
        SetAppCore(nullptr);
    }
    // With an error code, a failed removal does not throw and the status is still returned.
    std::error_code ec;
    fs::remove_all(home, ec);
    return status;
}
