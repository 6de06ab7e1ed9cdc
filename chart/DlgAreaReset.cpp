/*
 * Builds a two-button notice that the areas are shown at their default heights. It changes no
 * settings; the caller learns the choice from the result of ShowModal.
 */
#include "chart/DlgAreaReset.h"
#include "platform/ui/DialogFit.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CDlgAreaReset::CDlgAreaReset(wxWindow* pParent)
    : wxDialog(pParent, 163, wxString::FromUTF8("表示領域の調整"))
{
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(new wxStaticText(this, wxID_ANY,
                                 wxString::FromUTF8("現在の設定では、表示指定している\n指標・出来高全てを表示できないため\n"
                                                    "指標・出来高領域の高さは\n初期設定値で表示します。")),
                0, wxALL, 12);
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    // Both buttons carry standard ids, which wxDialog handles by ending the modal loop with that
    // id, so no handlers are bound here.
    pButtons->Add(new wxButton(this, wxID_OK, wxString::FromUTF8("この初期値を\n保存する")), 0, wxALL, 6);
    pButtons->Add(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("この初期値は\n今回一時的に使用")), 0, wxALL, 6);
    pSizer->Add(pButtons, 0, wxALIGN_CENTER | wxBOTTOM, 6);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pSizer);
    CentreOnParent();
}
