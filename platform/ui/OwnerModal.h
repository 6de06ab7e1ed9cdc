// A modal dialog that holds only the window it belongs to, as modal dialogs do on the system the
// program was made for: every other top-level window (the charts opened before the dialog and
// from it) stays live meanwhile, painting, scrolling and taking keys and clicks. GTK's modal
// grab holds every window of the dialog's window group, so while the scope lives the dialog and
// its owner's top-level window share a group of their own; the owner goes back to the common
// group at its end. Message boxes of the dialog join that group, so they hold the dialog too.
#pragma once

class wxDialog;

class COwnerModal {
public:
    explicit COwnerModal(wxDialog* pDialog);
    ~COwnerModal();
    COwnerModal(const COwnerModal&) = delete;
    COwnerModal& operator=(const COwnerModal&) = delete;

private:
    void* m_pGroup = nullptr;   // GtkWindowGroup, one reference held
    void* m_pOwner = nullptr;   // the owner's GtkWindow
};
