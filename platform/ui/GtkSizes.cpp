#include "platform/ui/GtkSizes.h"

#include <wx/window.h>

#include <dlfcn.h>

bool CGtkSizes::Measure(wxWindow* pWindow)
{
    // Looked up by name, as the program needs no GTK development files.
    struct SRequisition {
        int width, height;
    };
    using PreferredSizeFn = void (*)(void* pWidget, SRequisition* pMinimum, SRequisition* pNatural);
    static const auto preferredSize =
        reinterpret_cast<PreferredSizeFn>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_size"));
    void* pWidget = pWindow->GetHandle();
    if (!preferredSize || !pWidget)
        return false;
    SRequisition minimum{}, natural{};
    preferredSize(pWidget, &minimum, &natural);
    return true;
}
