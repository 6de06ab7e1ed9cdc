/*
 * Asks the X server directly what the windows look like to it, and sends it requests as a window
 * manager, pager or other program would, so that tests need not rely on the toolkit's own idea of
 * its state. Questions go over one of two connections: the toolkit's own, or a second one that
 * sees only what has really reached the server. Both rest on helpers that turn a wxWindow into an
 * X window and read its properties, and that answer null, None or empty when something is missing.
 * Some waits run the event loop while others only sleep, which keeps the program's handlers from
 * running meanwhile.
 */
#include "board/XDisplay.h"

#include "platform/ui/WmFrame.h"
#include "support/StateWait.h"

#include <wx/toplevel.h>
#include <wx/utils.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Null when there is no display or GDK runs on something other than X11; the callers here check
// for it or pass it to helpers that do.
Display* DefaultXDisplay()
{
    GdkDisplay* pDisplay = gdk_display_get_default();
    return pDisplay && GDK_IS_X11_DISPLAY(pDisplay) ? gdk_x11_display_get_xdisplay(pDisplay) : nullptr;
}

// The X window of a top-level window; None when it has none yet.
Window XidOf(wxWindow* pWindow)
{
    // A widget gets its GDK window only when it is realized, so each step of the chain may still
    // be null.
    GtkWidget* pWidget = pWindow ? pWindow->GetHandle() : nullptr;
    GdkWindow* pGdkWindow = pWidget ? gtk_widget_get_window(pWidget) : nullptr;
    return pGdkWindow && GDK_IS_X11_WINDOW(pGdkWindow) ? gdk_x11_window_get_xid(pGdkWindow) : None;
}

