// Looks that the program needs and the toolkit's theme decides: toolbar buttons as compact as
// the program's 16 x 16 toolbars were designed for (the default theme pads them so much that
// the main window's toolbar would be wider than its fixed board), and scroll bars that take
// room of their own beside a window's drawing instead of showing over its edge.
#pragma once

class wxWindow;

class CGtkStyle {
public:
    // Applies the program's style sheet once for the whole process; false when GTK could
    // not be asked.
    static bool ApplyCompactToolbars();
    // The window's scroll bars stand beside its drawing area, which ends where they begin
    // (the theme otherwise lays them over the drawing's edge when the pointer nears it or the
    // window scrolls). False when the window has no scroll bars of GTK's.
    static bool KeepScrollBarsBeside(wxWindow* pWindow);
};
