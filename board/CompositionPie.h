// The business-composition pie of the company window: one slice per item of the composition
// text, clockwise from twelve o'clock, sized by the item's share of 100, in eight colours
// used in turn, each item's name in the middle of its slice. Shares that do not add up to 100
// leave the rest white or run on past twelve o'clock.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <string>

class wxDC;

class CCompositionPie {
public:
    // Paints into rc of the device: a white rectangle and the pie.
    static void Draw(wxDC& dc, const wxRect& rc, const std::string& strComposition);
    // The colour of the n-th slice that has a share.
    static wxColour SliceColour(int n);
};
