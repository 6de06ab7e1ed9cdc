#include "platform/ui/FrameExtentsGuard.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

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
    bool bLetGo = XGetWindowAttributes(pDisplay, xid, &attributes) && attributes.map_state == IsUnmapped;
    if (bLetGo) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* pData = nullptr;
        bLetGo = XGetWindowProperty(pDisplay, xid, watch.extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                                    &after, &pData) == Success &&
                 pData && format == 32 && count == 4;
        // Values of a 32-bit property come back as longs.
        const auto* pValues = reinterpret_cast<const unsigned long*>(pData);
        bLetGo = bLetGo && std::all_of(pValues, pValues + 4, [](unsigned long n) { return n == 0; });
        if (pData)
            XFree(pData);
    }
    gdk_x11_display_error_trap_pop_ignored(watch.pDisplay);
    return bLetGo;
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
