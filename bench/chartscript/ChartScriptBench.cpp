// Prints how fast chart scripts reach the chart script object: calls per second of its functions
// and of the data objects' methods from a script over a chart of 6,000 daily bars (loop
// included), and the time of a back-test style script with three areas from its start to ZBDraw.
#include "chart/model/ChartDocData.h"
#include "script/chart/MyScriptObject3.h"
#include "script/vbs/Engine.h"
#include "tests/chart/ChartFixture.h"
#include "tests/script/chart/FakeChartRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// LoopText spells this number out as 0 To 5999 in its script text, so the two have to be changed
// together. The printed call counts are computed from kBars alone.
constexpr int kBars = 6000;

double Seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// setup runs once, body once for each bar of each round. calls only scales the printed rate and is
// counted by hand: ZBGetHi, ZBGetLow, ZBMaxCnt and ZBAreaOpt1 in one statement make 4.
struct SLoop {
    const char* label;
    const char* setup;
    const char* body;   // one statement with `calls` host calls, i a bar index
    int calls;
};

// 6,000 bars x 834 rounds: about 5 million statements.
std::string LoopText(const SLoop& loop)
{
    // setup gets its own line ahead of both loops, so the objects it creates are made once and the
    // loops time only their use. An empty setup just leaves a blank first line.
    return std::string(loop.setup) + "\nFor j = 1 To 834\n For i = 0 To 5999\n  " + loop.body + "\n Next\nNext\n";
}

// Three option areas with their own scales, an average and crossing marks on the price pane:
// what the back-test wizard's scripts do, over every bar.
const char* const kBackTest = R"(
n = ZBMaxCnt
Set h = ZBCreateObjHistData : h.SetCurrentChart
Set cl = ZBCreateObjArrayData : cl.SetHistData h, "close"
Set ma5 = ZBCreateObjArrayData : ZBCalMA h, 5, ma5
Set ma25 = ZBCreateObjArrayData : ZBCalMA h, 25, ma25
Set rsi = ZBCreateObjArrayData : ZBCalRSI h, 14, rsi
Set m = ZBCreateObjArrayData : Set o = ZBCreateObjArrayData : Set s = ZBCreateObjArrayData
ZBCalMACD h, 9, 12, 26, m, o, s, 0
Set cross = ZBCreateObjArrayData : cross.CalCross ma5, ma25
Set hi = ZBCreateObjArrayData : hi.SetHistData h, "hi"
Set lo = ZBCreateObjArrayData : lo.SetHistData h, "low"
ZBCreateObjStdPen 6
For k = 0 To 5 : Set p = ZBObjStdPen(k) : p.SetCnd Array(4, 4, 0, 1, 2, 2)(k), Array(1, 1, 1, 1, 2, 3)(k), 0, 1, 13 : Next
ZBObjStdPen(0).SetAllData ma5, ma5, True, &H0000FF
ZBObjStdPen(1).SetAllData ma25, ma25, True, &H00FF00
ZBObjStdPen(2).SetAllData rsi, rsi, True, &HFF0000
ZBObjStdPen(3).SetAllData m, m, True, &H0000FF
ZBObjStdPen(4).IsSetDataConst o, ">", 0, o, s, True, &H808080
Set marks = ZBObjStdPen(5)
profit = 0 : holding = False : entry = 0 : trades = 0
For i = 1 To n - 1
  c = cross.GetData(i)
  If c = 1 And Not holding Then
    holding = True : entry = ZBGetClose(i) : trades = trades + 1
    marks.SetData i, lo.GetData(i), hi.GetData(i), True, &H0000FF
  ElseIf c = -1 And holding Then
    holding = False : profit = profit + ZBGetClose(i) - entry
    marks.SetData i, lo.GetData(i), hi.GetData(i), True, &HFF0000
  End If
