// Prints how long "next chart" for every open chart takes with sixteen chart windows open:
// each window loads the next stock of its list (6,000 daily bars from the history files) and
// repaints. Timed from the broadcast until every window has painted the new stock. Needs an X
// display (run it under tests/support/own-display.sh). Figures in milliseconds.
#include "bench/chart/ChartBenchSetup.h"
#include "board/model/ZembraxDocData.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "tests/chart/ChartFixture.h"

#include <wx/app.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBars = 6000;
// Fewer codes than windows, so codes repeat: window 8 opens 1300 again, as window 0 did.
constexpr int kCodes = 8;
constexpr int kRounds = 10;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Gives the first view of each chart in slot order, or an empty list as soon as one chart cannot
// be made; main tells failure by the size alone.
std::vector<CChartView2*> OpenCharts(CChartSlots& slots, CZembraxDocData& board)
{
    std::vector<CChartView2*> views;
    for (int n = 0; n < CChartSlots::kSlotCount; ++n) {
        const int slot = slots.CreatChartView2(board, 0, 0, std::to_string(1300 + n % kCodes), false);
        if (slot < 0)
            return {};
        auto* pFrame = dynamic_cast<CChartFrame2*>(slots.GetDoc(slot)->m_pFrame);
        pFrame->InitDialogBar(*slots.GetDoc(slot), 0, "");
        // Places the windows in four overlapping columns: n = 5 goes to (40, 30).
        pFrame->SetSize(40 * (n % 4), 30 * (n / 4), 640, 400);
        pFrame->Show();
        pFrame->UpdateViews(1);
        views.push_back(pFrame->GetView(0));
    }
    return views;
}

// Waits for the views one after another, yet the order does not matter: a view that paints while
// an earlier one is waited for has already moved its counter and passes at once. Both lists must
// have the same order and length.
bool WaitForPaints(const std::vector<CChartView2*>& views, const std::vector<int>& before, Clock::time_point t0)
{
    for (size_t n = 0; n < views.size(); ++n)
        while (views[n]->m_nPaints == before[n]) {
            // The ten seconds run from the broadcast and are shared by all the windows, not
            // granted to each.
            if (Ms(Clock::now() - t0) > 10000)
                return false;
            // Paint events are handled inside this yield; without it the counters would stand
            // still and the loop would run into its limit.
            wxYield();
        }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const zbbench::CToolkit toolkit(argc, argv);
    if (!toolkit.Started())
        return 1;
    wxLog::SetLogLevel(wxLOG_Warning);   // windows placed before they are shown log debug notes
    zbtest::CChartFolder folder;
    CZembraxDocData board(folder.m_core->m_strAppDir);
    // Fills the board with empty entries first, so that the indexed writes below have elements to
    // land in.
    board.m_BordData.assign(CZembraxDocData::kMaxEntries, CDownData());
    for (int k = 0; k < kCodes; ++k) {
        folder.AddBars(std::to_string(1300 + k), kBars, zbbench::WaveBar);
        board.m_BordData[static_cast<size_t>(k)].m_code = std::to_string(1300 + k);
    }
    CChartSlots slots;
    // Set before OpenCharts, which needs each new document to have a frame.
    slots.m_fnMakeFrame = CChartFrame2::Maker(slots);
    const std::vector<CChartView2*> views = OpenCharts(slots, board);
    if (views.size() != CChartSlots::kSlotCount) {
        std::printf("the charts did not open\n");
        return 1;
    }
    std::vector<double> calls, painted;
    // One round more than reported, because round 0 is run but not counted.
    for (int round = 0; round < kRounds + 1; ++round) {
        // The counters are read before the broadcast: read after it, a window that had painted
        // during the call would be waited for in vain.
        std::vector<int> before;
        for (CChartView2* pView : views)
            before.push_back(pView->m_nPaints);
        const Clock::time_point t0 = Clock::now();
        slots.UpdateAllCharts(CChartDocData::ACTION_NEXT);
        // Splits the round: up to here the broadcast call itself, after it the wait for the
        // remaining paints.
        const Clock::time_point t1 = Clock::now();
        if (!WaitForPaints(views, before, t0)) {
            std::printf("the charts did not repaint\n");
            return 1;
        }
        if (round == 0)
            continue;   // the first round warms the history files' cache
        calls.push_back(Ms(t1 - t0));
        painted.push_back(Ms(Clock::now() - t0));
    }
    // Sorting in place loses the round order, which nothing below needs. With ten rounds the
    // median is element 5, the sixth smallest.
    std::sort(calls.begin(), calls.end());
    std::sort(painted.begin(), painted.end());
    std::printf("\"next chart\" for every open chart: %d windows, %d daily bars per stock, %d rounds\n",
                CChartSlots::kSlotCount, kBars, kRounds);
    std::printf("  %-36s median %8.3f ms  worst %8.3f ms\n", "broadcast (16 loads)", calls[calls.size() / 2], calls.back());
    std::printf("  %-36s median %8.3f ms  worst %8.3f ms\n", "until all 16 windows painted", painted[painted.size() / 2],
                painted.back());
    // The frames go while the slots that list them still exist. They are deleted directly because
    // no event loop runs after this to carry out a delayed Destroy.
    for (int n = 0; n < CChartSlots::kSlotCount; ++n)
        if (CChartDocData* pDoc = slots.GetDoc(n))
            delete dynamic_cast<CChartFrame2*>(pDoc->m_pFrame);
    return 0;
}
