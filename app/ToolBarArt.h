// The 16 x 16 pictures of the main toolbar, drawn once at start: a coloured plate with one
// glyph, so that the toolbar needs no image files and looks the same under every theme.
#pragma once

#include <wx/bitmap.h>

class CToolBarArt {
public:
    static wxBitmap Make(const wxString& strGlyph, const wxColour& colPlate);
};
