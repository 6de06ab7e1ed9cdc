/*
 * Exchanges the board's code list with the clipboard or a text file. The owner sets the document,
 * the view and the three starting choices before ShowModal, which builds the controls from them.
 * Each press of the start button reads the choices again and runs one of four transfers. An
 * incoming list is first stored in m_strList and then put on the board by PasteList, while an
 * outgoing one is taken straight from the document.
 */
#include "board/DlgClipSymbol.h"

#include "app/ZembraxDoc.h"
#include "app/model/Clipboard.h"
#include "app/model/ZembraxAppCore.h"
#include "board/ZembraxView.h"
#include "board/model/BordFill.h"
#include "board/model/CodeList.h"
#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"
#include "platform/ui/FileChooser.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <system_error>

namespace {

wxString U(const char* psz) { return wxString::FromUTF8(psz); }


} // namespace

CDlgClipSymbol::CDlgClipSymbol(wxWindow* pParent)
    : wxDialog(pParent, wxID_ANY, U("ボードの銘柄リスト ⇔ ｸﾘｯﾌﾟボード/TXTﾌｧｲﾙ"))
{
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
}

// OnInitDialog is a plain method here, called by hand: it must come after the caller has set the
// choices and before the modal loop starts.
int CDlgClipSymbol::ShowModal()
{
    OnInitDialog();
    return wxDialog::ShowModal();
}

bool CDlgClipSymbol::OnInitDialog()
{
    struct SGroup {
        const char* pszTitle;
        int nFirst;
        const char* pszFirst;
        int nSecond;
        const char* pszSecond;
    };
    // Group g owns radio buttons 2g and 2g + 1, and the second one stands for the value 1. The
    // direction group (g = 1) thus has buttons 2 and 3. TakeControls and EnablePasteMode rely on
    // this order.
    const SGroup groups[3] = {
        {"種類", IDC_KIND_CLIP, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(&A)", IDC_KIND_FILE, "TXTﾌｧｲﾙ(&B)"},
        {"情報の方向", IDC_FROM_BORD, "ﾎﾞｰﾄﾞ⇒ｸﾘｯﾌﾟﾎﾞｰﾄﾞ/TXTﾌｧｲﾙ(&C)", IDC_TO_BORD, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ/TXTﾌｧｲﾙ⇒ﾎﾞｰﾄﾞ(&D)"},
        {"ボードへの貼付方法", IDC_REPLACE, "上書き(既存のデータを消して貼付)(&E)", IDC_APPEND,
         "追加(既存のデータを残して追加貼付)(&F)"},
    };
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    for (int g = 0; g < 3; ++g) {
        auto* pBox = new wxStaticBoxSizer(wxVERTICAL, this, U(groups[g].pszTitle));
        m_pRadio[2 * g] = new wxRadioButton(pBox->GetStaticBox(), groups[g].nFirst, U(groups[g].pszFirst),
                                            wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        m_pRadio[2 * g + 1] = new wxRadioButton(pBox->GetStaticBox(), groups[g].nSecond, U(groups[g].pszSecond));
        pBox->Add(m_pRadio[2 * g], 0, wxALL, 3);
        pBox->Add(m_pRadio[2 * g + 1], 0, wxALL, 3);
        pMain->Add(pBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    }
    m_pRadio[0]->SetValue(m_nKind == 0);
    m_pRadio[1]->SetValue(m_nKind == 1);
    m_pRadio[2]->SetValue(m_nDirection == 0);
    m_pRadio[3]->SetValue(m_nDirection == 1);
    m_pRadio[4]->SetValue(m_nPasteMode == 0);
    m_pRadio[5]->SetValue(m_nPasteMode == 1);
    m_pRadio[2]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { EnablePasteMode(false); });
    m_pRadio[3]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { EnablePasteMode(true); });
    // SetValue sends no radio event, so the handlers above have not run yet and the starting state
    // is set by hand.
    EnablePasteMode(m_nDirection == 1);

    auto* pStart = new wxButton(this, IDC_START, U("開始(&S)"));
    // wxDialog closes itself on wxID_OK. Choices changed after the last start are not read into
    // the members.
    auto* pBack = new wxButton(this, wxID_OK, U("戻る(&R)"));
    pBack->SetDefault();
    pStart->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStart(); });
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(pStart, 0, wxALL, 4);
    pButtons->Add(pBack, 0, wxALL, 4);
    pMain->Add(pButtons, 0, wxALIGN_RIGHT | wxALL, 6);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    CentreOnParent();
    return true;
}

// The paste method matters only when a list goes onto the board, so it is greyed out for the other
// direction.
void CDlgClipSymbol::EnablePasteMode(bool bEnable)
{
    m_pRadio[4]->Enable(bEnable);
    m_pRadio[5]->Enable(bEnable);
}

// One button of each pair is on, so looking at the second one is enough to tell 0 from 1.
void CDlgClipSymbol::TakeControls()
{
    m_nKind = m_pRadio[1]->GetValue() ? 1 : 0;
    m_nDirection = m_pRadio[3]->GetValue() ? 1 : 0;
    m_nPasteMode = m_pRadio[5]->GetValue() ? 1 : 0;
}

