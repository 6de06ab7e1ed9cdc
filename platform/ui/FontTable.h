// The program names its fonts with the Windows face names it stores in its settings
// ("ＭＳ ゴシック", "ＭＳ Ｐゴシック"). One table maps them to the Japanese Gothic faces
// installed here; stored data keeps the original names.
#pragma once

#include <wx/font.h>

#include <string>

// The installed face that stands for a stored face name (unknown names pass unchanged).
wxString MapFontFace(const std::string& strFace);

// A font of the given point size as a Windows screen (96 pixels per inch) sizes it, so that
// layouts measured in pixels come out the same on every display.
wxFont MakePointFont(const std::string& strFace, int nPoint, bool bBold = false);
