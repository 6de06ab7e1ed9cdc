// The context menu of a result list's row, driven as a user drives it: a real right click on
// the row, then a real click on the menu's first item (日足チャート).
#pragma once

#include <wx/gdicmn.h>

class wxListCtrl;
class wxTopLevelWindow;

// The middle of row n of a list, in its client coordinates.
wxPoint RowPoint(wxListCtrl& list, long nRow);

// What became of a row menu and its click. The screen is read a second after the click, before
// a menu left open is closed, through a connection of the test's own.
struct SRowMenuClick {
    bool bOpened = false;    // a menu opened
    bool bMapped = false;    // a menu was still on the screen a second after the click
    bool bGrabbed = false;   // the pointer was still grabbed then
};

// Right-clicks row n of the list in `dlg` and clicks the first item of the menu that opens: once
// the pointer rested on the item, or in one go, as a quick hand clicks without hovering first.
// A menu whose item was missed is closed with Escape, so that a test never stays in the menu's
// loop.
SRowMenuClick ClickFirstRowMenuItem(wxTopLevelWindow& dlg, wxListCtrl& list, long nRow, bool bHoverFirst = true);
