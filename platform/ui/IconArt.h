// The icons of the program's windows, drawn in code as small vector pictures (SVG): one
// picture per icon number, made at whatever pixel size a window asks for.
#pragma once

#include <wx/bmpbndl.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>

class wxTopLevelWindow;

class CIconArt {
public:
    // The icon numbers the windows ask for.
    enum : int {
        ICON_PROGRAM = 103,
        ICON_TRADE_HISTORY = 227,
        ICON_HEADLINES = 231,
        ICON_MEMO_SEARCH = 235,
        ICON_SCREENING = 236,
        ICON_SCREENING_RATE = 237,
        ICON_SCREENING_TECHNICAL = 238,
        ICON_SCREENING_TREND = 239,
        ICON_CHART = 247,
        ICON_CHART_MEMO = 250,
    };

    // The icon at the given pixel size; not OK for a number without a picture.
    static wxIcon Icon(int nIcon, const wxSize& size);
    // The picture for a control, 32 x 32 at the normal scale; empty for a number without one.
    static wxBitmapBundle Picture(int nIcon);
    // 16, 32 and 48 pixels: the window list, the task bar and the switcher pick from these.
    static wxIconBundle Bundle(int nIcon);
    // The system's small-icon size; 16 x 16 where the toolkit cannot tell.
    static wxSize SmallSize();
    // Gives a window the icon at the small-icon size.
    static void SetSmallIcon(wxTopLevelWindow& window, int nIcon);
};
