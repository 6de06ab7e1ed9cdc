// Prints how long a chart window takes to open, as the board opens one (the stock's 6,000 daily
// bars read, the frame made or taken, its dialog bar set up, shown), until its first paint: the
// moment the view's paint handler has drawn the chart into its picture and handed the picture to
// the window (cairo, then the X server; that handler waits when the X server is still busy with
// the window's earlier drawing). First the warm-up that the program runs once its main window is
// up (here it also loads the toolkit's theme, which the program's main window has loaded before)
// and half a second in the event loop, as while the user looks at the board; then the first chart
// of the process and, in rounds of the same run, side by side:
//   - a later chart that finds a window made ahead waiting (as after any open or close, once the
//     program was idle), and one that finds none (as when two charts open before the program
//     was idle in between) and makes its own;
//   - the user's close of each (the command's own time, and until the window is gone), and the
//     idle time after an open until the window for the next chart waits;
//   - the toolkit's floor: a bare frame of the same size with the same menus, toolbar and status
//     bar, a strip where the dialog bar is and a plain white client, made, shown and painted; and
//     the same frame made ahead, only shown and painted (neither counts the frame's destroy). The
//     later opens are printed as ratios to these anchors;
//   - the same wave over 1,000, 7,500 and 30,000 bars, each opened into a window made ahead, as
//     ratios to the open of 1,000 bars and to the bare frame made ahead; a chart shows its newest
//     bars first and reads the rest of a long history in idle steps after its first picture: also
//     until the picture of the whole history is on the server, and the longest of those steps.
// Each time runs until the X server has carried out the paint; while it runs, the event loop
// dispatches events one at a time and leaves idle work (the window made ahead) for when nothing
// else waits, as the program's loop does. Then, outside the time, the view's pixels are read back
// from the server (through a connection of their own, as a screenshot reads them) and compared
// with the picture the view drew: a time counts only for a picture that arrived.
// Options: --cold (the first chart meets the toolkit unwarmed), --verbose (each open prints when
// its phases ended, in milliseconds from the open's start, and its page faults), --idle-step-parts
// (under callgrind, each idle step of the waits for the next chart's window dumped as a part of its
// own, for count-idle-step-instructions.sh), --rounds N
// (15 unless given; count-open-instructions.sh runs a few under callgrind), --side=open or
// --side=bare (each round only the later open with a window waiting, or only the bare frame
// made, shown and painted, with that line alone: the two sides of the ratio, each timed as a
// whole process by an outside timer).
// Needs an X display (run it under tests/support/own-display.sh, whose server has the
// shared-memory extension). The pointer rests where the chart window opens, so that the window
// takes the X focus as on a desktop, and the view's tooltip may show under it. The view draws
// through an X window of its own, with or without GTK_IM_MODULE=xim (a Japanese desktop's input
// method, which gives the focused view one): the last line counts the opens where it did.
// Figures in milliseconds, with the machine's load average beside them.
#include "bench/Callgrind.h"
#include "bench/LoadAverage.h"
#include "bench/chart/ChartBenchSetup.h"
#include "board/model/ZembraxDocData.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "chart/MyDialogBar.h"
#include "chart/SpareChartFrame.h"
#include "tests/chart/ChartFixture.h"
#include "tests/chart/ChartScreen.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <gtk/gtk.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zbbench::Clock;
using zbbench::DispatchUntil;
using zbbench::Ms;
using zbbench::PrintLine;
using zbbench::Settle;
using zbbench::SFigures;

constexpr int kBars = 6000;
constexpr int kColumn = 40;   // the width of the figures' names

// Pages the process has taken from the system so far: each costs a page fault.
long PagesTaken()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The menus and bars the bare frames copy: a chart window without a chart that waits for none.
CChartFrame2* g_pModel = nullptr;

