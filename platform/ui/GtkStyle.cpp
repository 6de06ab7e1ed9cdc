#include "platform/ui/GtkStyle.h"

#include <dlfcn.h>

namespace {

// Tool buttons: a 16 x 16 picture with a thin border and little padding.
const char* const kStyleSheet =
    "toolbar { padding: 0px 2px; }\n"
    "toolbar button { padding: 2px; min-width: 0px; min-height: 0px; }\n"
    "toolbar separator { margin: 0px 3px; }\n";

constexpr unsigned kPriorityApplication = 600; // GTK_STYLE_PROVIDER_PRIORITY_APPLICATION

template <typename F>
F Lookup(const char* pszName)
{
    return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, pszName));
}

} // namespace

bool CGtkStyle::ApplyCompactToolbars()
{
    static bool s_bApplied = false;
    if (s_bApplied)
        return true;
    const auto providerNew = Lookup<void* (*)()>("gtk_css_provider_new");
    const auto loadData = Lookup<int (*)(void*, const char*, long, void*)>("gtk_css_provider_load_from_data");
    const auto defaultScreen = Lookup<void* (*)()>("gdk_screen_get_default");
    const auto addProvider = Lookup<void (*)(void*, void*, unsigned)>("gtk_style_context_add_provider_for_screen");
    if (!providerNew || !loadData || !defaultScreen || !addProvider)
        return false;
    void* pScreen = defaultScreen();
    void* pProvider = providerNew();
    if (!pScreen || !pProvider || !loadData(pProvider, kStyleSheet, -1, nullptr))
        return false;
    addProvider(pScreen, pProvider, kPriorityApplication);
    s_bApplied = true;
    return true;
}
