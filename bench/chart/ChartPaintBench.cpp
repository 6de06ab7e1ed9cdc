// Prints the paint times of a chart window: a 6,000-bar daily chart at 1920 x 1080 with every
// price overlay, volume bars and averages and four indicator areas, painted 50 times while
// scrolling (the offscreen picture alone, and with the bitmap the window shows), and the time
// from opening the chart (loading its bars from the history files) to its first paint on the
// screen (the cross cursor's figures: bench_chart_mouse). Needs an X display (run it under
// tests/support/own-display.sh). Figures in milliseconds: median and worst. With the argument
// "open" it times the opening alone (for a profiler run of that path), with a second argument
// the number of opens (at least 2, default 10).
#include "bench/chart/ChartBenchSetup.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "board/model/ZembraxDocData.h"
#include "platform/ui/PictureBlit.h"
#include "tests/chart/ChartFixture.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBars = 6000;
constexpr int kWidth = 1920, kHeight = 1080;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of this thread in milliseconds: on a loaded machine the wall-clock worst case
// mostly measures waiting for a core, this one the work of the paint itself.
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Wall-clock and CPU times of one measured step.
struct STimes {
    std::vector<double> wall, cpu;
    template <class F>
    void Measure(F&& step)
    {
        const double c0 = ThreadCpuMs();
        const Clock::time_point t0 = Clock::now();
        step();
        wall.push_back(Ms(Clock::now() - t0));
        cpu.push_back(ThreadCpuMs() - c0);
    }
};

void PrintTimes(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("  %-34s median %7.3f ms  worst %7.3f ms  (%zu rounds)\n", what, times[times.size() / 2], times.back(),
                times.size());
}

void PrintTimes(const char* what, const STimes& times)
{
    PrintTimes(what, times.wall);
    PrintTimes("  the same, CPU time of the thread", times.cpu);
}

// Every element of the chart on: all display words, four indicator areas, a compared stock,
// trades and drawn lines.
void SwitchEverythingOn(CChartDocData& doc)
{
    CChartParam& p = doc.m_param;
    for (std::uint32_t* word : {&p.m_dwLine, &p.m_dwVol, &p.m_dwIdouVol, &p.m_dwIdou, &p.m_dwRosoku, &p.m_dwBolinger,
                                &p.m_dwPivot, &p.m_dwIchimoku, &p.m_dwRsi, &p.m_dwMacd, &p.m_dwDmi, &p.m_dwStc})
        *word = 0xFFFFFFFFu;
    const int kinds[4] = {CChartParam::KIND_RSI, CChartParam::KIND_MACD, CChartParam::KIND_DMI, CChartParam::KIND_STC};
    for (int area = 0; area < 4; ++area) {
        p.SetAreaKind(area, static_cast<unsigned>(kinds[area]));
        p.SetAreaRatio(10, area);
    }
    p.m_nCandleWidth = 5;
    const size_t n = doc.m_quotes.m_dqQuote.size();
    doc.m_bCmp[0] = 1;
    doc.m_pCmpQuotes[0] = std::make_unique<CHistQuotes2>();
    doc.m_pCmpQuotes[0]->m_work[0].resize(n);
    for (size_t i = 0; i < n; ++i)
        doc.m_pCmpQuotes[0]->m_work[0][i] = doc.m_quotes.m_dqQuote[i].close * 1.01;
    doc.m_bTradeFound = true;
    for (size_t i = 0; i < n; i += 120) {
        doc.m_pTradeDate.push_back(doc.m_quotes.m_dqQuote[i].date);
        doc.m_pTradePrice.push_back(doc.m_quotes.m_dqQuote[i].close);
        doc.m_pTradeKind.push_back(static_cast<int>(i / 120 % 2));
    }
    for (int k = 0; k < 20; ++k) {
        CDrawLineData line;
        line.m_nStartBar = k * 300;
        line.m_nEndBar = k * 300 + 250;
        line.m_dStartValue = 900;
        line.m_dEndValue = 1200;
        doc.m_lines.push_back(line);
    }
    doc.CalcPriceRange();
    doc.CalcPriceScale();
    doc.CalcVolumeRange();
    doc.CalcVolumeScale();
}