struct SOpen {
    double ms = -1;   // negative: it did not open or paint in a minute
    // Where the time went: chart made (bars read, frame taken or built), dialog bar, shown, until
    // the first paint, until the server has it.
    double made = 0, bar = 0, shown = 0, painted = 0, synced = 0;
    long nPagesTaken = 0;   // minor page faults until the server had the paint
    int nOff = 0;     // pixels the server shows otherwise than the picture
    bool bOwnWindow = false;   // the view drew through an X window of its own
    CChartFrame2* pFrame = nullptr;
};

// Opens the chart of `code` as the board's command does and waits until the X server has
// carried out its first paint.
SOpen OpenUntilOnServer(CChartSlots& slots, CZembraxDocData& board, const std::string& code)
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
    result.pFrame = pFrame;
    pFrame->InitDialogBar(*slots.GetDoc(slot), CChartDocData::READ_BOARD, "");
    result.bar = since();
    pFrame->Show();
    pFrame->UpdateViews(1);
    pFrame->Raise();
    pFrame->FocusView();
    result.shown = since();
    CChartView2* pView = pFrame->GetView(0);
    if (!DispatchUntil([pView] { return pView->m_nPaints > 0; }, t0))
        return result;
    result.painted = since();
    SyncServer();
    result.ms = since();
    result.synced = result.ms;
    result.nPagesTaken = PagesTaken() - nPages0;
    return result;
}

// The open view's pixels as the server shows them, read back and compared with its picture.
void ReadBack(SOpen& open)
{
    CChartView2* pView = open.pFrame->GetView(0);
    const wxRect rc(pView->ClientToScreen(wxPoint(0, 0)), pView->GetClientSize());
    // The pointer rests over the view, so its tooltip may show there: what it covers is left out.
    open.nOff = zbtest::OffPicture(pView->Picture(), ServerImage(rc), zbtest::TipRect(pView)).nCount;
    open.bOwnWindow = HasOwnXWindow(pView);
}

// The functions below are what count-open-instructions.sh counts under callgrind, each on its
// own (noipa: not folded into its twin).
[[gnu::noipa]] SOpen OpenWithWindowWaiting(CChartSlots& slots, CZembraxDocData& board, const std::string& code)
{
    return OpenUntilOnServer(slots, board, code);
}

[[gnu::noipa]] SOpen OpenWithNoneWaiting(CChartSlots& slots, CZembraxDocData& board, const std::string& code)
{
    return OpenUntilOnServer(slots, board, code);
}

// The user's close: the command's own time.
[[gnu::noipa]] double CloseByUser(CChartFrame2* pFrame)
{
    const Clock::time_point t0 = Clock::now();
    pFrame->Close();
    return Ms(Clock::now() - t0);
}

// The longest single idle step of each wait below: the moment the program did not answer its
// user while it made the next chart's window.
std::vector<double> g_longestIdleSteps;
// The longest idle pass of each wait: the idle handlers' run alone (the steps of the history
// read, then the window's pieces), without the toolkit's events of the step, among them the
// open chart's repaint once its whole history is read.
std::vector<double> g_longestIdlePasses;

// Each idle step's instructions a part of its own under callgrind, named by its place in the
// wait ("idle step 3"), for count-idle-step-instructions.sh (--idle-step-parts).
bool g_bIdleStepParts = false;

// One step of the program's idle time, as a yield makes it: the toolkit's events that wait, the
// program's pending events, then one idle pass, whose time it returns.
double IdleStep(int nStep)
{
    if (g_bIdleStepParts)
        CALLGRIND_ZERO_STATS;
    // Blind to the toolkit's idle source, which would run the idle pass among the events.
    while (wxTheApp->EventsPending())
        gtk_main_iteration_do(FALSE);
    wxTheApp->ProcessPendingEvents();
    const Clock::time_point pass = Clock::now();
    wxTheApp->ProcessIdle();
    const double ms = Ms(Clock::now() - pass);
    if (g_bIdleStepParts)
        CALLGRIND_DUMP_STATS_AT(("idle step " + std::to_string(nStep)).c_str());
    return ms;
}

