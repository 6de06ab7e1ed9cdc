// Prints how long a back-test written by the wizard takes on a chart window, end to end: three
// indicator areas (RSI, MACD, DMI) over 6,000 daily bars with both sides and every exit, from
// the run request (as the wizard's Run hands its text to the chart) to the first paint of the
// chart after the script's ZBDraw, and to the end of the run (the log window shown, the worker
// joined). Needs an X display (run it under tests/support/own-display.sh). Milliseconds.
#include "bench/chart/ChartBenchSetup.h"
#include "board/model/ZembraxDocData.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "chart/script/ChartDoc2.h"
#include "script/ui/DlgVBSOutput2.h"
#include "script/wizard/model/ScriptWzData.h"
#include "script/wizard/model/ScriptWzSignal.h"
#include "tests/chart/ChartFixture.h"

#include <wx/app.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBars = 6000;
constexpr int kRounds = 7;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

zbtest::SFixtureBar Walk(int i)
{
    const double c = 1000.0 + 300.0 * std::sin(i / 90.0) + 40.0 * std::sin(i / 7.0) + (i % 13);
    return {c - 3, c + 8, c - 9, c, 100000 + (i % 977) * 131};
}

// One wizard area as the signal dialog fills it.
bool SetArea(SScriptWzCnd& cnd, int technique, int kind, double buy, int buyOp, double sell, int sellOp)
{
    cnd.nTechnique = technique;
    cnd.nKind = kind;
    for (int p = 0; p < 3; ++p)
        cnd.strParam[size_t(p)] = CScriptWzSignal::Technique(technique).params[p];
    cnd.bBuy = cnd.bSell = true;
    cnd.dBuy = buy;
    cnd.nBuyOp = buyOp;
    cnd.dSell = sell;
    cnd.nSellOp = sellOp;
    const std::string refusal = CScriptWzSignal::MakeFragments(cnd);
    if (!refusal.empty())
        std::printf("area %d refused: %s\n", cnd.nArea + 2, refusal.c_str());
    return refusal.empty();
}

// Three areas, both sides, holding limit, loss cut, profit taking and the whole log.
std::string BackTestScript()
{
    CScriptWzData wz;
    for (int k = 0; k < CScriptWzData::kAreas; ++k)
        wz.m_cnd[size_t(k)].nArea = k;
    if (!SetArea(wz.m_cnd[0], 2, 0, 30, 4, 70, 0) ||   // RSI below 30 / above 70
        !SetArea(wz.m_cnd[1], 5, 2, 0, 0, 0, 4) ||     // MACD signal above / below 0
        !SetArea(wz.m_cnd[2], 6, 0, 25, 0, 15, 4))     // DI+ above 25 / below 15
        return "";
    wz.m_nSide = CScriptWzData::SIDE_BOTH;
    wz.m_bHoldOn = true;
    wz.m_nHoldDays = 20;
    wz.m_bLossOn = true;
    wz.m_dLossRate = 8;
    wz.m_bProfitOn = true;
    wz.m_dProfitRate = 12;
    wz.m_bLogSummary = wz.m_bLogHistory = true;
    return wz.MakeScript();
}

struct SRound {
    double painted = -1;   // run request to the first paint after ZBDraw
    double ended = -1;     // run request to the end of the run
    std::string summary;   // the log's first two lines
};

SRound RunOnce(CChartFrame2& frame, CChartDoc2& doc, const std::string& script)
{
    CChartView2* pView = frame.GetView(0);
    SRound round;
    std::optional<Clock::time_point> painted;
    Clock::time_point t0;
    // The paint handler runs after this one; the call queued here runs once it has returned.
    auto onPaint = [&](wxPaintEvent& event) {
        event.Skip();
        if (doc.m_bScriptDrawn && !painted)
            pView->CallAfter([&] {
                if (!painted)
                    painted = Clock::now();
            });
    };
    pView->Bind(wxEVT_PAINT, onPaint);
    t0 = Clock::now();
    doc.m_strScriptFile.clear();
    doc.m_strScriptText = script;
    const bool ran = doc.VBSStart3();
    round.ended = Ms(Clock::now() - t0);
    for (int n = 0; n < 500 && !painted; ++n) {
        wxYield();
        wxMilliSleep(1);
    }
    pView->Unbind(wxEVT_PAINT, onPaint);
    if (ran && painted)
        round.painted = Ms(*painted - t0);
    if (const CDlgVBSOutput2* pLog = pView->GetScriptOutput()) {
        const std::string& log = pLog->m_strText;
        round.summary = log.substr(0, log.find('\n', log.find('\n') + 1));
        pView->OnScriptOutputClosed(1);
    }
    return round;
}

void Print(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("  %-46s median %8.1f ms  worst %8.1f ms  (%zu runs)\n", what, times[times.size() / 2], times.back(),
                times.size());
}

// The runs on one chart window; false after printing why they could not be measured.
bool BenchRuns(CChartFrame2& frame, CChartDoc2& doc, const std::string& script, const CScriptedUserServices& ui)
{
    frame.InitDialogBar(doc, 0, "");
    frame.SetSize(0, 0, 1280, 800);
    frame.Show();
    frame.UpdateViews(1);
    for (int n = 0; n < 200 && frame.GetView(0)->m_nPaints == 0; ++n) {
        wxYield();
        wxMilliSleep(5);
    }
    std::vector<double> painted, ended;
    std::string summary;
    for (int round = 0; round < kRounds; ++round) {
        const SRound r = RunOnce(frame, doc, script);
        if (r.painted < 0 || !ui.Messages().empty()) {
            std::printf("the back-test did not draw:\n");
            for (const std::string& text : ui.Messages())
                std::printf("  %s\n", text.c_str());
            return false;
        }
        painted.push_back(r.painted);
        ended.push_back(r.ended);
        summary = r.summary;
    }
    std::printf("back-test from the wizard's generator, three areas, %d daily bars, on a 1280x800 chart window:\n",
                kBars);
    Print("run request to the chart painted after ZBDraw", painted);
    Print("run request to the end of the run (log shown)", ended);
    std::printf("  its log begins: %s\n", summary.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const zbbench::CToolkit toolkit(argc, argv);
    if (!toolkit.Started())
        return 1;
    zbtest::CChartFolder folder;
    folder.AddBars("7203", kBars, Walk);
    const std::string script = BackTestScript();
    if (script.empty())
        return 1;
    CZembraxDocData board(folder.m_core->m_strAppDir);
    CChartSlots slots(CChartFrame2::DocMaker());
    slots.m_fnMakeFrame = CChartFrame2::Maker(slots);
    const int slot = slots.CreatChartView2(board, 0, 0, "7203", false);
    auto* pDoc = slot < 0 ? nullptr : dynamic_cast<CChartDoc2*>(slots.GetDoc(slot));
    auto* pFrame = pDoc ? dynamic_cast<CChartFrame2*>(pDoc->m_pFrame) : nullptr;
    if (!pFrame) {
        std::printf("the chart did not open\n");
        return 1;
    }
    const bool ok = BenchRuns(*pFrame, *pDoc, script, folder.m_ui);
    delete pFrame;
    return ok ? 0 : 1;
}
