// The screen facts that window placement works from: the primary screen's work area, the work
// area of the monitor at a point, the size of the virtual screen over all monitors and the
// height of a window caption.
//
// The toolkit asks the X server for a work area in several round trips each time (a remote
// display makes every tip wait for them): the work areas are kept until the screen changes,
// that is until its size or its monitors change or the window manager sets new work areas on
// the root window (a panel appeared, went or moved; another desktop was chosen).
#pragma once

#include <wx/gdicmn.h>

#include <vector>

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

private:
    // The work area of monitor n, asked of the toolkit only when the kept one may be out of date.
    static wxRect KeptWorkArea(unsigned nDisplay);
    // Starts watching for the changes of the screen that make the kept work areas out of date.
    static void WatchScreen();
    // Forgets the kept work areas.
    static void Forget();

    static std::vector<wxRect> s_areas;   // by monitor; an empty rectangle: not asked yet
    static bool s_bWatching;
};
