// What a chart view shows on the virtual display, read back from the X server, and the colours
// a pixel probe compares: for tests that check drawing at the positions the layout computes.
#pragma once

#include "board/XDisplay.h"
#include "chart/ChartView2.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <cstdlib>
#include <ostream>
#include <string>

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

// The view's client area after its next paint has reached the screen.
inline wxImage ViewOnScreen(CChartView2* pView)
{
    pView->GetParent()->GetParent()->Raise();
    const int nPaints = pView->m_nPaints;
    pView->Refresh(false);
    for (int n = 0; n < 200 && pView->m_nPaints == nPaints; ++n)
        PumpEvents(10);
    PumpEvents(40);
    return ScreenImage(wxRect(pView->ClientToScreen(wxPoint(0, 0)), pView->GetClientSize()));
}

}  // namespace zbtest
