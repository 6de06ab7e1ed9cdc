// Shows rectangles of a 32-bit picture (0x00RRGGBB pixels, as the chart canvas draws them) on a
// window's device context. Cairo reads the pixels where they lie: no toolkit bitmap is filled
// and converted first, so a thin strip costs as much as its own pixels, and each rectangle is
// sent on its own so that two crossing strips never upload the box around both.
#pragma once

#include <wx/gdicmn.h>

#include <cstdint>
#include <vector>

class wxDC;
class CPixelCanvas;

class CPictureBlit {
public:
    // Copies the rectangles (clipped to the picture) to the same place of the context; false
    // when the context draws with no cairo (then nothing was drawn).
    static bool Blit(wxDC& dc, const CPixelCanvas& picture, const std::vector<wxRect>& rects);
};
