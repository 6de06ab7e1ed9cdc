// "チャートの整列": how the open chart windows are tiled: rows and columns, the part of the work
// area (a layout choice or a custom rectangle), the candle width ("現状" keeps each chart's) and
// which bars the charts show.
#pragma once

#include "chart/model/ArrangeLayout.h"

#include <wx/dialog.h>

#include <string>

class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class wxStaticBox;

class CDlgArrangeChart : public wxDialog {
public:
    enum {
        IDC_ROWS = 2526, IDC_COLUMNS = 2525, IDC_HABA = 1916, IDC_LAYOUT = 2614, IDC_CUSTOM = 2615,
        IDC_LEFT = 2610, IDC_TOP = 2611, IDC_RIGHT = 2612, IDC_BOTTOM = 2609, IDC_AREA = 2613,
        IDC_BARS = 1848, IDC_TOOLBAR1 = 1931, IDC_TOOLBAR2 = 1932, IDC_STATUSBAR = 1929,
    };

    // workArea: the screen's work area (left and top inside, right and bottom outside).
    CDlgArrangeChart(wxWindow* pParent, const wxRect& workArea);

    // The results, valid after OK.
    int m_nRows = 2, m_nColumns = 2;
    CArrangeLayout::SRect m_rc;
    std::string m_strHaba = "現状";
    bool m_bBars = false, m_bToolBar1 = false, m_bToolBar2 = false, m_bStatusBar = false;
    // The candle width to apply: 0 keeps each chart's.
    int GetCandleWidth() const;

    wxSpinCtrl* m_pEdge[4] = {};     // left, top, right, bottom
    wxChoice* m_pLayout = nullptr;
    wxCheckBox* m_pCustom = nullptr;
    wxCheckBox* m_pBarCheck[4] = {}; // all, toolbar 1, toolbar 2, status bar

    // The custom edge n was left: corrected, and its partner's range follows.
    void OnEdgeLeft(int nEdge);
    void OnOK();

private:
    void EnableCustom();
    void EnableBars();

    CArrangeLayout::SRect m_area;   // right and bottom inside
    int m_nQuarterW = 0, m_nQuarterH = 0;
    wxSpinCtrl* m_pRows = nullptr;
    wxSpinCtrl* m_pColumns = nullptr;
    wxChoice* m_pHaba = nullptr;
};