void CDlgClipSymbol::OnStart()
{
    TakeControls();
    if (m_nDirection == 1) {
        // The list is pasted only after a successful read. A cancelled file dialog leaves
        // m_strList as it was, and without this test the list from an earlier exchange would be
        // pasted again.
        if (m_nKind == 1 ? GetFromTXTFile() : GetFromClip())
            PasteList();
    } else if (m_nKind == 1) {
        CopyToTXTFile();
    } else {
        CopyToClip();
    }
}

bool CDlgClipSymbol::PasteList()
{
    // The text must pass the check before the board is touched, and the view moves to page 0 only
    // when the paste succeeded.
    CBordFill fill(*m_pDoc);
    if (!fill.CheckPasteText(m_strList) || !fill.PasteToBord(m_nPasteMode == 1, false))
        return false;
    m_pView->SetPage(0);
    return true;
}

bool CDlgClipSymbol::CopyToClip()
{
    const std::string strText = CCodeList::ClipText(CCodeList::BoardCodes(*m_pDoc));
    // Returning here keeps an empty board from replacing what the clipboard holds.
    if (strText.empty()) {
        UserServices().MessageBox("ボード上にデータがありません", "", MB_OK);
        return false;
    }
    if (!CAppClipboard::ToClip(strText))
        return false;
    UserServices().MessageBox("クリップボードへコードリストをコピーしました。", "", MB_OK);
    return true;
}

// Message (1) means no clipboard or no text to be had, and m_strList keeps its old content.
// Message (2) means the text was read but is empty, and m_strList is then empty too.
bool CDlgClipSymbol::GetFromClip()
{
    IClipboard* pClip = GetClipboard();
    std::string strText;
    if (!pClip || !pClip->GetText(strText)) {
        UserServices().MessageBox("クリップボードが空です(1)。", "", MB_OK);
        return false;
    }
    m_strList = strText;
    if (m_strList.empty()) {
        UserServices().MessageBox("クリップボードが空です(2)。", "", MB_OK);
        return false;
    }
    return true;
}

// Returns an empty string when the user cancels; the callers take that as a quiet end without a
// message.
std::string CDlgClipSymbol::ChoosePath(bool bSave)
{
    wxFileDialog dlg(this, zbui::FileChooserTitle(bSave), wxString::FromUTF8(m_pDoc->m_strListDir),
                     bSave ? "list.txt" : "", zbui::FileFilter("テキスト", "txt"), bSave ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dlg.ShowModal() != wxID_OK)
        return std::string();
    std::string strPath = dlg.GetPath().utf8_string();
    // The dot is looked for only after the last slash, so one in a folder name does not count:
    // "/a.b/list" becomes "/a.b/list.txt", while "/a.b/list.csv" stays. Without a slash, npos + 1
    // wraps to 0 and the whole text is searched.
    if (bSave && strPath.find('.', strPath.rfind('/') + 1) == std::string::npos)
        strPath += ".txt";
    return strPath;
}

void CDlgClipSymbol::RememberPath(const std::string& strPath)
{
    m_pDoc->m_strListPath = strPath;
    // Keeps the closing slash: "/data/list.txt" gives "/data/". A path without a slash gives an
    // empty folder.
    m_pDoc->m_strListDir = strPath.substr(0, strPath.rfind('/') + 1);
}

bool CDlgClipSymbol::CopyToTXTFile()
{
    const std::string strPath = ChoosePath(true);
    return !strPath.empty() && CopyToTXTFile(strPath);
}

bool CDlgClipSymbol::CopyToTXTFile(const std::string& strPath)
{
    // Remembered before the file is written, so the next file dialog opens in this folder even if
    // writing fails.
    RememberPath(strPath);
    try {
        CCodeList::WriteFile(strPath, CCodeList::BoardCodes(*m_pDoc));
    } catch (const std::system_error& e) {
        GetAppCore()->m_errReporter.ReportException(&e, ZB_HERE, "CDlgClipSymbol::CopyToTXTFile", strPath);
        return false;
    }
    UserServices().MessageBox("コードリストをファイルに保存しました。", "", MB_OK);
    return true;
}

bool CDlgClipSymbol::GetFromTXTFile()
{
    const std::string strPath = ChoosePath(false);
    return !strPath.empty() && GetFromTXTFile(strPath);
}

bool CDlgClipSymbol::GetFromTXTFile(const std::string& strPath)
{
    RememberPath(strPath);
    try {
        // If reading throws, the assignment does not happen and m_strList keeps its earlier
        // content; the false result then stops OnStart from pasting it.
        m_strList = CCodeList::ReadFile(strPath);
    } catch (const std::system_error& e) {
        GetAppCore()->m_errReporter.ReportException(&e, ZB_HERE, "CDlgClipSymbol::GetFromTXTFile", strPath);
        return false;
    }
    return true;
}
