#include "platform/ui/MessageDlg.h"

#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

wxArtID IconArt(int nIcon)
{
    switch (nIcon) {
    case MB_ICONERROR: return wxART_ERROR;
    case MB_ICONWARNING: return wxART_WARNING;
    case MB_ICONQUESTION: return wxART_QUESTION;
    case MB_ICONINFORMATION: return wxART_INFORMATION;
    default: return wxArtID();
    }
}

} // namespace

CMessageDlg::CMessageDlg(wxWindow* pParent, const std::string& strText, const std::string& strCaption,
                         const std::vector<std::string>& buttons, int nDefault, int nIcon, bool bCanEscape)
    : wxDialog(pParent, wxID_ANY, wxString::FromUTF8(strCaption.empty() ? "Zembrax" : strCaption)),
      m_strText(strText), m_bCanEscape(bCanEscape)
{
    auto* pTop = new wxBoxSizer(wxHORIZONTAL);
    const wxArtID art = IconArt(nIcon);
    if (!art.empty()) {
        const wxBitmap bmp = wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX);
        if (bmp.IsOk())
            pTop->Add(new wxStaticBitmap(this, wxID_ANY, bmp), 0, wxALL, 10);
    }
    auto* pText = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    pText->SetLabelText(wxString::FromUTF8(strText));
    pTop->Add(pText, 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);

    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    wxButton* pDefault = nullptr;
    for (size_t n = 0; n < buttons.size(); ++n) {
        auto* pButton = new wxButton(this, ButtonId(static_cast<int>(n)), wxString::FromUTF8(buttons[n]));
        pButton->Bind(wxEVT_BUTTON, [this, n](wxCommandEvent&) { EndModal(static_cast<int>(n)); });
        pButtons->Add(pButton, 0, wxALL, 4);
        if (static_cast<int>(n) == nDefault)
            pDefault = pButton;
    }
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(pTop, 1, wxEXPAND);
    pMain->Add(pButtons, 0, wxALIGN_CENTER | wxBOTTOM, 6);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && m_bCanEscape)
            EndModal(-1);
        else
            event.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (m_bCanEscape)
            EndModal(-1);
        else if (event.CanVeto())
            event.Veto();
    });
    if (pDefault) {
        pDefault->SetDefault();
        pDefault->SetFocus();
    }
    CentreOnParent();
}

int CMessageDlg::Run()
{
    return ShowModal();
}
