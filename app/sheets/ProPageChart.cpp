/*
 * Builds a settings panel over the chart part of the CAmbiSheetData it is given by reference. The
 * constructor lays out the controls, TransferDataToWindow fills them and TransferDataFromWindow
 * stores them back. Two things bypass that pair: the colour buttons hold pointers straight into
 * m_data.m_chart, and OnZbcFile stores the chosen path at once. The sheet data must therefore
 * outlive the page and stay at one address.
 */
#include "app/sheets/ProPageChart.h"

#include "app/sheets/DlgHelpers.h"
#include "platform/ui/FileChooser.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <filesystem>
#include <string>

namespace {
// Expects UTF-8; wxString::FromUTF8 gives an empty string for bytes that are not valid UTF-8.
wxString U(const std::string& s) { return wxString::FromUTF8(s); }
}

CProPageChart::CProPageChart(wxWindow* pParent, CAmbiSheetData& data) : wxPanel(pParent, wxID_ANY), m_data(data)
{
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 gives the colour groups all the spare height, while the options below keep
    // their own.
    pMain->Add(MakeColourGroups(), 1, wxALL | wxEXPAND, 4);
    pMain->Add(MakeOptions(), 0, wxALL | wxEXPAND, 4);
    SetSizer(pMain);
}

wxWindow* CProPageChart::MakeColourGroups()
{
    auto* pHolder = new wxPanel(this);
    auto* pWrap = new wxFlexGridSizer(8, 2, 2);
    std::string strGroup;
    wxStaticBoxSizer* pBox = nullptr;
    wxFlexGridSizer* pGrid = nullptr;
    // A new box starts whenever the group name differs from the entry before, so entries of one
    // group must be adjacent: A, A, B, A would give three boxes. The first entry needs a non-empty
    // name, since strGroup starts empty and pBox and pGrid are null until a box is made.
    for (const CAmbiSheetData::SChartColour& c : CAmbiSheetData::ChartColours()) {
        if (c.pszGroup != strGroup) {
            strGroup = c.pszGroup;
            pBox = new wxStaticBoxSizer(wxVERTICAL, pHolder, U(strGroup));
            pGrid = new wxFlexGridSizer(2, 2, 4);
            pBox->Add(pGrid, 0, wxALL, 2);
            pWrap->Add(pBox, 0, wxALL, 2);
        }
        pGrid->Add(new wxStaticText(pBox->GetStaticBox(), wxID_ANY, U(c.pszLabel)), 0, wxALIGN_CENTER_VERTICAL);
        // The button gets the address of the colour field itself, which is why neither transfer
        // method mentions colours.
        pGrid->Add(new CColourButton(pBox->GetStaticBox(), c.nId, &c.pGet(m_data.m_chart)));
    }
    pHolder->SetSizer(pWrap);
    return pHolder;
}

