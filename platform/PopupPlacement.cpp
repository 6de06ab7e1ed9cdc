/*
 * Solves each axis on its own: Beside tries after the span, then before it, and otherwise falls
 * back on Inside, which may cover the span.
 */
#include "platform/PopupPlacement.h"

#include <algorithm>

SScreenRect CPopupPlacement::BesidePointer(int px, int py, int nWidth, int nHeight, int nDx, int nDy,
                                           const SScreenRect& area)
{
    // The pointer's own pixel is the span the tip stands beside; the offset counts from its
    // top left corner, so the gap is one less.
    return {Beside(px, px + 1, nWidth, nDx - 1, area.x, area.Right()),
            Beside(py, py + 1, nHeight, nDy - 1, area.y, area.Bottom()), nWidth, nHeight};
}

SScreenRect CPopupPlacement::BelowControl(const SScreenRect& rcControl, int nWidth, int nHeight,
                                          const SScreenRect& area)
{
    return {Inside(rcControl.x, nWidth, area.x, area.Right()),
            Beside(rcControl.y, rcControl.Bottom(), nHeight, 0, area.y, area.Bottom()), nWidth, nHeight};
}

int CPopupPlacement::Beside(int nStart, int nEnd, int nLength, int nGap, int nAreaStart, int nAreaEnd)
{
    const int nAfter = nEnd + nGap;
    // For a pointer at 100, offset 16 and length 50, the gap is 15: nAfter is 116, and nBefore is
    // 35, so that window ends at 85.
    const int nBefore = nStart - nGap - nLength;
    if (nAfter >= nAreaStart && nAfter + nLength <= nAreaEnd)
        return nAfter;
    if (nBefore >= nAreaStart && nBefore + nLength <= nAreaEnd)
        return nBefore;
    const bool bRoomierAfter = nAreaEnd - nEnd >= nStart - nAreaStart;
    return Inside(bRoomierAfter ? nAfter : nBefore, nLength, nAreaStart, nAreaEnd);
}

int CPopupPlacement::Inside(int nPos, int nLength, int nAreaStart, int nAreaEnd)
{
    // The start bound is applied last so that it wins for an oversized window: position 50, length
    // 300 in 0 to 200 gives -100, then 0.
    return std::max(std::min(nPos, nAreaEnd - nLength), nAreaStart);
}
