#include "screen/DlgInputScrCnd.h"

#include "db/ScrCndUi.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/WxUserServices.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CDlgInputScrCnd::CDlgInputScrCnd(wxWindow* pParent)
    : wxDialog(pParent, IDD, wxString::FromUTF8("検索条件名の入力"))
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("検索条件名を入力して下さい")), 0, wxALL, 8);
    m_pEdit = new wxTextCtrl(this, IDC_NAME, wxEmptyString, wxDefaultPosition, wxSize(320, -1));
    top->Add(m_pEdit, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(top);
    CentreOnParent();
    m_pEdit->Bind(wxEVT_TEXT, &CDlgInputScrCnd::OnText, this);
    Bind(wxEVT_BUTTON, &CDlgInputScrCnd::OnOK, this, wxID_OK);
    // As in the screening dialogs, Return in the name box goes on to the next control: OK,
    // whichever side of Cancel the toolkit puts it. The focus is set, not navigated to, since the
    // toolkit's own order of the button row is not always the one it was given.
    FindWindow(wxID_OK)->MoveAfterInTabOrder(m_pEdit);
    Bind(wxEVT_CHAR_HOOK, &CDlgInputScrCnd::OnCharHook, this);
    m_pEdit->SetFocus();
}

void CDlgInputScrCnd::OnCharHook(wxKeyEvent& event)
{
    const int nKey = event.GetKeyCode();
    if ((nKey == WXK_RETURN || nKey == WXK_NUMPAD_ENTER) && FindFocus() == m_pEdit)
        FindWindow(wxID_OK)->SetFocus();
    else
        event.Skip();
}

// Typing or pasting past 50 CP932 bytes keeps the first 50 bytes' worth of whole characters.
void CDlgInputScrCnd::OnText(wxCommandEvent&)
{
    const std::string text = m_pEdit->GetValue().utf8_string();
    if (zb::Cp932Length(text) <= kMaxNameBytes)
        return;
    const std::string cut = zb::CutCp932(text, kMaxNameBytes);
    m_pEdit->ChangeValue(wxString::FromUTF8(cut));
    m_pEdit->SetInsertionPointEnd();
    wxBell();
}

void CDlgInputScrCnd::OnOK(wxCommandEvent&)
{
    const std::string text = m_pEdit->GetValue().utf8_string();
    if (text.empty() || zb::Cp932Length(text) > kMaxNameBytes) {
        UserServices().MessageBox("検索条件名を入力して下さい", "", MB_OK | MB_ICONWARNING);
        m_pEdit->SetFocus();
        return;
    }
    m_strName = text;
    EndModal(wxID_OK);
}

bool CDlgInputScrCnd::Ask(std::string& name)
{
    CDlgInputScrCnd dlg(CWxUserServices::DialogOwner());
    if (dlg.ShowModal() != wxID_OK)
        return false;
    name = dlg.m_strName;
    return true;
}

void CDlgInputScrCnd::Install() { SetScrCndNameAsker(&CDlgInputScrCnd::Ask); }
