#include "screen/ScreenCondBody.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include <gtk/gtk.h>

#include <climits>

CScreenCondBody::CScreenCondBody(wxWindow* pParent)
    : wxScrolledWindow(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL),
      m_room(INT_MAX, INT_MAX)
{
    // A step of the scroll bars' arrows: about a row of controls.
    SetScrollRate(FromDIP(10), FromDIP(10));
    // Bars that show only under the pointer would hide that some conditions lie out of view.
    if (GtkWidget* pWidget = GetHandle(); pWidget && GTK_IS_SCROLLED_WINDOW(pWidget))
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(pWidget), FALSE);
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
