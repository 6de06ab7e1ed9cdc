// Resizable frames and dialogs that keep their place in profile section WPos: placed when
// they open (over the work area when their bit of WPos/Opt is clear), never smaller than
// their designed size, and their last normal rectangle saved when they close.
#pragma once

#include "app/model/WindowPos.h"

#include <string>

class wxRect;
class wxTopLevelWindow;

class CWindowPlacer {
public:
    // Call once the window has its designed size: that size becomes its minimum; the window
    // is placed, shown and followed until it closes. strKey names its entries ("Info" gives
    // Infox, Infoy, Infocx, Infocy); nMask is its bit of WPos/Opt.
    static void Attach(wxTopLevelWindow* pWindow, const std::string& strKey, unsigned nMask);
    // The screen as a window that opens now sees it.
    static CWindowPos::SScreen ScreenOf(wxTopLevelWindow* pWindow);
    static CWindowPos::SRect ToRect(const wxRect& rc);
    // WPos / Opt of the loaded settings.
    static int WPosOpt();
};
