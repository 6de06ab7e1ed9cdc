// Where the headline window's frame opens and what it keeps of its place when it closes, in
// profile section WPos under "Head" (Headx, Heady, Headcx, Headcy). The frame opens maximised;
// this is the rectangle it restores to. The arithmetic only: the frame applies it.
#pragma once

#include "app/model/WindowPos.h"

class CProfileStore;

class CDaytimePlacement {
public:
    // The bit of WPos / Opt with which the stored place is used.
    static constexpr unsigned kOptBit = 0x200;
    // Without a stored width the window takes this share of the work area's width.
    static constexpr int kWidthPercent = 68;

    static CWindowPos::SPlace StartPlace(const CProfileStore& store, int nWPosOpt, const CWindowPos::SScreen& screen);

    // A closing frame keeps its place unless Shift is held; with WPos / Opt negative
    // ("SHIFT保存") only while Shift is held. A maximised or minimised frame keeps its last
    // normal rectangle; any other its current one, pulled to 0 where it lies left of or above
    // the screen's origin. True when it was written.
    static bool SavePos(CProfileStore& store, int nWPosOpt, bool bShift, bool bZoomed, const CWindowPos::SRect& rcNormal,
                        const CWindowPos::SRect& rcCurrent);
};
