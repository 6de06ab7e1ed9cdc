#include "board/XDisplay.h"

#include <wx/toplevel.h>
#include <wx/utils.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>   // the types only: the functions are looked up in the toolkit's X library

#include <dlfcn.h>

#include <algorithm>
#include <vector>

namespace {

// The X display and window of a top-level window; false when it has none yet.
bool XWindowOf(wxWindow* pWindow, void*& pDisplay, unsigned long& xid)
{
    using GetWindowFn = void* (*)(void*);
    using GetXidFn = unsigned long (*)(void*);
    using GetDisplayFn = void* (*)();
    const auto getWindow = reinterpret_cast<GetWindowFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    const auto getXid = reinterpret_cast<GetXidFn>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    const auto getDisplay = reinterpret_cast<GetDisplayFn>(dlsym(RTLD_DEFAULT, "gdk_x11_get_default_xdisplay"));
    if (!getWindow || !getXid || !getDisplay)
        return false;
    void* pGdkWindow = getWindow(pWindow->GetHandle());
    if (!pGdkWindow)
        return false;
    pDisplay = getDisplay();
    xid = getXid(pGdkWindow);
    return true;
}

template <typename F>
F XFunction(const char* pszName)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, pszName));
}

Display* DefaultXDisplay()
{
    const auto display = XFunction<Display* (*)()>("gdk_x11_get_default_xdisplay");
    return display ? display() : nullptr;
}

Atom AtomOf(Display* pDisplay, const char* pszName)
{
    const auto intern = XFunction<Atom (*)(Display*, const char*, Bool)>("XInternAtom");
    return intern ? intern(pDisplay, pszName, False) : None;
}

// The values of a 32-bit property of a window (windows, atoms, numbers); empty when it has none.
std::vector<unsigned long> PropertyOf(Display* pDisplay, Window window, const char* pszName, Atom type)
{
    using GetPropertyFn = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                  unsigned long*, unsigned char**);
    const auto getProperty = XFunction<GetPropertyFn>("XGetWindowProperty");
    const auto xfree = XFunction<int (*)(void*)>("XFree");
    std::vector<unsigned long> values;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* pData = nullptr;
    if (!pDisplay || !getProperty || !xfree ||
        getProperty(pDisplay, window, AtomOf(pDisplay, pszName), 0, 4096, False, type, &actual, &format, &count,
                    &after, &pData) != Success || !pData)
        return values;
    // Values of a 32-bit property come back as longs.
    const auto* pValues = reinterpret_cast<const unsigned long*>(pData);
    if (format == 32)
        values.assign(pValues, pValues + count);
    xfree(pData);
    return values;
}

Window RootOf(Display* pDisplay)
{
    const auto root = XFunction<Window (*)(Display*)>("XDefaultRootWindow");
    return pDisplay && root ? root(pDisplay) : None;
}

