#include "platform/ui/DialogEscape.h"

#include <wx/button.h>
#include <wx/combo.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>

#include <gtk/gtk.h>

namespace {

constexpr const char* kHooked = "zb-dialog-escape";

bool IsEscape(const wxEvent& event)
{
    if (event.GetEventType() != wxEVT_CHAR_HOOK)
        return false;
    const auto& key = static_cast<const wxKeyEvent&>(event);
    return key.GetKeyCode() == WXK_ESCAPE && !key.HasAnyModifiers();
}

// The dialog whose window holds the key's target; none for other top-level windows (a
// drop-down's or a calendar's popup, a frame).
wxDialog* DialogOf(const wxEvent& event)
{
    auto* pWindow = dynamic_cast<wxWindow*>(event.GetEventObject());
    return pWindow ? dynamic_cast<wxDialog*>(wxGetTopLevelParent(pWindow)) : nullptr;
}

// The open list of the dialog's control that holds the key's target. With its list open, the
// control's key goes to its field or to the list itself, whose window is the control's child:
// from either, unanswered, it travels on to the dialog, which would take it as its cancel.
wxComboCtrl* OpenListAt(wxWindow* pTarget)
{
    for (wxWindow* pWindow = pTarget; pWindow && !dynamic_cast<wxDialog*>(pWindow); pWindow = pWindow->GetParent()) {
        auto* pCombo = dynamic_cast<wxComboCtrl*>(pWindow);
        if (pCombo && !pCombo->IsPopupWindowState(wxComboCtrl::Hidden) &&
            dynamic_cast<wxDialog*>(wxGetTopLevelParent(pCombo)))
            return pCombo;
    }
    return nullptr;
}

// The dialog's cancel: its escape button's click, or, where it has no such button, the cancel
// command, which ends the dialog. A disabled escape button means the dialog cannot end now.
void Cancel(wxDialog& dlg)
{
    const int nEscape = dlg.GetEscapeId();
    if (nEscape == wxID_NONE || !dlg.IsEnabled())
        return;
    int nId = nEscape == wxID_ANY ? wxID_CANCEL : nEscape;
    wxWindow* pButton = dlg.FindWindow(nId);
    if (!pButton && nEscape == wxID_ANY && dlg.FindWindow(dlg.GetAffirmativeId())) {
        nId = dlg.GetAffirmativeId();
        pButton = dlg.FindWindow(nId);
    }
    if (pButton && !pButton->IsEnabled())
        return;
    wxWindow* pTarget = pButton ? pButton : &dlg;
    wxCommandEvent click(wxEVT_BUTTON, nId);
    click.SetEventObject(pTarget);
    pTarget->GetEventHandler()->ProcessEvent(click);
}

// A key pressed while no control of the dialog can take it (none has the focus, or the one that
// has it is disabled or hidden) goes to the dialog's window alone, where the toolkit does not
// look for it: Escape is handed to the dialog as if a control had it. The window's first event
// signal sees the key before the toolkit's own handling of the window's keys swallows it.
gboolean OnWindowEvent(GtkWidget* pWidget, GdkEvent* pEvent, gpointer pData)
{
    if (pEvent->type != GDK_KEY_PRESS || pEvent->key.keyval != GDK_KEY_Escape ||
        (pEvent->key.state & gtk_accelerator_get_default_mod_mask()) != 0)
        return FALSE;
    GtkWidget* pFocus = gtk_window_get_focus(GTK_WINDOW(pWidget));
    if (pFocus && gtk_widget_is_sensitive(pFocus) && gtk_widget_get_mapped(pFocus))
        return FALSE;
    auto* pDlg = static_cast<wxDialog*>(pData);
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(pDlg);
    pDlg->GetEventHandler()->ProcessEvent(key);
    return TRUE;
}

class CEscapeFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_SHOW)
            Hook(dynamic_cast<wxDialog*>(event.GetEventObject()));
        if (m_bOffering || !IsEscape(event))
            return Event_Skip;
        auto* pTarget = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (wxComboCtrl* pList = OpenListAt(pTarget)) {
            pList->HidePopup(true);
            return Event_Processed;
        }
        wxDialog* pDlg = DialogOf(event);
        if (!pDlg)
            return Event_Skip;
        // The dialog and its controls answer first; what none of them took is the cancel.
        auto& key = static_cast<wxKeyEvent&>(event);
        wxKeyEvent offer(key);
        m_bOffering = true;
        const bool bTaken = pTarget->GetEventHandler()->ProcessEvent(offer);
        m_bOffering = false;
        if (!bTaken)
            Cancel(*pDlg);
        return Event_Processed;
    }

private:
    static void Hook(wxDialog* pDlg)
    {
        GtkWidget* pWidget = pDlg ? pDlg->GetHandle() : nullptr;
        if (!pWidget || g_object_get_data(G_OBJECT(pWidget), kHooked))
            return;
        g_object_set_data(G_OBJECT(pWidget), kHooked, pDlg);
        g_signal_connect(pWidget, "event", G_CALLBACK(OnWindowEvent), pDlg);
    }

    bool m_bOffering = false;
};

} // namespace

void CDialogEscape::Install()
{
    // It stays for the program's life: the toolkit checks at the end that a filter destroyed
    // was removed first, and the last dialogs may close after the application object went.
    static CEscapeFilter* pFilter = nullptr;
    if (!pFilter) {
        pFilter = new CEscapeFilter;
        wxEvtHandler::AddFilter(pFilter);
    }
}
