/*
 * Runs a dialog in its own event loop, with m_pLoop serving both as the modal flag and as the way
 * for EndModal to stop that loop.
 */
#include "platform/ui/OwnerModalDialog.h"

#include "platform/ui/OwnerModal.h"

#include <wx/evtloop.h>
#include <wx/modalhook.h>

#include <gtk/gtk.h>

int COwnerModalDialog::ShowModal()
{
    wxCHECK_MSG(!IsModal(), GetReturnCode(), "the dialog is shown modally already");
    // A hook (a test's answering user) may answer for the dialog, as for any modal dialog.
    const int nHooked = wxModalDialogHook::CallEnter(this);
    if (nHooked != wxID_NONE)
        return nHooked;
    if (wxWindow* pCapture = wxWindow::GetCapture())
        pCapture->ReleaseMouse();
    // The group must be in place before the dialog is shown modal, because GTK's grab applies to
    // the window's group at that moment.
    COwnerModal modality(this);
    SetGtkModal(true);
    Show();
    wxGUIEventLoop loop;
    m_pLoop = &loop;
    loop.Run();
    SetGtkModal(false);
    wxModalDialogHook::CallExit(this);
    return GetReturnCode();
}

void COwnerModalDialog::EndModal(int nReturnCode)
{
    wxGUIEventLoop* pLoop = m_pLoop;
    // A second call, or one outside ShowModal, finds no loop and leaves the return code alone.
    if (!pLoop)
        return;
    m_pLoop = nullptr;   // Hide() asks IsModal()
    SetReturnCode(nReturnCode);
    Hide();
    pLoop->Exit(nReturnCode);
}

bool COwnerModalDialog::IsModal() const
{
    return m_pLoop != nullptr;
}

void COwnerModalDialog::SetGtkModal(bool bModal)
{
    if (GetHandle())
        gtk_window_set_modal(GTK_WINDOW(GetHandle()), bModal);
}
