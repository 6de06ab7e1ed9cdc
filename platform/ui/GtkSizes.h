// The sizes GTK works out for a window's controls before it can show them (each control's
// natural width and height, from the theme and the text's fonts). GTK keeps them until a
// control changes, so a window measured while hidden shows sooner.
#pragma once

class wxWindow;

class CGtkSizes {
public:
    // Has GTK measure the window and every control in it now; false when GTK could not be asked.
    static bool Measure(wxWindow* pWindow);
};
