/*
 * Collects clearing functions and runs them, in the order they were registered, when the toolkit
 * shuts its modules down.
 */
#include "platform/ui/ToolkitCache.h"

#include <wx/module.h>

#include <vector>

namespace {

std::vector<std::function<void()>>& Clears()
{
    // Built on first use, so registering works whatever the order of static initialisation.
    static std::vector<std::function<void()>> s_clears;
    return s_clears;
}

class CToolkitCacheModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override
    {
        for (const std::function<void()>& clear : Clears())
            clear();
    }

private:
    wxDECLARE_DYNAMIC_CLASS(CToolkitCacheModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(CToolkitCacheModule, wxModule);

}  // namespace

void CToolkitCache::OnShutdown(std::function<void()> clear)
{
    Clears().push_back(std::move(clear));
}
