// What a user does to the wizard's and the signal dialog's controls, as tests do it: type a
// text, pick a list entry (with the selection event the dialog reacts to), tick a box; and the
// bytes of a file the wizard wrote.
#pragma once

#include "support/FileText.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <string>

inline void SetText(wxWindow* pDlg, int id, const char* text)
{
    static_cast<wxTextCtrl*>(pDlg->FindWindow(id))->ChangeValue(text);
}

inline void Choose(wxWindow* pDlg, int id, int index)
{
    auto* p = static_cast<wxChoice*>(pDlg->FindWindow(id));
    p->SetSelection(index);
    wxCommandEvent e(wxEVT_CHOICE, id);
    e.SetEventObject(p);
    e.SetInt(index);
    p->GetEventHandler()->ProcessEvent(e);
}

inline void Tick(wxWindow* pDlg, int id, bool on)
{
    static_cast<wxCheckBox*>(pDlg->FindWindow(id))->SetValue(on);
}

using zbtest::ReadAll;
