// Tile geometry, paging wrap rules and the candle of a tile.
#include "board/model/BordLayout.h"

#include <gtest/gtest.h>

TEST(BordLayout, TileFromPointCoversTheGridAndNothingElse)
{
    struct Case { int x, y, tile; };
    const Case cases[] = {
        {0, 0, 0}, {64, 71, 0}, {65, 0, 1}, {649, 0, 9}, {0, 72, 10}, {649, 359, 49},
        {325, 180, 25}, {650, 0, -1}, {0, 360, -1}, {-1, 0, -1}, {0, -1, -1}, {652, 362, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBordLayout::TileFromPoint(c.x, c.y), c.tile) << c.x << "," << c.y;
}

TEST(BordLayout, CellsInnerRectanglesAndLines)
{
    EXPECT_EQ(CBordLayout::CellRect(13), (SBordRect{195, 72, 260, 144}));
    const SBordRect inner = CBordLayout::InnerRect(13);
    EXPECT_EQ(inner, (SBordRect{198, 75, 257, 141}));
    EXPECT_EQ(inner.Width(), 59);
    EXPECT_EQ(inner.Height(), 66);
    EXPECT_EQ(CBordLayout::LineRect(13, 0), (SBordRect{198, 76, 257, 91}));
    EXPECT_EQ(CBordLayout::LineRect(13, 1), (SBordRect{198, 92, 257, 107}));
    EXPECT_EQ(CBordLayout::LineRect(13, 3), (SBordRect{198, 124, 257, 139}));
}

TEST(BordLayout, PagesWrapAtBothEnds)
{
    EXPECT_EQ(CBordLayout::LastPage(0), 0);
    EXPECT_EQ(CBordLayout::LastPage(49), 0);
    EXPECT_EQ(CBordLayout::LastPage(50), 1);  // 50 entries: a second, empty page
    EXPECT_EQ(CBordLayout::LastPage(3800), 76);
    struct Case { int page, count, shown; };
    const Case cases[] = {
        {0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {1, 50, 1}, {2, 50, 0}, {-1, 50, 1},
        {-1, 3800, 76}, {77, 3800, 0}, {40, 3800, 40}, {5, -3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBordLayout::ClampPage(c.page, c.count), c.shown) << c.page << " of " << c.count;
}

TEST(BordLayout, CandleIsScaledToTheDayRangeAndCentredWhenSmall)
{
    // A range of 12.5 % of the low or more fills the whole 16-pixel band.
    SBordCandle full = CBordLayout::Candle(0, 100, 110, 115, 100);
    ASSERT_TRUE(full.bShown);
    EXPECT_EQ(full.x, 59);
    EXPECT_EQ(full.nTop, 3);
    EXPECT_EQ(full.nBottom, 19);
    EXPECT_EQ(full.nBodyLeft, 57);
    EXPECT_EQ(full.nBodyRight, 62);
    EXPECT_EQ(full.nBodyTop, 19 - 11);    // close: trunc(10 * 16.5 / 15) = 11
    EXPECT_EQ(full.nBodyBottom, 19 + 1);  // open at the low

    // 1 % range: M = 0.08, H = 1.32, centred in the band.
    SBordCandle small = CBordLayout::Candle(11, 1000, 1005, 1010, 1000);
    ASSERT_TRUE(small.bShown);
    EXPECT_EQ(small.x, 65 + 59);
    EXPECT_EQ(small.nTop, 72 + 3 + 7);  // 3 - trunc(-0.92 * 8.25) = 3 + 7
    EXPECT_EQ(small.nBottom, small.nTop + 1);

    EXPECT_FALSE(CBordLayout::Candle(0, 100, 100, 100, 100).bShown);  // high == low
    EXPECT_FALSE(CBordLayout::Candle(0, 0, 100, 110, 90).bShown);     // a zero price
    EXPECT_FALSE(CBordLayout::Candle(0, 100, 100, 90, 110).bShown);   // high below low
    // An open outside the range stays inside the candle's band.
    SBordCandle wild = CBordLayout::Candle(0, 500, 110, 115, 100);
    EXPECT_GE(wild.nBodyTop, wild.nTop);
    // A negative low keeps the candle inside its tile's band.
    for (const double dLow : {-5.0, -200.0}) {
        const SBordCandle negative = CBordLayout::Candle(12, 10, 20, 30, dLow);
        ASSERT_TRUE(negative.bShown) << dLow;
        const SBordRect inner = CBordLayout::InnerRect(12);
        EXPECT_EQ(negative.nTop, inner.top) << dLow;
        EXPECT_EQ(negative.nBottom, inner.top + 16) << dLow;
        EXPECT_GE(negative.nBodyTop, negative.nTop) << dLow;
        EXPECT_LE(negative.nBodyBottom, negative.nBottom + 1) << dLow;
    }
}
