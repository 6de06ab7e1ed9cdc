// The 16 x 16 pictures of the main toolbar, drawn as vector pictures
// (SVG) so that they stay sharp at every scale factor of the screen.
#pragma once

#include <wx/bmpbndl.h>

#include <string>

class CToolBarArt {
public:
    // The picture of a toolbar command; an empty bundle for a command without one.
    static wxBitmapBundle Picture(int nCommand);
    // The SVG text of a command's picture; empty for a command without one.
    static std::string PictureSvg(int nCommand);
};
