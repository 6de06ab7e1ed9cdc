// Board painting and start-up times (run under a virtual display: xvfb-run build/bench/bench_board).
//   - a full repaint of a page of 50 tiles (offscreen picture, and with the paint on screen),
//     its lines laid out before (the page was shown before) and the first showing of a page
//   - a repaint after one tile changed
// Each figure is the median of 50 runs.
//   - the program's start-up on a program folder with 4,000 stocks, up to the first painted
//     board of all of them
#include "app/MainFrame.h"
#include "app/ZembraxApp.h"
#include "app/ZembraxDoc.h"
#include "board/ZembraxView.h"
#include "db/hist/HistDB.h"
#include "tests/board/StockFixture.h"
#include "tests/support/TempDir.h"

#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point g_start;

double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

constexpr int kRuns = 50;

template <typename F>
double MedianMs(F&& work)
{
    std::vector<double> times;
    for (int n = 0; n < kRuns; ++n) {
        const Clock::time_point t0 = Clock::now();
        work(n);
        times.push_back(MsSince(t0));
    }
    std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
    return times[kRuns / 2];
}

// The program itself: its start-up, then the board of every stock and the measurements.
class CBenchApp : public CZembraxApp {
public:
    bool OnInit() override
    {
        if (!CZembraxApp::OnInit())
            return false;
        CZembraxDoc* pDoc = GetBordDoc();
        CZembraxView* pView = pDoc->GetBordView();
        pDoc->ReseachNameCount();
        pView->SetPage(0);
        pView->GetCanvas()->Update();
        const double dStart = MsSince(g_start);
        std::printf("start-up to the first painted board of %d stocks: %.1f ms (target < 1500)\n",
                    pDoc->m_NameCount, dStart);

        // Pages 0 and 1 in turn: every tile's face changes, its lines were laid out before.
        pView->SetPage(1);
        pView->UpdateBord();
        const double dFull = MedianMs([&](int n) {
            pView->SetPage(n % 2);
            pView->UpdateBord();
        });
        std::printf("full repaint of 50 tiles, offscreen:   %.3f ms (target < 2)\n", dFull);
        wxClientDC window(pView->GetCanvas());
        const double dFullScreen = MedianMs([&](int n) {
            pView->SetPage(n % 2);
            pView->OnDraw(&window);
        });
        std::printf("full repaint of 50 tiles, to window:   %.3f ms (target < 2)\n", dFullScreen);
        // A page never shown: every line is laid out for the first time.
        const double dFirst = MedianMs([&](int n) {
            pView->SetPage(2 + n);
            pView->UpdateBord();
        });
        std::printf("first showing of a page, offscreen:    %.3f ms\n", dFirst);
        pView->SetPage(0);
        pView->UpdateBord();
        const double dOne = MedianMs([&](int n) {
            pDoc->m_BordData[pDoc->m_nPage * 50 + 17].m_valend += (n % 2 ? 10 : -10);
            pView->UpdateBord();
        });
        std::printf("repaint after one tile changed:        %.3f ms (target < 0.3)\n", dOne);
        const SBordRect tile = CBordLayout::InnerRect(17);
        const double dOneScreen = MedianMs([&](int n) {
            pDoc->m_BordData[pDoc->m_nPage * 50 + 17].m_valend += (n % 2 ? 10 : -10);
            pView->PaintCanvas(window, wxRect(tile.left, tile.top, tile.Width(), tile.Height()));
        });
        std::printf("one tile changed, to window:           %.3f ms (target < 0.3)\n", dOneScreen);
        CallAfter([this] { GetMainFrame()->Close(true); });
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    // A program folder with 4,000 stocks whose first start is over.
    const zbtest::CTempDir home(true);  // a folder of this run's own, ZEMBRAX_HOME while it lives
    {
        CZembraxAppCore core;
        SetAppCore(&core);
        CZembraxApp::MakeDataFolders(core);
        CHistDB hist;
        hist.MakeHistDBJ();
        zbtest::StartDatabases(core);
        zbtest::FillStocks(core.m_strMdbPath, 4000);
        SetAppCore(nullptr);
    }
    g_start = Clock::now();
    const int nResult = wxEntry(argc, argv);
    return nResult;
}
