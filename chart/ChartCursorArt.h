// The chart view's own mouse pointers: moving a drawn line or text, the line tool and the text
// tool are drawn in code as small vector pictures with their hot spots; the arrow and the pane
// edge's up-down pointer are the desktop's.
#pragma once

#include <wx/cursor.h>
#include <wx/image.h>

class CChartCursorArt {
public:
    static constexpr int kSize = 32;

    // The picture of an own pointer (IChartMouseWindow's CURSOR_MOVE, CURSOR_LINE,
    // CURSOR_TEXT), kSize square with the hot spot set; an empty image for the others.
    static wxImage Image(int nShape);
    // The pointer of a shape, made once per process.
    static wxCursor Cursor(int nShape);
};
