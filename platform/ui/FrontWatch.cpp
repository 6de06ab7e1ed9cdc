#include "platform/ui/FrontWatch.h"

#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <vector>

namespace {

class CFrontFilter : public wxEventFilter {
public:
    enum class EKind { Activated, Entered };

    void Add(wxWindow* pWindow, EKind kind, std::function<void()> fnOther)
    {
        m_watches.push_back({pWindow, kind, std::move(fnOther)});
    }

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_ACTIVATE && static_cast<wxActivateEvent&>(event).GetActive()) {
            if (auto* pActive = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject()))
                Tell(EKind::Activated, pActive);
        } else if (event.GetEventType() == wxEVT_ENTER_WINDOW) {
            // Popups (a tip, an open list) are no frames: they are not top-level windows.
            auto* pWindow = dynamic_cast<wxWindow*>(event.GetEventObject());
            if (auto* pTop = dynamic_cast<wxTopLevelWindow*>(pWindow ? wxGetTopLevelParent(pWindow) : nullptr))
                Tell(EKind::Entered, pTop);
        }
        return Event_Skip;
    }

private:
    struct SWatch {
        wxWeakRef<wxWindow> pWindow;
        EKind kind;
        std::function<void()> fnOther;
    };

    void Tell(EKind kind, wxWindow* pTop)
    {
        std::erase_if(m_watches, [](const SWatch& w) { return !w.pWindow; });
        // A watch may add others (a window made meanwhile): the ones there now are told.
        const std::vector<SWatch> watches = m_watches;
        for (const SWatch& w : watches)
            if (w.kind == kind && w.pWindow && wxGetTopLevelParent(w.pWindow) != pTop)
                w.fnOther();
    }

    std::vector<SWatch> m_watches;
};

} // namespace

namespace {

CFrontFilter& Filter()
{
    // It stays for the program's life: the toolkit checks at the end that a filter destroyed
    // was removed first.
    static CFrontFilter* s_pFilter = nullptr;
    if (!s_pFilter) {
        s_pFilter = new CFrontFilter;
        wxEvtHandler::AddFilter(s_pFilter);
    }
    return *s_pFilter;
}

} // namespace

void CFrontWatch::Watch(wxWindow* pWindow, std::function<void()> fnOther)
{
    Filter().Add(pWindow, CFrontFilter::EKind::Activated, std::move(fnOther));
}

void CFrontWatch::WatchPointer(wxWindow* pWindow, std::function<void()> fnEntered)
{
    Filter().Add(pWindow, CFrontFilter::EKind::Entered, std::move(fnEntered));
}
