// A chart window made ahead: its menu, toolbars, dialog bar and status bar, hidden and without
// a chart, for the next chart to open in without building them. Every open and every close asks
// for one; it is made while the program is idle, after the chart just opened is on the screen
// and holds its whole history, so that neither the close nor the open waits for it, and a piece
// at a time, one piece an idle step (a menu, a few toolbar buttons, a few controls; then a few
// milliseconds of measuring its controls), so that the user's keys and the new chart's paints
// are answered in between. A chart that opens before the last piece is made finishes the
// window. At most one waits; none is made once no window keeps the program running (it is
// ending), and the one waiting does not keep it running and closes with the program's last
// window.
#pragma once

class CChartFrame2;
class wxIdleEvent;

class CSpareChartFrame {
public:
    // Has a window made at the program's next idle time, unless one waits by then.
    static void PrepareWhenIdle();
    // Drops the window asked for and not yet made: the program is about to end.
    static void Cancel();
    // The waiting window for the caller to attach to a chart, or null when none waits; one
    // still in the making is finished first.
    static CChartFrame2* Take();
    // A window waits, whole and measured.
    static bool IsReady() { return s_pFrame && s_bMeasured; }

private:
    static void OnIdle(wxIdleEvent& event);
    // Makes the next part of the window; false once it waits whole.
    static bool PrepareStep();

    static CChartFrame2* s_pFrame;
    // The next of the whole window's widgets to measure, -1 once every widget is measured.
    static int s_nMeasuring;
    // The window's own client size and size are known too.
    static bool s_bMeasured;
};
