// What a tile shows, worked out without drawing: texts by item kind and change basis, the
// cut of long codes and names, colours of the change classes and of live ticks, the candle.
#include "board/model/TileFace.h"
#include "db/DownData.h"

#include <gtest/gtest.h>

namespace {

// The values fit together: the change of 34.5 puts the previous close at 1200, equal to the open,
// and 34.5 / 1200 is the rate of 2.875 %. Change one and the expected texts and colours below
// change too.
CDownData Entry()
{
    CDownData e;
    e.m_code = "7203";
    e.m_name = "トヨタ自動車";
    e.m_strDateTime = "2020/03/05 15:00";
    e.m_valend = 1234.5;
    e.m_valstart = 1200;
    e.m_valhight = 1250;
    e.m_vallow = 1190;
    e.m_sell = 12345678;
    e.m_diff = 34.5;
    e.m_ratio = 2.875;
    e.m_bStatus = true;
    return e;
}

// Colours that tell the change back: 1000 + the rate in hundredths.
SBordLook Look()
{
    SBordLook look;
    look.crBack = 0xC0C0C0;
    look.nTextPoint = 9;
    look.nVolumePoint = 8;
    look.nPricePoint = 7;
    // The cast drops the fraction: 2.875 gives 287.5 and so 100000 + 287. A colour in the tests
    // can thus be read back as a rate.
    look.changeColor = [](double d) { return static_cast<BordColour>(100000 + static_cast<int>(d * 100)); };
    return look;
}

} // namespace

TEST(TileFace, ItemTextsByKindAndBasis)
{
    const CDownData e = Entry();
    // Basis 1 measures from the open, 2 from the low, 3 from the high. For the low: 1234.5 - 1190
    // = 44.5, and 44.5 / 1190 = +3.74 %; for the high: -15.5 / 1250 = -1.24 %. Basis 7 gives the
    // same as 0, and an unknown kind is shown as its number in brackets.
    struct Case { int kind, basis; const char* text; };
    const Case cases[] = {
        {0, 0, "7203"}, {1, 0, "トヨタ自"}, {2, 0, "1,200"}, {3, 0, "1,234.5"}, {4, 0, "1,250"},
        {5, 0, "1,190"}, {6, 0, "12,345,678"}, {7, 0, "34.5"}, {8, 0, "+2.88"},
        {7, 1, "34.5"}, {7, 2, "44.5"}, {7, 3, "-15.5"},
        {8, 1, "+2.88"}, {8, 2, "+3.74"}, {8, 3, "-1.24"},
        {8, 7, "+2.88"}, {9, 0, "[9]"}, {-1, 0, "[-1]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTileFace::FormatTileItem(e, c.kind, c.basis), c.text) << c.kind << "/" << c.basis;

    CDownData noOpen = e;
    // An open of 0 cannot be divided by: the text becomes "N/A" and the rate 0.0.
    noOpen.m_valstart = 0;
    EXPECT_EQ(CTileFace::FormatTileItem(noOpen, 8, 1), "N/A");
    EXPECT_EQ(CTileFace::ChangePercent(noOpen, 1), 0.0);
}

TEST(TileFace, LongCodesAndNamesAreCutAtCharacterBoundariesByWidth)
{
    // Width counts 1 for a half-width and 2 for a full-width character, and one that would cross
    // the limit is left out whole: "株A株B" at 4 stops at 3, since the next character would make 5.
    // A half-width voicing mark counts as a character of its own.
    struct Case { const char* text; int width; const char* cut; };
    const Case cases[] = {
        {"1234567", 6, "123456"}, {"トヨタ自動車", 8, "トヨタ自"}, {"ｿﾆｰｸﾞﾙｰﾌﾟ株式", 8, "ｿﾆｰｸﾞﾙｰﾌ"},
        {"AＢCDEFG", 6, "AＢCDE"}, {"株A株B", 4, "株A"}, {"株株株株株", 7, "株株株"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTileFace::CutToWidth(c.text, c.width), c.cut) << c.text;
}

TEST(TileFace, FaceOfAFilledTile)
{
    const SBordLook look = Look();
    const STileFace face = CTileFace::Make(Entry(), 12, look);
    EXPECT_TRUE(face.bFilled);
    EXPECT_EQ(face.crBack, 0xC0C0C0u);
    EXPECT_EQ(face.crText, 100000u + 287);
    EXPECT_EQ(face.lines[0].strText, "7203");
    EXPECT_EQ(face.lines[1].strText, "トヨタ自");
    EXPECT_EQ(face.lines[2].strText, "34.5");
    EXPECT_EQ(face.lines[3].strText, "+2.88");
    EXPECT_EQ(face.lines[1].eAlign, STileLine::ALIGN_VCENTER);
    EXPECT_EQ(face.lines[3].eAlign, STileLine::ALIGN_BOTTOM);
    EXPECT_EQ(face.lines[0].nPoint, 9);
    // The candle takes the colour of the day's body: (1234.5 - 1200) / 1200 = +2.875 %.
    ASSERT_TRUE(face.candle.bShown);
    EXPECT_EQ(face.crCandle, 100000u + 287);
    EXPECT_FALSE(face.bSelected);

    SBordLook prices = look;
    prices.nItems = {3, 6, 2};
    const STileFace p = CTileFace::Make(Entry(), 12, prices);
    EXPECT_EQ(p.lines[1].nPoint, 7);
    EXPECT_EQ(p.lines[2].nPoint, 8);
    EXPECT_EQ(p.lines[2].strText, "12,345,678");
}

TEST(TileFace, BasisColoursIntradayTimeLiveTicksAndSelection)
{
    SBordLook look = Look();
    look.nBasis = 3;  // the day's high
    // The expected rate is worked out with the same expression order, because the colour truncates
    // and a rounding difference could shift it by one.
    EXPECT_EQ(CTileFace::Make(Entry(), 0, look).crText, look.changeColor((1234.5 - 1250) / 1250 * 100));

    look.nBasis = 0;
    look.bIntraday = true;
    EXPECT_EQ(CTileFace::Make(Entry(), 0, look).lines[0].strText, "15:00");

    look.bIntraday = false;
    look.bLive = true;
    CDownData up = Entry();
    up.m_nTick = 1;
    const STileFace upFace = CTileFace::Make(up, 0, look);
    EXPECT_EQ(upFace.crBack, CTileFace::kTickUp);
    // On a live tick the text is black instead of the colour of the change.
    EXPECT_EQ(upFace.crText, 0u);
    up.m_nTick = -1;
    EXPECT_EQ(CTileFace::Make(up, 0, look).crBack, CTileFace::kTickDown);
    up.m_nTick = 0;
    // Live mode alone does not change the background; a tick of 0 leaves the normal one.
    EXPECT_EQ(CTileFace::Make(up, 0, look).crBack, 0xC0C0C0u);

    CDownData selected = Entry();
    selected.m_bSelected = true;
    EXPECT_TRUE(CTileFace::Make(selected, 0, Look()).bSelected);
    // An empty entry shows only its background, selected or not.
    CDownData empty;
    empty.m_bSelected = true;
    const STileFace emptyFace = CTileFace::Make(empty, 0, Look());
    EXPECT_FALSE(emptyFace.bFilled);
    EXPECT_FALSE(emptyFace.bSelected);
    EXPECT_FALSE(emptyFace.candle.bShown);

    CDownData flat = Entry();
    // With high equal to low there is no range to draw, so the candle is left out although the
    // open still differs from the close.
    flat.m_valhight = flat.m_vallow = flat.m_valend;
    EXPECT_FALSE(CTileFace::Make(flat, 0, Look()).candle.bShown);
}
