// Where a window that the program places itself stands: a tip beside the pointer, a drop-down
// below the control it belongs to. It lies wholly inside the work area of its monitor and never
// over what it stands beside: it goes to the other side (above, to the left) where its own side
// has too little room. Only a window larger than the area along one axis leaves it there, past
// the area's right or bottom edge (its top left part stays readable). Screen coordinates.
#pragma once

struct SScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    int Right() const { return x + width; }    // the first column past it
    int Bottom() const { return y + height; }  // the first row past it
    bool Contains(int px, int py) const { return px >= x && px < Right() && py >= y && py < Bottom(); }
    bool operator==(const SScreenRect&) const = default;
};

class CPopupPlacement {
public:
    // A tip of nWidth x nHeight for the pointer at (px, py): its top left corner at the pointer
    // plus (nDx, nDy); where that leaves the area, its far corner stands as far off on the other
    // side (above, to the left).
    static SScreenRect BesidePointer(int px, int py, int nWidth, int nHeight, int nDx, int nDy, const SScreenRect& area);
    // A drop-down of nWidth x nHeight for the control at rcControl: its left edge at the
    // control's and its top at the control's bottom; above the control where there is too little
    // room below; moved sideways into the area. Taller than the room on either side, it stays
    // inside the area over the control.
    static SScreenRect BelowControl(const SScreenRect& rcControl, int nWidth, int nHeight, const SScreenRect& area);

private:
    // Where a window of nLength starts along one axis beside the span [nStart, nEnd) inside
    // [nAreaStart, nAreaEnd): nGap after the span, else nGap before it, else on the roomier side.
    static int Beside(int nStart, int nEnd, int nLength, int nGap, int nAreaStart, int nAreaEnd);
    // nPos moved as little as makes [nPos, nPos + nLength) lie inside [nAreaStart, nAreaEnd);
    // the area's start when it is shorter than the window.
    static int Inside(int nPos, int nLength, int nAreaStart, int nAreaEnd);
};
