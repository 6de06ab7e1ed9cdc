/*
 * Lets the user choose CSV files and passes them to CCsvBarImport, which reports back through the
 * Show... methods while it works. OnBnClickedBpath drives the whole run: it chooses the files,
 * switches the buttons over, runs the import and then restores the buttons and shows the final
 * text. Stopping goes through m_bCancel, which has to be cleared before each run. Dates are held
 * in m_strPendingDate and drawn at intervals, so a flush has to follow the import.
 */
#include "collect/imports/DlgInport3.h"

#include "app/model/ZembraxAppCore.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/WxUserServices.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The literals and std::string texts here are UTF-8. FromUTF8 gives an empty string when the bytes
// are not valid UTF-8, so such a text would show as blank.
wxString U(const std::string& text) { return wxString::FromUTF8(text); }

// Default for m_fnChooseFiles. A cancelled dialog gives an empty vector, which OnBnClickedBpath
// takes as "nothing chosen". With wxFD_MULTIPLE the choice has to be read with GetPaths, not
// GetPath.
std::vector<std::string> ChooseCsvFiles(wxWindow* pParent)
{
    wxFileDialog dlg(pParent, zbui::FileChooserTitle(false), "", "", zbui::FileFilter("CSV", "csv"),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    std::vector<std::string> files;
    if (dlg.ShowModal() != wxID_OK)
        return files;
    wxArrayString paths;
    dlg.GetPaths(paths);
    for (const wxString& p : paths)
        files.push_back(p.utf8_string());
    return files;
}

} // namespace

CDlgInport3::CDlgInport3(wxWindow* pParent)
    : wxDialog(pParent, wxID_ANY, U("csvファイルのインポート")), m_fnChooseFiles(ChooseCsvFiles)
{
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    auto* pHelp = new wxStaticBoxSizer(new wxStaticBox(this, IDC_GROUP, U("csvファイルを[参照]ボタンで選択指定して下さい")),
                                       wxVERTICAL);
    for (const char* line : {"◎読込むことが出来るcsvファイルの形式は以下の通りです。", "・データの区切りは「,」(カンマ)",
                             "・データの並び順は、[日付],[コード],[始値],[高値],[安値],[終値],[出来高]",
                             "・日付は 年/月/日 の形（2024/01/05 または 24/1/5。2桁の年は50未満が2000年代、50以上が1900年代）"})
        pHelp->Add(new wxStaticText(pHelp->GetStaticBox(), wxID_ANY, U(line)), 0, wxALL, 2);
    pMain->Add(pHelp, 0, wxEXPAND | wxALL, 8);

    // The width is fixed and wxST_NO_AUTORESIZE keeps it so, because these labels change
    // throughout an import and must not shift the layout. Cutting in the middle keeps both the
    // start of a long path and its file name visible.
    const auto text = [this](int nId, int width) {
        return new wxStaticText(this, nId, "", wxDefaultPosition, wxSize(width, -1),
                                wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    };
    auto* pFile = new wxBoxSizer(wxHORIZONTAL);
    pFile->Add(text(IDC_COUNTER, 70), 0, wxALL, 3);
    pFile->Add(text(IDC_PATH, 330), 1, wxALL, 3);
    pMain->Add(pFile, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* pStock = new wxBoxSizer(wxHORIZONTAL);
    pStock->Add(text(IDC_CODE, 70), 0, wxALL, 3);
    pStock->Add(text(IDC_NAME, 180), 0, wxALL, 3);
    pStock->Add(new wxStaticText(this, wxID_ANY, U("日付")), 0, wxALL, 3);
    pStock->Add(text(IDC_DATE, 80), 0, wxALL, 3);
    pMain->Add(pStock, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    // The outcome with its counts and the lines skipped: every word of it readable, however long.
    m_pResult = new wxTextCtrl(this, IDC_RESULT, "", wxDefaultPosition, wxSize(400, GetCharHeight() * 4 + FromDIP(12)),
                               wxTE_MULTILINE | wxTE_READONLY);
    pMain->Add(m_pResult, 0, wxEXPAND | wxLEFT | wxRIGHT, 11);

    m_pBrowse = new wxButton(this, IDC_BPATH, U("参照"));
    m_pAbort = new wxButton(this, IDC_ABORT, U("中止"));
    // This button has no handler of its own: wxDialog itself ends the dialog for wxID_OK.
    m_pClose = new wxButton(this, wxID_OK, U("終了"));
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->AddStretchSpacer();
    for (wxButton* b : {m_pBrowse, m_pAbort, m_pClose})
        pButtons->Add(b, 0, wxALL, 4);
    pMain->Add(pButtons, 0, wxEXPAND | wxALL, 4);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);

    m_pBrowse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedBpath(); });
    // Only raises the flag; the buttons come back when OnBnClickedBpath has returned from the
    // import.
    m_pAbort->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_bCancel = true; });
    SetButtonState(true);
}

