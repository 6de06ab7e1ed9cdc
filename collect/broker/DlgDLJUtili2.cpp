/*
 * Lets the user pick what to exchange, in which direction and how, and runs the exchange with
 * those choices. The public members carry the choices both ways: the opener fills them before
 * ShowModal, the new controls show them, and a start reads them back. The version limits what can
 * be picked, both when the dialog opens and after each successful save of the settings. The dialog
 * stays open after a run, so several can follow on the same board.
 */
#include "collect/broker/DlgDLJUtili2.h"

#include "app/model/ZembraxAppCore.h"
#include "collect/DLJShareFunc.h"
#include "db/DownData.h"
#include "platform/ProfileStore.h"
#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

wxString U(const std::string& text) { return wxString::FromUTF8(text); }

// The position is the value of m_nKind and pairs with kKindIds: 1 to 5 are the boards, 6 the
// my-page files. ApplyVersion relies on these positions.
const char* const kKindTexts[7] = {"銘柄登録情報", "ザラ場1", "ザラ場2", "ザラ場3", "ザラ場4", "ザラ場5",
                                   "マイページ銘柄登録情報"};

// A pair of radio buttons of one group in a titled box.
wxStaticBoxSizer* RadioPair(wxWindow* pParent, const char* pszTitle, wxRadioButton** ppRadio, int nFirst,
                            const char* pszFirst, int nSecond, const char* pszSecond)
{
    auto* pBox = new wxStaticBoxSizer(wxVERTICAL, pParent, U(pszTitle));
    // wxRB_GROUP starts a group and the next button, created without it, joins. ppRadio must have
    // room for two pointers.
    ppRadio[0] = new wxRadioButton(pBox->GetStaticBox(), nFirst, U(pszFirst), wxDefaultPosition, wxDefaultSize,
                                   wxRB_GROUP);
    ppRadio[1] = new wxRadioButton(pBox->GetStaticBox(), nSecond, U(pszSecond));
    pBox->Add(ppRadio[0], 0, wxALL, 3);
    pBox->Add(ppRadio[1], 0, wxALL, 3);
    return pBox;
}

} // namespace

CDlgDLJUtili2::CDlgDLJUtili2(wxWindow* pParent, std::vector<CDownData>& bord, int& nCount)
    : wxDialog(pParent, wxID_ANY, U("Zembrax ⇔ MarketSpeed")), m_bord(bord), m_nCount(nCount)
{
    // Set before CreateControls, since child windows take the parent's font when they are created.
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
}

int CDlgDLJUtili2::ShowModal()
{
    // Built here and not in the constructor, so that values the opener puts into the members in
    // between reach the controls.
    CreateControls();
    return wxDialog::ShowModal();
}

