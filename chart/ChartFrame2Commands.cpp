// The chart frame's print, compare, area-saving and slide-show commands: they act on the view
// the mouse was last over (the one a context menu was opened on).
#include "chart/ChartFrame2.h"

#include "chart/ChartView2.h"
#include "chart/model/ChartDocData.h"
#include "res/ChartCommandIds.h"

#include <wx/accel.h>

CChartView2* CChartFrame2::ActiveView() const
{
    return m_pMouseView ? m_pMouseView : GetView(0);
}

void CChartFrame2::BindViewCommands()
{
    // Ctrl+P prints at once, without the preview.
    wxAcceleratorEntry print(wxACCEL_CTRL, 'P', wxID_PRINT);
    SetAcceleratorTable(wxAcceleratorTable(1, &print));

    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ActiveView()->OnFilePrintPreview(); }, wxID_PREVIEW);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ActiveView()->OnFilePrint(); }, wxID_PRINT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ActiveView()->OnSaveAreaSettings(); }, cmd::ID_SAVE_AREA_SETTINGS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ActiveView()->OnSlideShow(); }, cmd::ID_CHART_SLIDE_SHOW);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_pDoc->GetListCount() > 1); },
         cmd::ID_CHART_SLIDE_SHOW);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        CChartView2* pView = ActiveView();
        pView->OnCompareChart(pView->m_ptMenu.x + pView->m_nMenuScroll);
    }, cmd::ID_COMPARE_CHART);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!ActiveView()->m_pCmpChart); }, cmd::ID_COMPARE_CHART);
}