// 中止 is the opposite of the other two buttons: it is on just while an import runs, when 参照 and 終了
// are off. That keeps a second import from being started from the button during the first.
void CDlgInport3::SetButtonState(bool bIdle)
{
    m_bImporting = !bIdle;
    m_pClose->Enable(bIdle);
    m_pBrowse->Enable(bIdle);
    m_pAbort->Enable(!bIdle);
}

void CDlgInport3::OnBnClickedBpath()
{
    const std::vector<std::string> files = m_fnChooseFiles(this);
    if (files.empty()) {
        // A cancelled choice clears the counter and path but leaves the last outcome readable.
        SetText(IDC_COUNTER, "");
        SetText(IDC_PATH, "");
        return;
    }
    // Checked before the buttons are switched, so returning here leaves the dialog idle and
    // usable.
    CZembraxAppCore* pCore = GetAppCore();
    if (!pCore || !pCore->m_pHistDB)
        return;
    // A stop from an earlier run would still be set and would end this one, so it is cleared
    // before the run begins.
    m_bCancel = false;
    SetButtonState(false);
    CCsvBarImport import(*pCore->m_pHistDB, pCore->m_errReporter, pCore->m_strMdbPath);
    std::string finalText;
    {
        // 中止, Escape and the close box stop the import; a closed window closes after it.
        const CWxUserServices::CRunScope scope(this, [this] { m_bCancel = true; });
        finalText = import.Run(files, *this, m_bCancel);
    }
    // The last date may still be waiting: one that came 20 ms after a refresh was stored but not
    // drawn. This shows it.
    FlushDate();
    SetButtonState(true);
    // An empty final text leaves the last outcome from ShowOutcome in place.
    if (!finalText.empty())
        SetText(IDC_RESULT, finalText);
}

// The result box is a text control and holds its text as a value; the other controls hold theirs
// as a label. An ID without a window gives an empty string.
std::string CDlgInport3::Text(int nId) const
{
    if (nId == IDC_RESULT)
        return m_pResult->GetValue().utf8_string();
    const wxWindow* pWnd = FindWindow(nId);
    return pWnd ? pWnd->GetLabel().utf8_string() : std::string();
}

void CDlgInport3::SetText(int nId, const std::string& text)
{
    if (nId == IDC_RESULT) {
        // ChangeValue, unlike SetValue, sends no text event.
        m_pResult->ChangeValue(U(text));
        return;
    }
    if (wxWindow* pWnd = FindWindow(nId))
        pWnd->SetLabel(U(text));
}

// The second of five files shows as "[2/5]".
void CDlgInport3::ShowFile(int k, int n, const std::string& path)
{
    std::string counter = "[";
    counter += std::to_string(k);
    counter += "/";
    counter += std::to_string(n);
    counter += "]";
    SetText(IDC_COUNTER, counter);
    SetText(IDC_PATH, path);
}

void CDlgInport3::ShowStock(const std::string& code, const std::string& name)
{
    SetText(IDC_CODE, code);
    SetText(IDC_NAME, name);
}

// Stores the date and draws it if at least 50 ms have passed since the last drawing. With dates 10
// ms apart and one drawn at 0 ms, those at 10 to 40 ms replace each other and the one at 50 ms is
// drawn.
void CDlgInport3::ShowDate(const CDateTime& date)
{
    m_strPendingDate = date.Format("%y/%m/%d");
    if (std::chrono::steady_clock::now() - m_lastDateShown >= std::chrono::milliseconds(50))
        FlushDate();
}

// Clearing the pending text makes a repeated call do nothing, and the time is taken after drawing,
// so the 50 ms count from there.
void CDlgInport3::FlushDate()
{
    if (m_strPendingDate.empty())
        return;
    SetText(IDC_DATE, m_strPendingDate);
    m_strPendingDate.clear();
    m_lastDateShown = std::chrono::steady_clock::now();
}

void CDlgInport3::ShowOutcome(const std::string& text)
{
    SetText(IDC_RESULT, text);
}
