// A dialog modal to its owner only, as dialogs are on the system the program was made for: the
// windows opened beside it (the charts of its result list) stay whole windows meanwhile, their
// menus, keys and close boxes working. The toolkit's own modal loop drops every frame's menu
// command and close box while any modal dialog is shown, so this dialog runs a loop of its own;
// GTK's modal grab, kept to the window group of the dialog and its owner (COwnerModal), holds
// the owner back as before. Everything else about modality stays: the modal dialog hooks are
// called, IsModal answers, EndModal ends the loop.
#pragma once

#include <wx/dialog.h>

class wxGUIEventLoop;

class COwnerModalDialog : public wxDialog {
public:
    using wxDialog::wxDialog;

    int ShowModal() override;
    void EndModal(int nReturnCode) override;
    bool IsModal() const override;

private:
    void SetGtkModal(bool bModal);

    wxGUIEventLoop* m_pLoop = nullptr;
};
