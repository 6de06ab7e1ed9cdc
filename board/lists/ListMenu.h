// The lists' context menu: daily, weekly and monthly charts of the row, and the column order.
#pragma once

#include <wx/menu.h>

// The chart items are greyed: no chart window can be opened from a list yet.
wxMenu* MakeListMenu();
