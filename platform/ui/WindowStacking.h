// Which of the program's windows the user sees at a point of the screen: the top-level windows
// judged in the order the screen stacks them, not the order they were made in.
#pragma once

class wxPoint;
class wxWindow;

class CWindowStacking {
public:
    // The program's top-level window that is uppermost at the point, as the window manager
    // stacks them (the X server's order without one); null when none of them is there.
    static wxWindow* TopWindowAt(const wxPoint& ptScreen);
    // The innermost shown window of pTop at the point; pTop itself when no child is there.
    static wxWindow* ChildAt(wxWindow* pTop, const wxPoint& ptScreen);
};
