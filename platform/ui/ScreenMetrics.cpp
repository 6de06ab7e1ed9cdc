#include "platform/ui/ScreenMetrics.h"

#include <wx/display.h>
#include <wx/settings.h>
#include <wx/window.h>

wxRect CScreenMetrics::WorkArea()
{
    return wxDisplay(0u).GetClientArea();
}

wxRect CScreenMetrics::WorkAreaAt(const wxPoint& pt)
{
    const int nDisplay = wxDisplay::GetFromPoint(pt);
    return wxDisplay(nDisplay == wxNOT_FOUND ? 0u : static_cast<unsigned>(nDisplay)).GetClientArea();
}

wxRect CScreenMetrics::WorkAreaOf(const wxWindow* pWindow)
{
    const wxWindow* pShown = pWindow->IsShown() || !pWindow->GetParent() ? pWindow : pWindow->GetParent();
    const int nDisplay = wxDisplay::GetFromWindow(pShown);
    return wxDisplay(nDisplay == wxNOT_FOUND ? 0u : static_cast<unsigned>(nDisplay)).GetClientArea();
}

wxRect CScreenMetrics::VirtualScreen()
{
    wxRect rcAll;
    for (unsigned n = 0; n < wxDisplay::GetCount(); ++n)
        rcAll.Union(wxDisplay(n).GetGeometry());
    return rcAll;
}

int CScreenMetrics::CaptionHeight(wxWindow* pWindow)
{
    constexpr int kStandardCaption = 23;
    const int nCaption = wxSystemSettings::GetMetric(wxSYS_CAPTION_Y, pWindow);
    return nCaption > 0 ? nCaption : kStandardCaption;
}
