/*
 * Puts a dock window along the screen's bottom edge over its own X connection, then polls until
 * the window manager has taken its height off the published work area. The constructor sets the
 * type and strut properties before it maps the window, and the destructor destroys the window and
 * closes the connection. If the display cannot be opened, the pointer stays null, the wait returns
 * false and the destructor does nothing.
 */
#include "support/BottomPanel.h"

#include "support/StateWait.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace zbtest {

CBottomPanel::CBottomPanel(int nHeight) : m_nHeight(nHeight)
{
    m_pDisplay = XOpenDisplay(nullptr);
    if (!m_pDisplay)
        return;
    const int nScreen = DefaultScreen(m_pDisplay);
    const int nWidth = DisplayWidth(m_pDisplay, nScreen);
    m_nScreenHeight = DisplayHeight(m_pDisplay, nScreen);
    m_window = XCreateSimpleWindow(m_pDisplay, RootWindow(m_pDisplay, nScreen), 0, m_nScreenHeight - nHeight,
                                   unsigned(nWidth), unsigned(nHeight), 0, 0, 0x406080);
    const Atom dock = XInternAtom(m_pDisplay, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(m_pDisplay, m_window, XInternAtom(m_pDisplay, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits. Element 3 is the
    // bottom strut, elements 10 and 11 its first and last column, the last inclusive: 0 to 1919 on
    // a screen 1920 wide.
    const long strut[12] = {0, 0, 0, nHeight, 0, 0, 0, 0, 0, 0, 0, nWidth - 1};
    XChangeProperty(m_pDisplay, m_window, XInternAtom(m_pDisplay, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(m_pDisplay, m_window, XInternAtom(m_pDisplay, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
    // Mapped only now, so that the window manager finds the type and strut when it first handles
    // the window.
    XMapRaised(m_pDisplay, m_window);
    XSync(m_pDisplay, False);
}

CBottomPanel::~CBottomPanel()
{
    if (!m_pDisplay)
        return;
    XDestroyWindow(m_pDisplay, m_window);
    XCloseDisplay(m_pDisplay);
}

int CBottomPanel::PublishedWorkAreaBottom()
{
    Atom type = None;
    int nFormat = 0;
    unsigned long nCount = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    const bool bRead = XGetWindowProperty(m_pDisplay, DefaultRootWindow(m_pDisplay),
                                          XInternAtom(m_pDisplay, "_NET_WORKAREA", False), 0, 4, False, XA_CARDINAL,
                                          &type, &nFormat, &nCount, &nAfter, &pData) == Success;
    // The first desktop's x, y, width and height; a 32-bit property's values come back as longs.
    const auto* pValues = reinterpret_cast<const long*>(pData);
    // With y 0 and height 1040 the bottom is 1040; a missing or malformed property gives 0.
    const int nBottom = bRead && pData && nFormat == 32 && nCount == 4 ? int(pValues[1] + pValues[3]) : 0;
    if (pData)
        XFree(pData);
    return nBottom;
}

bool CBottomPanel::WaitUntilOutOfWorkArea()
{
    if (!m_pDisplay)
        return false;
    for (const auto start = std::chrono::steady_clock::now(); WithinStateWait(start);) {
        // A panel 40 high on a screen 1080 high needs exactly 1040 here.
        if (PublishedWorkAreaBottom() == m_nScreenHeight - m_nHeight)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace zbtest
