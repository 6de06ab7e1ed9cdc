// The board view's settings commands: the general settings sheet and the chart defaults sheet.
#include "board/ZembraxView.h"

#include "app/MainFrame.h"
#include "app/ZembraxApp.h"
#include "app/ZembraxDoc.h"
#include "app/model/AmbiSheetData.h"
#include "app/model/ZembraxAppCore.h"
#include "app/model/ChartDefaultsData.h"
#include "app/sheets/ProSheetAmbi.h"
#include "app/sheets/ProSheetAmbi2.h"
#include "platform/ProfileStore.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "res/CommandIds.h"

#include <wx/checkbox.h>

// The sheet edits the copy in data, and Commit writes it only after OK. Failing to read the tables
// ends the command before the sheet opens, and a failed commit ends it before the board or charts
// are refreshed.
void CZembraxView::OnAmbiPara()
{
    CZembraxAppCore* pCore = GetAppCore();
    if (!pCore)
        return;
    CProfileStore store;
    CAmbiSheetData data;
    data.Fill(pCore->m_settings, store);
    std::string strError;
    try {
        // Reading can fail in two ways: a false result brings its own text for the message box,
        // while a database exception goes to the error reporter.
        if (!data.ReadTables(pCore->m_strMdbPath, strError)) {
            UserServices().MessageBox(strError, "", MB_OK);
            return;
        }
    } catch (const CDaoException& e) {
        pCore->m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxView::OnAmbiPara", "");
        return;
    }
    CProSheetAmbi sheet(m_pMainFrame, data);
    if (sheet.ShowModal() != wxID_OK)
        return;
    if (!data.Commit(pCore->m_strMdbPath, pCore->m_settings, store, strError)) {
        pCore->m_errReporter.Report(__FILE__, __LINE__, "CZembraxView::OnAmbiPara", strError, true);
        return;
    }
    // The group information is fetched before the title is built, because the title takes its
    // group name from pCore.
    pCore->GetGroupInfo();
    CZembraxDoc* pDoc = GetDocument();
    // The range check guards the index into the group names. A board showing group 3 gets the
    // title "[ｸﾞﾙｰﾌﾟ:3] " followed by that group's name; a board that shows no group keeps its
    // title.
    if (pDoc->m_bGroupBord && pDoc->m_nBordGroup >= 0 && pDoc->m_nBordGroup < 20)
        pDoc->m_strBordTitle =
            zb::Sprintf("[ｸﾞﾙｰﾌﾟ:%d] %s", pDoc->m_nBordGroup, pCore->m_strGroupName[pDoc->m_nBordGroup].c_str());
    if (m_pMainFrame) {
        // The cast gives null when the control is absent or of another kind. SetValue sends no
        // check box event, so this doesn't set off a command.
        if (auto* pAddPaste = dynamic_cast<wxCheckBox*>(m_pMainFrame->FindWindow(cmd::IDC_ADD_PASTE)))
            pAddPaste->SetValue(pCore->m_settings.m_nAddPasteToBord == 1);
    }
    m_pCanvas->Refresh(false);
    RedrawCharts();
}

void CZembraxView::RedrawCharts()
{
    CChartSlots& slots = ChartSlots();
    for (int nSlot = 0; nSlot < CChartSlots::kSlotCount; ++nSlot) {
        // Slots without a chart return null and are passed over.
        if (CChartDocData* pChart = slots.GetDoc(nSlot))
            pChart->RedrawViews();
    }
}

void CZembraxView::OnAmbiPara2()
{
    CZembraxAppCore* pCore = GetAppCore();
    if (!pCore)
        return;
    CProfileStore store;
    CChartDefaultsData data;
    data.Fill(pCore->m_settings, store);
    CProSheetAmbi2 sheet(m_pMainFrame, data);
    if (sheet.ShowModal() != wxID_OK)
        return;
    // A failed write is reported but does not end the command: the board and the open charts are
    // still redrawn.
    if (!data.Commit(pCore->m_settings, store))
        pCore->m_errReporter.Report(__FILE__, __LINE__, "CZembraxView::OnAmbiPara2", "cannot write " + store.Path(),
                                    true);
    m_pCanvas->Refresh(false);
    RedrawCharts();
}
