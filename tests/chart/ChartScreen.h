// What a chart view shows on the virtual display, read back from the X server, and the colours
// a pixel probe compares: for tests that check drawing at the positions the layout computes.
#pragma once

#include "board/XDisplay.h"
#include "chart/ChartView2.h"
#include "platform/ui/TipWindow.h"
#include "support/StateWait.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

inline std::ostream& operator<<(std::ostream& os, const CChartMouse::SPoint& pt)
{
    return os << "(" << pt.x << ", " << pt.y << ")";
}

namespace zbtest {

struct SRgb {
    int r, g, b;
    bool operator==(const SRgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const SRgb& c)
{
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// A COLORREF (0x00BBGGRR) as the screen shows it.
inline SRgb FromColorRef(unsigned cr)
{
    return {static_cast<int>(cr & 0xFF), static_cast<int>((cr >> 8) & 0xFF), static_cast<int>((cr >> 16) & 0xFF)};
}

inline SRgb At(const wxImage& img, long long x, long long y)
{
    return {img.GetRed(int(x), int(y)), img.GetGreen(int(x), int(y)), img.GetBlue(int(x), int(y))};
}

inline void PumpEvents(int nMs)
{
    for (int n = 0; n < nMs / 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
}

// Real input through the X server, as the user's mouse and keys give it.
inline bool XDo(const std::string& strArgs)
{
    return std::system(("xdotool " + strArgs).c_str()) == 0;
}

inline bool PointerTo(const wxWindow* pWindow, const wxPoint& ptClient)
{
    const wxPoint s = pWindow->ClientToScreen(ptClient);
    return XDo("mousemove " + std::to_string(s.x) + " " + std::to_string(s.y));
}

// Lets events run until pred holds or nMs have passed; whether it holds.
template <class Pred>
bool WaitFor(Pred pred, int nMs = kStateWaitMs)
{
    const auto start = std::chrono::steady_clock::now();
    while (!pred() && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(nMs))
        PumpEvents(10);
    return pred();
}

// A step of the user's input that the test cannot go on without: its failure fails the test.
inline void XStep(const std::string& strArgs)
{
    ASSERT_TRUE(XDo(strArgs)) << strArgs;
}

inline void PointerAt(const wxPoint& ptScreen)
{
    XStep("mousemove " + std::to_string(ptScreen.x) + " " + std::to_string(ptScreen.y));
}

// A left click inside the rectangle (screen coordinates), near its left edge.
inline void ClickAt(const wxRect& rc)
{
    PointerAt(wxPoint(rc.x + 20, rc.y + rc.height / 2));
    XStep("click 1");
}

// How the pixels the X server shows of a view differ from the picture the view drew.
struct SOffPicture {
    int nCount = 0;
    wxPoint ptFirst;
};

inline std::ostream& operator<<(std::ostream& os, const SOffPicture& off)
{
    return os << off.nCount << " pixels differ from the picture, the first at (" << off.ptFirst.x << ","
              << off.ptFirst.y << ")";
}

// Compares the view's client area as read back from the server with the picture, leaving out
// a rectangle (client coordinates) that another window covers and the toolkit's own marks over
// the view's edges: its scroll bar along the bottom and the glow at the left or right edge
// after a scroll to an end of the strip.
inline SOffPicture OffPicture(const CPixelCanvas& picture, const wxImage& screen, const wxRect& rcCovered = wxRect())
{
    constexpr int kSideGlow = 64, kBottomBar = 8;
    SOffPicture off;
    const int w = std::min(picture.Width(), screen.GetWidth());
    const int h = std::min(picture.Height(), screen.GetHeight());
    const unsigned char* rgb = screen.GetData();
    for (int y = 0; y < h - kBottomBar; ++y) {
        for (int x = kSideGlow; x < w - kSideGlow; ++x) {
            if (rcCovered.Contains(x, y))
                continue;
            const std::uint32_t px = picture.Pixels()[size_t(y) * size_t(picture.Width()) + size_t(x)];
            const unsigned char* p = rgb + 3 * (size_t(y) * size_t(screen.GetWidth()) + size_t(x));
            if (p[0] == ((px >> 16) & 0xFF) && p[1] == ((px >> 8) & 0xFF) && p[2] == (px & 0xFF))
                continue;
            if (off.nCount++ == 0)
                off.ptFirst = wxPoint(x, y);
        }
    }
    return off;
}

// Where the view's tooltip covers it (client coordinates); empty while no tooltip shows.
inline wxRect TipRect(CChartView2* pView)
{
    const CTipWindow* pTip = pView->GetTip();
    if (!pTip || !pTip->IsShown())
        return wxRect();
    return wxRect(pView->ScreenToClient(pTip->GetScreenPosition()), pTip->GetSize());
}

// The view's client area after its next paint has reached the screen.
inline wxImage ViewOnScreen(CChartView2* pView)
{
    pView->GetParent()->GetParent()->Raise();
    const int nPaints = pView->m_nPaints;
    pView->Refresh(false);
    WaitFor([&] { return pView->m_nPaints != nPaints; });
    PumpEvents(40);
    return ScreenImage(wxRect(pView->ClientToScreen(wxPoint(0, 0)), pView->GetClientSize()));
}

// Where the chart's cross and tooltip stand against where the pointer is: nothing is drawn for a
// pointer off the view, else both stand at its place.
inline void ExpectCrossAndTipAtThePointer(CChartView2& view)
{
    const wxPoint ptPointer = view.ScreenToClient(wxGetMousePosition());
    const bool bOver = wxRect(view.GetClientSize()).Contains(ptPointer);
    const CChartMouse::SPoint cross = view.Mouse().m_ptCross;
    if (!(cross == CChartMouse::SPoint{})) {
        EXPECT_EQ(cross, (CChartMouse::SPoint{ptPointer.x, ptPointer.y})) << "a cross away from the pointer";
    }
    EXPECT_TRUE(bOver || cross == CChartMouse::SPoint{}) << "a cross with the pointer off the view";
    const CTipWindow* pTip = view.GetTip();
    if (pTip->IsShown()) {
        EXPECT_TRUE(bOver) << "a tooltip with the pointer off the view";
        // Its nearest point: it stands on either side of the pointer, by the screen's edges.
        const wxRect rcTip(view.ScreenToClient(pTip->GetScreenPosition()), pTip->GetSize());
        const int dx = std::max({rcTip.x - ptPointer.x, ptPointer.x - rcTip.GetRight(), 0});
        const int dy = std::max({rcTip.y - ptPointer.y, ptPointer.y - rcTip.GetBottom(), 0});
        EXPECT_LT(dx, 40) << "a tooltip away from the pointer";
        EXPECT_LT(dy, 40) << "a tooltip away from the pointer";
    }
}

}  // namespace zbtest
