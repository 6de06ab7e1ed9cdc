// The chart defaults sheet "環境設定2": a chart page and an indicator page for each of the
// daily, weekly and monthly charts, editing a CChartDefaultsData that the caller commits when
// the sheet ends with OK.
#pragma once

#include "app/model/ChartDefaultsData.h"

#include <wx/propdlg.h>

class CProPageChartSet;
class CProPageIndexSet;

class CProSheetAmbi2 : public wxPropertySheetDialog {
public:
    CProSheetAmbi2(wxWindow* pParent, CChartDefaultsData& data);

    int ShowModal() override;
    // OK: every page takes its controls' values; a page that refuses keeps the sheet open.
    void OnOK();

    CProPageChartSet* m_pChart[3] = {};
    CProPageIndexSet* m_pIndex[3] = {};

private:
    std::vector<wxWindow*> Pages() const;
};
