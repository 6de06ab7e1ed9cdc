// Charts opened from the board: the stock popup's chart commands, a double click on a tile and
// Enter over a tile; the live feed's prices reaching the charts opened from the live board.
#include "board/ZembraxView.h"

#include "app/ZembraxApp.h"
#include "app/ZembraxDoc.h"
#include "chart/ChartFrame2.h"
#include "chart/model/ChartSlots.h"
#include "platform/ui/TipWindow.h"
#include "res/CommandIds.h"

#include <wx/utils.h>

// With an application running, m_pOwnSlots stays null and CloseOwnCharts finds nothing to do.
// Otherwise the first call makes the board's own table, and later calls return that same one, so a
// slot number stays meaningful between calls.
CChartSlots& CZembraxView::ChartSlots()
{
    if (CZembraxApp* pApp = GetZembraxApp())
        return pApp->ChartSlots();
    if (!m_pOwnSlots)
        m_pOwnSlots = std::make_unique<CChartSlots>();
    return *m_pOwnSlots;
}

void CZembraxView::BindChartCommands()
{
    // Both factories are put on the slot table before the menu commands are bound, so no chart
    // command can run without them.
    CChartSlots& slots = ChartSlots();
    slots.m_fnMakeFrame = CChartFrame2::Maker(slots);
    slots.SetDocFactory(CChartFrame2::DocMaker());
    const struct {
        int nId, nPeriod;
        bool bSelected;
    } kCommands[] = {
        {cmd::ID_DAILY_CHART, 0, false},    {cmd::ID_WEEKLY_CHART, 1, false},    {cmd::ID_MONTHLY_CHART, 2, false},
        {cmd::ID_DAILY_CHART_SEL, 0, true}, {cmd::ID_WEEKLY_CHART_SEL, 1, true}, {cmd::ID_MONTHLY_CHART_SEL, 2, true},
    };
    // kCommands ends with this method while the handlers live on, so each handler holds its own
    // copy of c rather than a reference.
    for (const auto& c : kCommands)
        Bind(wxEVT_MENU, [this, c](wxCommandEvent&) { OnChartCommand(c.nPeriod, c.bSelected); }, c.nId);
}

int CZembraxView::OpenChart(int nReadMode, int nPeriod, const std::string& strCode, bool bSelected)
{
    // The tile's tooltip would stay on top of the chart window (and of its questions).
    HideTooltip();
    m_nHoverTile = -1;
    // The busy pointer lasts until this method returns, so it covers the repaint, the creation of
    // the chart and the filling of its dialog bar.
    const wxBusyCursor busy;
    RepaintBeforeWait();
    CZembraxDoc* pDoc = GetDocument();
    CChartSlots& slots = ChartSlots();
    const int nSlot = slots.CreatChartView2(*pDoc, nReadMode, nPeriod, strCode, bSelected);
    if (nSlot < 0)
        return -1;
    CChartDocData* pChart = slots.GetDoc(nSlot);
    if (auto* pFrame = dynamic_cast<CChartFrame2*>(pChart->m_pFrame)) {
        // The slot is already taken here. When the bar can't be set up, deleting the frame gives
        // the slot back, and the caller gets the same -1 as when no slot was available.
        if (!pFrame->InitDialogBar(*pChart, nReadMode, pDoc->m_strBordTitle)) {
            delete pFrame;   // frees the slot
            return -1;
        }
        pFrame->Show();
        pFrame->UpdateViews(1);
        pFrame->Raise();
        pFrame->FocusView();
    }
    return nSlot;
}

// The stock comes from the entry the popup was opened on. Only the commands for selected stocks
// have a fallback: opened on an empty place with entries 4 and 7 selected, they chart entry 4.
// With no code found, nothing opens.
void CZembraxView::OnChartCommand(int nPeriod, bool bSelected)
{
    std::string strCode = HasEntry(m_nMenuEntry) ? GetDocument()->m_BordData[m_nMenuEntry].m_code : "";
    if (strCode.empty() && bSelected) {   // from an empty place: the first selected stock
        // The search ends at the first place without an entry, so it relies on the board being
        // filled from entry 0 without gaps.
        for (int n = 0; n < CZembraxDocData::kMaxEntries && HasEntry(n); ++n) {
            if (GetDocument()->m_BordData[n].m_bSelected) {
                strCode = GetDocument()->m_BordData[n].m_code;
                break;
            }
        }
    }
    if (!strCode.empty())
        OpenChart(CChartDocData::READ_BOARD, nPeriod, strCode, bSelected);
}

void CZembraxView::OnLButtonDblClk(wxMouseEvent& event)
{
    const int nEntry = EntryFromPoint(event.GetPosition());
    if (HasEntry(nEntry))
        OpenChart(CChartDocData::READ_BOARD, 0, GetDocument()->m_BordData[nEntry].m_code, false);
    // Skipping passes the double click on to the window's default handling as well.
    event.Skip();
}

void CZembraxView::OnKeyDown(wxKeyEvent& event)
{
    const int nKey = event.GetKeyCode();
    if (nKey != WXK_RETURN && nKey != WXK_NUMPAD_ENTER) {
        event.Skip();
        return;
    }
    // A key event is answered for the tile at the last stored pointer position, not for the
    // selected tile. Enter is consumed even when no entry lies there, while other keys were passed
    // on above.
    const int nEntry = EntryFromPoint(m_ptMouse);
    if (HasEntry(nEntry))
        OpenChart(CChartDocData::READ_BOARD, 0, GetDocument()->m_BordData[nEntry].m_code, false);
}

bool CZembraxView::RSSUpdateChart(int nEntry)
{
    // The check must come before the cast: an entry of -1 would become a huge index. The result is
    // true whether or not a chart was updated.
    if (HasEntry(nEntry))
        ChartSlots().UpdateFeedCharts(GetDocument()->m_BordData[static_cast<size_t>(nEntry)]);
    return true;
}

void CZembraxView::CloseOwnCharts()
{
    if (!m_pOwnSlots)
        return;
    for (int nSlot = 0; nSlot < CChartSlots::kSlotCount; ++nSlot) {
        CChartDocData* pChart = m_pOwnSlots->GetDoc(nSlot);
        // Deleting destroys the frame at once, where Destroy would leave it pending until idle
        // time. An empty slot gives null and is passed over.
        if (auto* pFrame = pChart ? dynamic_cast<CChartFrame2*>(pChart->m_pFrame) : nullptr)
            delete pFrame;   // frees the slot
    }
}