void CDlgDLJUtili2::CreateControls()
{
    auto* pKindBox = new wxStaticBoxSizer(wxVERTICAL, this, U("情報の種類"));
    wxWindow* pKindParent = pKindBox->GetStaticBox();
    for (size_t k = 0; k < kKindIds.size(); ++k) {
        m_pKind[k] = new wxRadioButton(pKindParent, kKindIds[k], U(kKindTexts[k]), wxDefaultPosition, wxDefaultSize,
                                       k == 0 ? wxRB_GROUP : 0);
        pKindBox->Add(m_pKind[k], 0, wxALL, 2);
        if (k + 1 == kKindIds.size())
            m_pKind[k]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnKindMyPage(); });
        else
            m_pKind[k]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnKindBoard(); });
    }
    m_pSpin = new wxSpinCtrl(pKindParent, IDC_SPIN, "1", wxDefaultPosition, wxSize(120, -1), wxSP_ARROW_KEYS, 1, 10, 1);
    pKindBox->Add(m_pSpin, 0, wxLEFT | wxBOTTOM, 20);

    auto* pNumberBox = new wxStaticBoxSizer(wxVERTICAL, this, U("登録番号"));
    auto* pNumbers = new wxGridSizer(5, 2, 2);
    for (size_t n = 0; n < kNumberIds.size(); ++n) {
        m_pNumber[n] = new wxRadioButton(pNumberBox->GetStaticBox(), kNumberIds[n], std::to_string(n + 1),
                                         wxDefaultPosition, wxDefaultSize, n == 0 ? wxRB_GROUP : 0);
        pNumbers->Add(m_pNumber[n]);
    }
    pNumberBox->Add(pNumbers, 0, wxALL, 4);

    auto* pSettings = new wxStaticBoxSizer(wxVERTICAL, this, U("MarketSpeed"));
    wxWindow* pSetParent = pSettings->GetStaticBox();
    CProfileStore profile;
    m_pFolder = new wxTextCtrl(pSetParent, IDC_FOLDER, U(profile.GetString(CDLJShareFunc::kSection, "Path", "")),
                               wxDefaultPosition, wxSize(260, -1));
    // The opener's version wins; the stored one fills in only when the member is empty.
    if (m_strVersion.empty())
        m_strVersion = profile.GetString(CDLJShareFunc::kSection, "Version", "");
    m_pVersion = new wxTextCtrl(pSetParent, IDC_VERSION, U(m_strVersion), wxDefaultPosition, wxSize(90, -1));
    auto* pBrowse = new wxButton(pSetParent, IDC_BROWSE, U("参照..."), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    auto* pSave = new wxButton(pSetParent, IDC_SAVE_SETTINGS, U("設定"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    pBrowse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    pSave->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveSettings(); });
    auto* pFolderRow = new wxBoxSizer(wxHORIZONTAL);
    pFolderRow->Add(new wxStaticText(pSetParent, wxID_STATIC, U("データフォルダ")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    pFolderRow->Add(m_pFolder, 1, wxALIGN_CENTER_VERTICAL);
    pFolderRow->Add(pBrowse, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    auto* pVersionRow = new wxBoxSizer(wxHORIZONTAL);
    pVersionRow->Add(new wxStaticText(pSetParent, wxID_STATIC, U("バージョン")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    pVersionRow->Add(m_pVersion, 0, wxALIGN_CENTER_VERTICAL);
    pVersionRow->Add(pSave, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    pSettings->Add(pFolderRow, 0, wxEXPAND | wxALL, 3);
    pSettings->Add(pVersionRow, 0, wxALL, 3);

    auto* pRight = new wxBoxSizer(wxVERTICAL);
    pRight->Add(RadioPair(this, "登録方法", m_pMethod, IDC_OVERWRITE, "上書き(既存のデータを消して登録)", IDC_APPEND,
                          "追加(既存のデータを残して追加登録)"),
                0, wxEXPAND | wxBOTTOM, 6);
    pRight->Add(RadioPair(this, "情報の方向", m_pDirection, IDC_TO_MS, "Zembrax　⇒　MarketSpeed", IDC_FROM_MS,
                          "MarketSpeed　⇒　Zembrax"),
                0, wxEXPAND | wxBOTTOM, 6);
    pRight->Add(pNumberBox, 0, wxEXPAND);

    auto* pStart = new wxButton(this, IDC_START, U("開始"));
    auto* pBack = new wxButton(this, wxID_CANCEL, U("戻る"));
    pStart->SetDefault();
    pStart->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStart(); });
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(pStart, 0, wxALL, 4);
    pButtons->Add(pBack, 0, wxALL, 4);

    auto* pTop = new wxBoxSizer(wxHORIZONTAL);
    pTop->Add(pKindBox, 0, wxEXPAND | wxRIGHT, 8);
    pTop->Add(pRight, 1, wxEXPAND);
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(pTop, 0, wxEXPAND | wxALL, 8);
    pMain->Add(pSettings, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    pMain->Add(pButtons, 0, wxALIGN_RIGHT | wxALL, 6);

    // Set before ApplyVersion, which reads the buttons to decide what to enable. SetValue sends no
    // event, so the kind handlers do not run here. The members must be valid indexes: m_nKind 0 to
    // 6, m_nNumber 0 to 9, the other two 0 or 1.
    m_pKind[static_cast<size_t>(m_nKind)]->SetValue(true);
    m_pMethod[m_nMethod]->SetValue(true);
    m_pDirection[m_nDirection]->SetValue(true);
    m_pNumber[static_cast<size_t>(m_nNumber)]->SetValue(true);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    ApplyVersion();
    CentreOnParent();
}

// Tools of version 5 and lower have three boards and ten my-page files; later ones five and 15.
void CDlgDLJUtili2::ApplyVersion()
{
    const int nMajor = CDLJShareFunc::MajorVersion(m_strVersion);
    // Major version 5 gives my pages 1 to 10 and switches kinds 4 and 5 off; 6 gives 1 to 15 and
    // both kinds. The number goes back to 1 each time, so it cannot stay above a smaller range.
    m_pSpin->SetRange(1, nMajor < 6 ? 10 : 15);
    m_pSpin->SetValue(1);
    m_pKind[4]->Enable(nMajor >= 6);
    m_pKind[5]->Enable(nMajor >= 6);
    // Kinds 4 and 5 are switched together, so testing one is enough. A choice that was just
    // disabled moves to kind 0, or a run could still start with it.
    if (!m_pKind[4]->IsEnabled() && (m_pKind[4]->GetValue() || m_pKind[5]->GetValue()))
        m_pKind[0]->SetValue(true);
    // The spin field follows the kind, which may have just changed without an event.
    if (m_pKind[6]->GetValue())
        OnKindMyPage();
    else
        OnKindBoard();
}

void CDlgDLJUtili2::OnKindBoard()
{
    for (wxRadioButton* pNumber : m_pNumber)
        pNumber->Enable();
    // Disabling does not clear the value: OnStart passes it to the exchange for every kind.
    m_pSpin->Disable();
}

void CDlgDLJUtili2::OnKindMyPage()
{
    for (wxRadioButton* pNumber : m_pNumber)
        pNumber->Enable();
    m_pSpin->Enable();
}

// The loops leave a member as it was if no button of its group is set. For the pairs, the second
// button alone settles the value.
void CDlgDLJUtili2::TakeControls()
{
    for (size_t k = 0; k < m_pKind.size(); ++k) {
        if (m_pKind[k]->GetValue())
            m_nKind = static_cast<int>(k);
    }
    for (size_t n = 0; n < m_pNumber.size(); ++n) {
        if (m_pNumber[n]->GetValue())
            m_nNumber = static_cast<int>(n);
    }
    m_nMethod = m_pMethod[1]->GetValue() ? 1 : 0;
    m_nDirection = m_pDirection[1]->GetValue() ? 1 : 0;
}

void CDlgDLJUtili2::OnStart()
{
    TakeControls();
    CZembraxAppCore* pCore = GetAppCore();
    if (!pCore)
        return;
    CBusyScope busy;
    // Each run gets a new exchange and its choices here. The folder and version fields are not
    // among them: edits there are stored by OnSaveSettings alone.
    CDLJExchange exchange(m_bord, m_nCount, pCore->m_errReporter);
    exchange.m_nKind = m_nKind;
    exchange.m_nMethod = m_nMethod;
    exchange.m_nMyPage = m_pSpin->GetValue();
    exchange.m_indexCodes = m_indexCodes;
    exchange.m_fnShowFirstPage = m_fnShowFirstPage;
    if (m_nDirection == 1) {
        // The member counts from 0, the argument from 1: the button labelled 3 gives m_nNumber 2
        // and is passed as 3.
        exchange.ReadFromMS(m_nNumber + 1);
        // Kept once true, so a later run that brings nothing does not hide an earlier change from
        // the opener.
        m_bChanged = m_bChanged || exchange.m_bChanged;
    } else {
        exchange.WriteToMS(m_nNumber + 1);
    }
}

void CDlgDLJUtili2::OnBrowse()
{
    wxDirDialog dlg(this, U("MarketSpeedのデータフォルダ"), m_pFolder->GetValue(), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    // Only the field changes; the folder is stored when 設定 is pressed.
    if (dlg.ShowModal() == wxID_OK)
        m_pFolder->SetValue(dlg.GetPath());
}

bool CDlgDLJUtili2::OnSaveSettings()
{
    const std::string strFolder = m_pFolder->GetValue().utf8_string();
    const std::string strVersion = m_pVersion->GetValue().utf8_string();
    if (!CDLJShareFunc::SetMSPath(strFolder, strVersion)) {
        UserServices().MessageBox("設定を保存できませんでした。", "", MB_OK | MB_ICONERROR);
        return false;
    }
    // Taken over only after the store succeeded, so the enabled kinds match the saved version.
    m_strVersion = strVersion;
    ApplyVersion();
    return true;
}