// The idle time after an open until the next chart's window waits.
[[gnu::noipa]] double IdleUntilAWindowWaits()
{
    const Clock::time_point t0 = Clock::now();
    double longest = 0, longestPass = 0;
    for (int n = 0; n < 1000 && !CSpareChartFrame::IsReady(); ++n) {
        const Clock::time_point step = Clock::now();
        longestPass = std::max(longestPass, IdleStep(n + 1));
        longest = std::max(longest, Ms(Clock::now() - step));
    }
    const double ms = Ms(Clock::now() - t0);
    g_longestIdleSteps.push_back(longest);
    g_longestIdlePasses.push_back(longestPass);
    return ms;
}

// The waits after the process's first chart: the first one's wait also handles the pointer's
// first entry into a chart, whose view shows its tooltip at once.
SFigures LaterWaits(const std::vector<double>& waits)
{
    return SFigures{std::vector<double>(waits.begin() + std::min<size_t>(1, waits.size()), waits.end())};
}

// The waiting window thrown away, outside any time.
void NoneWaiting()
{
    if (CChartFrame2* pFrame = CSpareChartFrame::Take())
        pFrame->Destroy();
    Settle();
}

// ---- the toolkit's floor

wxMenu* CopyMenu(const wxMenu& source)
{
    auto* pMenu = new wxMenu;
    for (const wxMenuItem* pItem : source.GetMenuItems()) {
        if (pItem->IsSeparator())
            pMenu->AppendSeparator();
        else if (pItem->IsSubMenu())
            pMenu->AppendSubMenu(CopyMenu(*pItem->GetSubMenu()), pItem->GetItemLabel());
        else
            pMenu->Append(pItem->GetId(), pItem->GetItemLabel(), pItem->GetHelp(), pItem->GetKind());
    }
    return pMenu;
}

// A frame with the menus, toolbar and status bar of a chart window, copied from one, and a
// client that paints itself white: no chart, no commands.
class CBareFrame : public wxFrame {
public:
    CBareFrame(const CChartFrame2& model, const wxRect& rc) : wxFrame(nullptr, wxID_ANY, model.GetTitle())
    {
        const wxStatusBar& status = *model.GetStatusBar();
        CreateStatusBar(status.GetFieldsCount());
        std::vector<int> widths;
        for (int n = 0; n < status.GetFieldsCount(); ++n)
            widths.push_back(status.GetStatusWidth(n));
        GetStatusBar()->SetStatusWidths(int(widths.size()), widths.data());
        auto* pBar = new wxMenuBar;
        for (size_t n = 0; n < model.GetMenuBar()->GetMenuCount(); ++n)
            pBar->Append(CopyMenu(*model.GetMenuBar()->GetMenu(n)), model.GetMenuBar()->GetMenuLabel(n));
        SetMenuBar(pBar);
        const wxToolBar& tools = *model.GetToolBar();
        wxToolBar* pTools = CreateToolBar(tools.GetWindowStyle());
        for (size_t n = 0; n < tools.GetToolsCount(); ++n) {
            const wxToolBarToolBase& tool = *tools.GetToolByPos(int(n));
            if (tool.IsSeparator())
                pTools->AddSeparator();
            else
                pTools->AddTool(tool.GetId(), tool.GetLabel(), tool.GetNormalBitmap(), tool.GetDisabledBitmap(),
                                tool.GetKind(), tool.GetShortHelp(), tool.GetLongHelp());
        }
        pTools->Realize();
        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        // The dialog bar's place: a strip of its height (its controls are the chart's).
        auto* pDlgBar = new wxPanel(this, wxID_ANY);
        pDlgBar->SetMinSize(wxSize(-1, model.GetDialogBar()->GetSize().y));
        pSizer->Add(pDlgBar, 0, wxEXPAND);
        m_pClient = new wxWindow(this, wxID_ANY);
        m_pClient->SetBackgroundStyle(wxBG_STYLE_PAINT);
        m_pClient->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(m_pClient);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            ++m_nPaints;
        });
        pSizer->Add(m_pClient, 1, wxEXPAND);
        SetSizer(pSizer);
        SetSize(rc);
    }

    int m_nPaints = 0;

