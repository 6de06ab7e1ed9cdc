// Dialog layouts that fit their texts in the user interface's font. Many controls keep the
// fixed widths of their long-standing dialog templates; in another font (the desktop's Japanese
// font, a larger size) such a width cuts a date short or hides half of a spin control's buttons.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxScrolledWindow;
class wxStaticText;
class wxTextCtrl;
class wxTopLevelWindow;
class wxWindow;

namespace zbui {

// The widest values that input boxes commonly take: a price of six digits and a decimal, a day as
// year/month/day, a count of shares, a signed percent with two decimals (a plus is wider than a
// minus).
inline constexpr const char* kWidestPrice = "999999.9";
inline constexpr const char* kWidestDay = "2088/08/28";
inline constexpr const char* kWidestShares = "99999999";
inline constexpr const char* kWidestPercent = "+999.99";

// The size a control needs for its text: its best size; for a single-line edit the width of the
// text it holds or the widest value it takes, whichever is wider; for a label given a widest
// value, at least that value's size; (0, 0) for windows whose size is their layout's choice (lists, multi-line
// edits, group boxes, drawn windows).
wxSize TextFitSize(wxWindow* pControl);

// Gives an input box the room for the widest value it takes (a price's six digits and its
// decimal), whatever it holds now: a box sized for its first text shows only the end of a longer
// one. Kept until the box is destroyed; TextFitSize counts it.
void FitWidestValue(wxTextCtrl* pBox, const wxString& strWidest);

// Gives a label that shows a computed amount (a sum worked out from the boxes' values) the room
// for the widest amount those boxes make, whatever it shows now: a label sized for its first text
// cuts a longer one short.
void FitWidestValue(wxStaticText* pLabel, const wxString& strWidest);

// The widest value an input box or a label was given by FitWidestValue; empty when it was given
// none.
wxString WidestValueOf(const wxWindow* pBox);

// Raises the minimum size of every control under pTop to TextFitSize, and of every group box's
// sizer to the width of the box's title, so that the sizers that lay pTop out never give a
// control less. Call it after the controls are made, before fitting;
// when pTop shows, it does so again and grows pTop for texts set since, and a top-level window
// as wide as the window manager needs to show its title whole.
void FitControlsToTexts(wxWindow* pTop);

// For a text set while pTop shows (a result, a state): raises the minimum sizes again, grows
// pTop when they need more room than it has, and lays it out.
void RefitToTexts(wxWindow* pTop);

// A dialog that may be larger than the screen it opens on (a laptop's, a desktop scaled to
// 200 %) lays its body out on a scrolled panel, by a sizer of the panel's own, and keeps its
// button row outside the panel. Makes pBody such a body. Where the screen's work area has the
// room, the panel takes its controls' size and the dialog looks as it would without it; where
// not, the panel gets what the work area leaves beside the rest of the dialog and scrolls, and
// follows the dialog when the user makes it larger. FitControlsToTexts fits the dialog so each
// time it shows.
void ScrollWhenTooLarge(wxScrolledWindow* pBody);

// Gives the scrolling bodies under pTop the room its screen's work area leaves (see
// ScrollWhenTooLarge), sizes pTop to that and, while it shows, keeps it inside the work area.
void FitToWorkArea(wxTopLevelWindow* pTop);

} // namespace zbui
