// Opening places of remembered windows, the drag minimum and the saving rule.
#include "app/model/WindowPos.h"
#include "platform/ProfileStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using P = CWindowPos;

constexpr unsigned kInfoBit = 1u << 7;

P::SScreen SingleScreen()
{
    P::SScreen s;
    s.rcWork = {0, 0, 1920, 1040};   // a panel of 40 pixels at the bottom
    s.nVirtualWidth = 1920;
    s.nVirtualHeight = 1080;
    s.nCaptionHeight = 23;
    return s;
}

void Store(CProfileStore& st, int x, int y, int cx, int cy)
{
    st.WriteInt("WPos", "Infox", x);
    st.WriteInt("WPos", "Infoy", y);
    st.WriteInt("WPos", "Infocx", cx);
    st.WriteInt("WPos", "Infocy", cy);
}

bool Same(const P::SPlace& a, const P::SPlace& b)
{
    return a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy;
}

TEST(WindowPos, PlacesFromTheProfileWithClamps)
{
    zbtest::CTempDir dir;
    CProfileStore st(dir.File("p.ini"));
    const P::SScreen scr = SingleScreen();
    const int opt = static_cast<int>(kInfoBit | 1u);

    // Bit clear: the whole work area whatever is stored.
    Store(st, 100, 100, 500, 400);
    EXPECT_TRUE(Same(P::LoadWindowPos(st, 1, scr, 300, 200, "Info", kInfoBit), {0, 0, 1920, 1040}));
    // Bit set: the stored place.
    EXPECT_TRUE(Same(P::LoadWindowPos(st, opt, scr, 300, 200, "Info", kInfoBit), {100, 100, 500, 400}));
    // Oversize is cut to the virtual screen, undersize raised to the minimum.
    Store(st, 10, 10, 5000, 50);
    EXPECT_TRUE(Same(P::LoadWindowPos(st, opt, scr, 300, 200, "Info", kInfoBit), {10, 10, 1920, 200}));
    // A negative x is pulled onto the work area; a place beyond it stays (another monitor).
    Store(st, -50, -5, 500, 400);
    EXPECT_TRUE(Same(P::LoadWindowPos(st, opt, scr, 300, 200, "Info", kInfoBit), {0, 0, 500, 400}));
    Store(st, 5000, 30, 500, 400);
    EXPECT_TRUE(Same(P::LoadWindowPos(st, opt, scr, 300, 200, "Info", kInfoBit), {1920 - 46, 30, 500, 400}));
    P::SScreen right = scr;
    right.nVirtualWidth = 3840;
    EXPECT_TRUE(Same(P::LoadWindowPos(st, opt, right, 300, 200, "Info", kInfoBit), {3840 - 46, 30, 500, 400}));
    // A monitor left of the primary: the work area's left edge still wins.
    P::SScreen left = scr;
    left.rcWork = {0, 0, 1920, 1040};
    Store(st, -1500, 100, 500, 400);
    EXPECT_EQ(P::LoadWindowPos(st, opt, left, 300, 200, "Info", kInfoBit).x, 0);
    // A work area that does not start at 0 (a panel on the left and top).
    P::SScreen panel = scr;
    panel.rcWork = {60, 30, 1920, 1080};
    Store(st, 10, 10, 500, 400);
    EXPECT_TRUE(Same(P::LoadWindowPos(st, opt, panel, 300, 200, "Info", kInfoBit), {60, 30, 500, 400}));
}

TEST(WindowPos, AbsentEntriesOpenAtTheWorkArea)
{
    zbtest::CTempDir dir;
    CProfileStore st(dir.File("p.ini"));
    EXPECT_TRUE(Same(P::LoadWindowPos(st, -1, SingleScreen(), 300, 200, "Head", 1u << 9), {0, 0, 1920, 1040}));
    EXPECT_FALSE(st.HasValue("WPos", "Headx"));   // nothing is written back
}

TEST(WindowPos, LimitSizingMovesTheDraggedEdge)
{
    struct { int edge; P::SRect in; P::SRect out; } cases[] = {
        {P::EDGE_LEFT, {150, 0, 300, 300}, {100, 0, 300, 300}},
        {P::EDGE_RIGHT, {100, 0, 150, 300}, {100, 0, 300, 300}},
        {P::EDGE_TOPLEFT, {250, 250, 300, 300}, {100, 100, 300, 300}},
        {P::EDGE_BOTTOMLEFT, {250, 100, 300, 150}, {100, 100, 300, 300}},
        {P::EDGE_TOPRIGHT, {100, 250, 150, 300}, {100, 100, 300, 300}},
        {P::EDGE_BOTTOMRIGHT, {100, 100, 150, 150}, {100, 100, 300, 300}},
        {P::EDGE_TOP, {100, 250, 300, 300}, {100, 100, 300, 300}},
        {P::EDGE_BOTTOM, {100, 100, 300, 120}, {100, 100, 300, 300}},
        {P::EDGE_LEFT, {0, 0, 400, 400}, {0, 0, 400, 400}},
    };
    for (const auto& c : cases) {
        P::SRect rc = c.in;
        P::LimitSizing(200, 200, c.edge, rc);
        EXPECT_EQ(rc.left, c.out.left) << c.edge;
        EXPECT_EQ(rc.top, c.out.top) << c.edge;
        EXPECT_EQ(rc.right, c.out.right) << c.edge;
        EXPECT_EQ(rc.bottom, c.out.bottom) << c.edge;
    }
}

TEST(WindowPos, SavingRuleAndWrite)
{
    const int shiftSave = static_cast<int>(P::SHIFT_SAVE_BIT | kInfoBit);
    EXPECT_FALSE(P::ShouldSavePos(0, kInfoBit, false));
    EXPECT_TRUE(P::ShouldSavePos(static_cast<int>(kInfoBit), kInfoBit, false));
    EXPECT_FALSE(P::ShouldSavePos(static_cast<int>(kInfoBit), kInfoBit, true));
    EXPECT_FALSE(P::ShouldSavePos(shiftSave, kInfoBit, false));
    EXPECT_TRUE(P::ShouldSavePos(shiftSave, kInfoBit, true));

    zbtest::CTempDir dir;
    CProfileStore st(dir.File("p.ini"));
    P::SaveWindowPos(st, "Info", {-20, 15, 780, 615});
    EXPECT_EQ(st.GetInt("WPos", "infoX", 0), -20);
    EXPECT_EQ(st.GetInt("WPos", "Infoy", 0), 15);
    EXPECT_EQ(st.GetInt("WPos", "Infocx", 0), 800);
    EXPECT_EQ(st.GetInt("WPos", "Infocy", 0), 600);
}

} // namespace
