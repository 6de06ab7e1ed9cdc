// The rectangle a top-level window takes on the screen with the window manager's frame around
// it, as the window manager has it now. The toolkit's own figure may leave the frame out while
// the window manager is still framing or maximising the window.
#pragma once

class wxRect;
class wxTopLevelWindow;

class CWmFrame {
public:
    // False when the window is not on the screen.
    static bool Rect(wxTopLevelWindow* pWindow, wxRect& rc);
};
