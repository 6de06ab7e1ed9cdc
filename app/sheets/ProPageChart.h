// The page "チャート設定(色、その他)" of the general settings sheet: every chart colour, the
// bold-line options, the volume mode, the candle width, the mouse options and the chart-script
// file.
#pragma once

#include "app/model/AmbiSheetData.h"

#include <wx/panel.h>

class wxCheckBox;
class wxComboBox;
class wxRadioButton;
class wxStaticText;

class CProPageChart : public wxPanel {
public:
    enum { IDC_VOL_SHARES = 2370, IDC_VOL_AMOUNT = 2369, IDC_HABA = 1916, IDC_ICHIMOKU_BOLD = 1805,
           IDC_LINE_BOLD = 1821, IDC_CMP_BOLD = 1793, IDC_DRAW_BOLD = 1799, IDC_CROSS = 1794, IDC_TOOLTIP = 1842,
           IDC_ZBC_BUTTON = 1785, IDC_ZBC_FILE = 2580 };

    CProPageChart(wxWindow* pParent, CAmbiSheetData& data);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    // The chart-script file: a file dialog for an existing .zbc file.
    void OnZbcFile();

private:
    wxWindow* MakeColourGroups();
    wxWindow* MakeOptions();

    CAmbiSheetData& m_data;
    wxRadioButton* m_pVol[2] = {};
    wxComboBox* m_pHaba = nullptr;
    wxCheckBox* m_pBold[4] = {};
    wxCheckBox* m_pCross = nullptr;
    wxCheckBox* m_pToolTip = nullptr;
    wxStaticText* m_pZbcFile = nullptr;
};
