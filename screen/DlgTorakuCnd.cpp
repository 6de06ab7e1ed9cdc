/*
 * Lets the user pick one base and one target price point and hands the choice back as two indexes,
 * 0 to 4, into the shared text table. The constructor builds both radio groups, whose handlers
 * write each click straight into the public index members. Each showing first checks the caller's
 * indexes and selects their buttons, so the caller must set them, the title and the formula before
 * ShowModal. OK closes only on a valid pair, while Cancel restores the indexes saved at opening.
 */
#include "screen/DlgTorakuCnd.h"

#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

const std::array<const char*, 5> CDlgTorakuCnd::kPointTexts = {"前日終値", "当日始値", "当日終値", "当日高値",
                                                                "当日安値"};

namespace {

wxString U(const std::string& s) { return wxString::FromUTF8(s); }

} // namespace

CDlgTorakuCnd::CDlgTorakuCnd(wxWindow* pParent) : wxDialog(pParent, IDD, wxEmptyString)
{
    auto* pTop = new wxBoxSizer(wxVERTICAL);
    auto* pGroups = new wxBoxSizer(wxHORIZONTAL);
    // Builds one titled group; the handlers keep a reference to the index member passed in, which
    // lives as long as the dialog.
    const auto group = [&](const char* pszTitle, int nFirstId, std::array<wxRadioButton*, 5>& radios,
                           int& nMember) -> wxRadioButton* {
        auto* pBox = new wxStaticBoxSizer(wxVERTICAL, this, U(pszTitle));
        pGroups->Add(pBox, 1, wxEXPAND | wxALL, 4);
        for (int i = 0; i < 5; ++i) {
            // The group style on button 0 starts a new group, so choosing a target never clears
            // the base. Ids run on from the first: base choice 2 is 2304 + 2 = 2306.
            radios[i] = new wxRadioButton(pBox->GetStaticBox(), nFirstId + i, U(kPointTexts[i]), wxDefaultPosition,
                                          wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
            radios[i]->Bind(wxEVT_RADIOBUTTON, [&nMember, i](wxCommandEvent&) { nMember = i; });
            pBox->Add(radios[i], 0, wxALL, 2);
        }
        // A radio group of the toolkit always shows one choice: this hidden member stands for
        // none.
        auto* pNone = new wxRadioButton(pBox->GetStaticBox(), wxID_ANY, wxEmptyString);
        pNone->Hide();
        return pNone;
    };
    m_pBaseNone = group("基準①", IDC_BASE0, m_pBase, m_nBase);
    m_pTargetNone = group("対象②", IDC_TARGET0, m_pTarget, m_nTarget);
    pTop->Add(pGroups, 0, wxEXPAND);
    m_pFormula = new wxStaticText(this, IDC_FORMULA, wxEmptyString);
    pTop->Add(m_pFormula, 0, wxEXPAND | wxALL, 6);
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* pOK = new wxButton(this, wxID_OK, "OK");
    pOK->SetDefault();
    pButtons->Add(pOK, 0, wxALL, 4);
    pButtons->Add(new wxButton(this, wxID_CANCEL, U("ｷｬﾝｾﾙ")), 0, wxALL, 4);
    pTop->Add(pButtons, 0, wxALIGN_RIGHT);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pTop);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    // Closing by the title bar takes the Cancel path, so the indexes are restored there too.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
}

int CDlgTorakuCnd::ShowModal()
{
    OnInitDialog();
    return wxDialog::ShowModal();
}

bool CDlgTorakuCnd::OnInitDialog()
{
    // A number outside the five opens the dialog with nothing chosen; the user chooses.
    m_pBaseNone->SetValue(true);
    // Selecting the hidden buttons clears what an earlier showing left chosen. SetValue sends no
    // radio event, so the indexes stay as the caller set them.
    m_pTargetNone->SetValue(true);
    if (m_nBase < 0 || m_nBase > 4) {
        UserServices().MessageBox("基準コードエラー", "", MB_OK);
        return false;
    }
    if (m_nTarget < 0 || m_nTarget > 4) {
        UserServices().MessageBox("対象コードエラー", "", MB_OK);
        return false;
    }
    SetTitle(U(m_strCaption));
    m_pFormula->SetLabel(U(m_strFormula));
    m_nBaseSaved = m_nBase;
    m_nTargetSaved = m_nTarget;
    m_pBase[m_nBase]->SetValue(true);
    m_pTarget[m_nTarget]->SetValue(true);
    return true;
}

void CDlgTorakuCnd::OnOK()
{
    // A pair needs a choice in both groups, and two different ones.
    if (m_nBase < 0 || m_nBase > 4 || m_nTarget < 0 || m_nTarget > 4) {
        UserServices().MessageBox("基準①と対象②を選択してください。", "", MB_OK);
        return;
    }
    // Base 2 with target 2 would pair 当日終値 with itself; the dialog stays open for another choice.
    if (m_nBase == m_nTarget) {
        UserServices().MessageBox("基準値と対象値を同じ値に設定することはできません。", "", MB_OK);
        return;
    }
    EndModal(wxID_OK);
}

void CDlgTorakuCnd::OnCancel()
{
    // Clicks have already changed the members, so they are put back before the modal loop ends and
    // the caller reads them.
    m_nBase = m_nBaseSaved;
    m_nTarget = m_nTargetSaved;
    EndModal(wxID_CANCEL);
}
