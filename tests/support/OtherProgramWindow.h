// A plain window of another program, as an xterm or any other client lying over the program's
// windows: made through an X connection of its own, which the toolkit knows nothing of, placed
// by the window manager where it is asked and stacked over the windows already there.
#pragma once

#include <wx/gdicmn.h>

struct _XDisplay;

namespace zbtest {

class COtherProgramWindow {
public:
    // Maps the window of the rectangle's size, asked for at its place, and waits until the window
    // manager shows it: the client area's rectangle on the screen then (the manager's frame may
    // move it by its border and title); empty when it did not show within five seconds.
    wxRect Show(const wxRect& rc);
    // The window goes with its connection.
    ~COtherProgramWindow();

private:
    _XDisplay* m_pDisplay = nullptr;
    unsigned long m_window = 0;
};

}  // namespace zbtest
