#include "platform/ui/GtkStyle.h"

#include <gtk/gtk.h>
#include <wx/window.h>

namespace {

// Tool buttons: a 16 x 16 picture with a thin border and little padding.
const char* const kStyleSheet =
    "toolbar { padding: 0px 2px; }\n"
    "toolbar button { padding: 2px; min-width: 0px; min-height: 0px; }\n"
    "toolbar separator { margin: 0px 3px; }\n";

} // namespace

bool CGtkStyle::ApplyCompactToolbars()
{
    static bool s_bApplied = false;
    if (s_bApplied)
        return true;
    GdkScreen* pScreen = gdk_screen_get_default();
    if (!pScreen)
        return false;
    GtkCssProvider* pProvider = gtk_css_provider_new();
    const bool bLoaded = gtk_css_provider_load_from_data(pProvider, kStyleSheet, -1, nullptr);
    if (bLoaded)
        gtk_style_context_add_provider_for_screen(pScreen, GTK_STYLE_PROVIDER(pProvider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(pProvider);   // the screen keeps its own reference
    s_bApplied = bLoaded;
    return bLoaded;
}

bool CGtkStyle::KeepScrollBarsBeside(wxWindow* pWindow)
{
    GtkWidget* pWidget = pWindow ? pWindow->GetHandle() : nullptr;   // the scrolled window around the drawing
    if (!pWidget || !GTK_IS_SCROLLED_WINDOW(pWidget))
        return false;
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(pWidget), FALSE);
    return true;
}
