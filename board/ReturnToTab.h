// Dialogs with numeric edits turn Return into Tab: Return moves the focus to the next control
// (Shift+Return to the previous one) unless a push button has the focus, which Return presses,
// or a multi-line edit, which takes Return as a line break, or an open drop-down list, which
// takes Return as the choice of its row.
#pragma once

class wxWindow;

class CReturnToTab {
public:
    static void Install(wxWindow* pDialog);
};
