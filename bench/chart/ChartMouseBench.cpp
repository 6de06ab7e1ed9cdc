// Prints the times of cursor tracking in a chart window at 1920 x 1080 over 6,000 daily bars:
// from a mouse move reaching the view to the moved cross cursor (or rubber band) and the
// tooltip's changed lines on the screen (the view's update waits for the X server), while
// hovering and while drawing a line. A tooltip whose size changed is painted whole at the
// toolkit's next frame, outside the timed move. Needs an X display (run it under
// tests/support/own-display.sh). Figures in milliseconds: median and worst.
#include "bench/chart/ChartBenchSetup.h"
#include "chart/ChartView2.h"
#include "chart/draw/ChartDrawCommands.h"
#include "res/CommandIds.h"
#include "tests/chart/ChartFixture.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBars = 6000;
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kMoves = 300;

void PrintTimes(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("  %-38s median %7.3f ms  worst %7.3f ms  (%zu moves)\n", what, times[times.size() / 2], times.back(),
                times.size());
}

void Send(CChartView2* pView, wxEventType type, const wxPoint& pt)
{
    wxMouseEvent event(type);
    event.SetPosition(pt);
    event.SetEventObject(pView);
    pView->ProcessWindowEvent(event);
}

// One move after another across the price pane; each is timed until the view and its
// tooltip have painted.
std::vector<double> Track(CChartView2* pView, const wxPoint& from)
{
    std::vector<double> times;
    const SViewRect price = pView->Data().m_rcPrice;
    for (int k = 0; k < kMoves; ++k) {
        const wxPoint pt(from.x + (k * 7) % 600, price.top + 20 + (k * 5) % std::max(price.Height() - 40, 1));
        const Clock::time_point t0 = Clock::now();
        Send(pView, wxEVT_MOTION, pt);
        pView->Update();
        pView->TipWindow()->Update();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return times;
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
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "chart", wxPoint(0, 0), wxSize(kWidth, kHeight));
    auto* pView = new CChartView2(pFrame, doc, nullptr);
    pFrame->Show();
    for (int n = 0; n < 50; ++n)
        wxYield();
    pView->OnUpdate(1);
    pView->Update();

    std::printf("cursor tracking over %d daily bars at %dx%d, move to painted cross and tooltip:\n", kBars,
                pView->GetClientSize().x, pView->GetClientSize().y);
    const wxPoint from(pView->GetClientSize().x / 4, 0);
    PrintTimes("cross cursor and bar tooltip", Track(pView, from));

    pView->OnDrawCommand(cmd::Command(CChartDrawCommands::MODE_LINE));
    const wxPoint press(from.x - 50, pView->Data().m_rcPrice.top + 30);
    Send(pView, wxEVT_MOTION, press);
    Send(pView, wxEVT_LEFT_DOWN, press);
    PrintTimes("rubber line and measure tooltip", Track(pView, from));
    Send(pView, wxEVT_LEFT_UP, from);
    pFrame->Destroy();
    return 0;
}
