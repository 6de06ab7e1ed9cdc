// A modal dialog comes to the front with the windows it holds. The window manager stacks a
// dialog above the window it belongs to, but not above the program's other windows, and a
// window that the dialog holds takes no click or key: raised on its own (Alt+Tab, a taskbar, a
// pager), it would cover the dialog that waits for the user. So a window the toolkit's modal
// grab holds back brings the window that holds the grab to the front and hands it the keys.
// Windows that no modal dialog holds (the charts beside a dialog modal to its owner only), and
// windows made while the dialog is up (opened by its work), come to the front as they are asked to.
#pragma once

class CModalFront {
public:
    // Once the toolkit has started, before the first dialog shows; installing twice is harmless.
    static void Install();
};