private:
    wxWindow* m_pClient = nullptr;
};

// Shows the frame until the server has carried out its client's first paint.
double ShowUntilOnServer(CBareFrame* pFrame, Clock::time_point t0)
{
    pFrame->Show();
    pFrame->Raise();
    const bool bPainted = DispatchUntil([pFrame] { return pFrame->m_nPaints > 0; }, t0);
    SyncServer();
    const double ms = Ms(Clock::now() - t0);
    return bPainted ? ms : -1;
}

// The two floors, counted without the frame's destroy and the idle time after it (a chart's
// open has neither): `pFrame` is left for the caller to throw away.
[[gnu::noipa]] double BareFrameMadeShownPainted(const CChartFrame2& model, const wxRect& rc, CBareFrame*& pFrame)
{
    const Clock::time_point t0 = Clock::now();
    pFrame = new CBareFrame(model, rc);
    return ShowUntilOnServer(pFrame, t0);
}

[[gnu::noipa]] double BareFrameShownPainted(CBareFrame* pFrame)
{
    return ShowUntilOnServer(pFrame, Clock::now());
}

// A floor's time: the bare frame made inside the time, or made ahead (and the program idle
// since) and only shown and painted inside it; then it goes, outside the time.
double BareFloor(const CChartFrame2& model, const wxRect& rc, bool bMadeAhead)
{
    CBareFrame* pFrame = nullptr;
    double ms = -1;
    if (bMadeAhead) {
        pFrame = new CBareFrame(model, rc);
        pFrame->GetClientSize();
        Settle();
        ms = BareFrameShownPainted(pFrame);
    } else {
        ms = BareFrameMadeShownPainted(model, rc, pFrame);
    }
    pFrame->Destroy();
    Settle();
    return ms;
}

// ---- opens of a short, a long and a very long history: the same stock's wave, the same window

constexpr int kHistoryBars[] = {1000, 7500, 30000};
constexpr int kHistories = int(std::size(kHistoryBars));

std::string HistoryCode(int n)
{
    return std::to_string(1301 + n);
}

void AddHistories(zbtest::CChartFolder& folder)
{
    for (int n = 0; n < kHistories; ++n)
        folder.AddBars(HistoryCode(n), kHistoryBars[n], zbbench::WaveBar);
}

// Counted by count-open-instructions.sh, one function a length.
template <int kLength>
[[gnu::noipa]] SOpen OpenOfBars(CChartSlots& slots, CZembraxDocData& board, const std::string& code)
{
    return OpenUntilOnServer(slots, board, code);
}

// The rest of a history after the chart's first picture: each idle step as the program takes it,
// until the last row is read and the chart of the whole history is on the X server.
struct SHistoryRest {
    double ms = 0;            // from the first picture until the whole history's is on the server
    double longestStep = 0;   // the longest idle step of that read
    int nSteps = 0;
};

// One idle step of the chart's read (count-open-instructions.sh counts each).
[[gnu::noipa]] void HistoryIdleStep(CChartFrame2* pFrame)
{
    pFrame->HistoryStepWhenPainted();
}

// Each step is the one the program's idle handler takes, timed on its own; the picture of the
// whole history is then painted as the program paints it.
template <int kLength>
[[gnu::noipa]] SHistoryRest ReadRestOfHistory(CChartFrame2* pFrame)
{
    const Clock::time_point t0 = Clock::now();
    SHistoryRest rest;
    CChartView2* pView = pFrame->GetView(0);
    const int nPaints = pView->m_nPaints;
    while (pFrame->IsHistoryReadPending()) {
        const Clock::time_point step = Clock::now();
        HistoryIdleStep(pFrame);
        rest.longestStep = std::max(rest.longestStep, Ms(Clock::now() - step));
        ++rest.nSteps;
    }
    if (rest.nSteps > 0) {
        DispatchUntil([pView, nPaints] { return pView->m_nPaints > nPaints; }, t0);
        SyncServer();
    }
    rest.ms = Ms(Clock::now() - t0);
    return rest;
}

