// What the chart window benchmarks share: the toolkit started on the display they run on, the
// program's event loop, the wave of bars their charts show, and the way they time a window and
// print the times.
#pragma once

#include "tests/chart/ChartFixture.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zbbench {

// The toolkit, started for as long as this lives.
class CToolkit {
public:
    CToolkit(int& argc, char** argv) : m_init(WithApp(argc), argv) {}
    // False, with the way to run it, when there is no display.
    bool Started() const
    {
        if (m_init.IsOk())
            return true;
        std::printf("no display: run under tests/support/own-display.sh\n");
        return false;
    }

private:
    // The application object the toolkit starts with, made before it starts.
    static int& WithApp(int& argc)
    {
        wxApp::SetInstance(new wxApp);
        return argc;
    }
    wxInitializer m_init;
};

// The program's loop, active for as long as this lives: the waits dispatch its events one at a
// time.
class CProgramLoop {
    wxGUIEventLoop m_loop;
    wxEventLoopActivator m_activate{&m_loop};
};

// The pointer where the user's double click on the board was: the windows open over it and
// take the X focus as on a desktop.
inline void PointerOverTheBoard()
{
    if (std::system("xdotool mousemove 400 400") != 0)
        std::printf("xdotool could not move the pointer: the windows may open without the focus\n");
}

// Bar i of a slow wave with a little saw-tooth on it.
inline zbtest::SFixtureBar WaveBar(int i)
{
    const double c = 1000.0 + 300.0 * std::sin(i / 90.0) + (i % 13);
    return {c - 3, c + 8, c - 9, c, 100000 + (i % 977) * 131};
}

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Dispatches events one at a time until `done` or a minute from t0: idle work runs only when no
// event waits, as in the program's own loop (a yield would run it once more at its end).
template <class Done>
bool DispatchUntil(Done done, Clock::time_point t0)
{
    wxEventLoopBase* pLoop = wxEventLoopBase::GetActive();
    while (!done() && Ms(Clock::now() - t0) <= 60000)
        pLoop->DispatchTimeout(10);
    return done();
}

// Lets the program be idle (deleting closed windows, making the next chart's) until it is done.
inline void Settle()
{
    for (int n = 0; n < 5; ++n)
        wxYield();
}

// The times of one kind of step, in milliseconds.
struct SFigures {
    std::vector<double> times;
    double Median() const
    {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? -1 : sorted[sorted.size() / 2];
    }
    double Worst() const { return times.empty() ? -1 : *std::max_element(times.begin(), times.end()); }
};

// A line of figures: the name in a column nWidth wide, the median and worst times, and a note.
inline void PrintLine(int nWidth, const char* pszName, const SFigures& figures, const char* pszNote = "")
{
    std::printf("  %-*s median %7.1f ms  worst %7.1f ms%s\n", nWidth, pszName, figures.Median(), figures.Worst(),
                pszNote);
}

}  // namespace zbbench
