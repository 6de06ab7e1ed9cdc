/*
 * Makes GTK work out the preferred sizes of a window's widgets ahead of need. The figures are
 * thrown away here; what stays is GTK's own cache of them. Measure does it in one go, MeasureSome
 * in slices of time, each call returning the index to pass to the next, or -1 at the end.
 */
#include "platform/ui/GtkSizes.h"

#include <wx/window.h>

#include <gtk/gtk.h>

#include <vector>

namespace {

// The widget's shown widgets, its own last: each after the widgets inside it.
void AddInnermostFirst(GtkWidget* pWidget, std::vector<GtkWidget*>& widgets)
{
    if (GTK_IS_CONTAINER(pWidget))
        gtk_container_forall(
            GTK_CONTAINER(pWidget),
            [](GtkWidget* pChild, gpointer pWidgets) {
                if (gtk_widget_get_visible(pChild))
                    AddInnermostFirst(pChild, *static_cast<std::vector<GtkWidget*>*>(pWidgets));
            },
            &widgets);
    widgets.push_back(pWidget);
}

}  // namespace

bool CGtkSizes::Measure(wxWindow* pWindow)
{
    GtkWidget* pWidget = pWindow->GetHandle();
    if (!pWidget)
        return false;
    GtkRequisition minimum{}, natural{};
    gtk_widget_get_preferred_size(pWidget, &minimum, &natural);
    return true;
}

int CGtkSizes::MeasureSome(wxWindow* pWindow, int nFrom, std::chrono::microseconds budget)
{
    GtkWidget* pTop = pWindow->GetHandle();
    if (!pTop)
        return -1;
    // The list is built anew on each call, so nFrom fits only while the same widgets stay shown.
    std::vector<GtkWidget*> widgets;
    AddInnermostFirst(pTop, widgets);
    const auto start = std::chrono::steady_clock::now();
    for (size_t n = size_t(nFrom); n < widgets.size();) {
        int minimum = 0, natural = 0;
        gtk_widget_get_preferred_width(widgets[n], &minimum, &natural);
        gtk_widget_get_preferred_height(widgets[n], &minimum, &natural);
        ++n;
        // Tested after a widget is measured, so even a zero budget moves on: of 5 widgets, nFrom 2
        // returns 3, and nFrom 4 returns -1.
        if (std::chrono::steady_clock::now() - start >= budget)
            return n < widgets.size() ? int(n) : -1;
    }
    return -1;
}
