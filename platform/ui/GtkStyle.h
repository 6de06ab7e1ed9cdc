// Looks that the program needs and the toolkit's theme decides: toolbar buttons as compact as
// the program's 16 x 16 toolbars were designed for (the default theme pads them so much that
// the main window's toolbar would be wider than its fixed board).
#pragma once

class CGtkStyle {
public:
    // Applies the program's style sheet once for the whole process; false when GTK could
    // not be asked.
    static bool ApplyCompactToolbars();
};
