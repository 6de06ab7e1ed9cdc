/*
 * Runs the output box as a modeless window that reports how the user wants to leave it instead of
 * closing. Create lays it out, places it and shows it; button, close box and Escape all end in
 * Post, which calls m_fnClosed later.
 */
#include "script/ui/DlgVBSOutput2.h"

#include <wx/button.h>

#include <algorithm>

CDlgVBSOutput2::CDlgVBSOutput2(wxWindow* pView) : CDlgVBSOutput(pView, IDC_TEXT_MODELESS), m_pParentWindow(pView)
{
    BuildControls(IDC_TEXT_MODELESS, true);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Post(1); }, wxID_OK);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close that cannot be refused goes on to the default handling, and the owner is not
        // told.
        if (!event.CanVeto()) {
            event.Skip();
            return;
        }
        event.Veto();
        Post(2);
    });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            Post(2);
        else
            event.Skip();
    });
}

bool CDlgVBSOutput2::Create(wxWindow* pParent)
{
    if (pParent)
        m_pParentWindow = pParent;
    InitOutput();
    PlaceOverParent();
    return Show();
}

int CDlgVBSOutput2::WidthLimit() const
{
    return m_pParentWindow ? m_pParentWindow->GetSize().x : CDlgVBSOutput::WidthLimit();
}

// Centred over the parent, never above or left of its corner.
void CDlgVBSOutput2::PlaceOverParent()
{
    if (!m_pParentWindow)
        return;
    const wxSize parent = m_pParentWindow->GetSize(), size = GetSize();
    const wxPoint corner = m_pParentWindow->GetScreenPosition();
    Move(corner.x + std::max((parent.x - size.x) / 2, 0), corner.y + std::max((parent.y - size.y) / 2, 0));
}

void CDlgVBSOutput2::Post(int nHow)
{
    // Deferred until the current event is done, because the owner may destroy this window inside
    // the callback.
    CallAfter([this, nHow] {
        if (m_fnClosed)
            m_fnClosed(nHow);
    });
}
