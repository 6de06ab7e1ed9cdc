// "設定：領域保存": shows the pane states and height ratios of the chart's current period
// before they are saved; OK means save.
#pragma once

#include <wx/dialog.h>

class CChartParam;
class wxStaticText;

class CDlgAreaRatioStatus : public wxDialog {
public:
    enum { IDC_HEADING = 2483, IDC_STATE1 = 2552, IDC_RATIO1 = 2537 };

    CDlgAreaRatioStatus(wxWindow* pParent, const CChartParam& param);
};