bool HasWindowManager()
{
    Display* pDisplay = DefaultXDisplay();
    return !PropertyOf(pDisplay, RootOf(pDisplay), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

// Asks the window manager to activate (raise and focus) the window, as a pager does.
bool AskActivation(wxTopLevelWindow* pWindow)
{
    const auto send = XFunction<Status (*)(Display*, Window, Bool, long, XEvent*)>("XSendEvent");
    const auto sync = XFunction<int (*)(Display*, Bool)>("XSync");
    void* pDisplay = nullptr;
    unsigned long xid = 0;
    if (!send || !sync || !XWindowOf(pWindow, pDisplay, xid))
        return false;
    auto* display = static_cast<Display*>(pDisplay);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = AtomOf(display, "_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;   // the source: a pager, which the window manager obeys
    event.xclient.data.l[1] = CurrentTime;
    send(display, RootOf(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    sync(display, False);
    return true;
}

unsigned long XidOf(wxWindow* pWindow)
{
    void* pDisplay = nullptr;
    unsigned long xid = 0;
    return pWindow && XWindowOf(pWindow, pDisplay, xid) ? xid : 0;
}

} // namespace

bool SetXFocus(wxTopLevelWindow* pWindow)
{
    using SetFocusFn = int (*)(void*, unsigned long, int, unsigned long);
    using SyncFn = int (*)(void*, int);
    const auto setFocus = reinterpret_cast<SetFocusFn>(dlsym(RTLD_DEFAULT, "XSetInputFocus"));
    const auto sync = reinterpret_cast<SyncFn>(dlsym(RTLD_DEFAULT, "XSync"));
    void* pDisplay = nullptr;
    unsigned long xid = 0;
    // The server refuses the focus to a window that is not on the screen, and the toolkit ends
    // the program on that refusal.
    if (!setFocus || !sync || !IsMappedOnScreen(pWindow) || !XWindowOf(pWindow, pDisplay, xid))
        return false;
    constexpr int kRevertToParent = 2;
    setFocus(pDisplay, xid, kRevertToParent, 0);
    sync(pDisplay, 0);
    return true;
}

void GiveXFocus(wxTopLevelWindow* pWindow)
{
    for (int n = 0; n < 100 && !IsMappedOnScreen(pWindow); ++n) {
        wxMilliSleep(10);
        wxYield();
    }
    // A window manager raises and focuses a window the user clicks on: asked as a pager asks,
    // it does the same, and it would take back a focus set behind its back.
    if (HasWindowManager() && AskActivation(pWindow)) {
        for (int n = 0; n < 200 && !HoldsXFocus(pWindow); ++n) {
            wxMilliSleep(5);
            wxYield();
        }
    } else if (!SetXFocus(pWindow)) {
        return;
    }
    for (int n = 0; n < 5; ++n) {
        wxMilliSleep(10);
        wxYield();
    }
}

namespace {

wxImage RootImage(void* pRoot, const wxRect& rc)
{
    using FromWindowFn = void* (*)(void*, int, int, int, int);
    using PixelsFn = unsigned char* (*)(void*);
    using IntFn = int (*)(void*);
    using UnrefFn = void (*)(void*);
    const auto fromWindow = reinterpret_cast<FromWindowFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_from_window"));
    const auto pixels = reinterpret_cast<PixelsFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_pixels"));
    const auto rowstride = reinterpret_cast<IntFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_rowstride"));
    const auto channels = reinterpret_cast<IntFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_n_channels"));
    const auto unref = reinterpret_cast<UnrefFn>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    wxImage img(rc.GetWidth(), rc.GetHeight());
    if (!pRoot || !fromWindow || !pixels || !rowstride || !channels || !unref)
        return img;
    void* pPixbuf = fromWindow(pRoot, rc.GetX(), rc.GetY(), rc.GetWidth(), rc.GetHeight());
    if (!pPixbuf)
        return img;
    const unsigned char* pData = pixels(pPixbuf);
    const int nStride = rowstride(pPixbuf);
    const int nChannels = channels(pPixbuf);
    for (int y = 0; y < rc.GetHeight(); ++y) {
        for (int x = 0; x < rc.GetWidth(); ++x) {
            const unsigned char* p = pData + y * nStride + x * nChannels;
            img.SetRGB(x, y, p[0], p[1], p[2]);
        }
    }
    unref(pPixbuf);
    return img;
}

} // namespace

wxImage ScreenImage(const wxRect& rc)
{
    using RootFn = void* (*)();
    const auto root = reinterpret_cast<RootFn>(dlsym(RTLD_DEFAULT, "gdk_get_default_root_window"));
    return RootImage(root ? root() : nullptr, rc);
}

wxImage ServerImage(const wxRect& rc)
{
    using DefaultFn = void* (*)();
    using NameFn = const char* (*)(void*);
    using OpenFn = void* (*)(const char*);
    using ObjectFn = void* (*)(void*);
    static void* s_pRoot = [] () -> void* {
        const auto getDefault = reinterpret_cast<DefaultFn>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
        const auto getName = reinterpret_cast<NameFn>(dlsym(RTLD_DEFAULT, "gdk_display_get_name"));
        const auto open = reinterpret_cast<OpenFn>(dlsym(RTLD_DEFAULT, "gdk_display_open"));
        const auto getScreen = reinterpret_cast<ObjectFn>(dlsym(RTLD_DEFAULT, "gdk_display_get_default_screen"));
        const auto getRoot = reinterpret_cast<ObjectFn>(dlsym(RTLD_DEFAULT, "gdk_screen_get_root_window"));
        if (!getDefault || !getName || !open || !getScreen || !getRoot || !getDefault())
            return nullptr;
        void* pDisplay = open(getName(getDefault()));
        return pDisplay ? getRoot(getScreen(pDisplay)) : nullptr;
    }();
    return RootImage(s_pRoot, rc);
}

bool ServerHasShm()
{
    using QueryFn = int (*)(void*);
    using GetDisplayFn = void* (*)();
    const auto query = reinterpret_cast<QueryFn>(dlsym(RTLD_DEFAULT, "XShmQueryExtension"));
    const auto getDisplay = reinterpret_cast<GetDisplayFn>(dlsym(RTLD_DEFAULT, "gdk_x11_get_default_xdisplay"));
    return query && getDisplay && query(getDisplay()) != 0;
}

void SyncServer()
{
    using SyncFn = int (*)(void*, int);
    using GetDisplayFn = void* (*)();
    const auto sync = reinterpret_cast<SyncFn>(dlsym(RTLD_DEFAULT, "XSync"));
    const auto getDisplay = reinterpret_cast<GetDisplayFn>(dlsym(RTLD_DEFAULT, "gdk_x11_get_default_xdisplay"));
    if (sync && getDisplay)
        sync(getDisplay(), 0);
}

bool AsksMaximized(wxTopLevelWindow* pWindow)
{
    using InternFn = unsigned long (*)(void*, const char*, int);
    using GetPropertyFn = int (*)(void*, unsigned long, unsigned long, long, long, int, unsigned long,
                                  unsigned long*, int*, unsigned long*, unsigned long*, unsigned char**);
    using FreeFn = int (*)(void*);
    const auto intern = reinterpret_cast<InternFn>(dlsym(RTLD_DEFAULT, "XInternAtom"));
    const auto getProperty = reinterpret_cast<GetPropertyFn>(dlsym(RTLD_DEFAULT, "XGetWindowProperty"));
    const auto xfree = reinterpret_cast<FreeFn>(dlsym(RTLD_DEFAULT, "XFree"));
    void* pDisplay = nullptr;
    unsigned long xid = 0;
    if (!intern || !getProperty || !xfree || !XWindowOf(pWindow, pDisplay, xid))
        return false;
    constexpr unsigned long kAtomType = 4;   // XA_ATOM
    unsigned long type = 0, count = 0, after = 0;
    int format = 0;
    unsigned char* pData = nullptr;
    if (getProperty(pDisplay, xid, intern(pDisplay, "_NET_WM_STATE", 0), 0, 64, 0, kAtomType, &type, &format, &count,
                    &after, &pData) != 0 || !pData)
        return false;
    // Atoms of a 32-bit property come back as longs.
    const auto* pAtoms = reinterpret_cast<const unsigned long*>(pData);
    const unsigned long vert = intern(pDisplay, "_NET_WM_STATE_MAXIMIZED_VERT", 0);
    const unsigned long horz = intern(pDisplay, "_NET_WM_STATE_MAXIMIZED_HORZ", 0);
    bool bVert = false, bHorz = false;
    for (unsigned long i = 0; i < count; ++i) {
        bVert = bVert || pAtoms[i] == vert;
        bHorz = bHorz || pAtoms[i] == horz;
    }
    xfree(pData);
    return bVert && bHorz;
}

bool IsMappedOnScreen(wxWindow* pWindow)
{
    using AttributesFn = int (*)(Display*, Window, XWindowAttributes*);
    const auto attributesOf = reinterpret_cast<AttributesFn>(dlsym(RTLD_DEFAULT, "XGetWindowAttributes"));
    void* pDisplay = nullptr;
    unsigned long xid = 0;
    if (!attributesOf || !XWindowOf(pWindow, pDisplay, xid))
        return false;
    XWindowAttributes attributes{};
    return attributesOf(static_cast<Display*>(pDisplay), xid, &attributes) != 0 && attributes.map_state == IsViewable;
}

bool HasOwnXWindow(wxWindow* pWindow)
{
    using HasNativeFn = int (*)(void*);
    const auto hasNative = reinterpret_cast<HasNativeFn>(dlsym(RTLD_DEFAULT, "gdk_window_has_native"));
    void* pGdkWindow = pWindow->GTKGetDrawingWindow();
    return hasNative && pGdkWindow && hasNative(pGdkWindow) != 0;
}

bool HoldsXFocus(wxTopLevelWindow* pWindow)
{
    using FocusFn = int (*)(Display*, Window*, int*);
    const auto getFocus = reinterpret_cast<FocusFn>(dlsym(RTLD_DEFAULT, "XGetInputFocus"));
    void* pDisplay = nullptr;
    unsigned long xid = 0;
    if (!getFocus || !XWindowOf(pWindow, pDisplay, xid))
        return false;
    Window focus = 0;
    int nRevert = 0;
    getFocus(static_cast<Display*>(pDisplay), &focus, &nRevert);
    return focus == xid;
}

void SendCloseRequest(wxTopLevelWindow* pWindow)
{
    using InternFn = Atom (*)(Display*, const char*, Bool);
    using SendFn = Status (*)(Display*, Window, Bool, long, XEvent*);
    using SyncFn = int (*)(Display*, Bool);
    const auto intern = reinterpret_cast<InternFn>(dlsym(RTLD_DEFAULT, "XInternAtom"));
    const auto send = reinterpret_cast<SendFn>(dlsym(RTLD_DEFAULT, "XSendEvent"));
    const auto sync = reinterpret_cast<SyncFn>(dlsym(RTLD_DEFAULT, "XSync"));
    void* pDisplay = nullptr;
    unsigned long xid = 0;
    if (!intern || !send || !sync || !XWindowOf(pWindow, pDisplay, xid))
        return;
    auto* display = static_cast<Display*>(pDisplay);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = intern(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(intern(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    send(display, xid, False, NoEventMask, &event);
    sync(display, False);
}

namespace {

// A connection of the test's own to the program's X server, as another program has one.
Display* OtherConnection()
{
    static Display* s_pDisplay = [] () -> Display* {
        const auto open = XFunction<Display* (*)(const char*)>("XOpenDisplay");
        const auto name = XFunction<char* (*)(Display*)>("XDisplayString");
        Display* pOwn = DefaultXDisplay();
        return open && name && pOwn ? open(name(pOwn)) : nullptr;
    }();
    return s_pDisplay;
}

} // namespace

int MappedPopupCount()
{
    using TreeFn = Status (*)(Display*, Window, Window*, Window*, Window**, unsigned int*);
    using AttributesFn = Status (*)(Display*, Window, XWindowAttributes*);
    using FreeFn = int (*)(void*);
    const auto tree = XFunction<TreeFn>("XQueryTree");
    const auto attributes = XFunction<AttributesFn>("XGetWindowAttributes");
    const auto release = XFunction<FreeFn>("XFree");
    Display* pDisplay = OtherConnection();
    if (!pDisplay || !tree || !attributes || !release)
        return -1;
    Window rootWindow = 0, parent = 0, *pChildren = nullptr;
    unsigned int nChildren = 0;
    if (!tree(pDisplay, RootOf(pDisplay), &rootWindow, &parent, &pChildren, &nChildren))
        return -1;
    int nMapped = 0;
    for (unsigned int n = 0; n < nChildren; ++n) {
        XWindowAttributes attr{};
        if (!attributes(pDisplay, pChildren[n], &attr))
            continue;
        // A window manager keeps a window of its own mapped off the screen (its check window).
        const bool bOnScreen = attr.x + attr.width > 0 && attr.y + attr.height > 0;
        if (attr.override_redirect && attr.map_state == IsViewable && bOnScreen)
            ++nMapped;
    }
    if (pChildren)
        release(pChildren);
    return nMapped;
}

bool PointerIsGrabbed()
{
    using GrabFn = int (*)(Display*, Window, Bool, unsigned int, int, int, Window, Cursor, Time);
    using UngrabFn = int (*)(Display*, Time);
    using SyncFn = int (*)(Display*, Bool);
    const auto grab = XFunction<GrabFn>("XGrabPointer");
    const auto ungrab = XFunction<UngrabFn>("XUngrabPointer");
    const auto sync = XFunction<SyncFn>("XSync");
    Display* pDisplay = OtherConnection();
    if (!pDisplay || !grab || !ungrab || !sync)
        return false;
    const int nResult = grab(pDisplay, RootOf(pDisplay), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                             None, CurrentTime);
    if (nResult == GrabSuccess) {
        ungrab(pDisplay, CurrentTime);
        sync(pDisplay, False);
    }
    return nResult != GrabSuccess;
}

void ResizeThroughServer(wxTopLevelWindow* pWindow, int nWidth, int nHeight)
{
    using ResizeFn = int (*)(Display*, Window, unsigned int, unsigned int);
    using SyncFn = int (*)(Display*, Bool);
    const auto resize = reinterpret_cast<ResizeFn>(dlsym(RTLD_DEFAULT, "XResizeWindow"));
    const auto sync = reinterpret_cast<SyncFn>(dlsym(RTLD_DEFAULT, "XSync"));
    void* pDisplay = nullptr;
    unsigned long xid = 0;
    if (!resize || !sync || !XWindowOf(pWindow, pDisplay, xid))
        return;
    // The window manager's frame around the window keeps its size: the window takes the rest.
    using AttributesFn = Status (*)(Display*, Window, XWindowAttributes*);
    const auto attributesOf = reinterpret_cast<AttributesFn>(dlsym(RTLD_DEFAULT, "XGetWindowAttributes"));
    XWindowAttributes attributes{};
    if (!attributesOf || !attributesOf(static_cast<Display*>(pDisplay), xid, &attributes))
        return;
    const wxSize frame = pWindow->GetSize() - wxSize(attributes.width, attributes.height);
    resize(static_cast<Display*>(pDisplay), xid, static_cast<unsigned>(nWidth - frame.x),
           static_cast<unsigned>(nHeight - frame.y));
    sync(static_cast<Display*>(pDisplay), False);
}

std::vector<unsigned long> StackingOrder()
{
    Display* pDisplay = DefaultXDisplay();
    return PropertyOf(pDisplay, RootOf(pDisplay), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
}

bool IsStackedAbove(wxWindow* pUpper, wxWindow* pLower)
{
    const std::vector<unsigned long> order = StackingOrder();
    const auto itUpper = std::find(order.begin(), order.end(), XidOf(pUpper));
    const auto itLower = std::find(order.begin(), order.end(), XidOf(pLower));
    return itUpper != order.end() && itLower != order.end() && itUpper > itLower;
}

bool IsActiveWindow(wxWindow* pWindow)
{
    Display* pDisplay = DefaultXDisplay();
    const std::vector<unsigned long> active = PropertyOf(pDisplay, RootOf(pDisplay), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return !active.empty() && active.front() == XidOf(pWindow) && active.front() != 0;
}

bool IsTransientFor(wxWindow* pWindow, wxWindow* pOwner)
{
    const std::vector<unsigned long> owner = PropertyOf(DefaultXDisplay(), XidOf(pWindow), "WM_TRANSIENT_FOR", XA_WINDOW);
    return !owner.empty() && owner.front() == XidOf(pOwner) && owner.front() != 0;
}
