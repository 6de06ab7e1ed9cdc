#include "platform/ui/WmFrame.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

bool CWmFrame::Rect(wxTopLevelWindow* pWindow, wxRect& rc)
{
    GtkWidget* pWidget = pWindow->GetHandle();
    GdkWindow* pGdk = pWidget ? gtk_widget_get_window(pWidget) : nullptr;
    if (!pGdk || !gdk_window_is_visible(pGdk))
        return false;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(pGdk, &frame);
    rc = wxRect(frame.x, frame.y, frame.width, frame.height);
    return true;
}
