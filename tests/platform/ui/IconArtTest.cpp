// The window icons: each icon number the windows ask for has a picture of its own, drawn at
// every size asked for; other numbers have none.
#include "platform/ui/IconArt.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cstring>

namespace {

// Both loops over icon numbers run on this list alone: a number added to CIconArt is tested only
// once it is added here too.
const int kIcons[] = {
    CIconArt::ICON_PROGRAM,         CIconArt::ICON_TRADE_HISTORY,       CIconArt::ICON_HEADLINES,
    CIconArt::ICON_MEMO_SEARCH,     CIconArt::ICON_SCREENING,           CIconArt::ICON_SCREENING_RATE,
    CIconArt::ICON_SCREENING_TECHNICAL, CIconArt::ICON_SCREENING_TREND, CIconArt::ICON_CHART,
    CIconArt::ICON_CHART_MEMO,
};

wxImage ImageOf(const wxIcon& icon)
{
    // A wxIcon gives no access to its pixels, so it goes through a bitmap to an image.
    wxBitmap bitmap;
    bitmap.CopyFromIcon(icon);
    wxImage image = bitmap.ConvertToImage();
    // GetAlpha() is null for an image without alpha, and Covered() and SamePicture() read through
    // it unchecked.
    if (!image.HasAlpha()) image.InitAlpha();
    return image;
}

// The share of the picture's pixels that are not fully transparent.
double Covered(const wxImage& image)
{
    const int pixels = image.GetWidth() * image.GetHeight();
    int covered = 0;
    // At 16x16 there are 256 pixels, so the 0.3 asked for below needs at least 77 that are not
    // fully transparent.
    for (int i = 0; i < pixels; ++i) covered += image.GetAlpha()[i] != 0;
    return double(covered) / pixels;
}

bool SamePicture(const wxImage& a, const wxImage& b)
{
    const size_t pixels = size_t(a.GetWidth()) * a.GetHeight();
    // The sizes are compared first: the byte counts come from `a` alone, and memcmp would read
    // past the end of a smaller `b`. Colours take three bytes a pixel, alpha one.
    return a.GetSize() == b.GetSize() && std::memcmp(a.GetData(), b.GetData(), pixels * 3) == 0 &&
           std::memcmp(a.GetAlpha(), b.GetAlpha(), pixels) == 0;
}

}  // namespace

TEST(IconArt, EveryIconNumberHasAPictureAtEverySizeAskedFor)
{
    for (const int nIcon : kIcons) {
        // 20x16 checks that an icon that is not square keeps both sides as asked.
        for (const wxSize size : {wxSize(16, 16), wxSize(24, 24), wxSize(32, 32), wxSize(48, 48), wxSize(20, 16)}) {
            const wxIcon icon = CIconArt::Icon(nIcon, size);
            ASSERT_TRUE(icon.IsOk()) << nIcon << " at " << size.x << "x" << size.y;
            EXPECT_EQ(icon.GetWidth(), size.x) << nIcon;
            EXPECT_EQ(icon.GetHeight(), size.y) << nIcon;
            EXPECT_GT(Covered(ImageOf(icon)), 0.3) << nIcon << " at " << size.x << "x" << size.y;
        }
        const wxIconBundle bundle = CIconArt::Bundle(nIcon);
        // With FALLBACK_NONE the bundle hands out no other size for a missing one, so 16, 32 and
        // 48 must each be in it.
        ASSERT_EQ(bundle.GetIconCount(), 3u) << nIcon;
        for (const int nSize : {16, 32, 48})
            EXPECT_EQ(bundle.GetIcon(nSize, wxIconBundle::FALLBACK_NONE).GetWidth(), nSize) << nIcon;
        EXPECT_TRUE(CIconArt::Picture(nIcon).IsOk()) << nIcon;
        EXPECT_EQ(CIconArt::Picture(nIcon).GetDefaultSize(), wxSize(32, 32)) << nIcon;
    }
}

TEST(IconArt, NoTwoIconNumbersShareAPicture)
{
    for (const int nFirst : kIcons) {
        for (const int nSecond : kIcons) {
            // Takes each pair once and no icon against itself. Two constants of equal value would
            // be skipped as well, not reported.
            if (nFirst >= nSecond) continue;
            EXPECT_FALSE(SamePicture(ImageOf(CIconArt::Icon(nFirst, wxSize(16, 16))),
                                     ImageOf(CIconArt::Icon(nSecond, wxSize(16, 16)))))
                << nFirst << " and " << nSecond;
        }
    }
}

TEST(IconArt, OtherNumbersAndEmptySizesGiveNoIcon)
{
    for (const int nIcon : {0, -1, 100, 228, 232, 251})
        EXPECT_FALSE(CIconArt::Icon(nIcon, wxSize(16, 16)).IsOk()) << nIcon;
    EXPECT_TRUE(CIconArt::Bundle(232).IsEmpty());
    EXPECT_FALSE(CIconArt::Picture(232).IsOk());
    // A known number is not enough: with a width of 0 the icon is invalid too, so callers have to
    // check IsOk().
    EXPECT_FALSE(CIconArt::Icon(CIconArt::ICON_CHART, wxSize(0, 16)).IsOk());
}

TEST(IconArt, AWindowGetsTheIconAtTheSmallIconSize)
{
    const wxSize small = CIconArt::SmallSize();
    EXPECT_GT(small.x, 0);
    EXPECT_GT(small.y, 0);
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "icon");
    CIconArt::SetSmallIcon(*pFrame, CIconArt::ICON_HEADLINES);
    // GetIcon() looks for the toolkit's normal icon size; the window holds just the small one.
    ASSERT_EQ(pFrame->GetIcons().GetIconCount(), 1u);
    // Looked up by the exact size, so an icon set at another size fails here instead of being
    // handed back in its place.
    const wxIcon icon = pFrame->GetIcons().GetIcon(small, wxIconBundle::FALLBACK_NONE);
    ASSERT_TRUE(icon.IsOk());
    EXPECT_TRUE(SamePicture(ImageOf(icon), ImageOf(CIconArt::Icon(CIconArt::ICON_HEADLINES, small))));
    pFrame->Destroy();
}
