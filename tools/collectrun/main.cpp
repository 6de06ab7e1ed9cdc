// collect-run: one data collection without windows into the program folder ($ZEMBRAX_HOME).
//
//   collect-run --serve N [--date YYYY/MM/DD] [--pace MS]   against a fake maker service of N stocks
//   collect-run --origin http://host:port                   against a running maker service
//
// Every caption is printed with the milliseconds since the start. --pace sleeps that long
// after each stored bar, so that a test can stop the program in the middle of the storing.
// Exit status 0 when the day was stored.
#include "app/model/ZembraxAppCore.h"
#include "collect/model/CollectRun.h"
#include "core/ParamHttp.h"
#include "core/VornHttpSettings.h"
#include "db/hist/HistDB.h"
#include "platform/ConsoleUserServices.h"
#include "tools/collectrun/MakerService.h"
#include "tools/fakeweb/FakeWebServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class CPrintingOwner : public ICollectRunOwner {
public:
    void SetCaption(const std::string& text) override
    {
        if (text.rfind("[リストの更新]", 0) == 0) return;   // one line per stock is too much
        std::printf("%lld %s\n", static_cast<long long>(Elapsed()), text.c_str());
        std::fflush(stdout);
        m_last = text;
        if (text == "データの追加は終了しました。") m_bStored = true;
    }
    void RunStarted(const CDateTime&) override {}
    void StopClock() override {}
    void RunEnded() override {}
    void ClearBoard() override {}
    void ReloadBoard() override {}
    void ShowTooFew(int count) override { std::printf("too few: %d\n", count); }
    void ShowNewVersion(const std::string& used, const std::string& published) override
    {
        std::printf("%s %s\n", used.c_str(), published.c_str());
    }
    void OfferHistorical(const std::string& text) override
    {
        std::string line = text;   // one line of output
        for (char& c : line)
            if (c == '\n') c = ' ';
        std::printf("offer: %s\n", line.c_str());
        std::fflush(stdout);
    }
    long long Elapsed() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
    }
    bool m_bStored = false;

private:
    Clock::time_point m_start = Clock::now();
    std::string m_last;
};

// The first status line: with a pace, every stored bar waits.
class CPacedStatus : public IHttpStatusWindow {
public:
    explicit CPacedStatus(int paceMs) : m_nPaceMs(paceMs) {}
    void SetWindowText(const std::string& text) override
    {
        if (m_nPaceMs > 0 && text.rfind("[データ:", 0) == 0) {
            std::printf("bar %s\n", text.c_str());
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(m_nPaceMs));
        }
    }

private:
    int m_nPaceMs;
};

int Usage()
{
    std::fprintf(stderr, "usage: collect-run --serve N [--date YYYY/MM/DD] [--pace MS] | --origin URL\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int stocks = 0, pace = 0;
    std::string origin, date = "2024/12/13";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--serve")) stocks = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--origin")) origin = argv[i + 1];
        else if (!std::strcmp(argv[i], "--date")) date = argv[i + 1];
        else if (!std::strcmp(argv[i], "--pace")) pace = std::atoi(argv[i + 1]);
        else return Usage();
    }
    if ((stocks <= 0) == origin.empty()) return Usage();

    CConsoleUserServices ui;
    SetUserServices(&ui);
    std::unique_ptr<CFakeWebServer> web;
    if (stocks > 0) {
        web = std::make_unique<CFakeWebServer>();
        CMakerService maker(*web);
        maker.ServeMaster(stocks, stocks, date + " 18:00");
        maker.ServeDateFile(date + " 18:00");
        maker.ServeDirective();
        maker.ServeText("/ZBData/ZBData2.txt", CMakerService::Data2Line("1000") + "\n");
        origin = web->Origin();
    }
    CVornHttpSettings::Current().strMakerOrigin = origin;
    // The latest trading date comes from the same service's host in this driver.
    CVornHttpSettings::Current().strPortalOrigin = origin;
    CVornHttpSettings::Current().strExchangeOrigin = origin;

    CZembraxAppCore core;
    SetAppCore(&core);
    if (!core.CheckDataBase() || !core.AddMdbTable(core.m_strMdbPath)) return 1;
    std::error_code ec;
    std::filesystem::create_directories(core.m_strHistDir, ec);
    CHistDB hist;
    // A take-back held off by another program's lock goes on as the user's Cancel does: the run
    // then says that it waits.
    if (!hist.MakeHistDBJ() && !hist.RecoveryHeldOff()) return 1;
    core.m_pHistDB = &hist;
    core.m_settings.m_Import.m_nWait = 15;
    core.m_settings.m_Import.m_nBuff = 1024;
    core.m_settings.m_nBunkatu2 = 1;

    CPrintingOwner owner;
    CPacedStatus status(pace);
    CCollectRun run(core, owner, {&status, nullptr, nullptr});
    run.m_nSessions = 1;
    run.m_bVerCheck = false;
    run.RunCollect();
    for (const std::string& report : core.m_errReporter.m_arrReport) std::fprintf(stderr, "%s\n", report.c_str());
    core.m_pHistDB = nullptr;
    SetAppCore(nullptr);
    return owner.m_bStored ? 0 : 1;
}