wxWindow* CProPageChart::MakeOptions()
{
    auto* pHolder = new wxPanel(this);
    auto* pRow = new wxBoxSizer(wxHORIZONTAL);
    auto* pVol = new wxStaticBoxSizer(wxHORIZONTAL, pHolder, U("出来高"));
    m_pVol[0] = new wxRadioButton(pVol->GetStaticBox(), IDC_VOL_SHARES, U("株数"), wxDefaultPosition, wxDefaultSize,
                                  wxRB_GROUP);
    m_pVol[1] = new wxRadioButton(pVol->GetStaticBox(), IDC_VOL_AMOUNT, U("金額"));
    pVol->Add(m_pVol[0], 0, wxALL, 2);
    pVol->Add(m_pVol[1], 0, wxALL, 2);
    pRow->Add(pVol, 0, wxRIGHT, 6);

    pRow->Add(new wxStaticText(pHolder, wxID_ANY, U("幅")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_pHaba = new wxComboBox(pHolder, IDC_HABA, "", wxDefaultPosition, wxSize(70, -1));
    SetNumberCombo(m_pHaba);
    pRow->Add(m_pHaba, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);

    // The order here fixes the indexes of m_pBold that both transfer methods rely on: 0 Ichimoku,
    // 1 line, 2 comparison, 3 free line.
    const std::pair<int, const char*> bolds[4] = {{IDC_ICHIMOKU_BOLD, "太線(一目)"}, {IDC_LINE_BOLD, "太線(折れ線)"},
                                                  {IDC_CMP_BOLD, "太線(比較)"}, {IDC_DRAW_BOLD, "太線(FreeLine)"}};
    for (int i = 0; i < 4; ++i) {
        m_pBold[i] = new wxCheckBox(pHolder, bolds[i].first, U(bolds[i].second));
        pRow->Add(m_pBold[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    }
    m_pCross = new wxCheckBox(pHolder, IDC_CROSS, U("ｸﾛｽｶｰｿﾙ"));
    m_pToolTip = new wxCheckBox(pHolder, IDC_TOOLTIP, U("ﾂｰﾙﾁｯﾌﾟ"));
    pRow->Add(m_pCross, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    pRow->Add(m_pToolTip, 0, wxALIGN_CENTER_VERTICAL);

    auto* pFileRow = new wxBoxSizer(wxHORIZONTAL);
    auto* pZbc = new wxButton(pHolder, IDC_ZBC_BUTTON, U("VBSﾌｧｲﾙ"));
    pZbc->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnZbcFile(); });
    m_pZbcFile = new wxStaticText(pHolder, IDC_ZBC_FILE, "");
    pFileRow->Add(pZbc, 0, wxRIGHT, 6);
    pFileRow->Add(m_pZbcFile, 1, wxALIGN_CENTER_VERTICAL);

    auto* pCol = new wxBoxSizer(wxVERTICAL);
    pCol->Add(pRow, 0, wxBOTTOM, 4);
    pCol->Add(pFileRow, 0, wxEXPAND);
    pHolder->SetSizer(pCol);
    return pHolder;
}

bool CProPageChart::TransferDataToWindow()
{
    const CZembraxSettings& c = m_data.m_chart;
    // Only mode 1 selects the amount button. Another value, such as 2, shows as shares and is
    // stored as 0 on the way back.
    m_pVol[c.m_Vol.m_nMode == 1 ? 1 : 0]->SetValue(true);
    m_pHaba->SetValue(U(m_data.m_strHaba));
    m_pBold[0]->SetValue(c.m_Ichimoku.m_nLineBold != 0);
    m_pBold[1]->SetValue(c.m_Line.m_nLineBold != 0);
    m_pBold[2]->SetValue(c.m_Cmp.m_nLineBold != 0);
    m_pBold[3]->SetValue(c.m_Draw.m_nLineBold != 0);
    m_pCross->SetValue(c.m_nMouseCross != 0);
    m_pToolTip->SetValue(c.m_nMouseToolTip != 0);
    m_pZbcFile->SetLabel(U(c.m_strZbcFile1));
    return true;
}

// Returns true in every case, so this page does not hold the sheet open. The script path is not
// copied here because OnZbcFile has already put it in m_data.
bool CProPageChart::TransferDataFromWindow()
{
    CZembraxSettings& c = m_data.m_chart;
    c.m_Vol.m_nMode = m_pVol[1]->GetValue() ? 1 : 0;
    // The combo's text is stored as typed, with no check of number or range here.
    m_data.m_strHaba = m_pHaba->GetValue().utf8_string();
    c.m_Ichimoku.m_nLineBold = m_pBold[0]->GetValue();
    c.m_Line.m_nLineBold = m_pBold[1]->GetValue();
    c.m_Cmp.m_nLineBold = m_pBold[2]->GetValue();
    c.m_Draw.m_nLineBold = m_pBold[3]->GetValue();
    c.m_nMouseCross = m_pCross->GetValue();
    c.m_nMouseToolTip = m_pToolTip->GetValue();
    return true;
}

// Changes m_data and the label together once a file is chosen; cancelling the dialog leaves both
// as they were.
void CProPageChart::OnZbcFile()
{
    const std::string& strCurrent = m_data.m_chart.m_strZbcFile1;
    // Starts in the folder of the current script, so /a/b/x.zbc opens /a/b, or in the working
    // directory when no script is set.
    const std::string strFolder =
        strCurrent.empty() ? std::filesystem::current_path().string()
                           : std::filesystem::path(strCurrent).parent_path().string();
    wxFileDialog dlg(this, zbui::FileChooserTitle(false), U(strFolder), "", zbui::FileFilter("スクリプト", "zbc"),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dlg.ShowModal() != wxID_OK)
        return;
    m_data.m_chart.m_strZbcFile1 = dlg.GetPath().utf8_string();
    m_pZbcFile->SetLabel(U(m_data.m_chart.m_strZbcFile1));
}
