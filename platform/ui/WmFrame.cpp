#include "platform/ui/WmFrame.h"

#include <wx/toplevel.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <map>
#include <tuple>

namespace {

using SExtents = wxTopLevelWindow::DecorSize;

// What a window manager frames alike.
struct SKind {
    int nDecor;
    int nFunctions;
    GdkWindowTypeHint hint;
    bool bResizable;

    bool operator<(const SKind& other) const
    {
        return std::tie(nDecor, nFunctions, hint, bResizable) <
               std::tie(other.nDecor, other.nFunctions, other.hint, other.bResizable);
    }
};

// The frame the window manager gives each kind of window, as last heard.
std::map<SKind, SExtents>& KnownFrames()
{
    static auto& known = *new std::map<SKind, SExtents>;
    return known;
}

// The frame the window manager gives the X window; false when it has given none, or a frame of
// nothing (a window it let go of).
bool ReadExtents(Window xid, SExtents& extents)
{
    int values[4] = {};
    if (!CWmFrame::Extents(xid, values))
        return false;
    extents.left = values[0];
    extents.right = values[1];
    extents.top = values[2];
    extents.bottom = values[3];
    return extents.left || extents.right || extents.top || extents.bottom;
}

// Asks the window manager the frame it would give a window of the kind, on a window of that
// kind that is never shown. A window manager answers at once when the machine is idle, but a
// busy machine can keep it from answering for well over a second; one that has not answered
// after five seconds is taken to answer never.
bool AskWindowManager(GdkDisplay* pDisplay, const SKind& kind, SExtents& extents)
{
    GdkScreen* pScreen = gdk_display_get_default_screen(pDisplay);
    if (!gdk_x11_screen_supports_net_wm_hint(pScreen, gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS")))
        return false;
    GtkWidget* pProbe = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_type_hint(GTK_WINDOW(pProbe), kind.hint);
    gtk_window_set_resizable(GTK_WINDOW(pProbe), kind.bResizable);
    gtk_widget_realize(pProbe);
    GdkWindow* pWindow = gtk_widget_get_window(pProbe);
    gdk_window_set_decorations(pWindow, static_cast<GdkWMDecoration>(kind.nDecor));
    gdk_window_set_functions(pWindow, static_cast<GdkWMFunction>(kind.nFunctions));
    const Window xid = gdk_x11_window_get_xid(pWindow);
    Display* pXDisplay = gdk_x11_display_get_xdisplay(pDisplay);
    XClientMessageEvent request{};
    request.type = ClientMessage;
    request.window = xid;
    request.message_type = gdk_x11_get_xatom_by_name_for_display(pDisplay, "_NET_REQUEST_FRAME_EXTENTS");
    request.format = 32;
    XSendEvent(pXDisplay, DefaultRootWindow(pXDisplay), False, SubstructureNotifyMask | SubstructureRedirectMask,
               reinterpret_cast<XEvent*>(&request));
    XFlush(pXDisplay);
    const auto start = std::chrono::steady_clock::now();
    bool bAnswered = false;
    while (!(bAnswered = ReadExtents(xid, extents)) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        g_usleep(2000);
    gtk_widget_destroy(pProbe);
    return bAnswered;
}

// A client size given while the window was hidden holds its client area at least that large
// until the toolkit's next idle time, counted from the frame it guessed then. Where the window
// manager's frame is taller (a resizable window's grip), the window kept the guessed client
// height under the right frame and stood taller than the size given to it, or not, by which came
// first. A resizable window is sized by its frame from here on.
void ReleaseClientRequest(wxTopLevelWindow* pWindow)
{
    if (pWindow->m_wxwindow && gtk_window_get_resizable(GTK_WINDOW(pWindow->GetHandle())))
        gtk_widget_set_size_request(pWindow->m_wxwindow, -1, -1);
}

} // namespace

bool CWmFrame::Rect(wxTopLevelWindow* pWindow, wxRect& rc)
{
    GtkWidget* pWidget = pWindow->GetHandle();
    GdkWindow* pGdk = pWidget ? gtk_widget_get_window(pWidget) : nullptr;
    if (!pGdk || !gdk_window_is_visible(pGdk))
        return false;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(pGdk, &frame);
    rc = wxRect(frame.x, frame.y, frame.width, frame.height);
    return true;
}

void CWmFrame::Learn(wxTopLevelWindow* pWindow)
{
    GtkWidget* pWidget = pWindow->GetHandle();
    GdkDisplay* pDisplay = gdk_display_get_default();
    if (!pWidget || !GTK_IS_WINDOW(pWidget) || !pDisplay || !GDK_IS_X11_DISPLAY(pDisplay) || pWindow->IsMaximized() ||
        pWindow->IsFullScreen())
        return;
    const SKind kind{pWindow->m_gdkDecor, pWindow->m_gdkFunc, gtk_window_get_type_hint(GTK_WINDOW(pWidget)),
                     gtk_window_get_resizable(GTK_WINDOW(pWidget)) != FALSE};
    SExtents extents;
    GdkWindow* pGdk = gtk_widget_get_window(pWidget);
    if (pGdk && ReadExtents(gdk_x11_window_get_xid(pGdk), extents)) {
        KnownFrames()[kind] = extents;
    } else if (const auto known = KnownFrames().find(kind); known != KnownFrames().end()) {
        extents = known->second;
    } else if (AskWindowManager(pDisplay, kind, extents)) {
        KnownFrames()[kind] = extents;
    } else {
        return;
    }
    ReleaseClientRequest(pWindow);
    const auto counts = [pWindow, &extents] {
        const SExtents& counted = pWindow->m_decorSize;
        return counted.left == extents.left && counted.right == extents.right && counted.top == extents.top &&
               counted.bottom == extents.bottom;
    };
    if (!counts())
        pWindow->GTKUpdateDecorSize(extents);
    // The toolkit takes no frame for a window it showed where it found the window manager not
    // answering frame requests (it keeps the frame it guessed): the frame is set here, before
    // the window is sized.
    if (!counts())
        pWindow->m_decorSize = extents;
}

bool CWmFrame::Extents(unsigned long xid, int (&extents)[4])
{
    GdkDisplay* pDisplay = gdk_display_get_default();
    if (!pDisplay || !GDK_IS_X11_DISPLAY(pDisplay))
        return false;
    Atom type = None;
    int nFormat = 0;
    unsigned long nCount = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    gdk_x11_display_error_trap_push(pDisplay);
    const bool bRead = XGetWindowProperty(gdk_x11_display_get_xdisplay(pDisplay), xid,
                                          gdk_x11_get_xatom_by_name_for_display(pDisplay, "_NET_FRAME_EXTENTS"), 0, 4,
                                          False, XA_CARDINAL, &type, &nFormat, &nCount, &nAfter, &pData) == Success &&
                       pData && nFormat == 32 && nCount == 4;
    gdk_x11_display_error_trap_pop_ignored(pDisplay);
    if (bRead) {
        // Values of a 32-bit property come back as longs.
        const auto* pValues = reinterpret_cast<const unsigned long*>(pData);
        for (int n = 0; n < 4; ++n)
            extents[n] = static_cast<int>(pValues[n]);
    }
    if (pData)
        XFree(pData);
    return bRead;
}