// A round of the three, each opened with a window made ahead waiting and then closed by `finish`.
// The figures of the reads that follow each length's first picture.
struct SHistoryRests {
    std::vector<double> untilWhole[kHistories];    // first picture + the rest, until on the server
    std::vector<double> longestStep[kHistories];
    int nSteps[kHistories] = {};
};

template <class Finish>
bool OpenHistories(CChartSlots& slots, CZembraxDocData& board, std::vector<double> (&times)[kHistories],
                   SHistoryRests& rests, Finish finish)
{
    using Open = SOpen (*)(CChartSlots&, CZembraxDocData&, const std::string&);
    static constexpr Open opens[kHistories] = {OpenOfBars<kHistoryBars[0]>, OpenOfBars<kHistoryBars[1]>,
                                               OpenOfBars<kHistoryBars[2]>};
    using Rest = SHistoryRest (*)(CChartFrame2*);
    static constexpr Rest restOf[kHistories] = {ReadRestOfHistory<kHistoryBars[0]>, ReadRestOfHistory<kHistoryBars[1]>,
                                                ReadRestOfHistory<kHistoryBars[2]>};
    for (int n = 0; n < kHistories; ++n) {
        const SOpen open = opens[n](slots, board, HistoryCode(n));
        if (open.ms < 0)
            return false;
        times[n].push_back(open.ms);
        const SHistoryRest rest = restOf[n](open.pFrame);
        rests.untilWhole[n].push_back(open.ms + rest.ms);
        rests.longestStep[n].push_back(rest.longestStep);
        rests.nSteps[n] = rest.nSteps;
        finish(open, ("bars " + std::to_string(kHistoryBars[n])).c_str());
    }
    return true;
}

void PrintHistories(const std::vector<double> (&times)[kHistories], double bareMadeAhead)
{
    for (int n = 0; n < kHistories; ++n) {
        const double median = SFigures{times[n]}.Median();
        std::printf("  %-40s median %7.1f ms  %.2fx %d bars, %.2fx the bare frame made ahead\n",
                    ("open of " + std::to_string(kHistoryBars[n]) + " bars, a window waiting").c_str(), median,
                    median / SFigures{times[0]}.Median(), kHistoryBars[0], median / bareMadeAhead);
    }
}

void PrintHistoryRests(const SHistoryRests& rests)
{
    for (int n = 0; n < kHistories; ++n) {
        std::printf("  %-40s median %7.1f ms  %.2fx %d bars; %d idle steps, the longest median %.2f ms, worst %.2f ms\n",
                    ("open of " + std::to_string(kHistoryBars[n]) + " bars until all are shown").c_str(),
                    SFigures{rests.untilWhole[n]}.Median(), SFigures{rests.untilWhole[n]}.Median() / SFigures{rests.untilWhole[0]}.Median(),
                    kHistoryBars[0], rests.nSteps[n], SFigures{rests.longestStep[n]}.Median(),
                    SFigures{rests.longestStep[n]}.Worst());
    }
}

void PrintPhases(const char* pszName, const SOpen& open)
{
    std::printf("  %-12s made %6.1f  bar %6.1f  shown %6.1f  painted %6.1f  on server %6.1f ms  %5ld page faults\n",
                pszName, open.made, open.bar, open.shown, open.painted, open.synced, open.nPagesTaken);
}

}  // namespace

