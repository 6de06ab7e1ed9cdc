/*
 * Builds the confirmation shown before the area settings are saved. SAreaRatioStatus turns the
 * chart parameters into ready texts once, in the constructor, and the dialog only displays them.
 * It saves nothing itself: the caller acts on the result of ShowModal.
 */
#include "chart/DlgAreaRatioStatus.h"

#include "chart/model/AreaRatioStatus.h"
#include "platform/ui/DialogFit.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

CDlgAreaRatioStatus::CDlgAreaRatioStatus(wxWindow* pParent, const CChartParam& param)
    : wxDialog(pParent, wxID_ANY, wxString::FromUTF8("設定：領域保存"))
{
    static const char* const kLabels[] = {"指標1", "指標2", "指標3", "指標4", "出来高"};
    const SAreaRatioStatus status = SAreaRatioStatus::Make(param);
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(new wxStaticText(this, IDC_HEADING, wxString::FromUTF8(status.heading)), 0, wxALL, 8);
    auto* pGrid = new wxFlexGridSizer(3, 4, 16);
    // kLabels needs one entry for each of the kRows rows.
    for (int row = 0; row < SAreaRatioStatus::kRows; ++row) {
        pGrid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(kLabels[row])));
        // Each row's ids are offset from the first: row 2 has state id 2554 and ratio id 2539.
        pGrid->Add(new wxStaticText(this, IDC_STATE1 + row, wxString::FromUTF8(status.state[row])));
        pGrid->Add(new wxStaticText(this, IDC_RATIO1 + row, wxString::FromUTF8(status.ratio[row])), 0, wxALIGN_RIGHT);
    }
    pMain->Add(pGrid, 0, wxLEFT | wxRIGHT, 16);
    pMain->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    CentreOnParent();
}
