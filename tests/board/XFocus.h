// Window tests run on a bare X server without a window manager, where no window becomes
// active by itself: this gives a top-level window the X input focus, as a click on it would.
#pragma once

class wxTopLevelWindow;

void GiveXFocus(wxTopLevelWindow* pWindow);
