/*
 * Turns the frame's rectangles into the stored place and back, leaving the profile format to
 * CWindowPos.
 */
#include "collect/model/DaytimePlacement.h"

#include <algorithm>

namespace {
const char* const kKey = "Head";
}

// The default width multiplies before it divides, since 68 / 100 in integers would be 0: a work
// area 1920 wide gives 1305.
CWindowPos::SPlace CDaytimePlacement::StartPlace(const CProfileStore& store, int nWPosOpt,
                                                 const CWindowPos::SScreen& screen)
{
    // No minimum size: the stored size is only capped by the virtual screen.
    return CWindowPos::LoadWindowPos(store, nWPosOpt, screen, 0, 0, kKey, kOptBit,
                                     screen.rcWork.Width() * kWidthPercent / 100);
}

bool CDaytimePlacement::SavePos(CProfileStore& store, int nWPosOpt, bool bShift, bool bZoomed,
                                const CWindowPos::SRect& rcNormal, const CWindowPos::SRect& rcCurrent)
{
    if (nWPosOpt < 0 ? !bShift : bShift) return false;
    CWindowPos::SRect rc = rcNormal;
    if (!bZoomed) {
        rc = rcCurrent;
        // Shifting both edges keeps the size: left -8 and right 792 become 0 and 800.
        const int dx = std::max(0, -rc.left), dy = std::max(0, -rc.top);
        rc = {rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
    }
    CWindowPos::SaveWindowPos(store, kKey, rc);
    return true;
}
