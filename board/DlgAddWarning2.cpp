/*
 * Asks whether to overwrite or skip an existing registration and leaves the answer in two flags.
 * The caller sets m_strCode first and then calls ShowModal, which builds the controls at that
 * point because they show the code. The flags hold an answer only when the result is wxID_OK. One
 * object serves one question, since each ShowModal call adds a full set of controls.
 */
#include "board/DlgAddWarning2.h"

#include "board/ReturnToTab.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
wxString U(const char* psz) { return wxString::FromUTF8(psz); }
}

CDlgAddWarning2::CDlgAddWarning2(wxWindow* pParent) : wxDialog(pParent, wxID_ANY, U("警告"))
{
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
    CReturnToTab::Install(this);
}

int CDlgAddWarning2::ShowModal()
{
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(new wxStaticText(this, wxID_STATIC, U("＊データが既に存在します。処理を選択して下さい。")), 0,
               wxALL, 8);
    auto* pCode = new wxBoxSizer(wxHORIZONTAL);
    pCode->Add(new wxStaticText(this, wxID_STATIC, U("コード")), 0, wxRIGHT, 8);
    auto* pCodeText = new wxStaticText(this, IDC_CODE, wxEmptyString);
    // SetLabelText shows an ampersand as it is, where SetLabel would take it as a shortcut mark.
    pCodeText->SetLabelText(wxString::FromUTF8(m_strCode));
    pCode->Add(pCodeText);
    pMain->Add(pCode, 0, wxLEFT | wxRIGHT, 8);

    struct SButton { int nId; const char* pszLabel; int bAll; int bSkip; };
    const SButton buttons[] = {
        {IDC_OVERWRITE_ALL, "以降全て上書き", 1, 0},
        {IDC_OVERWRITE, "上書き", 0, 0},
        {IDC_SKIP_ALL, "以降全てスキップ", 1, 1},
        {IDC_SKIP, "スキップ", 0, 1},
    };
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    for (const SButton& b : buttons) {
        auto* pButton = new wxButton(this, b.nId, U(b.pszLabel));
        pButton->Bind(wxEVT_BUTTON, [this, b](wxCommandEvent&) { Answer(b.bAll, b.bSkip); });
        pRow->Add(pButton, 0, wxALL, 3);
    }
    // Needs no handler: wxDialog itself ends with wxID_CANCEL for this id, leaving both flags
    // untouched.
    pRow->Add(new wxButton(this, wxID_CANCEL, U("中止")), 0, wxALL, 3);
    pMain->Add(pRow, 0, wxALL, 5);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    CentreOnParent();
    return wxDialog::ShowModal();
}

// The flags are stored before the dialog ends, so they are ready when ShowModal returns; skipping
// all later ones gives 1 and 1.
void CDlgAddWarning2::Answer(int bAll, int bSkip)
{
    m_bAll = bAll;
    m_bSkip = bSkip;
    EndModal(wxID_OK);
}
