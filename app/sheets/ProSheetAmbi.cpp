/*
 * Joins four pages into one modal sheet over a shared data object. ShowModal loads the pages from
 * the data just before the sheet appears, and OnOK stores them one after the other, ending the
 * sheet only when each has accepted. The sheet keeps a reference, so the data has to outlive it.
 */
#include "app/sheets/ProSheetAmbi.h"

#include "app/sheets/ProPageBord.h"
#include "app/sheets/ProPageChart.h"
#include "app/sheets/ProPageGroup.h"
#include "app/sheets/ProWebUser.h"
#include "board/ReturnToTab.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"

#include <wx/bookctrl.h>
#include <wx/button.h>

CProSheetAmbi::CProSheetAmbi(wxWindow* pParent, CAmbiSheetData& data) : m_data(data)
{
    // The base was default-constructed, so the window and its book exist only from here on;
    // GetBookCtrl needs this call first.
    Create(pParent, wxID_ANY, wxString::FromUTF8("環境設定"), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
    wxBookCtrlBase* pBook = GetBookCtrl();
    m_pPageGroup = new CProPageGroup(pBook, data);
    m_pPageBord = new CProPageBord(pBook, data);
    m_pPageChart = new CProPageChart(pBook, data);
    m_pPageWeb = new CProWebUser(pBook, data);
    pBook->AddPage(m_pPageGroup, wxString::FromUTF8("ｸﾞﾙｰﾌﾟ名の変更"));
    pBook->AddPage(m_pPageBord, wxString::FromUTF8("ボード・その他の設定"));
    pBook->AddPage(m_pPageChart, wxString::FromUTF8("チャート設定(色、その他)"));
    pBook->AddPage(m_pPageWeb, wxString::FromUTF8("お気に入りの登録"));
    CreateButtons(wxOK | wxCANCEL);
    zbui::FitControlsToTexts(this);
    LayoutDialog();
    // The handler does not skip the event, so the dialog's default OK handling stays out and OnOK
    // alone decides whether the sheet closes.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    // Return moves on to the next control; on the OK button it presses it.
    CReturnToTab::Install(this);
}

int CProSheetAmbi::ShowModal()
{
    for (wxWindow* pPage : {static_cast<wxWindow*>(m_pPageGroup), static_cast<wxWindow*>(m_pPageBord),
                            static_cast<wxWindow*>(m_pPageChart), static_cast<wxWindow*>(m_pPageWeb)})
        pPage->TransferDataToWindow();
    CentreOnParent();
    return wxPropertySheetDialog::ShowModal();
}

void CProSheetAmbi::OnOK()
{
    for (wxWindow* pPage : {static_cast<wxWindow*>(m_pPageGroup), static_cast<wxWindow*>(m_pPageBord),
                            static_cast<wxWindow*>(m_pPageChart), static_cast<wxWindow*>(m_pPageWeb)}) {
        if (!pPage->TransferDataFromWindow()) {
            // Brings the refusing page to the front. The pages before it have already written
            // their values to the data.
            GetBookCtrl()->SetSelection(GetBookCtrl()->FindPage(pPage));
            return;
        }
    }
    EndModal(wxID_OK);
}
