/*
 * Draws on small in-memory pictures and reads pixels back to pin down which ones a shape covers,
 * then checks that the recording canvas keeps drawing calls as data. The pixel tests start from a
 * white canvas, draw, and compare single pixels or a count over the whole picture, mostly at
 * edges, because right sides, bottoms and line ends are left out. Raster mode, origin and clip are
 * state of the canvas that acts on later calls, so they have to be set before the drawing they are
 * meant for.
 */
#include "platform/canvas/PixelCanvas.h"
#include "platform/canvas/RecordCanvas.h"

#include <gtest/gtest.h>

namespace {

constexpr CanvasColour kWhite = 0xFFFFFF;

// Adds the result of each comparison as 0 or 1 over the whole picture, so it also catches stray
// pixels that a few GetPixel checks would miss.
int CountColour(const CPixelCanvas& c, CanvasColour colour)
{
    int n = 0;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            n += c.GetPixel(x, y) == colour;
    return n;
}

TEST(PixelCanvas, RasterModesCombinePenAndPicture)
{
    // Picture 0x00F0F0 (BGR) under pen 0x0F0FFF.
    const CanvasColour dst = 0x00F0F0, pen = 0x0F0FFF;
    // Each mode gives a different result for these two colours, so a mix-up of modes shows.
    // MASKPEN gives 0x0000F0, MASKNOTPEN 0x00F000, MASKPENNOT 0x0F0F0F and XORPEN 0x0FFF0F. The &
    // 0xFFFFFF removes the top byte that ~ sets, since a pixel reads back as 24 bits.
    const struct {
        int rop;
        CanvasColour expected;
    } cases[] = {
        {ROP_COPYPEN, pen},
        {ROP_MASKPEN, dst & pen},
        {ROP_MASKNOTPEN, dst & ~pen & 0xFFFFFF},
        {ROP_MASKPENNOT, pen & ~dst & 0xFFFFFF},
        {ROP_NOTMASKPEN, ~(dst & pen) & 0xFFFFFF},
        {ROP_NOT, ~dst & 0xFFFFFF},
        {ROP_XORPEN, dst ^ pen},
        {1, pen},   // modes without a meaning here copy
    };
    for (const auto& c : cases) {
        CPixelCanvas canvas(8, 8);
        canvas.FillRect({0, 0, 8, 8}, dst);
        // Set after the background fill, which has to land as plain dst for the second fill to
        // combine with.
        canvas.SetRop(c.rop);
        canvas.FillRect({2, 2, 4, 4}, pen);
        EXPECT_EQ(canvas.GetPixel(2, 2), c.expected) << "rop " << c.rop;
        // The rectangle runs from 2 up to but not including 4, so (4, 4) keeps the background.
        EXPECT_EQ(canvas.GetPixel(4, 4), dst) << "rop " << c.rop;
    }
}

TEST(PixelCanvas, CosmeticLinesLeaveOutTheirEndPoint)
{
    CPixelCanvas canvas(20, 20);
    canvas.Line({2, 5}, {8, 5}, {PEN_SOLID, 1, 0});
    EXPECT_EQ(canvas.GetPixel(2, 5), 0u);
    EXPECT_EQ(canvas.GetPixel(7, 5), 0u);
    EXPECT_EQ(canvas.GetPixel(8, 5), kWhite);
    canvas.Line({3, 10}, {3, 2}, {PEN_SOLID, 1, 0x0000FF});   // upward
    EXPECT_EQ(canvas.GetPixel(3, 10), 0x0000FFu);
    EXPECT_EQ(canvas.GetPixel(3, 3), 0x0000FFu);
    EXPECT_EQ(canvas.GetPixel(3, 2), kWhite);
    // Rows 10 down to 3 make 8 pixels; the start is drawn and the end at row 2 is not, whatever
    // the direction.
    EXPECT_EQ(CountColour(canvas, 0x0000FF), 8);
}

TEST(PixelCanvas, DottedAndWidePens)
{
    CPixelCanvas canvas(40, 20);
    canvas.Line({0, 1}, {12, 1}, {PEN_DOT, 1, 0});
    // At width 1 the dotted pen repeats three pixels on and three off, counted from the start of
    // the line.
    const bool expected[12] = {1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0};
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(canvas.GetPixel(x, 1) == 0, expected[x]) << x;
    // A 2-pixel horizontal line covers the row above its y and its own, with flat ends.
    canvas.Line({10, 10}, {20, 10}, {PEN_SOLID, 2, 0xFF});
    EXPECT_EQ(canvas.GetPixel(10, 9), 0xFFu);
    EXPECT_EQ(canvas.GetPixel(19, 10), 0xFFu);
    EXPECT_EQ(canvas.GetPixel(20, 10), kWhite);
    EXPECT_EQ(canvas.GetPixel(15, 11), kWhite);
    EXPECT_EQ(canvas.GetPixel(15, 8), kWhite);
}

TEST(PixelCanvas, FarCoordinatesAreClippedBeforeDrawing)
{
    CPixelCanvas canvas(50, 30);
    canvas.SetOrigin(1e6, 0);   // a window far along a strip
    // The origin puts x = 1000000 at the left edge, so this line crosses all 50 columns although
    // both its ends lie far outside.
    canvas.Line({-2e9, 5}, {2e9, 5}, {PEN_SOLID, 1, 0});
    for (int x = 0; x < 50; ++x)
        ASSERT_EQ(canvas.GetPixel(x, 5), 0u) << x;
    // The pixels of these shapes are not checked. They have to return without hanging or
    // overflowing on coordinates that no integer pixel type could hold.
    canvas.Line({-2e9, -2e9}, {2e9, 2e9}, {PEN_SOLID, 7, 0});
    canvas.Line({1e6 + 10, 1e300}, {1e6 + 10, -1e300}, {PEN_DASH, 3, 0});
    canvas.Polygon({{-1e18, 0}, {1e18, 0}, {0, 1e18}}, 0xFF);
    canvas.FillRect({-1e300, 20, 1e300, 25}, 0xFF00);
    EXPECT_EQ(canvas.GetPixel(0, 22), 0xFF00u);
    canvas.Rectangle({1e6 + 2, 1e12, 1e6 + 8, -1e12}, {PEN_SOLID, 1, 0}, 0xFF);
}

TEST(PixelCanvas, ClipAndShapes)
{
    CPixelCanvas canvas(30, 30);
    canvas.SetClip({5, 5, 10, 10});
    canvas.FillRect({0, 0, 30, 30}, 0);
    // The clip leaves out its right and bottom sides, so 5 by 5 pixels remain of the full-size
    // fill.
    EXPECT_EQ(CountColour(canvas, 0), 25);
    canvas.ResetClip();
    // Outlined and filled, corners in any order.
    canvas.Rectangle({20, 20, 15, 15}, {PEN_SOLID, 1, 0xFF}, 0xFF00);
    EXPECT_EQ(canvas.GetPixel(15, 15), 0xFFu);
    EXPECT_EQ(canvas.GetPixel(19, 19), 0xFFu);
    EXPECT_EQ(canvas.GetPixel(17, 17), 0xFF00u);
    EXPECT_EQ(canvas.GetPixel(20, 20), kWhite);
    // A triangle by pixel centres.
    CPixelCanvas tri(10, 10);
    tri.Polygon({{0, 0}, {10, 0}, {0, 10}}, 0);
    EXPECT_EQ(tri.GetPixel(0, 0), 0u);
    EXPECT_EQ(tri.GetPixel(8, 0), 0u);
    EXPECT_EQ(tri.GetPixel(9, 9), kWhite);
    // A pixel belongs to the triangle if its centre lies inside, that is if x + y + 1 < 10. The 55
    // pixels with x + y up to 9 include 10 whose centres fall exactly on the slanted edge, and
    // those are left out, which leaves 45.
    EXPECT_EQ(CountColour(tri, 0), 55 - 10 + 0);
}

// A picture handed on to a later one: the later one draws into the same memory, starts white,
// and a clip of the earlier one does not hold for it.
TEST(PixelCanvas, ALaterPictureTakesTheMemoryAnEarlierOneGaveUp)
{
    std::vector<std::uint32_t> spare;
    CPixelCanvas earlier(40, 30);
    earlier.SetClip({0, 0, 5, 5});
    earlier.FillRect({0, 0, 40, 30}, 0);
    // Taken before the memory is given away, because the address is what shows the reuse later.
    const std::uint32_t* pMemory = earlier.Pixels();
    earlier.GiveMemoryTo(spare);
    EXPECT_EQ(earlier.Width(), 0);
    EXPECT_EQ(earlier.Height(), 0);

    CPixelCanvas later(1, 1);
    later.Resize(30, 20, spare);
    EXPECT_EQ(later.Pixels(), pMemory);
    EXPECT_EQ(CountColour(later, kWhite), 30 * 20);
    later.FillRect({0, 0, 30, 20}, 0xFF);
    EXPECT_EQ(CountColour(later, 0xFF), 30 * 20);
    // Memory smaller than the picture's own stays where it is.
    CPixelCanvas small(2, 2);
    small.GiveMemoryTo(spare);
    // 40 by 30 is as large as the earlier picture was, so the block already held is big enough and
    // the tiny one on offer is not taken.
    later.Resize(40, 30, spare);
    EXPECT_EQ(later.Pixels(), pMemory);
}

TEST(RecordCanvas, KeepsPrimitivesAndMeasuresFixed)
{
    CRecordCanvas rec;
    rec.SetRop(ROP_MASKPEN);
    rec.Line({1, 2}, {3, 4}, {PEN_DOT, 2, 0xFF});
    rec.Text({0, 0, 10, 10}, "ab", SCanvasFont{"x", 9}, 0, TEXT_RIGHT_VCENTER);
    ASSERT_EQ(rec.m_prims.size(), 2u);
    EXPECT_EQ(rec.m_prims[0].rop, ROP_MASKPEN);
    // A line is kept with its end point in the right and bottom of rc.
    EXPECT_EQ(rec.m_prims[0].rc.right, 3);
    EXPECT_EQ(rec.Of(SCanvasPrim::TEXT).at(0).text, "ab");
    EXPECT_EQ(rec.Metrics(SCanvasFont{"x", 9}).height, 12);
    // The measures are fixed numbers, so layout tests don't depend on installed fonts: at size 9
    // the letter counts 6 and the kanji 12.
    EXPECT_EQ(rec.TextWidth("a日", SCanvasFont{"x", 9}), 6 + 12);
}

}  // namespace
