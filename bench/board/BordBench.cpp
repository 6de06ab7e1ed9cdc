// Board painting and start-up times (run under a virtual display: xvfb-run build/bench/bench_board).
//   - a full repaint of a page of 50 tiles (offscreen picture, and with the paint on screen)
//   - a repaint after one tile changed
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

#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point g_start;

double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

template <typename F>
double AverageMs(int nRuns, F&& work)
{
    const Clock::time_point t0 = Clock::now();
    for (int n = 0; n < nRuns; ++n)
        work(n);
    return MsSince(t0) / nRuns;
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

        constexpr int kRuns = 200;
        const double dFull = AverageMs(kRuns, [&](int n) {
            pView->SetPage(n % 2);  // every tile's face changes
            pView->UpdateBord();
        });
        std::printf("full repaint of 50 tiles, offscreen:   %.3f ms (target < 5)\n", dFull);
        wxClientDC window(pView->GetCanvas());
        const double dFullScreen = AverageMs(kRuns, [&](int n) {
            pView->SetPage(n % 2);
            pView->OnDraw(&window);
        });
        std::printf("full repaint of 50 tiles, to window:   %.3f ms (target < 5)\n", dFullScreen);
        const double dOne = AverageMs(kRuns * 5, [&](int n) {
            pDoc->m_BordData[pDoc->m_nPage * 50 + 17].m_valend += (n % 2 ? 10 : -10);
            pView->UpdateBord();
        });
        std::printf("repaint after one tile changed:        %.3f ms (target < 0.5)\n", dOne);
        const SBordRect tile = CBordLayout::InnerRect(17);
        const double dOneScreen = AverageMs(kRuns * 5, [&](int n) {
            pDoc->m_BordData[pDoc->m_nPage * 50 + 17].m_valend += (n % 2 ? 10 : -10);
            pView->PaintCanvas(window, wxRect(tile.left, tile.top, tile.Width(), tile.Height()));
        });
        std::printf("one tile changed, to window:           %.3f ms (target < 0.5)\n", dOneScreen);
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
