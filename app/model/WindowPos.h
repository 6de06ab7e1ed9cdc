// Where resizable windows open and how small they may be dragged. Each such window keeps four
// entries in profile section WPos (key + "x", "y", "cx", "cy") when its bit is set in WPos / Opt.
// The frames and dialogs apply the results; this class holds the arithmetic only.
#pragma once

#include <string>

class CProfileStore;

class CWindowPos {
public:
    struct SRect {
        int left = 0, top = 0, right = 0, bottom = 0;
        int Width() const { return right - left; }
        int Height() const { return bottom - top; }
    };

    struct SPlace {
        int x = 0, y = 0, cx = 0, cy = 0;
    };

    // What the screen looks like when a window opens.
    struct SScreen {
        SRect rcWork;              // work area of the primary screen (desktop minus panels)
        int nVirtualWidth = 0;     // width and height of all monitors together
        int nVirtualHeight = 0;
        int nCaptionHeight = 0;    // height of a window caption
    };

    // Sizing edges of a drag, as the sizing message numbers them.
    enum { EDGE_LEFT = 1, EDGE_RIGHT, EDGE_TOP, EDGE_TOPLEFT, EDGE_TOPRIGHT, EDGE_BOTTOM,
           EDGE_BOTTOMLEFT, EDGE_BOTTOMRIGHT };

    static constexpr unsigned SHIFT_SAVE_BIT = 0x80000000u;   // WPos / Opt bit 31 "SHIFT保存"

    // The place of a window that opens with the given key and bit mask (WPos / Opt in nWPosOpt).
    // Without a stored width it is nDefaultWidth wide (-1: the work area's width).
    static SPlace LoadWindowPos(const CProfileStore& store, int nWPosOpt, const SScreen& screen,
                                int nMinWidth, int nMinHeight, const std::string& strKey, unsigned nMask,
                                int nDefaultWidth = -1);

    // Keeps a drag rectangle at least the minimum size, moving the edge being dragged.
    static void LimitSizing(int nMinWidth, int nMinHeight, int nEdge, SRect& rcDrag);

    // Whether a closing window saves its place: its bit must be set; with "SHIFT保存" only while
    // Shift is held, without it only while Shift is not held.
    static bool ShouldSavePos(int nWPosOpt, unsigned nMask, bool bShiftDown);

    // Writes x, y, cx, cy of the rectangle under the key (the last normal rectangle when the
    // window is maximised or minimised).
    static void SaveWindowPos(CProfileStore& store, const std::string& strKey, const SRect& rcWindow);
};
