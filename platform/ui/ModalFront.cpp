#include "platform/ui/ModalFront.h"

#include <wx/eventfilter.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

namespace {

// True when pWindow is pAncestor or one of the windows it owns, at any depth.
bool IsOwnedBy(GtkWindow* pWindow, GtkWindow* pAncestor)
{
    for (GtkWindow* p = pWindow; p; p = gtk_window_get_transient_for(p))
        if (p == pAncestor)
            return true;
    return false;
}

// The modal window that holds pWindow back: the one that holds the modal grab of pWindow's
// window group, unless pWindow is that window or one it owns (a message box of the dialog).
GtkWindow* ModalHolding(GtkWindow* pWindow)
{
    GtkWidget* pGrab = gtk_window_group_get_current_grab(gtk_window_get_group(pWindow));
    GtkWidget* pTop = pGrab ? gtk_widget_get_toplevel(pGrab) : nullptr;
    if (!pTop || !GTK_IS_WINDOW(pTop))
        return nullptr;
    auto* pModal = GTK_WINDOW(pTop);
    if (!gtk_window_get_modal(pModal) || !gtk_widget_get_visible(pTop) || IsOwnedBy(pWindow, pModal))
        return nullptr;
    return pModal;
}

// True when the top-level window came after the modal window among the program's windows: made
// while the dialog was up, it is one the dialog's work opened, and it comes to the front as asked.
bool CameAfter(wxWindow* pWindow, GtkWindow* pModal)
{
    for (wxWindow* pTop : wxTopLevelWindows) {
        if (pTop == pWindow)
            return false;
        if (pTop->GetHandle() == GTK_WIDGET(pModal))
            return true;
    }
    return false;
}

class CModalFrontFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_ACTIVATE && static_cast<wxActivateEvent&>(event).GetActive())
            BringHolderToFront(dynamic_cast<wxTopLevelWindow*>(event.GetEventObject()));
        return Event_Skip;
    }

private:
    static void BringHolderToFront(wxTopLevelWindow* pWindow)
    {
        GtkWidget* pWidget = pWindow ? pWindow->GetHandle() : nullptr;
        if (!pWidget || !GTK_IS_WINDOW(pWidget))
            return;
        GtkWindow* pModal = ModalHolding(GTK_WINDOW(pWidget));
        if (pModal && !CameAfter(pWindow, pModal))
            gtk_window_present(pModal);
    }
};

} // namespace

void CModalFront::Install()
{
    static CModalFrontFilter* s_pFilter = nullptr;
    if (s_pFilter)
        return;
    s_pFilter = new CModalFrontFilter;
    wxEvtHandler::AddFilter(s_pFilter);
}
