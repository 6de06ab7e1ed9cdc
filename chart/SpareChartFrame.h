// A chart window made ahead: its menu, toolbars, dialog bar and status bar, hidden and without
// a chart, for the next chart to open in without building them. Every open and every close asks
// for one; it is made when the program is next idle, after the chart just opened is on the
// screen, so that neither the close nor the open waits for it. At most one waits; none is made
// once no window keeps the program running (it is ending), and the one waiting does not keep it
// running and closes with the program's last window.
#pragma once

class CChartFrame2;
class wxIdleEvent;

class CSpareChartFrame {
public:
    // Has a window made at the program's next idle time, unless one waits by then.
    static void PrepareWhenIdle();
    // Drops the window asked for and not yet made: the program is about to end.
    static void Cancel();
    // The waiting window for the caller to attach to a chart, or null when none waits.
    static CChartFrame2* Take();

private:
    static void OnIdle(wxIdleEvent& event);
    static void Prepare();

    static CChartFrame2* s_pFrame;
};
