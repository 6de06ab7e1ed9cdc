// The board document's chart windows: their arrangement (command 32805), one chart per cell of a
// grid over a part of the work area, row by row, in slot order; a chart of a quote file (32837).
#include "app/ZembraxDoc.h"

#include "board/ZembraxView.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "chart/DlgArrangeChart.h"
#include "chart/model/ArrangeLayout.h"
#include "chart/model/ChartDocData.h"
#include "chart/model/ChartSlots.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/FileChooser.h"
#include "series/HistQuotes2.h"

#include <wx/filedlg.h>

namespace {

CChartFrame2* FrameOf(const CChartSlots& slots, int nSlot)
{
    const CChartDocData* pDoc = slots.GetDoc(nSlot);
    return pDoc ? dynamic_cast<CChartFrame2*>(pDoc->m_pFrame) : nullptr;
}

// The open dialog leaves the program's current folder as it is. Its title names the columns the
// chart reads: the import's files, with a code column, are not such files.
std::string ChooseCsvFile(wxWindow* pParent)
{
    const std::string title = std::string("チャートにするcsvファイルを開く（列: ") + CHistQuotes2::kFileColumns + "）";
    wxFileDialog dlg(pParent, wxString::FromUTF8(title), wxEmptyString, wxEmptyString, zbui::FileFilter("CSV", "csv"),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dlg.ShowModal() == wxID_OK ? dlg.GetPath().utf8_string() : std::string();
}

} // namespace

void CZembraxDoc::OnCsvChart()
{
    const std::string path = m_fnChooseCsvFile ? m_fnChooseCsvFile(GetDocumentWindow()) : ChooseCsvFile(GetDocumentWindow());
    if (!path.empty())
        OpenChart(CChartDocData::READ_FILE, 0, path, 0);
}

CChartSlots* CZembraxDoc::GetChartSlots() const
{
    CZembraxView* pView = GetBordView();
    return pView ? &pView->ChartSlots() : nullptr;
}

void CZembraxDoc::OnArrangeCharts()
{
    CChartSlots* pSlots = GetChartSlots();
    if (!pSlots)
        return;
    CDlgArrangeChart dlg(wxTheApp->GetTopWindow(), CScreenMetrics::WorkArea());
    if (dlg.ShowModal() != wxID_OK)
        return;
    std::vector<int> states(CChartSlots::kSlotCount, CArrangeLayout::SLOT_EMPTY);
    for (int n = 0; n < CChartSlots::kSlotCount; ++n) {
        if (!pSlots->GetDoc(n))
            continue;
        const CChartFrame2* pFrame = FrameOf(*pSlots, n);
        states[n] = pFrame && pFrame->IsIconized() ? CArrangeLayout::SLOT_MINIMISED : CArrangeLayout::SLOT_OPEN;
    }
    const auto cells = CArrangeLayout::Cells(dlg.m_rc, dlg.m_nRows, dlg.m_nColumns);
    for (const CArrangeLayout::SPlacement& p : CArrangeLayout::Place(cells, states)) {
        CChartFrame2* pFrame = FrameOf(*pSlots, p.slot);
        if (CChartView2* pView = pFrame ? pFrame->GetView(0) : nullptr)
            pView->ArrangeFrame(p.cell.x, p.cell.y, p.cell.width, p.cell.height, dlg.m_bBars, dlg.m_bToolBar1,
                                dlg.m_bToolBar2, dlg.m_bStatusBar, dlg.GetCandleWidth());
    }
}

bool CZembraxDoc::CanArrangeCharts() const
{
    const CChartSlots* pSlots = GetChartSlots();
    const int nOpen = pSlots ? pSlots->GetOpenCount() : 0;
    return nOpen >= 2 && nOpen <= CChartSlots::kSlotCount;
}
