/*
 * Restores a window's saved place and records it again when the window closes or hides. Attach
 * takes the current size as the minimum, lets CWindowPos work out the place from the profile and
 * the screen measures, then binds handlers that share one remembered normal rectangle. Those
 * handlers live as long as the window's bindings, so no separate object has to be kept.
 */
#include "app/WindowPlacer.h"

#include "app/model/WindowPos.h"
#include "app/model/ZembraxAppCore.h"
#include "platform/ProfileStore.h"
#include "platform/ui/ScreenMetrics.h"

#include <wx/toplevel.h>
#include <wx/utils.h>

#include <memory>

CWindowPos::SRect CWindowPlacer::ToRect(const wxRect& rc)
{
    // wxRect's right and bottom are the last pixels inside, SRect's lie one past them: left 0 and
    // width 100 give GetRight() 99 and right 100.
    return {rc.GetLeft(), rc.GetTop(), rc.GetRight() + 1, rc.GetBottom() + 1};
}

int CWindowPlacer::WPosOpt()
{
    const CZembraxAppCore* pCore = GetAppCore();
    // Without a core the options count as 0.
    return pCore ? pCore->m_settings.m_nWPosOpt : 0;
}

CWindowPos::SScreen CWindowPlacer::ScreenOf(wxTopLevelWindow* pWindow)
{
    CWindowPos::SScreen screen;
    screen.rcWork = ToRect(CScreenMetrics::WorkArea());
    const wxRect rcVirtual = CScreenMetrics::VirtualScreen();
    screen.nVirtualWidth = rcVirtual.GetWidth();
    screen.nVirtualHeight = rcVirtual.GetHeight();
    screen.nCaptionHeight = CScreenMetrics::CaptionHeight(pWindow);
    return screen;
}

void CWindowPlacer::Attach(wxTopLevelWindow* pWindow, const std::string& strKey, unsigned nMask)
{
    const wxSize szMin = pWindow->GetSize();
    // The toolkit keeps a drag above the minimum size itself.
    pWindow->SetMinSize(szMin);

    const CWindowPos::SScreen screen = ScreenOf(pWindow);
    const CProfileStore store;
    const CWindowPos::SPlace place = CWindowPos::LoadWindowPos(store, WPosOpt(), screen, szMin.GetWidth(),
                                                               szMin.GetHeight(), strKey, nMask);
    pWindow->SetSize(place.x, place.y, place.cx, place.cy);
    pWindow->Show();
    pWindow->Raise();

    // Shared by the handlers below, and read after placing so that it starts with the rectangle
    // the window really got.
    auto pNormal = std::make_shared<wxRect>(pWindow->GetRect());
    const auto follow = [pWindow, pNormal](wxEvent& event) {
        // Maximized and iconized sizes are left out, so the last normal rectangle survives them.
        if (!pWindow->IsMaximized() && !pWindow->IsIconized())
            *pNormal = pWindow->GetRect();
        event.Skip();
    };
    pWindow->Bind(wxEVT_MOVE, follow);
    pWindow->Bind(wxEVT_SIZE, follow);
    // A frame closes; a dialog that ends with OK or Cancel only hides (its end sends no
    // close event): either way is the moment to keep its place.
    const auto save = [pWindow, pNormal, strKey, nMask] {
        // The options and the Shift key are read at the moment of saving, not when the window was
        // attached.
        if (!CWindowPos::ShouldSavePos(WPosOpt(), nMask, wxGetKeyState(WXK_SHIFT)))
            return;
        const wxRect rc = pWindow->IsMaximized() || pWindow->IsIconized() ? *pNormal : pWindow->GetRect();
        CProfileStore store;
        CWindowPos::SaveWindowPos(store, strKey, ToRect(rc));
    };
    pWindow->Bind(wxEVT_CLOSE_WINDOW, [save](wxCloseEvent& event) {
        save();
        event.Skip();
    });
    pWindow->Bind(wxEVT_SHOW, [save](wxShowEvent& event) {
        if (!event.IsShown())
            save();
        event.Skip();
    });
}
