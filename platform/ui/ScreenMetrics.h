// The screen facts that window placement works from: the primary screen's work area, the work
// area of the monitor at a point, the size of the virtual screen over all monitors and the
// height of a window caption.
#pragma once

#include <wx/gdicmn.h>

class wxWindow;

class CScreenMetrics {
public:
    static wxRect WorkArea();
    // The work area of the monitor that holds the screen point; the primary one's when none does.
    static wxRect WorkAreaAt(const wxPoint& pt);
    // The work area of the monitor that shows the window; before it shows, of the monitor
    // that shows its parent (where a dialog opens); the primary one's when neither is on one.
    static wxRect WorkAreaOf(const wxWindow* pWindow);
    static wxRect VirtualScreen();
    // The caption height of top-level windows; the Windows standard of 23 pixels when the
    // window manager does not tell (no window manager at all, as under a bare X server).
    static int CaptionHeight(wxWindow* pWindow = nullptr);
};
