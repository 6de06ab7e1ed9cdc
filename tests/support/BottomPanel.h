// A panel of another program along the screen's bottom edge, which the window manager keeps out
// of the work area (a dock with its strut), made through an X connection of its own.
#pragma once

struct _XDisplay;

namespace zbtest {

class CBottomPanel {
public:
    explicit CBottomPanel(int nHeight);
    ~CBottomPanel();
    CBottomPanel(const CBottomPanel&) = delete;
    CBottomPanel& operator=(const CBottomPanel&) = delete;

    // Waits until the window manager has left the panel out of the work area it publishes on the
    // root window (_NET_WORKAREA), read through the panel's connection; false when it does not
    // within the tests' wait for a state.
    bool WaitUntilOutOfWorkArea();

private:
    // The bottom edge (exclusive) of the work area the window manager publishes; 0 when none.
    int PublishedWorkAreaBottom();

    _XDisplay* m_pDisplay = nullptr;   // the X library's Display
    unsigned long m_window = 0;
    int m_nHeight;
    int m_nScreenHeight = 0;
};

} // namespace zbtest
