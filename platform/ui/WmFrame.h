// The rectangle a top-level window takes on the screen with the window manager's frame around
// it, as the window manager has it now. The toolkit's own figure may leave the frame out while
// the window manager is still framing or maximising the window.
//
// The toolkit also guesses the frame of a window it has not heard of yet from the last window
// with the same title bar, whether that window could be resized or not; a window manager gives
// a resizable window a frame of its own (a grip along its bottom edge). Learn tells the toolkit
// a window's own frame before its size is fitted to the screen.
#pragma once

class wxRect;
class wxTopLevelWindow;

class CWmFrame {
public:
    // False when the window is not on the screen.
    static bool Rect(wxTopLevelWindow* pWindow, wxRect& rc);
    // Makes the toolkit count the frame the window manager gives this window: its own where the
    // window manager framed it already, else that of its kind of window (its decorations,
    // functions, type and whether it can be resized), asked of the window manager once
    // (_NET_REQUEST_FRAME_EXTENTS on a window of the same kind that never shows). Leaves the
    // toolkit's guess where there is no window manager, or one that does not answer. A resizable
    // window's client size given while it was hidden no longer holds it.
    static void Learn(wxTopLevelWindow* pWindow);
    // The frame the window manager gives the X window of the default display (its
    // _NET_FRAME_EXTENTS: left, right, top, bottom), nothing where it let go of the window; false
    // when it gave it none, or the window is gone.
    static bool Extents(unsigned long xid, int (&extents)[4]);
};
