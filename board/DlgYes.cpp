/*
 * Shows one text in a small modal window. The caller sets m_strText before ShowModal, because the
 * controls are not built until then and take the text from it at that moment.
 */
#include "board/DlgYes.h"

#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
constexpr int IDC_TEXT = 2480;
}

// The program's name is the title of its small questions and notices, as of its message boxes.
CDlgYes::CDlgYes(wxWindow* pParent) : wxDialog(pParent, wxID_ANY, "Zembrax")
{
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
}

void CDlgYes::BuildControls(bool bCancel)
{
    auto* pText = new wxStaticText(this, IDC_TEXT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxALIGN_CENTRE_HORIZONTAL);
    // SetLabelText takes the text literally, so an "&" in it shows as itself and does not turn
    // into a mnemonic.
    pText->SetLabelText(wxString::FromUTF8(m_strText));
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* pOk = new wxButton(this, wxID_OK, "OK");
    pOk->SetDefault();
    pButtons->Add(pOk, 0, wxALL, 4);
    if (bCancel)
        pButtons->Add(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("ｷｬﾝｾﾙ")), 0, wxALL, 4);
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(pText, 1, wxALIGN_CENTER | wxALL, 10);
    pMain->Add(pButtons, 0, wxALIGN_CENTER | wxBOTTOM, 4);
    // The minimum is in dialog units, so it follows the font set in the constructor.
    pMain->SetMinSize(ConvertDialogToPixels(wxSize(125, 58)));
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    pOk->SetFocus();
}

int CDlgYes::ShowModal()
{
    BuildControls(false);
    CentreOnParent();
    return wxDialog::ShowModal();
}
