// A frame that floats on its owner's window (a print preview over the window it previews), shown
// as the window the user works in next. The toolkit keeps such a frame off the taskbar, and window
// managers (openbox among them) give no focus to a normal window so marked when they map it: it
// would come up in front while the keys stayed with the window behind it. Shown here, it is an
// ordinary window of the program's, which the window manager activates as it maps it, over its
// owner, like any window the user just asked for.
#pragma once

class wxTopLevelWindow;

class CFloatingFrame {
public:
    static void ShowActive(wxTopLevelWindow* pFrame);
};
