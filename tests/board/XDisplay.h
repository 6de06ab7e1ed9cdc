// Window tests run on an X server of their own, under a window manager: this gives a top-level
// window the X input focus, as a click on it would, reads what the screen shows, and reads the
// stacking, focus and ownership the window manager reports.
#pragma once

#include <wx/image.h>

#include <vector>

class wxPoint;
class wxTopLevelWindow;
class wxWindow;

// Under a window manager it is asked to activate the window; without one the focus is set.
// Waits until the window is on the screen, holds the focus and the toolkit calls it active.
void GiveXFocus(wxTopLevelWindow* pWindow);
// The same at once, without letting events run: false when the window is not on the screen.
bool SetXFocus(wxTopLevelWindow* pWindow);
// Asks the window manager to activate (raise and focus) the window, as a pager does, and waits
// for nothing: for a window the program may keep from the focus. False when it has no X window.
bool AskActivation(wxTopLevelWindow* pWindow);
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
// The same, read through a connection of its own, as another program sees it: what the program
// left unsent in its own connection does not count.
bool IsMappedForOthers(wxWindow* pWindow);
// True when the toolkit gave the window's drawing an X window of its own (as an input method
// such as XIM does for the window it serves) rather than a part of its top-level window.
bool HasOwnXWindow(wxWindow* pWindow);
// True when the X server's keyboard focus is the window itself.
bool HoldsXFocus(wxTopLevelWindow* pWindow);
// Asks a top-level window to close as a window manager does when its close box is clicked
// (the WM_DELETE_WINDOW message of the window manager protocols).
void SendCloseRequest(wxTopLevelWindow* pWindow);
// The windows that stand over the others without a window manager (menus, tooltips) and are
// mapped on the screen now, as the X server has them: read through a connection of its own, so
// that what the program left unsent in its own connection does not count.
int MappedPopupCount();
// Where those windows stand on the screen, read the same way.
std::vector<wxRect> MappedPopupRects();
// The window's place on the screen and its size, as the X server holds them, read through a
// connection of its own; an empty rectangle when the window is not there.
wxRect ServerRect(wxWindow* pWindow);
// The size of the screen, read through that connection.
wxSize ServerScreenSize();
// Sets the time within which the toolkit takes a second press of a button, near the first, for a
// double click; returns the time it had (both in milliseconds).
int SetDoubleClickTime(int nMs);
// The rectangle a top-level window takes with the window manager's frame around it, as the window
// manager reports it (the window's place and size, and the frame it gives it: _NET_FRAME_EXTENTS),
// read through that connection; an empty rectangle while the window is not framed on the screen.
wxRect ServerFrameRect(wxTopLevelWindow* pWindow);
// The work area of the desktop shown, as the window manager reports it (_NET_WORKAREA), read
// through that connection.
wxRect ServerWorkArea();
// True when a program holds the pointer grabbed: another program (asking through a connection
// of its own) cannot grab it.
bool PointerIsGrabbed();
// Gives a top-level window a new size at the X server, as a window manager does when the user
// drags its border; the toolkit learns of it from the server. The size is the window's with the
// window manager's frame, as GetSize reports it.
void ResizeThroughServer(wxTopLevelWindow* pWindow, int nWidth, int nHeight);
// The X windows of the top-level windows the window manager manages, bottom first
// (_NET_CLIENT_LIST_STACKING).
std::vector<unsigned long> StackingOrder();
// True when the window manager stacks the top-level window pUpper above pLower.
bool IsStackedAbove(wxWindow* pUpper, wxWindow* pLower);
// True when the window manager reports the top-level window as the active one (_NET_ACTIVE_WINDOW).
bool IsActiveWindow(wxWindow* pWindow);
// True when the top-level window is owned by pOwner's (WM_TRANSIENT_FOR).
bool IsTransientFor(wxWindow* pWindow, wxWindow* pOwner);
// Waits until the window manager has let go of a window the program hid (it takes its frame
// away and drops the window's WM_STATE), without letting the program's events run: they wait
// unread, as on a busy machine where the window manager is quicker than the program. Only the
// X server is asked, through a connection of the test's own. False when the window manager did
// not let go within the tests' wait for a state (minutes).
bool WaitUntilWmReleases(wxTopLevelWindow* pWindow);
// Waits, without letting the program's events run (a click may be made from inside a run's own
// events), until the window manager has framed the top-level window and shows it: only then does
// it stand where it stays. False when that is not so within the tests' wait for a state.
bool WaitUntilWmFrames(wxTopLevelWindow* pWindow);
// Lets events run until the window manager has framed the window and shows it on the screen with
// the frame's top left corner at pt, as the user sees it, and the program reports the same place;
// false when that is not so within the tests' wait for a state (minutes).
bool WaitUntilFramedAt(wxTopLevelWindow* pWindow, const wxPoint& pt);
