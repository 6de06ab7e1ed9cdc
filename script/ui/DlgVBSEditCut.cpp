/*
 * Shows a routine's body for editing between two fixed texts and hands the edited body back
 * through m_strBody. The constructor builds the controls empty; ShowModal fills them from the
 * public strings, so the caller sets those between the two. Line ends are converted on the way
 * into the box and back out of it.
 */
#include "script/ui/DlgVBSEditCut.h"

#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"
#include "script/ui/ScriptBoxText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

wxString U(const char* psz) { return wxString::FromUTF8(psz); }

} // namespace

CDlgVBSEditCut::CDlgVBSEditCut(wxWindow* pParent)
    : wxDialog(pParent, wxID_ANY, U("ユーザ定義"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    SetFont(MakePointFont("ＭＳ ゴシック", 10));
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    auto* pHead = new wxStaticText(this, IDC_HEAD, wxEmptyString);
    // The label is still empty when the dialog is fitted, so room for two lines is reserved here.
    pHead->SetMinSize(wxSize(-1, 2 * GetCharHeight()));
    pSizer->Add(pHead, 0, wxEXPAND | wxALL, 6);
    m_pBody = new wxTextCtrl(this, IDC_BODY, wxEmptyString, wxDefaultPosition, wxSize(480, 260),
                             wxTE_MULTILINE | wxHSCROLL | wxTE_DONTWRAP);
    pSizer->Add(m_pBody, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    pSizer->Add(new wxStaticText(this, IDC_FOOT, wxEmptyString), 0, wxEXPAND | wxALL, 6);
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 6);
    pButtons->Add(new wxButton(this, wxID_CANCEL, U("ｷｬﾝｾﾙ")));
    pSizer->Add(pButtons, 0, wxALIGN_RIGHT | wxALL, 6);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pSizer);
    Bind(wxEVT_BUTTON, &CDlgVBSEditCut::OnOK, this, wxID_OK);
}

int CDlgVBSEditCut::ShowModal()
{
    m_pBody->ChangeValue(zb::ToBoxText(m_strBody));
    FindWindow(IDC_HEAD)->SetLabel(zb::ToBoxText(m_strHead));
    FindWindow(IDC_FOOT)->SetLabel(zb::ToBoxText(m_strFoot));
    Layout();
    return wxDialog::ShowModal();
}

void CDlgVBSEditCut::OnOK(wxCommandEvent&)
{
    // The box is read back on OK alone, which is what leaves m_strBody untouched after a cancel.
    m_strBody = zb::FromBoxText(m_pBody->GetValue());
    EndModal(wxID_OK);
}
