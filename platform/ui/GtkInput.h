// Input settings of text controls that the toolkit does not offer but GTK does: the input
// purpose (a number field asks the input method for direct input, the counterpart of switching
// the input method off), the top margin of a multi-line text, and the closing of a drop-down
// list (which the toolkit reports only when the selection changed), and which scroll bar an
// input event came from (the toolkit hands the wheel over a window's scroll bar to the window
// itself, as a sideways wheel), the time of the input event being handled, where the pointer is
// now and whether it is over a window, an X window of a window's own, a window the pointer
// goes through, and where a hidden window shows again.
#pragma once

#include <functional>

class wxChoice;
class wxPoint;
class wxTextCtrl;
class wxWindow;

class CGtkInput {
public:
    // Marks the control as a number field (true) or free text (false); false when GTK could
    // not be asked.
    static bool SetNumberInput(wxTextCtrl* pText, bool bNumber);
    static bool IsNumberInput(wxTextCtrl* pText);
    // The space above the first line of a multi-line text, in pixels.
    static bool SetTopMargin(wxTextCtrl* pText, int nPixels);
    static int GetTopMargin(wxTextCtrl* pText);
    // Calls fnClosed each time the drop-down list of the control closes, with or without a
    // new selection; false when GTK could not be asked.
    static bool OnPopupClosed(wxChoice* pChoice, std::function<void()> fnClosed);
    // Opens (true) or closes the control's drop-down list.
    static bool ShowPopup(wxChoice* pChoice, bool bShow);
    // Whether the input event being delivered now came from the window's own scroll bar of that
    // orientation (wxHORIZONTAL or wxVERTICAL).
    static bool IsFromScrollBar(wxWindow* pWindow, int nOrient);
    // The X server's time stamp of the input event being delivered now, which tells two events
    // the toolkit makes of one input apart from events of two inputs; 0 when none is delivered.
    static unsigned int CurrentEventTime();
    // Where the pointer is now, in the window's client coordinates, as the X server has it (one
    // question to it): the toolkit may hand a window a move meant for another one, in that
    // window's coordinates. False when the window has no place on the screen yet.
    static bool PointerInWindow(wxWindow* pWindow, int& x, int& y);
    // Whether the pointer is over the window itself as the X server has it now: false where any
    // other window lies over it there, the program's own or another program's (which the toolkit
    // knows nothing of), or where it is elsewhere.
    static bool PointerOver(wxWindow* pWindow);
    // Gives the realized window an X window of its own now, as an X input method (XIM, GTK's
    // choice for a Japanese desktop) does when the window first takes the focus. Done up front,
    // the window never changes its X window after its first paint, which would draw it all
    // again. False when GTK could not be asked.
    static bool GiveOwnXWindow(wxWindow* pWindow);
    // Lets the pointer through the top-level window to what lies under it, as through a
    // tooltip: the window below hears the pointer's moves over it, and its leaving. False when
    // GTK could not be asked.
    static bool PassPointerThrough(wxWindow* pWindow);
    // Puts a hidden top-level window's X window at a screen point before it is shown again: GTK
    // shows a window hidden before the X server had it on the screen at that first place, not
    // at the one it was moved to since. False when the window has no X window yet or shows.
    static bool PlaceHiddenWindow(wxWindow* pWindow, const wxPoint& ptScreen);
};
