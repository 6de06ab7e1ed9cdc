#include "platform/ui/WindowStacking.h"

#include <wx/toplevel.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace {

// The X window of a top-level window; 0 when it has none on an X server.
Window XWindowOf(wxWindow* pWindow)
{
    GdkWindow* pGdkWindow = gtk_widget_get_window(pWindow->GetHandle());
    return pGdkWindow && GDK_IS_X11_WINDOW(pGdkWindow) ? gdk_x11_window_get_xid(pGdkWindow) : 0;
}

// The client windows bottom to top as the window manager stacks them; empty without one.
std::vector<Window> ManagerStacking(Display* pDisplay, Window root)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* pData = nullptr;
    const Atom stacking = XInternAtom(pDisplay, "_NET_CLIENT_LIST_STACKING", False);
    if (XGetWindowProperty(pDisplay, root, stacking, 0, 16384, False, XA_WINDOW, &type, &format, &count, &after,
                           &pData) != Success || !pData)
        return {};
    // The items of a 32-bit property come back as longs.
    const auto* pWindows = reinterpret_cast<const unsigned long*>(pData);
    std::vector<Window> windows(pWindows, pWindows + (format == 32 ? count : 0));
    XFree(pData);
    return windows;
}

// The root's children bottom to top, as the X server stacks them.
std::vector<Window> ServerStacking(Display* pDisplay, Window root)
{
    Window rootReturn = 0, parent = 0, *pChildren = nullptr;
    unsigned int nChildren = 0;
    if (!XQueryTree(pDisplay, root, &rootReturn, &parent, &pChildren, &nChildren))
        return {};
    std::vector<Window> windows(pChildren, pChildren + nChildren);
    if (pChildren)
        XFree(pChildren);
    return windows;
}

// The shown top-level windows, uppermost first.
std::vector<wxWindow*> TopDown()
{
    std::vector<wxWindow*> windows;
    for (auto node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious()) {
        auto* pWindow = dynamic_cast<wxTopLevelWindow*>(node->GetData());
        if (pWindow && pWindow->IsShown() && !pWindow->IsIconized())
            windows.push_back(pWindow);
    }
    GdkDisplay* pGdkDisplay = gdk_display_get_default();
    if (!pGdkDisplay || !GDK_IS_X11_DISPLAY(pGdkDisplay))
        return windows;   // newest first: the order they were made in is all there is
    Display* pDisplay = GDK_DISPLAY_XDISPLAY(pGdkDisplay);
    const Window root = DefaultRootWindow(pDisplay);
    std::vector<Window> order = ManagerStacking(pDisplay, root);
    if (order.empty())
        order = ServerStacking(pDisplay, root);
    // A window not in the order (the window manager has not taken it in yet) has just come
    // and stands above the rest, newest first as before.
    const auto depth = [&order](wxWindow* pWindow) {
        const auto it = std::find(order.begin(), order.end(), XWindowOf(pWindow));
        return it == order.end() ? order.size() : size_t(it - order.begin());
    };
    std::stable_sort(windows.begin(), windows.end(),
                     [&depth](wxWindow* a, wxWindow* b) { return depth(a) > depth(b); });
    return windows;
}

} // namespace

wxWindow* CWindowStacking::TopWindowAt(const wxPoint& ptScreen)
{
    for (wxWindow* pWindow : TopDown())
        if (pWindow->GetScreenRect().Contains(ptScreen))
            return pWindow;
    return nullptr;
}

wxWindow* CWindowStacking::ChildAt(wxWindow* pTop, const wxPoint& ptScreen)
{
    if (!pTop)
        return nullptr;
    const wxWindowList& children = pTop->GetChildren();
    for (auto node = children.GetLast(); node; node = node->GetPrevious()) {
        wxWindow* pChild = node->GetData();
        if (pChild->IsShown() && !pChild->IsTopLevel() && pChild->GetScreenRect().Contains(ptScreen))
            return ChildAt(pChild, ptScreen);
    }
    return pTop;
}
