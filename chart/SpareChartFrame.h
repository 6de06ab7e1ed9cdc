// A chart window made ahead: its menu, toolbars, dialog bar and status bar, hidden and without
// a chart. A chart its user closes leaves one behind, so that the next chart opens without
// building them. At most one waits; it does not keep the program running and closes with the
// program's last window.
#pragma once

class CChartFrame2;

class CSpareChartFrame {
public:
    // Makes the waiting window unless one waits already.
    static void Prepare();
    // The waiting window for the caller to attach to a chart, or null when none waits.
    static CChartFrame2* Take();

private:
    static CChartFrame2* s_pFrame;
};
