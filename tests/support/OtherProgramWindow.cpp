/*
 * Show opens a second X connection, creates and maps a window on it, then polls ShownRect every 10
 * ms until the window is viewable or the state wait runs out. The connection and window stay with
 * the object until its destructor, so the window also remains when Show gives up waiting.
 */
#include "support/OtherProgramWindow.h"

#include "support/StateWait.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace zbtest {

namespace {

// The window's client area on the screen while it is viewable; empty otherwise.
wxRect ShownRect(Display* pDisplay, Window window)
{
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    Window child = None;
    // The attributes give a position relative to the parent, which may be the window manager's
    // frame, so the client's corner is translated to the root window.
    if (!XGetWindowAttributes(pDisplay, window, &attributes) || attributes.map_state != IsViewable ||
        !XTranslateCoordinates(pDisplay, window, DefaultRootWindow(pDisplay), 0, 0, &x, &y, &child))
        return wxRect();
    return wxRect(x, y, attributes.width, attributes.height);
}

}  // namespace

wxRect COtherProgramWindow::Show(const wxRect& rc)
{
    m_pDisplay = XOpenDisplay(nullptr);
    if (!m_pDisplay)
        return wxRect();
    const int nScreen = DefaultScreen(m_pDisplay);
    m_window = XCreateSimpleWindow(m_pDisplay, RootWindow(m_pDisplay, nScreen), rc.x, rc.y, unsigned(rc.width),
                                   unsigned(rc.height), 0, BlackPixel(m_pDisplay, nScreen), 0x204060);
    // The place is the user's: the window manager puts the window there, not where it would choose.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = rc.x;
    hints.y = rc.y;
    hints.width = rc.width;
    hints.height = rc.height;
    // Set before mapping, since the window manager reads the hints when the window asks to be
    // mapped.
    XSetWMNormalHints(m_pDisplay, m_window, &hints);
    XStoreName(m_pDisplay, m_window, "another program");
    XMapRaised(m_pDisplay, m_window);
    XSync(m_pDisplay, False);
    for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
        const wxRect rcShown = ShownRect(m_pDisplay, m_window);
        if (!rcShown.IsEmpty())
            return rcShown;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return wxRect();
}

COtherProgramWindow::~COtherProgramWindow()
{
    if (!m_pDisplay)
        return;
    XDestroyWindow(m_pDisplay, m_window);
    XCloseDisplay(m_pDisplay);
}

}  // namespace zbtest
