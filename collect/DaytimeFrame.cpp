#include "collect/DaytimeFrame.h"

#include "app/WindowPlacer.h"
#include "platform/ui/IconArt.h"
#include "res/CommandIds.h"

#include <wx/display.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

namespace {

wxString U(const char* text) { return wxString::FromUTF8(text); }

// The window starts over the left 68 per cent of the work area, at its full height.
wxRect StartRect(wxWindow* pParent)
{
    const int display = wxDisplay::GetFromWindow(pParent);
    const wxRect work = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    return wxRect(work.GetLeft(), work.GetTop(), work.GetWidth() * 68 / 100, work.GetHeight());
}

}  // namespace

CDaytimeFrame::CDaytimeFrame(wxDocument* pDoc, wxView* pView, wxWindow* pParent)
    : wxDocChildFrame(pDoc, pView, wxDynamicCast(pParent, wxFrame), wxID_ANY, "Head Lines",
                      StartRect(pParent).GetPosition(), StartRect(pParent).GetSize())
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
        if (event.CanVeto() && m_fnMayClose && !m_fnMayClose()) {
            event.Veto();
            return;
        }
        event.Skip();
    });
    // It opens maximised; the placed rectangle is what it restores to.
    Maximize();
    CWindowPlacer::Attach(this, "Head", 0x200);
    SetMinSize(wxSize(320, 200));
}

void CDaytimeFrame::EnableCommands(bool bIdle)
{
    wxMenuBar* pBar = GetMenuBar();
    for (const int id : {cmd::ID_DAYTIME_END, cmd::ID_DAYTIME_START, cmd::ID_DAYTIME_SETTINGS}) pBar->Enable(id, bIdle);
    pBar->Enable(cmd::ID_DAYTIME_STOP, !bIdle);
    EnableCloseButton(bIdle);
}

void CDaytimeFrame::SetStatusText1(const std::string& text) { SetStatusText(wxString::FromUTF8(text), 0); }
