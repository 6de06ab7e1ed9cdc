// Tells a window when another of the program's top-level windows comes to the front: the window
// manager activates it (a dialog that opens, a window the user clicks or switches to). What a
// window shows for the pointer resting on it (a tip, a cross) belongs in front: a window that
// comes over it, or takes the keys beside it, takes that away, whether or not the watched
// window's own top-level window was the active one before. It also tells a window when the
// pointer goes into another of the program's frames or dialogs: where that one lies over the
// watched window, the toolkit places the pointer by its coordinates in the watched window's
// own top-level window and tells the watched window of no leaving.
#pragma once

#include <functional>

class wxWindow;

class CFrontWatch {
public:
    // fnOther runs each time a top-level window other than pWindow's own is activated, for as
    // long as pWindow lives.
    static void Watch(wxWindow* pWindow, std::function<void()> fnOther);
    // fnEntered runs each time the pointer goes into a frame or dialog other than pWindow's own,
    // for as long as pWindow lives.
    static void WatchPointer(wxWindow* pWindow, std::function<void()> fnEntered);
};
