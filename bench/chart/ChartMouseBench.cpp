// Prints the times of cursor tracking in a chart window as large as the screen lets it be (1920 x
// 1080 asked) over 6,000 daily bars: from a move of the real pointer reaching the view to the
// moved cross cursor (or rubber band) and the tooltip's changed lines on the screen (the view's
// update waits for the X server), while hovering and while drawing a line. The view reads where
// the X server has the pointer, so the pointer itself is moved, through the server, as a mouse
// moves it; each move is waited for before the next. The view is laid out and painted at its
// size before the first move. A tooltip whose size changed is painted whole at the toolkit's next
// frame, outside the timed move. The benchmark fails when a move leaves no feedback at its
// point: it would time nothing. Needs an X display (run it under tests/support/own-display.sh).
// Figures in milliseconds: median and worst.
#include "bench/chart/ChartBenchSetup.h"
#include "chart/ChartView2.h"
#include "chart/draw/ChartDrawCommands.h"
#include "res/CommandIds.h"
#include "tests/chart/ChartFixture.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using zbbench::Clock;
using zbbench::Ms;

constexpr int kBars = 6000;
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kMoves = 300;

// When the last move of the pointer reached the view, before any handler of it ran.
class CMoveClock : public wxEventFilter {
public:
    explicit CMoveClock(wxWindow* pView) : m_pView(pView) { wxEvtHandler::AddFilter(this); }
    ~CMoveClock() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_MOTION && event.GetEventObject() == m_pView) {
            m_reached = Clock::now();
            ++m_nMoves;
        }
        return Event_Skip;
    }
    Clock::time_point m_reached;
    int m_nMoves = 0;

private:
    wxWindow* m_pView;
};

struct STrack {
    std::vector<double> times;   // the moves whose feedback stood at their point
    int nMissed = 0;             // moves that reached no view or left no feedback there
};

void PrintTimes(const char* what, const STrack& track)
{
    std::vector<double> times = track.times;
    std::sort(times.begin(), times.end());
    if (times.empty()) {
        std::printf("  %-38s no move drew feedback (%d moves)\n", what, track.nMissed);
        return;
    }
    std::printf("  %-38s median %7.3f ms  worst %7.3f ms  (%zu moves, %d without feedback)\n", what,
                times[times.size() / 2], times.back(), times.size(), track.nMissed);
}

// Moves the pointer to a screen point through the X server, as a mouse moves it.
void WarpPointer(const wxPoint& ptScreen)
{
    Display* pDisplay = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XWarpPointer(pDisplay, None, DefaultRootWindow(pDisplay), 0, 0, 0, 0, ptScreen.x, ptScreen.y);
    XFlush(pDisplay);
}

// Moves the pointer to a client point and waits for the move to reach the view and its feedback
// to stand there; the time from the move's arrival until the view and its tooltip have painted,
// negative when the move left no feedback there within two seconds.
double MoveAndTime(CChartView2* pView, CMoveClock& clock, const wxPoint& pt)
{
    const int nMoves = clock.m_nMoves;
    WarpPointer(pView->ClientToScreen(pt));
    const CChartMouse::SPoint at{pt.x, pt.y};
    const auto tracked = [&] {
        return clock.m_nMoves > nMoves && pView->Mouse().m_ptCross == at && pView->Mouse().FeedbackShown();
    };
    wxEventLoopBase* pLoop = wxEventLoopBase::GetActive();
    for (const Clock::time_point t0 = Clock::now(); !tracked() && Ms(Clock::now() - t0) < 2000;)
        pLoop->DispatchTimeout(10);
    if (!tracked())
        return -1;
    pView->Update();
    pView->TipWindow()->Update();
    return Ms(Clock::now() - clock.m_reached);
}

// One move after another across the price pane.
STrack Track(CChartView2* pView, CMoveClock& clock, const wxPoint& from)
{
    STrack track;
    const SViewRect price = pView->Data().m_rcPrice;
    for (int k = 0; k < kMoves; ++k) {
        const wxPoint pt(from.x + (k * 7) % 600, price.top + 20 + (k * 5) % std::max(price.Height() - 40, 1));
        const double ms = MoveAndTime(pView, clock, pt);
        if (ms < 0)
            ++track.nMissed;
        else
            track.times.push_back(ms);
    }
    return track;
}

void Send(CChartView2* pView, wxEventType type, const wxPoint& pt)
{
    wxMouseEvent event(type);
    event.SetPosition(pt);
    event.SetEventObject(pView);
    pView->ProcessWindowEvent(event);
}

// Shown, sized by the window manager, laid out for that size and painted at it.
bool LaidOut(CChartView2* pView)
{
    const wxSize size = pView->GetClientSize();
    return pView->IsShownOnScreen() && size.x >= kWidth / 3 && size.y >= kHeight / 3 &&
           pView->Data().m_nClientHeight == size.y && pView->Picture().Width() == size.x &&
           pView->Picture().Height() == size.y && pView->m_nPaints > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const zbbench::CToolkit toolkit(argc, argv);
    if (!toolkit.Started())
        return 1;
    const zbbench::CProgramLoop loop;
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
    pView->OnUpdate(1);
    if (!zbbench::DispatchUntil([pView] { return LaidOut(pView); }, Clock::now())) {
        std::printf("the chart was not laid out and painted at its size (at %dx%d)\n", pView->GetClientSize().x,
                    pView->GetClientSize().y);
        return 1;
    }
    CMoveClock clock(pView);

    std::printf("cursor tracking over %d daily bars at %dx%d, pointer moved to painted cross and tooltip:\n", kBars,
                pView->GetClientSize().x, pView->GetClientSize().y);
    const wxPoint from(pView->GetClientSize().x / 4, 0);
    const STrack hover = Track(pView, clock, from);
    PrintTimes("cross cursor and bar tooltip", hover);

    pView->OnDrawCommand(cmd::Command(CChartDrawCommands::MODE_LINE));
    const wxPoint press(from.x - 50, pView->Data().m_rcPrice.top + 30);
    MoveAndTime(pView, clock, press);
    Send(pView, wxEVT_LEFT_DOWN, press);
    const STrack rubber = Track(pView, clock, from);
    PrintTimes("rubber line and measure tooltip", rubber);
    Send(pView, wxEVT_LEFT_UP, from);
    pFrame->Destroy();
    if (hover.nMissed > 0 || rubber.nMissed > 0) {
        std::printf("moves of the pointer left no feedback at their point: the figures time nothing\n");
        return 1;
    }
    return 0;
}
