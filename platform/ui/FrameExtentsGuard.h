// The window manager tells the program how wide its frame around a window is
// (_NET_FRAME_EXTENTS). The toolkit keeps the last figure it hears for every window with the
// same decorations, and places and sizes new windows, and reads where windows were moved to, by
// it. When the program hides a window, the window manager lets go of it and says that its frame
// is now nothing. Heard before the hidden window is gone (a kept window; a closed one on a busy
// machine), that nothing made the next window given its place open in the screen's top left
// corner, and shifted every place read later by the frame's border and title. (The toolkit may
// even count such a window as shown again, when news of its earlier mapping comes late.) The
// guard keeps that word on a window that is off the screen from the toolkit.
#pragma once

class CFrameExtentsGuard {
public:
    // Once the toolkit has started, before the first window shows; installing twice is harmless.
    static void Install();
};
