#include "platform/ui/ScreenMetrics.h"

#include <wx/display.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include <cstring>

std::vector<wxRect> CScreenMetrics::s_areas;
bool CScreenMetrics::s_bWatching = false;

namespace {

// The root window's properties that the work areas are read from: the window manager's areas
// for every desktop, the desktop shown, and the toolkit's areas of each monitor of each desktop
// (_GTK_WORKAREAS_D0, _GTK_WORKAREAS_D1, ...).
bool NamesWorkArea(GdkDisplay* pDisplay, Atom atom)
{
    const char* pszName = gdk_x11_get_xatom_name_for_display(pDisplay, atom);
    return pszName && (std::strcmp(pszName, "_NET_WORKAREA") == 0 || std::strcmp(pszName, "_NET_CURRENT_DESKTOP") == 0 ||
                       std::strncmp(pszName, "_GTK_WORKAREAS", 14) == 0);
}

} // namespace

wxRect CScreenMetrics::WorkArea()
{
    return KeptWorkArea(0);
}

wxRect CScreenMetrics::WorkAreaAt(const wxPoint& pt)
{
    const int nDisplay = wxDisplay::GetFromPoint(pt);
    return KeptWorkArea(nDisplay == wxNOT_FOUND ? 0u : static_cast<unsigned>(nDisplay));
}

wxRect CScreenMetrics::KeptWorkArea(unsigned nDisplay)
{
    WatchScreen();
    if (!s_bWatching)
        return wxDisplay(nDisplay).GetClientArea();
    if (s_areas.size() != wxDisplay::GetCount())
        s_areas.assign(wxDisplay::GetCount(), wxRect());
    if (nDisplay >= s_areas.size())
        return wxDisplay(nDisplay).GetClientArea();
    if (s_areas[nDisplay].IsEmpty())
        s_areas[nDisplay] = wxDisplay(nDisplay).GetClientArea();
    return s_areas[nDisplay];
}

void CScreenMetrics::Forget()
{
    s_areas.clear();
}

void CScreenMetrics::WatchScreen()
{
    GdkDisplay* pDisplay = gdk_display_get_default();
    if (s_bWatching || !pDisplay || !GDK_IS_X11_DISPLAY(pDisplay))
        return;
    s_bWatching = true;
    GdkScreen* pScreen = gdk_display_get_default_screen(pDisplay);
    const auto forget = +[](GdkScreen*, gpointer) { Forget(); };
    g_signal_connect(pScreen, "size-changed", G_CALLBACK(forget), nullptr);
    g_signal_connect(pScreen, "monitors-changed", G_CALLBACK(forget), nullptr);
    // The window manager sets the work areas as properties of the root window: the program
    // hears of their changes once it asks for them. The events the toolkit chose on the root
    // window stay chosen: asked for through the toolkit, they took the place of the toolkit's
    // own, and a chart's context menu no longer closed.
    Display* pXDisplay = gdk_x11_display_get_xdisplay(pDisplay);
    const Window root = gdk_x11_get_default_root_xwindow();
    XWindowAttributes attributes{};
    XGetWindowAttributes(pXDisplay, root, &attributes);
    XSelectInput(pXDisplay, root, attributes.your_event_mask | PropertyChangeMask);
    gdk_window_add_filter(
        nullptr,
        +[](GdkXEvent* pXEvent, GdkEvent*, gpointer pData) {
            const auto* pEvent = static_cast<const XEvent*>(pXEvent);
            if (pEvent->type == PropertyNotify && pEvent->xproperty.window == gdk_x11_get_default_root_xwindow() &&
                NamesWorkArea(static_cast<GdkDisplay*>(pData), pEvent->xproperty.atom))
                Forget();
            return GDK_FILTER_CONTINUE;
        },
        pDisplay);
}

wxRect CScreenMetrics::WorkAreaOf(const wxWindow* pWindow)
{
    const wxWindow* pShown = pWindow->IsShown() || !pWindow->GetParent() ? pWindow : pWindow->GetParent();
    const int nDisplay = wxDisplay::GetFromWindow(pShown);
    return wxDisplay(nDisplay == wxNOT_FOUND ? 0u : static_cast<unsigned>(nDisplay)).GetClientArea();
}

wxRect CScreenMetrics::VirtualScreen()
{
    wxRect rcAll;
    for (unsigned n = 0; n < wxDisplay::GetCount(); ++n)
        rcAll.Union(wxDisplay(n).GetGeometry());
    return rcAll;
}

int CScreenMetrics::CaptionHeight(wxWindow* pWindow)
{
    constexpr int kStandardCaption = 23;
    const int nCaption = wxSystemSettings::GetMetric(wxSYS_CAPTION_Y, pWindow);
    return nCaption > 0 ? nCaption : kStandardCaption;
}
