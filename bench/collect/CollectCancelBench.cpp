// A collection whose maker list trickles in (one byte every 50 ms: the list would take hours):
// how long after the dialog's 中断 the run has ended, and how far past a run deadline of 2 s
// it ends. Both must stay under a second.
// Usage: bench_collect_cancel [runs]; the program folder is a new one under TMPDIR.
#include "app/model/ZembraxAppCore.h"
#include "collect/model/CollectRun.h"
#include "core/VornHttpSettings.h"
#include "db/hist/HistDB.h"
#include "platform/ScriptedUserServices.h"
#include "tools/collectrun/MakerService.h"
#include "tools/fakeweb/FakeWebServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Lets main act in the middle of RunCollect, which does not return before the run is over: the
// hook runs at each event dispatch.
class CHookServices : public CScriptedUserServices {
public:
    void PumpEvents() override
    {
        // Calling an empty std::function throws, and the hook is empty during the deadline runs.
        if (m_hook) m_hook();
    }
    std::function<void()> m_hook;
};

// Only whole runs are timed here, so every notice from the run is dropped.
class CSilentOwner : public ICollectRunOwner {
public:
    void SetCaption(const std::string&) override {}
    void RunStarted(const CDateTime&) override {}
    void StopClock() override {}
    void RunEnded() override {}
    void ClearBoard() override {}
    void ReloadBoard() override {}
    void ShowTooFew(int) override {}
    void ShowNewVersion(const std::string&, const std::string&) override {}
    void OfferHistorical(const std::string&) override {}
};

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const fs::path home = fs::temp_directory_path() / ("bench-collect-cancel-" + std::to_string(getpid()));
    fs::create_directories(home / "HistDBJ");
    setenv("ZEMBRAX_HOME", home.c_str(), 1);

    CHookServices ui;
    CFakeWebServer web;
    CMakerService maker(web);
    maker.ServeDateFile("2024/12/13 18:00");
    maker.ServeDirective("", CMakerService::kMasterPath);
    std::string master = "2024/12/13 18:00\r\n";
    for (int i = 0; i < 4000; ++i) master += CMakerService::MasterLine(i) + "\r\n";
    // The list has its own route because the answer needs trickleMs. The line ends alone are 8,000
    // bytes, 400 s at one byte per 50 ms, so no run gets the whole list before it is stopped.
    web.Route(CMakerService::kMasterPath, [&](const CFakeRequest&) {
        CFakeResponse response;
        response.contentType = "text/plain";
        response.body = master;
        response.trickleMs = 50;
        return response;
    });
    CVornHttpSettings::Current().strMakerOrigin = web.Origin();

    CZembraxAppCore core;
    SetAppCore(&core);
    core.CheckDataBase();
    core.AddMdbTable(core.m_strMdbPath);
    CHistDB hist;
    hist.MakeHistDBJ();
    core.m_pHistDB = &hist;
    core.m_settings.m_Import.m_nWait = 15;
    core.m_settings.m_Import.m_nBuff = 1024;

    double worstCancel = 0, worstDeadline = 0;
    for (int k = 0; k < runs; ++k) {
        CSilentOwner owner;
        CCollectRun run(core, owner, {nullptr, nullptr, nullptr});
        run.m_nSessions = 1;
        run.m_bVerCheck = false;
        // 中断 one second after the list began to arrive.
        Clock::time_point listStarted{}, cancelled{};
        // Works in two stages over many dispatches: the first one after the server has counted a
        // request for the list starts the second, and the first one after that second aborts. The
        // zero time points make each stage happen once. cancelled is taken before Abort, so the
        // time Abort itself needs is included.
        ui.m_hook = [&] {
            if (listStarted == Clock::time_point{} && web.CountOf(CMakerService::kMasterPath) > 0)
                listStarted = Clock::now();
            if (cancelled == Clock::time_point{} && listStarted != Clock::time_point{} &&
                Clock::now() - listStarted >= std::chrono::seconds(1)) {
                cancelled = Clock::now();
                run.Abort();
            }
        };
        // Without this, requests of the round before would still be counted, and the second would
        // start before the list was asked for.
        web.ClearRequests();
        run.RunCollect();
        // If the run ended before the hook fired, cancelled would still be zero and the figure
        // huge, so the limit would show as NOT met.
        const double cancel = Ms(Clock::now() - cancelled);
        worstCancel = std::max(worstCancel, cancel);

        CCollectRun limited(core, owner, {nullptr, nullptr, nullptr});
        limited.m_nSessions = 1;
        limited.m_bVerCheck = false;
        limited.m_nDeadlineSec = 2;
        // Only the deadline may end this run. It also drops the references to this round's locals
        // before they go.
        ui.m_hook = nullptr;
        const Clock::time_point start = Clock::now();
        limited.RunCollect();
        // The 2000 is m_nDeadlineSec in milliseconds: a run that ends after 2,130 ms is 130 over.
        const double over = Ms(Clock::now() - start) - 2000;
        worstDeadline = std::max(worstDeadline, over);
        std::printf("run %d: cancel to end %.1f ms, past the 2 s deadline %.1f ms\n", k + 1, cancel, over);
    }
    std::printf("worst cancel to end: %.1f ms [limit 1000 ms: %s]\n", worstCancel, worstCancel < 1000 ? "met" : "NOT met");
    std::printf("worst end past the deadline: %.1f ms [limit 1000 ms: %s]\n", worstDeadline,
                worstDeadline < 1000 ? "met" : "NOT met");
    // hist is destroyed before core, so the pointer is cleared first.
    core.m_pHistDB = nullptr;
    SetAppCore(nullptr);
    std::error_code ec;
    fs::remove_all(home, ec);
    // The limits show only in the printed text; the exit code is 0 either way.
    return 0;
}