void BenchScrollingPaints(CChartDocData& doc)
{
    CWxTextRaster text;
    CPixelCanvas picture(kWidth, kHeight, &text);
    CChartViewData view(doc);
    view.RecalcLayout(kHeight, picture);
    const long long latest = view.m_nScrollWidth - kWidth;
    STimes raster, shown;
    // A window's paint puts the picture into the toolkit's buffer of the window: a bitmap of
    // the window's size stands in for that buffer.
    wxBitmap buffer(kWidth, kHeight, 24);
    wxMemoryDC dc(buffer);
    view.OnDraw(picture, {latest, kWidth, kHeight});   // the labels' text is rendered once
    const std::vector<wxRect> whole{wxRect(0, 0, kWidth, kHeight)};
    CPictureBlit::Blit(dc, picture, whole);
    for (int k = 0; k < 50; ++k) {
        const long long scroll = std::max<long long>(latest - 37LL * k, 0);
        raster.Measure([&] { view.OnDraw(picture, {scroll, kWidth, kHeight}); });
        shown.Measure([&] {
            view.OnDraw(picture, {scroll, kWidth, kHeight});
            CPictureBlit::Blit(dc, picture, whole);
        });
    }
    std::printf("paint of %d daily bars at %dx%d, every overlay, volume and four indicator areas, scrolling:\n", kBars,
                kWidth, kHeight);
    PrintTimes("offscreen picture", raster);
    PrintTimes("picture put into the window buffer", shown);
}

// What the board does on a double click on a tile, up to the chart's first paint; named and
// kept out of line so that a profiler run can count this path alone (--toggle-collect).
[[gnu::noinline]] CChartFrame2* OpenChartFromBoard(CChartSlots& slots, CZembraxDocData& board)
{
    const int slot = slots.CreatChartView2(board, CChartDocData::READ_BOARD, 0, "1301", false);
    if (slot < 0)
        return nullptr;
    CChartDocData* pChart = slots.GetDoc(slot);
    auto* pFrame = dynamic_cast<CChartFrame2*>(pChart->m_pFrame);
    pFrame->InitDialogBar(*pChart, CChartDocData::READ_BOARD, "");
    pFrame->Show();
    pFrame->UpdateViews(1);
    pFrame->Raise();
    CChartView2* pView = pFrame->GetView(0);
    const Clock::time_point t0 = Clock::now();
    while (pView->m_nPaints == 0 && Ms(Clock::now() - t0) < 5000)
        wxYield();
    return pFrame;
}

void BenchOpenToFirstPaint(zbtest::CChartFolder& folder, int nRounds)
{
    // The board is on the screen before any chart opens.
    auto* pBoard = new wxFrame(nullptr, wxID_ANY, "board");
    pBoard->Show();
    for (int n = 0; n < 20; ++n)
        wxYield();
    STimes times;
    for (int round = 0; round < nRounds; ++round) {
        CZembraxDocData board(folder.m_core->m_strAppDir);
        CChartSlots slots(CChartFrame2::DocMaker());
        slots.m_fnMakeFrame = CChartFrame2::Maker(slots);
        CChartFrame2* pFrame = nullptr;
        times.Measure([&] { pFrame = OpenChartFromBoard(slots, board); });
        if (!pFrame) {
            std::printf("the chart did not open\n");
            return;
        }
        delete pFrame;
    }
    pBoard->Destroy();
    // The process's first chart window also sets up what every later one reuses.
    std::printf("  %-34s %7.3f ms  (CPU time of the thread %7.3f ms)\n", "first open of the process",
                times.wall.front(), times.cpu.front());
    times.wall.erase(times.wall.begin());
    times.cpu.erase(times.cpu.begin());
    PrintTimes("open from the board to first paint", times);
}

}  // namespace

int main(int argc, char** argv)
{
    const zbbench::CToolkit toolkit(argc, argv);
    if (!toolkit.Started())
        return 1;
    zbtest::CChartFolder folder;
    folder.AddBars("1301", kBars, zbbench::WaveBar);
    CChartDocData doc;
    if (!doc.LoadChart("1301", CChartDocData::READ_BOARD)) {
        std::printf("the chart did not load\n");
        return 1;
    }
    const bool bOpenOnly = argc > 1 && std::string(argv[1]) == "open";
    const int nRounds = bOpenOnly && argc > 2 ? std::max(std::atoi(argv[2]), 2) : 10;
    if (!bOpenOnly) {
        SwitchEverythingOn(doc);
        BenchScrollingPaints(doc);
    }
    BenchOpenToFirstPaint(folder, nRounds);
    return 0;
}
