// The context menu of a result list's row, driven as a user drives it: a real right click on
// the row, then a real click on the menu's first item (日足チャート).
#pragma once

#include <wx/gdicmn.h>

class wxListCtrl;
class wxTopLevelWindow;

// The middle of row n of a list, in its client coordinates.
wxPoint RowPoint(wxListCtrl& list, long nRow);

// Right-clicks row n of the list in `dlg` and clicks the first item of the menu that opens.
// False when no menu opened. A menu whose item was missed is closed with Escape, so that a test
// never stays in the menu's loop.
bool ClickFirstRowMenuItem(wxTopLevelWindow& dlg, wxListCtrl& list, long nRow);