int main(int argc, char** argv)
{
    const zbbench::CToolkit toolkit(argc, argv);
    if (!toolkit.Started())
        return 1;
    wxLog::SetLogLevel(wxLOG_Warning);
    const zbbench::CProgramLoop loop;
    zbtest::CChartFolder folder;
    CZembraxDocData board(folder.m_core->m_strAppDir);
    board.m_BordData.assign(CZembraxDocData::kMaxEntries, CDownData());
    const std::string code = "1300";
    folder.AddBars(code, kBars, zbbench::WaveBar);
    AddHistories(folder);
    board.m_BordData[0].m_code = code;
    // The board's charts: each with the script host of its document, as the board makes them.
    CChartSlots slots(CChartFrame2::DocMaker());
    slots.m_fnMakeFrame = CChartFrame2::Maker(slots);
    // The board's own window, which keeps the program running.
    auto* pBoard = new wxFrame(nullptr, wxID_ANY, "board");

    bool cold = false, verbose = false;
    int nRounds = 15;
    std::string side;
    for (int n = 1; n < argc; ++n) {
        cold = cold || std::strcmp(argv[n], "--cold") == 0;
        verbose = verbose || std::strcmp(argv[n], "--verbose") == 0;
        g_bIdleStepParts = g_bIdleStepParts || std::strcmp(argv[n], "--idle-step-parts") == 0;
        if (std::strncmp(argv[n], "--side=", 7) == 0)
            side = argv[n] + 7;
        if (std::strcmp(argv[n], "--rounds") == 0 && n + 1 < argc)
            nRounds = std::max(1, std::atoi(argv[++n]));
    }
    zbbench::PointerOverTheBoard();
    const Clock::time_point warm0 = Clock::now();
    if (!cold)
        CChartFrame2::WarmUp();
    const double warmUp = Ms(Clock::now() - warm0);
    // The program is back in its event loop while its user looks at the board.
    for (const Clock::time_point idle = Clock::now(); Ms(Clock::now() - idle) < 500;) {
        wxYield();
        wxMilliSleep(5);
    }

    int nOpens = 0, nArrived = 0, nWorstOff = 0, nOwnWindow = 0;
    SFigures waiting, none, closes, gone, idle, bareMade, bareAhead;
    std::vector<double> histories[kHistories];
    SHistoryRests rests;
    // Counts the open's pixels; then its user closes it and the program is idle again.
    const auto finish = [&](SOpen open, const char* pszName) {
        ReadBack(open);
        ++nOpens;
        nArrived += open.nOff == 0;
        nWorstOff = std::max(nWorstOff, open.nOff);
        nOwnWindow += open.bOwnWindow;
        if (verbose)
            PrintPhases(pszName, open);
        idle.times.push_back(IdleUntilAWindowWaits());
        closes.times.push_back(CloseByUser(open.pFrame));
        const Clock::time_point t0 = Clock::now();
        for (int n = 0; n < 500 && slots.GetOpenCount() > 0; ++n)
            wxYield();
        gone.times.push_back(Ms(Clock::now() - t0));
        Settle();
    };
    const SOpen first = OpenUntilOnServer(slots, board, code);
    if (first.ms < 0) {
        std::printf("the chart did not open or paint\n");
        return 1;
    }
    const wxRect rcChart = first.pFrame->GetRect();   // the bare frames' size and place
    finish(first, "first");
    g_pModel = new CChartFrame2;
    if (side == "open" || side == "bare") {
        SFigures& figures = side == "open" ? waiting : bareMade;
        for (int round = 0; round < nRounds; ++round) {
            if (side == "bare") {
                bareMade.times.push_back(BareFloor(*g_pModel, rcChart, false));
                continue;
            }
            const SOpen withWindow = OpenWithWindowWaiting(slots, board, code);
            if (withWindow.ms < 0)
                break;
            waiting.times.push_back(withWindow.ms);
            finish(withWindow, ("waiting " + std::to_string(round + 1)).c_str());
        }
        PrintLine(kColumn, side == "open" ? "later, a window made ahead waiting" : "bare frame made, shown and painted", figures);
        std::printf("  (load average %.2f)\n", zbbench::LoadAverage());
        g_pModel->Destroy();
        pBoard->Destroy();
        return figures.times.size() == size_t(nRounds) && nArrived == nOpens ? 0 : 1;
    }
    for (int round = 0; round < nRounds; ++round) {
        const SOpen withWindow = OpenWithWindowWaiting(slots, board, code);
        if (withWindow.ms < 0)
            break;
        waiting.times.push_back(withWindow.ms);
        finish(withWindow, ("waiting " + std::to_string(round + 1)).c_str());
        NoneWaiting();
        const SOpen withNone = OpenWithNoneWaiting(slots, board, code);
        if (withNone.ms < 0)
            break;
        none.times.push_back(withNone.ms);
        finish(withNone, ("none " + std::to_string(round + 1)).c_str());
        bareMade.times.push_back(BareFloor(*g_pModel, rcChart, false));
        bareAhead.times.push_back(BareFloor(*g_pModel, rcChart, true));
        if (!OpenHistories(slots, board, histories, rests, finish))
            break;
    }
    if (waiting.times.size() != size_t(nRounds) || none.times.size() != size_t(nRounds) ||
        histories[kHistories - 1].size() != size_t(nRounds)) {
        std::printf("the chart did not open or paint\n");
        return 1;
    }
    std::printf("chart window open until its first paint is on the X server (%s), %d daily bars, %d rounds"
                " (load average %.2f)\n",
                ServerHasShm() ? "with MIT-SHM" : "without MIT-SHM", kBars, nRounds, zbbench::LoadAverage());
    if (cold)
        std::printf("  %-40s %8s\n", "warm-up at program start", "skipped");
    else
        std::printf("  %-40s %8.1f ms (once, after the main window is up)\n", "warm-up at program start", warmUp);
    std::printf("  %-40s %8.1f ms (target < 300)\n", "first of the process", first.ms);
    PrintLine(kColumn, "later, a window made ahead waiting", waiting, " (target < 50)");
    PrintLine(kColumn, "later, none waiting", none);
    PrintLine(kColumn, "close: the user's command", closes);
    PrintLine(kColumn, "close: until the window is gone", gone);
    PrintLine(kColumn, "idle after an open until a window waits", idle);
    PrintLine(kColumn, "longest idle step of that wait", SFigures{g_longestIdleSteps});
    PrintLine(kColumn, "  the same after the first chart", LaterWaits(g_longestIdleSteps),
              " (the first's wait shows its tooltip)");
    PrintLine(kColumn, "longest idle pass of that wait", SFigures{g_longestIdlePasses},
              " (the idle handlers alone)");
    PrintLine(kColumn, "  the same after the first chart", LaterWaits(g_longestIdlePasses));
    PrintLine(kColumn, "bare frame made, shown and painted", bareMade, " (the toolkit's floor)");
    PrintLine(kColumn, "bare frame made ahead, shown and painted", bareAhead);
    std::printf("  %-40s %.2fx the bare frame made, %.2fx the bare frame made ahead (medians)\n",
                "later open, a window waiting", waiting.Median() / bareMade.Median(),
                waiting.Median() / bareAhead.Median());
    std::printf("  %-40s %.2fx the bare frame made, %.2fx the bare frame made ahead (medians)\n", "later open, none waiting",
                none.Median() / bareMade.Median(), none.Median() / bareAhead.Median());
    PrintHistories(histories, bareAhead.Median());
    PrintHistoryRests(rests);
    std::printf("  %-40s %d of %d opens read back equal to the picture (worst: %d pixels off)\n",
                "pixels on screen", nArrived, nOpens, nWorstOff);
    std::printf("  %-40s %d of %d opens (GTK_IM_MODULE=%s)\n", "view's own X window", nOwnWindow, nOpens,
                std::getenv("GTK_IM_MODULE") ? std::getenv("GTK_IM_MODULE") : "unset");
    g_pModel->Destroy();
    pBoard->Destroy();
    return nArrived == nOpens ? 0 : 1;
}
