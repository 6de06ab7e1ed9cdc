// Prints how long a chart window takes to open, as the board opens one (the stock's 6,000 daily
// bars read, the frame made, its dialog bar set up, shown), until its first paint: the moment
// the view's paint handler has drawn the chart into its picture and handed the picture to the
// window (cairo, then the X server; that handler waits when the X server is still busy with the
// window's earlier drawing). First the warm-up that the program runs once its main window is up
// (here it also loads the toolkit's theme, which the program's main window has loaded before)
// and half a second in the event loop, as while the user looks at the board; then the first
// chart of the process and the later ones (median and worst of 15, each window closed before
// the next opens, as its user closes it: the close leaves a window made ahead, without a chart,
// that the next chart opens in; --verbose counts its making in the close's time). Each time
// runs until the X server has carried out the paint; then, outside the time, the view's pixels
// are read back from the server (through a connection of their own, as a screenshot reads them)
// and compared with the picture the view drew: a time counts only for a picture that arrived. With --cold the first chart meets the toolkit unwarmed; with
// --verbose each open prints when its phases ended (milliseconds from the open's start) and
// how many page faults it took.
// Needs an X display (run it under tests/support/own-display.sh, whose server has the
// shared-memory extension). The pointer rests where the chart window opens, so that the window
// takes the X focus as on a desktop, and the view's tooltip may show under it. The view draws
// through an X window of its own, with or without GTK_IM_MODULE=xim (a Japanese desktop's input
// method, which gives the focused view one): the last line counts the opens where it did.
// Figures in milliseconds, with the machine's load average beside them.
#include "bench/chart/ChartBenchSetup.h"
#include "board/model/ZembraxDocData.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "tests/chart/ChartFixture.h"
#include "tests/chart/ChartScreen.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBars = 6000;
constexpr int kRounds = 15;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Pages the process has taken from the system so far: each costs a page fault.
long PagesTaken()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The 1, 5 and 15 minute load averages as the system tells them.
std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

struct SOpen {
    double ms = -1;   // negative: it did not open or paint in 10 s
    // Where the time went: chart made (bars read, frame built), dialog bar, shown, until the
    // first paint, until the server has it; and the close of the window afterwards.
    double made = 0, bar = 0, shown = 0, painted = 0, synced = 0, closed = 0;
    long nPagesTaken = 0;   // minor page faults until the server had the paint
    int nOff = 0;     // pixels the server shows otherwise than the picture
    bool bOwnWindow = false;   // the view drew through an X window of its own
};

// Opens the chart of `code` as the board's command does and waits until the X server has
// carried out its first paint; then reads the pixels back.
SOpen OpenAndPaint(CChartSlots& slots, CZembraxDocData& board, const std::string& code)
{
    const Clock::time_point t0 = Clock::now();
    const long nPages0 = PagesTaken();
    const auto since = [t0] { return Ms(Clock::now() - t0); };
    SOpen result;
    const int slot = slots.CreatChartView2(board, CChartDocData::READ_BOARD, 0, code, false);
    if (slot < 0)
        return {};
    result.made = since();
    auto* pFrame = dynamic_cast<CChartFrame2*>(slots.GetDoc(slot)->m_pFrame);
    pFrame->InitDialogBar(*slots.GetDoc(slot), CChartDocData::READ_BOARD, "");
    result.bar = since();
    pFrame->Show();
    pFrame->UpdateViews(1);
    pFrame->Raise();
    pFrame->FocusView();
    result.shown = since();
    CChartView2* pView = pFrame->GetView(0);
    while (pView->m_nPaints == 0 && since() <= 10000)
        wxYield();
    if (pView->m_nPaints > 0) {
        result.painted = since();
        SyncServer();
        result.ms = since();
        result.synced = result.ms;
        result.nPagesTaken = PagesTaken() - nPages0;
        const wxRect rc(pView->ClientToScreen(wxPoint(0, 0)), pView->GetClientSize());
        // The pointer rests over the view, so its tooltip may show there: what it covers is left out.
        result.nOff = zbtest::OffPicture(pView->Picture(), ServerImage(rc), zbtest::TipRect(pView)).nCount;
        result.bOwnWindow = HasOwnXWindow(pView);
    }
    const Clock::time_point close0 = Clock::now();
    pFrame->Close(true);
    for (int n = 0; n < 500 && slots.GetOpenCount() > 0; ++n)
        wxYield();
    result.closed = Ms(Clock::now() - close0);
    return result;
}