// Whether the window and its ancestors are mapped, as the X server tells the connection.
bool IsViewableThrough(Display* pDisplay, wxWindow* pWindow)
{
    const Window xid = XidOf(pWindow);
    // A window that is mapped inside an unmapped ancestor has the state IsUnviewable and does not
    // count.
    XWindowAttributes attributes{};
    return pDisplay && xid != None && XGetWindowAttributes(pDisplay, xid, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

Atom AtomOf(Display* pDisplay, const char* pszName)
{
    // False makes the server create the atom if nobody has used the name yet, so the result can be
    // compared and sent without a test for None.
    return XInternAtom(pDisplay, pszName, False);
}

// The values of a 32-bit property of a window (windows, atoms, numbers); empty when it has none.
std::vector<unsigned long> PropertyOf(Display* pDisplay, Window window, const char* pszName, Atom type)
{
    std::vector<unsigned long> values;
    if (!pDisplay || window == None)
        return values;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* pData = nullptr;
    // Reads from the start, at most 4096 values, and does not delete the property. A missing
    // property yields no data and one of another type yields a count of 0, so both end as an empty
    // list.
    if (XGetWindowProperty(pDisplay, window, AtomOf(pDisplay, pszName), 0, 4096, False, type, &actual, &format,
                           &count, &after, &pData) != Success || !pData)
        return values;
    // Values of a 32-bit property come back as longs.
    const auto* pValues = reinterpret_cast<const unsigned long*>(pData);
    // Data of 8 or 16 bits is not laid out as longs and would be misread, so it is dropped; the
    // buffer is freed in either case.
    if (format == 32)
        values.assign(pValues, pValues + count);
    XFree(pData);
    return values;
}

Window RootOf(Display* pDisplay)
{
    return pDisplay ? DefaultRootWindow(pDisplay) : None;
}

bool HasWindowManager()
{
    Display* pDisplay = DefaultXDisplay();
    // A window manager that follows the EWMH convention announces itself with this property on the
    // root window. Without a display the root is None and the answer is false.
    return !PropertyOf(pDisplay, RootOf(pDisplay), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

// True when the X window is `ancestor` or lies, at any depth, inside it.
bool IsInside(Display* pDisplay, Window window, Window ancestor)
{
    // None and PointerRoot name no window.
    while (window > PointerRoot && window != ancestor) {
        // Climbs one level per round. The server hands out a list of children with each answer,
        // which is not needed here but has to be freed every time.
        Window root = None, parent = None, *pChildren = nullptr;
        unsigned int nChildren = 0;
        if (!XQueryTree(pDisplay, window, &root, &parent, &pChildren, &nChildren))
            return false;
        if (pChildren)
            XFree(pChildren);
        // Reaching the root ends the climb with None, so a window that is not below the ancestor
        // gives false.
        window = parent == root ? None : parent;
    }
    // The second test matters when both are None: equal, but no window holds anything.
    return window == ancestor && window != None;
}

// A screenshot of a rectangle of a root window.
wxImage RootImage(GdkWindow* pRoot, const wxRect& rc)
{
    // If the capture fails, this image is returned as it is: the requested size, all black.
    wxImage img(rc.GetWidth(), rc.GetHeight());
    GdkPixbuf* pPixbuf = pRoot ? gdk_pixbuf_get_from_window(pRoot, rc.GetX(), rc.GetY(), rc.GetWidth(), rc.GetHeight())
                               : nullptr;
    if (!pPixbuf)
        return img;
    const unsigned char* pData = gdk_pixbuf_get_pixels(pPixbuf);
    // Rows may be padded and pixels may carry an alpha byte, so both steps come from the pixbuf
    // and not from the width times three.
    const int nStride = gdk_pixbuf_get_rowstride(pPixbuf);
    const int nChannels = gdk_pixbuf_get_n_channels(pPixbuf);
    for (int y = 0; y < rc.GetHeight(); ++y) {
        for (int x = 0; x < rc.GetWidth(); ++x) {
            const unsigned char* p = pData + y * nStride + x * nChannels;
            img.SetRGB(x, y, p[0], p[1], p[2]);
        }
    }
    g_object_unref(pPixbuf);
    return img;
}

} // namespace

bool AskActivation(wxTopLevelWindow* pWindow)
{
    Display* pDisplay = DefaultXDisplay();
    const Window xid = XidOf(pWindow);
    if (!pDisplay || xid == None)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = AtomOf(pDisplay, "_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;   // the source: a pager, which the window manager obeys
    event.xclient.data.l[1] = CurrentTime;
    // The message concerns the window but goes to the root with the two substructure masks, since
    // that is where a window manager listens for such requests.
    XSendEvent(pDisplay, RootOf(pDisplay), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(pDisplay, False);
    // True says that the request was sent, not that it was granted; GiveXFocus waits for the focus
    // afterwards.
    return true;
}

bool SetXFocus(wxTopLevelWindow* pWindow)
{
    Display* pDisplay = DefaultXDisplay();
    const Window xid = XidOf(pWindow);
    // The server refuses the focus to a window that is not on the screen, and the toolkit ends
    // the program on that refusal.
    if (!pDisplay || xid == None || !IsMappedOnScreen(pWindow))
        return false;
    XSetInputFocus(pDisplay, xid, RevertToParent, CurrentTime);
    XSync(pDisplay, False);
    return true;
}

namespace {

// Lets events run until `done` holds or the state wait ends.
template <class Done>
void PumpUntil(Done done)
{
    // The condition is tested first, so nothing is pumped if it already holds. Running out of time
    // is not reported: the caller has to check the state itself.
    for (const auto start = std::chrono::steady_clock::now(); !done() && zbtest::WithinStateWait(start);) {
        wxMilliSleep(5);
        wxYield();
    }
}

} // namespace

void GiveXFocus(wxTopLevelWindow* pWindow)
{
    PumpUntil([&] { return IsMappedOnScreen(pWindow); });
    // A window manager raises and focuses a window the user clicks on: asked as a pager asks,
    // it does the same, and it would take back a focus set behind its back.
    if (HasWindowManager() && AskActivation(pWindow))
        PumpUntil([&] { return HoldsXFocus(pWindow); });
    else if (!SetXFocus(pWindow))
        return;
    // The toolkit has taken the focus once it calls the window active.
    PumpUntil([&] { return pWindow->IsActive(); });
}

wxImage ScreenImage(const wxRect& rc)
{
    // Taken over the toolkit's own connection, unlike ServerImage.
    return RootImage(gdk_get_default_root_window(), rc);
}

wxImage ServerImage(const wxRect& rc)
{
    // A second GDK connection to the same display, opened at the first call and kept for the rest
    // of the run. A failed opening is kept as well, and then every image is black.
    static GdkWindow* s_pRoot = []() -> GdkWindow* {
        GdkDisplay* pDefault = gdk_display_get_default();
        GdkDisplay* pDisplay = pDefault ? gdk_display_open(gdk_display_get_name(pDefault)) : nullptr;
        return pDisplay ? gdk_screen_get_root_window(gdk_display_get_default_screen(pDisplay)) : nullptr;
    }();
    return RootImage(s_pRoot, rc);
}

bool ServerHasShm()
{
    Display* pDisplay = DefaultXDisplay();
    int nOpcode = 0, nEvent = 0, nError = 0;
    return pDisplay && XQueryExtension(pDisplay, "MIT-SHM", &nOpcode, &nEvent, &nError);
}

void SyncServer()
{
    // Returns only after the server has handled everything this connection sent. Without it, a
    // question over the other connection could overtake a request still in the buffer, as the two
    // have no common order.
    if (Display* pDisplay = DefaultXDisplay())
        XSync(pDisplay, False);
}

bool AsksMaximized(wxTopLevelWindow* pWindow)
{
    Display* pDisplay = DefaultXDisplay();
    const std::vector<unsigned long> states = PropertyOf(pDisplay, XidOf(pWindow), "_NET_WM_STATE", XA_ATOM);
    const auto has = [&](const char* pszState) {
        return std::find(states.begin(), states.end(), AtomOf(pDisplay, pszState)) != states.end();
    };
    // Both directions must be set; a window maximized only in height or only in width gives false.
    return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool IsMappedOnScreen(wxWindow* pWindow)
{
    return IsViewableThrough(DefaultXDisplay(), pWindow);
}

bool HasOwnXWindow(wxWindow* pWindow)
{
    // GTK can draw a control into a window that exists only inside GDK; such a window is unknown
    // to the X server and gives false here.
    GdkWindow* pGdkWindow = pWindow->GTKGetDrawingWindow();
    return pGdkWindow && gdk_window_has_native(pGdkWindow);
}

bool HoldsXFocus(wxTopLevelWindow* pWindow)
{
    Display* pDisplay = DefaultXDisplay();
    const Window xid = XidOf(pWindow);
    if (!pDisplay || xid == None)
        return false;
    Window focus = None;
    int nRevert = 0;
    XGetInputFocus(pDisplay, &focus, &nRevert);
    // The toolkit keeps a top-level window's keyboard focus in a small window of its own inside
    // it (where the window manager's WM_TAKE_FOCUS sends it): the window holds the focus when the
    // focus is the window or one inside it.
    return IsInside(pDisplay, focus, xid);
}

void SendCloseRequest(wxTopLevelWindow* pWindow)
{
    Display* pDisplay = DefaultXDisplay();
    const Window xid = XidOf(pWindow);
    if (!pDisplay || xid == None)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = AtomOf(pDisplay, "WM_PROTOCOLS");
    event.xclient.format = 32;
    // Carries the same message a window manager sends for its close button. The program receives
    // it as an event and decides for itself; nothing is destroyed here.
    event.xclient.data.l[0] = static_cast<long>(AtomOf(pDisplay, "WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(pDisplay, xid, False, NoEventMask, &event);
    XSync(pDisplay, False);
}

namespace {

// A connection of the test's own to the program's X server, as another program has one.
Display* OtherConnection()
{
    // Opened once, at the first call, and never closed. If the first call comes before the toolkit
    // has a display, the null stays for good.
    static Display* s_pDisplay = [] () -> Display* {
        Display* pOwn = DefaultXDisplay();
        return pOwn ? XOpenDisplay(XDisplayString(pOwn)) : nullptr;
    }();
    return s_pDisplay;
}

} // namespace

bool IsMappedForOthers(wxWindow* pWindow)
{
    // The id still comes from the toolkit, but the answer is the server's: a map request waiting
    // in the program's buffer does not count yet.
    return IsViewableThrough(OtherConnection(), pWindow);
}

wxRect ServerRect(wxWindow* pWindow)
{
    Display* pDisplay = OtherConnection();
    const Window xid = XidOf(pWindow);
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    Window child = None;
    // The position in the attributes is relative to the parent, which may be the window manager's
    // frame, so the corner (0, 0) is translated to root coordinates instead.
    if (!pDisplay || xid == None || !XGetWindowAttributes(pDisplay, xid, &attributes) ||
        !XTranslateCoordinates(pDisplay, xid, RootOf(pDisplay), 0, 0, &x, &y, &child))
        return wxRect();
    return wxRect(x, y, attributes.width, attributes.height);
}

wxSize ServerScreenSize()
{
    Display* pDisplay = OtherConnection();
    if (!pDisplay)
        return wxSize();
    const int nScreen = DefaultScreen(pDisplay);
    return wxSize(DisplayWidth(pDisplay, nScreen), DisplayHeight(pDisplay, nScreen));
}

wxRect ServerFrameRect(wxTopLevelWindow* pWindow)
{
    Display* pDisplay = OtherConnection();
    const std::vector<unsigned long> extents = PropertyOf(pDisplay, XidOf(pWindow), "_NET_FRAME_EXTENTS", XA_CARDINAL);
    const wxRect rc = ServerRect(pWindow);
    // The extents can be present while the window is not on the screen, so viewability is checked
    // separately; WaitUntilWmFrames relies on the empty result until then.
    if (extents.size() != 4 || rc.IsEmpty() || !IsViewableThrough(pDisplay, pWindow))
        return wxRect();
    // The property lists left, right, top, bottom. With 5, 5, 30, 5 around a window of 400 x 300
    // at (105, 130), the frame is 410 x 335 at (100, 100).
    const int nLeft = static_cast<int>(extents[0]), nRight = static_cast<int>(extents[1]);
    const int nTop = static_cast<int>(extents[2]), nBottom = static_cast<int>(extents[3]);
    return wxRect(rc.x - nLeft, rc.y - nTop, rc.width + nLeft + nRight, rc.height + nTop + nBottom);
}

wxRect ServerWorkArea()
{
    Display* pDisplay = OtherConnection();
    const std::vector<unsigned long> desktop = PropertyOf(pDisplay, RootOf(pDisplay), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    const std::vector<unsigned long> areas = PropertyOf(pDisplay, RootOf(pDisplay), "_NET_WORKAREA", XA_CARDINAL);
    // Each desktop has four numbers: x, y, width and height. Desktop 1 starts at index 4 and needs
    // at least 8 values; with fewer, the whole screen is taken as the work area.
    const size_t n = 4 * (desktop.empty() ? 0 : desktop[0]);
    if (areas.size() < n + 4)
        return wxRect(wxPoint(), ServerScreenSize());
    return wxRect(static_cast<int>(areas[n]), static_cast<int>(areas[n + 1]), static_cast<int>(areas[n + 2]),
                  static_cast<int>(areas[n + 3]));
}

int MappedPopupCount()
{
    // -1 tells "could not ask" apart from 0, "no popup is open".
    return OtherConnection() ? static_cast<int>(MappedPopupRects().size()) : -1;
}

std::vector<wxRect> MappedPopupRects()
{
    std::vector<wxRect> rects;
    Display* pDisplay = OtherConnection();
    Window rootWindow = None, parent = None, *pChildren = nullptr;
    unsigned int nChildren = 0;
    if (!pDisplay || !XQueryTree(pDisplay, RootOf(pDisplay), &rootWindow, &parent, &pChildren, &nChildren))
        return rects;
    for (unsigned int n = 0; n < nChildren; ++n) {
        XWindowAttributes attr{};
        // A window can vanish between the listing and this question; it is then skipped.
        if (!XGetWindowAttributes(pDisplay, pChildren[n], &attr))
            continue;
        // A window manager keeps a window of its own mapped off the screen (its check window).
        const bool bOnScreen = attr.x + attr.width > 0 && attr.y + attr.height > 0;
        // Menus, tooltips and similar popups set override_redirect to bypass the window manager,
        // which makes them children of the root that can be told from framed windows.
        if (attr.override_redirect && attr.map_state == IsViewable && bOnScreen)
            rects.emplace_back(attr.x, attr.y, attr.width, attr.height);
    }
    if (pChildren)
        XFree(pChildren);
    return rects;
}

int SetDoubleClickTime(int nMs)
{
    GtkSettings* pSettings = gtk_settings_get_default();
    int nBefore = 0;
    g_object_get(pSettings, "gtk-double-click-time", &nBefore, nullptr);
    g_object_set(pSettings, "gtk-double-click-time", nMs, nullptr);
    // The former value is returned so that the caller can put it back: the setting holds for the
    // whole program.
    return nBefore;
}

bool PointerIsGrabbed()
{
    Display* pDisplay = OtherConnection();
    if (!pDisplay)
        return false;
    // Tries to take the pointer itself. This has to go over the other connection, because the
    // server lets a client replace its own grab and would report success even while the program
    // holds one.
    const int nResult = XGrabPointer(pDisplay, RootOf(pDisplay), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                             None, CurrentTime);
    // The trial grab is released at once and synchronized, or it would keep the mouse from the
    // program under test.
    if (nResult == GrabSuccess) {
        XUngrabPointer(pDisplay, CurrentTime);
        XSync(pDisplay, False);
    }
    // Any refusal counts as grabbed, whatever reason the server gives.
    return nResult != GrabSuccess;
}

void ResizeThroughServer(wxTopLevelWindow* pWindow, int nWidth, int nHeight)
{
    Display* pDisplay = DefaultXDisplay();
    const Window xid = XidOf(pWindow);
    XWindowAttributes attributes{};
    if (!pDisplay || xid == None || !XGetWindowAttributes(pDisplay, xid, &attributes))
        return;
    // The window manager's frame around the window keeps its size: the window takes the rest.
    const wxSize frame = pWindow->GetSize() - wxSize(attributes.width, attributes.height);
    // Width and height mean the outer size: with a frame of 10 x 35, asking for 510 x 435 resizes
    // the X window to 500 x 400. They must be larger than the frame, as the casts would turn a
    // negative rest into a huge number.
    XResizeWindow(pDisplay, xid, static_cast<unsigned>(nWidth - frame.x), static_cast<unsigned>(nHeight - frame.y));
    XSync(pDisplay, False);
}

std::vector<unsigned long> StackingOrder()
{
    Display* pDisplay = DefaultXDisplay();
    // The window manager keeps this list from bottom to top. It holds the windows it manages, so
    // popups that bypass it are missing, and without a window manager the list is empty.
    return PropertyOf(pDisplay, RootOf(pDisplay), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
}

bool IsStackedAbove(wxWindow* pUpper, wxWindow* pLower)
{
    const std::vector<unsigned long> order = StackingOrder();
    const auto itUpper = std::find(order.begin(), order.end(), XidOf(pUpper));
    const auto itLower = std::find(order.begin(), order.end(), XidOf(pLower));
    // Later in the list means higher on the screen. If either window is missing from the list, the
    // answer is false in both directions.
    return itUpper != order.end() && itLower != order.end() && itUpper > itLower;
}

bool IsActiveWindow(wxWindow* pWindow)
{
    Display* pDisplay = DefaultXDisplay();
    const std::vector<unsigned long> active = PropertyOf(pDisplay, RootOf(pDisplay), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // The last test keeps a window without an X window from matching when no window is active,
    // since both would then be None.
    return !active.empty() && active.front() == XidOf(pWindow) && active.front() != None;
}

bool IsTransientFor(wxWindow* pWindow, wxWindow* pOwner)
{
    const std::vector<unsigned long> owner = PropertyOf(DefaultXDisplay(), XidOf(pWindow), "WM_TRANSIENT_FOR", XA_WINDOW);
    return !owner.empty() && owner.front() == XidOf(pOwner) && owner.front() != None;
}

bool WaitUntilWmReleases(wxTopLevelWindow* pWindow)
{
    // Taken once before the wait, so that each round asks about the same X window.
    const Window xid = XidOf(pWindow);
    if (xid == None)
        return false;
    // The hide the program asked for reaches the server, and through it the window manager.
    XSync(DefaultXDisplay(), False);
    for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
        // A window manager removes WM_STATE when it has finished withdrawing a window. The
        // property has a type of its own, hence AnyPropertyType.
        if (PropertyOf(OtherConnection(), xid, "WM_STATE", AnyPropertyType).empty())
            return true;
        wxMilliSleep(10);
    }
    return false;
}

bool WaitUntilWmFrames(wxTopLevelWindow* pWindow)
{
    const auto framed = [pWindow] { return !ServerFrameRect(pWindow).IsEmpty(); };
    // Only sleeps and handles no events: the frame is the window manager's work, and the program's
    // reaction to it stays queued for the test.
    for (const auto start = std::chrono::steady_clock::now(); !framed() && zbtest::WithinStateWait(start);)
        wxMilliSleep(10);
    // Asked once more after the loop, so a frame that appears in the last moment still counts.
    return framed();
}

bool WaitUntilFramedAt(wxTopLevelWindow* pWindow, const wxPoint& pt)
{
    wxRect rc;
    for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
        // Events must run here, unlike in the two waits above, because the toolkit learns its new
        // position from them.
        wxYield();
        // The server's frame and the toolkit's own position must both be at pt; during a move one
        // of them can be there before the other.
        if (IsMappedOnScreen(pWindow) && CWmFrame::Rect(pWindow, rc) && rc.GetPosition() == pt &&
            pWindow->GetPosition() == pt)
            return true;
        wxMilliSleep(10);
    }
    return false;
}
