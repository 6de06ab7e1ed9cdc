#include "screen/ScreenCondBody.h"

#include "platform/ui/GtkStyle.h"

#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <climits>

CScreenCondBody::CScreenCondBody(wxWindow* pParent)
    : wxScrolledWindow(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL),
      m_room(INT_MAX, INT_MAX)
{
    // A step of the scroll bars' arrows: about a row of controls.
    SetScrollRate(FromDIP(10), FromDIP(10));
    // Bars that show only under the pointer would hide that some conditions lie out of view.
    CGtkStyle::KeepScrollBarsBeside(this);
}

void CScreenCondBody::SetRoom(const wxSize& room)
{
    m_room = room;
    InvalidateBestSize();
}

wxSize CScreenCondBody::Need() const { return GetSizer() ? GetSizer()->CalcMin() : wxSize(); }

wxSize CScreenCondBody::GetMinSize() const
{
    const wxSize need = Need();
    wxSize size = need;
    // A scroll bar takes room across the way it scrolls: conditions that scroll one way must not
    // be hidden under it the other way.
    if (size.x > m_room.x)
        size.y += wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this);
    if (size.y > m_room.y)
        size.x += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    if (need.x <= m_room.x && size.x > m_room.x)
        size.y += wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this);
    size.DecTo(m_room);
    return size;
}

void CScreenCondBody::OpenAtStart()
{
    Scroll(0, 0);
    if (wxWindow* pFirst = FirstInView(this))
        pFirst->SetFocus();
}

wxWindow* CScreenCondBody::FirstInView(wxWindow* pParent) const
{
    const wxRect view(GetClientSize());
    for (wxWindow* pChild : pParent->GetChildren()) {
        if (!pChild->IsShown() || !pChild->IsEnabled())
            continue;
        wxPoint at = pChild->GetPosition();
        for (wxWindow* pAbove = pChild->GetParent(); pAbove && pAbove != this; pAbove = pAbove->GetParent())
            at += pAbove->GetPosition();
        // Tab reaches a group of radio buttons at its chosen one.
        auto* pRadio = dynamic_cast<wxRadioButton*>(pChild);
        if (pChild->CanAcceptFocusFromKeyboard() && (!pRadio || pRadio->GetValue()) &&
            view.Contains(wxRect(at, pChild->GetSize())))
            return pChild;
        if (wxWindow* pInside = FirstInView(pChild))
            return pInside;
    }
    return nullptr;
}
