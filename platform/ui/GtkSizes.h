// The sizes GTK works out for a window's controls before it can show them (each control's
// natural width and height, from the theme and the text's fonts). GTK keeps them until a
// control changes, so a window measured while hidden shows sooner.
#pragma once

#include <chrono>

class wxWindow;

class CGtkSizes {
public:
    // Has GTK measure the window and every control in it now; false when GTK could not be asked.
    static bool Measure(wxWindow* pWindow);
    // Has GTK measure the window's shown widgets one by one, the innermost first, from the
    // `nFrom`th on, until `budget` has passed (at least one widget a call), so that a window is
    // measured in pieces that each take about that long: a widget whose children are measured
    // costs only its own measure. Returns where the next call goes on, or -1 once every widget
    // is measured (or GTK could not be asked).
    static int MeasureSome(wxWindow* pWindow, int nFrom, std::chrono::microseconds budget);
};