Next
ZBSetYRange 0, 100, 0, 20
ZBSetYRange 1, 5, -5, 1
ZBSetYRange 2, 0, 0, 0
ZBSetStatusBar 0, "trades " & trades & " profit " & profit
ZBDraw
)";

} // namespace

int main()
{
    zbtest::CChartFolder folder;
    folder.AddBars("7203", kBars, [](int i) {
        // One wave takes about 565 bars (2 x pi x 90), so 6,000 bars hold more than ten rises and
        // falls. That makes the two averages of the back-test script cross again and again, and
        // its trade branches really run.
        const double c = 1000.0 + 300.0 * std::sin(i / 90.0) + (i % 13);
        return zbtest::SFixtureBar{c - 3, c + 8, c - 9, c, 100000 + (i % 977) * 131};
    });
    CChartDocData doc;
    if (!doc.LoadChart("7203", CChartDocData::READ_BOARD)) {
        std::fprintf(stderr, "the chart does not load\n");
        return 1;
    }
    zbtest::CFakeRun run;
    // This one object, with its doc and run, serves every engine below. What a script leaves in
    // them would reach the next one, so each measurement first calls Reset and ClearScriptObjects,
    // before the clock starts.
    CMyScriptObject3 obj(doc, run);
    std::printf("chart script object over %d bars (loop included):\n", kBars);

    const SLoop loops[] = {
        {"ZBGetClose", "", "x = ZBGetClose(i)", 1},
        {"bars and constants", "", "x = ZBGetHi(i) - ZBGetLow(i) + ZBMaxCnt + ZBAreaOpt1", 4},
        {"array GetData", "Set a = ZBCreateObjArrayData : a.Init 6000, 1", "x = a.GetData(i)", 1},
        {"pen SetData", "ZBCreateObjStdPen 1 : Set p = ZBObjStdPen(0)", "p.SetData i, 1, 2, True, 255", 1},
    };
    for (const SLoop& loop : loops) {
        zb::vbs::CVbsEngine engine;
        // The scripts write ZBGetClose and the rest with no object name in front, so the members
        // of this item have to be reachable as globals.
        engine.AddNamedItem("ZembraxScript", &obj, true);
        run.Reset();
        doc.ClearScriptObjects();
        const auto t0 = Clock::now();
        const bool ok = engine.Run(LoopText(loop));
        const double s = Seconds(t0);
        // This is the count for a script that runs to its end: 834 x 6000 x 4 = 20,016,000 for the
        // second loop. A script that stops early prints the same count, so a rate marked FAILED
        // means nothing.
        const double calls = 834.0 * kBars * loop.calls;
        std::printf("  %-20s %6.1f million calls/s (%.0f in %.3f s)%s\n", loop.label, calls / s / 1e6, calls, s,
                    ok && run.m_reports.empty() ? "" : " FAILED");
    }

    std::vector<double> times;
    for (int round = 0; round < 7; ++round) {
        zb::vbs::CVbsEngine engine;
        engine.AddNamedItem("ZembraxScript", &obj, true);
        run.Reset();
        doc.ClearScriptObjects();
        const auto t0 = Clock::now();
        const bool ok = engine.Run(kBackTest);
        times.push_back(Seconds(t0) * 1000);
        // One failure ends the bench, so after the loop times holds seven good runs and the
        // indexing below has values to read.
        if (!ok || !run.m_reports.empty()) {
            std::printf("back-test script failed: %s %s\n", engine.GetError().strDescription.c_str(),
                        run.Reports().c_str());
            return 1;
        }
    }
    // With seven sorted times, index 7 / 2 = 3 is the true middle one, and the last is the worst.
    std::sort(times.begin(), times.end());
    std::printf("back-test script, three areas, %d bars, start to ZBDraw: median %.1f ms, worst %.1f ms (7 runs; %s)\n",
                kBars, times[times.size() / 2], times.back(), run.m_ui.m_calls.front().c_str());
    return 0;
}
