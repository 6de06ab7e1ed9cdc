/*
 * Builds the headline window's frame and remembers its place. Move, size, maximise and iconise
 * events pass through FollowPlace to a queued ReadPlace, which updates the rectangles that the
 * destructor saves.
 */
#include "collect/DaytimeFrame.h"

#include "app/WindowPlacer.h"
#include "collect/model/DaytimePlacement.h"
#include "platform/ProfileStore.h"
#include "platform/ui/IconArt.h"
#include "platform/ui/WmFrame.h"
#include "res/CommandIds.h"

#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

namespace {

wxString U(const char* text) { return wxString::FromUTF8(text); }

}  // namespace

CDaytimeFrame::CDaytimeFrame(wxDocument* pDoc, wxView* pView, wxWindow* pParent)
    : wxDocChildFrame(pDoc, pView, wxDynamicCast(pParent, wxFrame), wxID_ANY, "Head Lines")
{
    auto* pMenu = new wxMenu;
    pMenu->Append(cmd::ID_DAYTIME_END, U("終了"));
    pMenu->Append(cmd::ID_DAYTIME_START, U("開始"));
    pMenu->Append(cmd::ID_DAYTIME_STOP, U("中断"));
    pMenu->Append(cmd::ID_DAYTIME_SETTINGS, U("設定"));
    auto* pBar = new wxMenuBar;
    pBar->Append(pMenu, U("ヘッドライン"));
    SetMenuBar(pBar);
    CreateStatusBar(2);
    CIconArt::SetSmallIcon(*this, CIconArt::ICON_HEADLINES);
    // Bound after the frame's own handler, so it is asked first.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close that cannot be vetoed goes through without asking m_fnMayClose. Skip hands the
        // event to the frame's own handler, which does the actual closing.
        if (event.CanVeto() && m_fnMayClose && !m_fnMayClose()) {
            event.Veto();
            return;
        }
        event.Skip();
    });
    const CWindowPos::SPlace place =
        CDaytimePlacement::StartPlace(CProfileStore(), CWindowPlacer::WPosOpt(), CWindowPlacer::ScreenOf(this));
    m_rcNormal = wxRect(place.x, place.y, place.cx, place.cy);
    // Both rectangles get a value here, so the destructor has a place to save even if ReadPlace
    // never ran.
    m_rcShown = m_rcNormal;
    SetSize(m_rcNormal);
    SetMinSize(wxSize(320, 200));
    // It opens maximised; the placed rectangle is what it restores to.
    Maximize();
    Bind(wxEVT_MOVE, &CDaytimeFrame::FollowPlace, this);
    Bind(wxEVT_SIZE, &CDaytimeFrame::FollowPlace, this);
    Bind(wxEVT_MAXIMIZE, &CDaytimeFrame::FollowPlace, this);
    Bind(wxEVT_ICONIZE, &CDaytimeFrame::FollowPlace, this);
}

CDaytimeFrame::~CDaytimeFrame()
{
    // However the frame goes (its close, 終了, the program's end) its place is kept.
    CProfileStore store;
    CDaytimePlacement::SavePos(store, CWindowPlacer::WPosOpt(), wxGetKeyState(WXK_SHIFT), m_bZoomed,
                               CWindowPlacer::ToRect(m_rcNormal), CWindowPlacer::ToRect(m_rcShown));
}

void CDaytimeFrame::FollowPlace(wxEvent& event)
{
    event.Skip();
    // A burst of events while dragging leads to one read. It is deferred so that the window's
    // state has settled when it is looked at.
    if (m_bReadQueued) return;
    m_bReadQueued = true;
    CallAfter(&CDaytimeFrame::ReadPlace);
}

void CDaytimeFrame::ReadPlace()
{
    // Cleared before the early return; left set, it would keep FollowPlace from queuing another
    // read.
    m_bReadQueued = false;
    wxRect rc;
    if (!IsShown() || !CWmFrame::Rect(this, rc)) return;
    // An iconised window counts as zoomed too, so m_rcNormal keeps the last rectangle of the plain
    // window.
    m_bZoomed = IsMaximized() || IsIconized();
    m_rcShown = rc;
    if (!m_bZoomed) m_rcNormal = m_rcShown;
}

void CDaytimeFrame::EnableCommands(bool bIdle)
{
    wxMenuBar* pBar = GetMenuBar();
    // While work is running only the stop command stays enabled, and the close button is off as
    // well, so the user has to stop before leaving.
    for (const int id : {cmd::ID_DAYTIME_END, cmd::ID_DAYTIME_START, cmd::ID_DAYTIME_SETTINGS}) pBar->Enable(id, bIdle);
    pBar->Enable(cmd::ID_DAYTIME_STOP, !bIdle);
    EnableCloseButton(bIdle);
}

void CDaytimeFrame::SetStatusText1(const std::string& text) { SetStatusText(wxString::FromUTF8(text), 0); }
