// Where a tip beside the pointer and a drop-down below its control stand: inside the work area
// of the monitor at the screen's corners and edges, on the other side of the pointer or the
// control where their own side has no room, never over the pointer.
#include "platform/PopupPlacement.h"

#include <gtest/gtest.h>

#include <ostream>

std::ostream& operator<<(std::ostream& os, const SScreenRect& rc)
{
    return os << "(" << rc.x << ", " << rc.y << ") " << rc.width << "x" << rc.height;
}

namespace {

constexpr SScreenRect kScreen{0, 0, 1600, 1200};
// A second monitor right of the first, a panel along its top and bottom.
constexpr SScreenRect kSecond{1600, 30, 1280, 994};

bool Inside(const SScreenRect& rc, const SScreenRect& area)
{
    return rc.x >= area.x && rc.y >= area.y && rc.Right() <= area.Right() && rc.Bottom() <= area.Bottom();
}

}  // namespace

TEST(PopupPlacement, ATipStaysInsideTheAreaAndOffThePointer)
{
    const struct {
        const char* where;
        SScreenRect area;
        int px, py, w, h;
        int x, y;   // where the tip stands
    } kCases[] = {
        {"the middle", kScreen, 800, 600, 96, 104, 814, 620},
        {"the top left corner", kScreen, 0, 0, 96, 104, 14, 20},
        {"the top right corner", kScreen, 1599, 0, 96, 104, 1490, 20},
        {"the bottom left corner", kScreen, 0, 1199, 96, 104, 14, 1076},
        {"the bottom right corner", kScreen, 1599, 1199, 96, 104, 1490, 1076},
        {"the top edge", kScreen, 800, 0, 96, 104, 814, 20},
        {"the bottom edge", kScreen, 800, 1199, 96, 104, 814, 1076},
        {"the left edge", kScreen, 0, 600, 96, 104, 14, 620},
        {"the right edge", kScreen, 1599, 600, 96, 104, 1490, 620},
        {"over the volume bars at the bottom", kScreen, 502, 1142, 96, 104, 516, 1019},
        {"near the right edge", kScreen, 1506, 600, 96, 104, 1397, 620},
        {"just fitting below and right", kScreen, 1490, 1076, 96, 104, 1504, 1096},
        {"one pixel further", kScreen, 1491, 1077, 96, 104, 1382, 954},
        {"the second monitor's top left", kSecond, 1600, 30, 96, 104, 1614, 50},
        {"the second monitor's bottom right", kSecond, 2879, 1023, 96, 104, 2770, 900},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.where);
        const SScreenRect rc = CPopupPlacement::BesidePointer(c.px, c.py, c.w, c.h, 14, 20, c.area);
        EXPECT_EQ(rc, (SScreenRect{c.x, c.y, c.w, c.h}));
        EXPECT_TRUE(Inside(rc, c.area)) << rc;
        EXPECT_FALSE(rc.Contains(c.px, c.py)) << rc;
    }
}

// Larger than the area along an axis, the tip starts at the area's start there: its beginning
// stays readable. Along the other axis it still keeps off the pointer.
TEST(PopupPlacement, ATipLargerThanTheAreaStartsAtItsEdge)
{
    const struct {
        const char* what;
        int px, py, w, h;
        SScreenRect expected;
        bool bOverPointer;
    } kCases[] = {
        {"wider and taller", 800, 600, 2000, 1500, {0, 0, 2000, 1500}, true},
        {"wider, at the bottom", 800, 1199, 2000, 104, {0, 1076, 2000, 104}, false},
        {"taller, at the right", 1599, 600, 96, 1500, {1490, 0, 96, 1500}, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const SScreenRect rc = CPopupPlacement::BesidePointer(c.px, c.py, c.w, c.h, 14, 20, kScreen);
        EXPECT_EQ(rc, c.expected);
        EXPECT_EQ(rc.Contains(c.px, c.py), c.bOverPointer);
    }
}

TEST(PopupPlacement, ADropDownStandsBelowItsControlOrAboveItInsideTheArea)
{
    const struct {
        const char* where;
        SScreenRect control;
        int w, h;
        int x, y;
    } kCases[] = {
        {"room below", {100, 500, 120, 24}, 200, 300, 100, 524},
        {"at the bottom", {100, 1150, 120, 24}, 200, 300, 100, 850},
        {"at the right edge", {1500, 500, 120, 24}, 200, 300, 1400, 524},
        {"partly off the left edge", {-50, 500, 120, 24}, 200, 300, 0, 524},
        {"at the bottom right corner", {1550, 1170, 50, 24}, 200, 300, 1400, 870},
        {"taller than either side's room", {100, 500, 120, 24}, 200, 900, 100, 300},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.where);
        const SScreenRect rc = CPopupPlacement::BelowControl(c.control, c.w, c.h, kScreen);
        EXPECT_EQ(rc, (SScreenRect{c.x, c.y, c.w, c.h}));
        EXPECT_TRUE(Inside(rc, kScreen)) << rc;
    }
}
