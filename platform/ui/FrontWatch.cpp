#include "platform/ui/FrontWatch.h"

#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <vector>

namespace {

class CFrontFilter : public wxEventFilter {
public:
    void Add(wxWindow* pWindow, std::function<void()> fnOther)
    {
        m_watches.push_back({pWindow, std::move(fnOther)});
    }

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_ACTIVATE && static_cast<wxActivateEvent&>(event).GetActive())
            if (auto* pActive = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject()))
                Tell(pActive);
        return Event_Skip;
    }

private:
    struct SWatch {
        wxWeakRef<wxWindow> pWindow;
        std::function<void()> fnOther;
    };

    void Tell(wxWindow* pActive)
    {
        std::erase_if(m_watches, [](const SWatch& w) { return !w.pWindow; });
        // A watch may add others (a window made meanwhile): the ones there now are told.
        const std::vector<SWatch> watches = m_watches;
        for (const SWatch& w : watches)
            if (w.pWindow && wxGetTopLevelParent(w.pWindow) != pActive)
                w.fnOther();
    }

    std::vector<SWatch> m_watches;
};

} // namespace

void CFrontWatch::Watch(wxWindow* pWindow, std::function<void()> fnOther)
{
    // It stays for the program's life: the toolkit checks at the end that a filter destroyed
    // was removed first.
    static CFrontFilter* s_pFilter = nullptr;
    if (!s_pFilter) {
        s_pFilter = new CFrontFilter;
        wxEvtHandler::AddFilter(s_pFilter);
    }
    s_pFilter->Add(pWindow, std::move(fnOther));
}
