/*
 * Builds a sheet of six pages, two kinds for each of three periods, all editing the same data
 * object. The constructor ties each page to its period, ShowModal loads them all, and OnOK stores
 * them in turn until one refuses or all have accepted.
 */
#include "app/sheets/ProSheetAmbi2.h"

#include "app/sheets/ProPageChartSet.h"
#include "app/sheets/ProPageIndexSet.h"
#include "board/ReturnToTab.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"

#include <wx/bookctrl.h>
#include <wx/button.h>

CProSheetAmbi2::CProSheetAmbi2(wxWindow* pParent, CChartDefaultsData& data)
{
    Create(pParent, wxID_ANY, wxString::FromUTF8("環境設定2"), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
    wxBookCtrlBase* pBook = GetBookCtrl();
    for (int p = 0; p < 3; ++p) {
        m_pChart[p] = new CProPageChartSet(pBook, data);
        m_pChart[p]->SetPeriod(p);
        pBook->AddPage(m_pChart[p], wxString::FromUTF8(m_pChart[p]->GetCaption()));
    }
    for (int p = 0; p < 3; ++p) {
        m_pIndex[p] = new CProPageIndexSet(pBook, data);
        // Has to come before AddPage, as the indicator page's caption is put together in
        // SetPeriod.
        m_pIndex[p]->SetPeriod(p);
        pBook->AddPage(m_pIndex[p], wxString::FromUTF8(m_pIndex[p]->GetCaption()));
    }
    CreateButtons(wxOK | wxCANCEL);
    zbui::FitControlsToTexts(this);
    LayoutDialog();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
    CReturnToTab::Install(this);
}

std::vector<wxWindow*> CProSheetAmbi2::Pages() const
{
    // The same order as the tabs, so when several pages hold bad values, the leftmost one is shown
    // first.
    return {m_pChart[0], m_pChart[1], m_pChart[2], m_pIndex[0], m_pIndex[1], m_pIndex[2]};
}

int CProSheetAmbi2::ShowModal()
{
    for (wxWindow* pPage : Pages())
        pPage->TransferDataToWindow();
    zbui::FitToWorkArea(this);
    // Centring depends on the size, so it follows the fitting.
    CentreOnParent();
    return wxPropertySheetDialog::ShowModal();
}

void CProSheetAmbi2::OnOK()
{
    for (wxWindow* pPage : Pages()) {
        if (!pPage->TransferDataFromWindow()) {
            GetBookCtrl()->SetSelection(GetBookCtrl()->FindPage(pPage));
            return;
        }
    }
    EndModal(wxID_OK);
}