void PrintPhases(const char* pszName, const SOpen& open)
{
    std::printf("  %-10s made %6.1f  bar %6.1f  shown %6.1f  painted %6.1f  on server %6.1f ms  %5ld page faults"
                "  (then closed in %5.1f ms)\n",
                pszName, open.made, open.bar, open.shown, open.painted, open.synced, open.nPagesTaken, open.closed);
}

}  // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    wxInitializer init(argc, argv);
    if (!zbbench::StartToolkit(init))
        return 1;
    wxLog::SetLogLevel(wxLOG_Warning);
    zbtest::CChartFolder folder;
    CZembraxDocData board(folder.m_core->m_strAppDir);
    board.m_BordData.assign(CZembraxDocData::kMaxEntries, CDownData());
    const std::string code = "1300";
    folder.AddBars(code, kBars, zbbench::WaveBar);
    board.m_BordData[0].m_code = code;
    // The board's charts: each with the script host of its document, as the board makes them.
    CChartSlots slots(CChartFrame2::DocMaker());
    slots.m_fnMakeFrame = CChartFrame2::Maker(slots);

    bool cold = false, verbose = false;
    for (int n = 1; n < argc; ++n) {
        cold = cold || std::strcmp(argv[n], "--cold") == 0;
        verbose = verbose || std::strcmp(argv[n], "--verbose") == 0;
    }
    // Where the user's double click on the board was: the chart window opens over it.
    if (std::system("xdotool mousemove 400 400") != 0)
        std::printf("xdotool could not move the pointer: the windows may open without the focus\n");
    const Clock::time_point warm0 = Clock::now();
    if (!cold)
        CChartFrame2::WarmUp();
    const double warmUp = Ms(Clock::now() - warm0);
    // The program is back in its event loop while its user looks at the board.
    for (const Clock::time_point idle = Clock::now(); Ms(Clock::now() - idle) < 500;) {
        wxYield();
        wxMilliSleep(5);
    }
    const SOpen first = OpenAndPaint(slots, board, code);
    if (verbose)
        PrintPhases("first", first);
    std::vector<double> later;
    int nArrived = first.nOff == 0, nWorstOff = first.nOff, nOwnWindow = first.bOwnWindow;
    for (int round = 0; round < kRounds && first.ms >= 0; ++round) {
        const SOpen open = OpenAndPaint(slots, board, code);
        if (open.ms < 0)
            break;
        later.push_back(open.ms);
        if (verbose)
            PrintPhases(("later " + std::to_string(round + 1)).c_str(), open);
        nArrived += open.nOff == 0;
        nWorstOff = std::max(nWorstOff, open.nOff);
        nOwnWindow += open.bOwnWindow;
    }
    if (first.ms < 0 || later.size() != size_t(kRounds)) {
        std::printf("the chart did not open or paint\n");
        return 1;
    }
    std::sort(later.begin(), later.end());
    std::printf("chart window open until its first paint is on the X server (%s), %d daily bars (load average %s)\n",
                ServerHasShm() ? "with MIT-SHM" : "without MIT-SHM", kBars, LoadAverage().c_str());
    if (cold)
        std::printf("  %-28s %8s\n", "warm-up at program start", "skipped");
    else
        std::printf("  %-28s %8.1f ms (once, after the main window is up)\n", "warm-up at program start", warmUp);
    std::printf("  %-28s %8.1f ms (target < 300)\n", "first of the process", first.ms);
    std::printf("  %-28s median %8.1f ms  worst %8.1f ms (target < 50)\n", "later ones", later[later.size() / 2],
                later.back());
    std::printf("  %-28s %d of %d opens read back equal to the picture (worst: %d pixels off)\n",
                "pixels on screen", nArrived, kRounds + 1, nWorstOff);
    std::printf("  %-28s %d of %d opens (GTK_IM_MODULE=%s)\n", "view's own X window", nOwnWindow, kRounds + 1,
                std::getenv("GTK_IM_MODULE") ? std::getenv("GTK_IM_MODULE") : "unset");
    return nArrived == kRounds + 1 ? 0 : 1;
}
