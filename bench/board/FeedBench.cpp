// The live board under a steady feed (run under a virtual display: xvfb-run build/bench/bench_feed).
// The fake feed bridge pushes values round-robin over the 800 advised items of a page (16
// items of 50 stocks) at a fixed rate for a few seconds, with the program's board in live
// mode. Printed: the values per second that reached the board, how long a tile took from a
// new price at the bridge to the paint that shows it (median, 99th percentile, worst), and
// the interface thread's processor time as a share of one core.
#include "app/MainFrame.h"
#include "app/ZembraxApp.h"
#include "app/ZembraxDoc.h"
#include "board/ZembraxView.h"
#include "db/hist/HistDB.h"
#include "res/CommandIds.h"
#include "tests/board/StockFixture.h"
#include "tools/fakefeed/FakeFeedServer.h"

#include <wx/wx.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 2000;           // values per second
constexpr int kSeconds = 5;
const char* const kItems[] = {"現在値", "始値", "高値", "安値", "出来高", "前日比", "前日比率", "前日終値",
                              "現在日付", "前日日付", "更新時刻", "現在値時刻", "最良売気配値１",
                              "最良売気配数量１", "最良買気配値１", "最良買気配数量１"};

CFakeFeedServer* g_pFeed = nullptr;

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The newest price pushed for each tile and since when the tile has been behind the bridge.
struct STilePush {
    double dPrice = 0;
    Clock::time_point behindSince{};
    bool bBehind = false;
};

class CFeedBenchApp : public CZembraxApp {
public:
    bool OnInit() override
    {
        if (!CZembraxApp::OnInit())
            return false;
        m_pDoc = GetBordDoc();
        m_pView = m_pDoc->GetBordView();
        m_pDoc->ReseachNameCount();
        m_pView->SetPage(0);
        // Before the board paints, every tile whose entry holds the newest pushed price is
        // shown by this paint.
        m_pView->GetCanvas()->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            Sample();
            event.Skip();
        });
        wxCommandEvent rss(wxEVT_MENU, cmd::ID_RSS);
        m_pView->ProcessEvent(rss);
        if (!m_pDoc->m_pRSS) {
            std::printf("the live mode did not start\n");
            return false;
        }
        // The feed starts once the main window has shown and painted the board.
        m_timer.SetOwner(this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (m_pusher.joinable())
                Finish();
            else
                Start();
        });
        m_timer.StartOnce(1000);
        return true;
    }

    int OnExit() override
    {
        if (m_pusher.joinable())
            m_pusher.join();
        return CZembraxApp::OnExit();
    }

private:
    void Start()
    {
        m_nPaintsStart = m_pView->m_nPaints;
        m_cpuStart = ThreadCpuSeconds();
        m_wallStart = Clock::now();
        m_pusher = std::thread([this] { Push(); });
        m_timer.StartOnce(kSeconds * 1000 + 300);
    }

    void Push()
    {
        const auto period = std::chrono::nanoseconds(1'000'000'000 / kRate);
        auto next = Clock::now();
        for (int n = 0; n < kRate * kSeconds; ++n) {
            const int nTile = (n / 16) % 50;
            const int nItem = n % 16;
            const std::string topic = std::to_string(1000 + nTile) + ".T";
            if (nItem == 0) {
                const double dPrice = 1000 + (n / 800 % 20) * 5 + nTile;
                {
                    std::lock_guard lock(m_mutex);
                    STilePush& p = m_tiles[static_cast<size_t>(nTile)];
                    p.dPrice = dPrice;
                    if (!p.bBehind) {
                        p.bBehind = true;
                        p.behindSince = Clock::now();
                    }
                }
                m_nPushed += g_pFeed->Push(topic, kItems[0], std::to_string(dPrice));
            } else {
                m_nPushed += g_pFeed->Push(topic, kItems[nItem], std::to_string(n % 1000 + 1));
            }
            next += period;
            std::this_thread::sleep_until(next);
        }
        m_dPushSeconds = std::chrono::duration<double>(Clock::now() - m_wallStart).count();
    }

    void Sample()
    {
        const Clock::time_point now = Clock::now();
        std::lock_guard lock(m_mutex);
        for (int t = 0; t < 50; ++t) {
            STilePush& p = m_tiles[static_cast<size_t>(t)];
            if (p.bBehind && m_pDoc->m_BordData[static_cast<size_t>(t)].m_valend == p.dPrice) {
                m_latencies.push_back(std::chrono::duration<double, std::milli>(now - p.behindSince).count());
                p.bBehind = false;
            }
        }
    }

    void Finish()
    {
        const double dCpu = ThreadCpuSeconds() - m_cpuStart;
        const double dWall = std::chrono::duration<double>(Clock::now() - m_wallStart).count();
        m_pusher.join();
        std::sort(m_latencies.begin(), m_latencies.end());
        auto pct = [&](double q) {
            return m_latencies.empty() ? 0.0 : m_latencies[static_cast<size_t>(q * (m_latencies.size() - 1))];
        };
        std::printf("feed of %d values/s over 800 items for %d s: %d values pushed, %.0f values/s\n", kRate,
                    kSeconds, m_nPushed.load(), m_nPushed.load() / m_dPushSeconds);
        std::printf("new price to the paint that shows it (%zu tile updates): median %.1f ms, p99 %.1f ms, "
                    "worst %.1f ms (target: every tile within 100 ms)\n",
                    m_latencies.size(), pct(0.5), pct(0.99), pct(1.0));
        std::printf("interface thread: %.1f %% of one core (target < 30 %%), %.0f board paints/s\n",
                    100.0 * dCpu / dWall, (m_pView->m_nPaints - m_nPaintsStart) / dWall);
        GetMainFrame()->Close(true);
    }

    CZembraxDoc* m_pDoc = nullptr;
    CZembraxView* m_pView = nullptr;
    std::thread m_pusher;
    std::mutex m_mutex;
    std::array<STilePush, 50> m_tiles{};
    std::vector<double> m_latencies;
    std::atomic<int> m_nPushed{0};
    double m_cpuStart = 0;
    double m_dPushSeconds = 1;
    int m_nPaintsStart = 0;
    Clock::time_point m_wallStart;
    wxTimer m_timer;
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CFeedBenchApp);

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    std::string pattern = (std::filesystem::temp_directory_path() / "zembrax-bench-feed-XXXXXX").string();
    const std::string strHome = mkdtemp(pattern.data());
    setenv("ZEMBRAX_HOME", strHome.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", strHome.c_str(), 1);   // the bridge's socket folder
    {
        CZembraxAppCore core;
        SetAppCore(&core);
        CZembraxApp::MakeDataFolders(core);
        CHistDB hist;
        hist.MakeHistDBJ();
        zbtest::StartDatabases(core);
        zbtest::FillStocks(core.m_strMdbPath, 50);
        SetAppCore(nullptr);
    }
    int nResult = 0;
    {
        CFakeFeedServer feed;
        g_pFeed = &feed;
        nResult = wxEntry(argc, argv);
        g_pFeed = nullptr;
    }
    std::filesystem::remove_all(strHome);
    return nResult;
}
