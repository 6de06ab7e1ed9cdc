#include "platform/ui/GtkSizes.h"

#include <wx/window.h>

#include <gtk/gtk.h>

bool CGtkSizes::Measure(wxWindow* pWindow)
{
    GtkWidget* pWidget = pWindow->GetHandle();
    if (!pWidget)
        return false;
    GtkRequisition minimum{}, natural{};
    gtk_widget_get_preferred_size(pWidget, &minimum, &natural);
    return true;
}
