#include "platform/ui/FloatingFrame.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

void CFloatingFrame::ShowActive(wxTopLevelWindow* pFrame)
{
    // Before the window is mapped: the window manager decides on its focus as it maps it.
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(pFrame->GetHandle()), FALSE);
    pFrame->Show();
}
