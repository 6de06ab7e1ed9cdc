// Window tests run on a bare X server without a window manager, where no window becomes
// active by itself: this gives a top-level window the X input focus, as a click on it would,
// and reads what the screen shows.
#pragma once

#include <wx/image.h>

class wxTopLevelWindow;
class wxWindow;

void GiveXFocus(wxTopLevelWindow* pWindow);
// The same at once, without letting events run: false when the window is not on the screen.
bool SetXFocus(wxTopLevelWindow* pWindow);
// A screenshot of a rectangle of the screen, as the X server holds it now.
wxImage ScreenImage(const wxRect& rc);
// The same, read through a connection of its own, as another program (a user's screenshot)
// reads it: what the program left unsent in its own connection does not show.
wxImage ServerImage(const wxRect& rc);
// True when the window asks to be shown maximised (both of its _NET_WM_STATE flags).
bool AsksMaximized(wxTopLevelWindow* pWindow);
// True when the X server offers the shared-memory extension (MIT-SHM), through which the
// toolkit may hand pictures to it.
bool ServerHasShm();
// Returns once the X server has carried out every request the program sent so far.
void SyncServer();
// True when the window is mapped on the X server and all its ancestors are: on the screen.
bool IsMappedOnScreen(wxWindow* pWindow);
// True when the X server's keyboard focus is the window itself.
bool HoldsXFocus(wxTopLevelWindow* pWindow);
