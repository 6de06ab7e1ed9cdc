#include "platform/ui/FrameExtentsGuard.h"

#include "platform/ui/WmFrame.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <iterator>

namespace {

struct SExtentsWatch {
    GdkDisplay* pDisplay = nullptr;
    Atom extents = None;
};

// True when the window is off the screen, not even mapped, and the window manager says that its
// frame is nothing: the window manager has let go of a window the program hid. A window whose
// first show waits for its frame's extents is off the screen too, but hears of a real frame.
bool IsLetGo(const SExtentsWatch& watch, Window xid)
{
    Display* pDisplay = gdk_x11_display_get_xdisplay(watch.pDisplay);
    // The window may be gone already.
    gdk_x11_display_error_trap_push(watch.pDisplay);
    XWindowAttributes attributes{};
    const bool bUnmapped = XGetWindowAttributes(pDisplay, xid, &attributes) && attributes.map_state == IsUnmapped;
    gdk_x11_display_error_trap_pop_ignored(watch.pDisplay);
    int extents[4] = {};
    return bUnmapped && CWmFrame::Extents(xid, extents) &&
           std::all_of(std::begin(extents), std::end(extents), [](int n) { return n == 0; });
}

// Sees every X event before the toolkit does.
GdkFilterReturn DropWordOfLetGoWindows(GdkXEvent* pXEvent, GdkEvent*, gpointer pData)
{
    const auto* pEvent = static_cast<const XEvent*>(pXEvent);
    const auto& watch = *static_cast<const SExtentsWatch*>(pData);
    if (pEvent->type != PropertyNotify || pEvent->xproperty.atom != watch.extents ||
        pEvent->xproperty.state != PropertyNewValue)
        return GDK_FILTER_CONTINUE;
    return IsLetGo(watch, pEvent->xproperty.window) ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

} // namespace

void CFrameExtentsGuard::Install()
{
    static SExtentsWatch s_watch;
    GdkDisplay* pDisplay = gdk_display_get_default();
    if (s_watch.pDisplay || !pDisplay || !GDK_IS_X11_DISPLAY(pDisplay))
        return;
    s_watch.pDisplay = pDisplay;
    s_watch.extents = gdk_x11_get_xatom_by_name_for_display(pDisplay, "_NET_FRAME_EXTENTS");
    gdk_window_add_filter(nullptr, DropWordOfLetGoWindows, &s_watch);
}
