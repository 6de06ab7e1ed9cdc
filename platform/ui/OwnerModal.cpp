/*
 * Puts the dialog and its owner's top-level window in a window group of their own for the object's
 * lifetime; without a dialog handle both pointers stay null and the destructor does nothing.
 */
#include "platform/ui/OwnerModal.h"

#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

COwnerModal::COwnerModal(wxDialog* pDialog)
{
    wxWindow* pOwner = pDialog && pDialog->GetParent() ? wxGetTopLevelParent(pDialog->GetParent()) : nullptr;
    if (!pDialog || !pDialog->GetHandle())
        return;
    GtkWindowGroup* pGroup = gtk_window_group_new();
    m_pGroup = pGroup;
    gtk_window_group_add_window(pGroup, GTK_WINDOW(pDialog->GetHandle()));
    if (pOwner && pOwner->GetHandle()) {
        m_pOwner = pOwner->GetHandle();
        gtk_window_group_add_window(pGroup, GTK_WINDOW(pOwner->GetHandle()));
    }
}

COwnerModal::~COwnerModal()
{
    // No reference is held on the owner, so its window must outlive this object.
    if (m_pOwner)
        gtk_window_group_remove_window(GTK_WINDOW_GROUP(m_pGroup), GTK_WINDOW(m_pOwner));
    if (m_pGroup)
        g_object_unref(m_pGroup);
}
