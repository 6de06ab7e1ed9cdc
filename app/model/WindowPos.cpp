/*
 * Works out where a resizable window opens, limits how far a drag can shrink it, and decides on
 * and carries out the saving of its place. Loading reads the four entries that saving writes, so
 * both must be given the same key. A window whose mask bits are not all set neither uses stored
 * values nor gets a yes from the save decision. No state is kept between calls.
 */
#include "app/model/WindowPos.h"

#include "platform/ProfileStore.h"

#include <algorithm>

namespace {

constexpr const char* kSection = "WPos";
constexpr int kAbsent = -1;

} // namespace

CWindowPos::SPlace CWindowPos::LoadWindowPos(const CProfileStore& store, int nWPosOpt, const SScreen& screen,
                                             int nMinWidth, int nMinHeight, const std::string& strKey,
                                             unsigned nMask, int nDefaultWidth)
{
    const SRect& w = screen.rcWork;
    SPlace place{0, 0, nDefaultWidth == kAbsent ? w.Width() : nDefaultWidth, w.Height()};
    if ((static_cast<unsigned>(nWPosOpt) & nMask) == nMask) {
        const int cx = store.GetInt(kSection, strKey + "cx", kAbsent);
        // The minimum is applied last and so wins over the virtual screen: with a virtual width of
        // 1920 and a minimum of 300, a stored 2500 becomes 1920 and a stored 100 becomes 300.
        if (cx != kAbsent)
            place.cx = std::max(std::min(cx, screen.nVirtualWidth), nMinWidth);
        const int cy = store.GetInt(kSection, strKey + "cy", kAbsent);
        if (cy != kAbsent)
            place.cy = std::max(std::min(cy, screen.nVirtualHeight), nMinHeight);
        const int x = store.GetInt(kSection, strKey + "x", kAbsent);
        // Stays two caption heights short of the far edge, so there is something left to grab:
        // 1920 wide with a caption of 20 gives x at most 1880.
        place.x = x == kAbsent ? 0 : std::min(x, screen.nVirtualWidth - 2 * screen.nCaptionHeight);
        const int y = store.GetInt(kSection, strKey + "y", kAbsent);
        place.y = y == kAbsent ? 0 : std::min(y, screen.nVirtualHeight - 2 * screen.nCaptionHeight);
    }
    // A window left of or above the work area is pulled onto it; one that starts beyond its
    // right or bottom edge (another monitor) keeps its place.
    if (place.x < w.right && place.y < w.bottom) {
        place.y = std::max(place.y, w.top);
        place.x = std::max(place.x, w.left);
    }
    return place;
}

void CWindowPos::LimitSizing(int nMinWidth, int nMinHeight, int nEdge, SRect& rc)
{
    // The edge opposite the dragged one stays put: with a minimum of 200, a left drag to 100..250
    // moves left to 50.
    if (rc.Width() < nMinWidth) {
        if (nEdge == EDGE_LEFT || nEdge == EDGE_TOPLEFT || nEdge == EDGE_BOTTOMLEFT)
            rc.left = rc.right - nMinWidth;
        else
            rc.right = rc.left + nMinWidth;
    }
    if (rc.Height() < nMinHeight) {
        if (nEdge == EDGE_TOP || nEdge == EDGE_TOPLEFT || nEdge == EDGE_TOPRIGHT)
            rc.top = rc.bottom - nMinHeight;
        else
            rc.bottom = rc.top + nMinHeight;
    }
}

bool CWindowPos::ShouldSavePos(int nWPosOpt, unsigned nMask, bool bShiftDown)
{
    const unsigned opt = static_cast<unsigned>(nWPosOpt);
    if ((opt & nMask) != nMask)
        return false;
    return (opt & SHIFT_SAVE_BIT) ? bShiftDown : !bShiftDown;
}

void CWindowPos::SaveWindowPos(CProfileStore& store, const std::string& strKey, const SRect& rc)
{
    store.WriteInt(kSection, strKey + "x", rc.left);
    store.WriteInt(kSection, strKey + "y", rc.top);
    store.WriteInt(kSection, strKey + "cx", rc.Width());
    store.WriteInt(kSection, strKey + "cy", rc.Height());
}
