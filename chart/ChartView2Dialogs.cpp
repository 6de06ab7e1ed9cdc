// The chart view's printing commands and dialogs: print preview and printing, the compare
// dialog, saving the area settings, the chart's slide show, and its place in an arrangement.
#include "chart/ChartView2.h"

#include "chart/ChartFrame2.h"
#include "chart/ChartPrinting.h"
#include "chart/DlgAreaRatioStatus.h"
#include "chart/DlgAutoPage.h"
#include "chart/DlgCmpChart.h"
#include "platform/UserServices.h"

#include <wx/utils.h>

namespace {

// A chart's list as the slide show steps through it.
class CChartListTarget : public CAutoPageStepper::ITarget {
public:
    explicit CChartListTarget(CChartDocData& doc) : m_doc(doc) {}
    int Index() const override { return m_doc.m_nListIndex; }
    // An empty list gives -1 here, one below the first index.
    int Last() const override { return m_doc.GetListCount() - 1; }
    bool IsBusy() const override { return m_doc.IsScriptRunning(); }
    void Prev() override { m_doc.PrevChart(); }
    void Next() override { m_doc.NextChart(); }

private:
    CChartDocData& m_doc;
};

} // namespace

void CChartView2::OnFilePrintPreview()
{
    CChartPrinting::OnFilePrintPreview(*this);
}

void CChartView2::OnFilePrint()
{
    CChartPrinting::OnFilePrint(*this);
}

void CChartView2::OnCompareChart(long long xLogical)
{
    // The quotes are tested first, so SetCompareBase is not called on an empty chart. If it
    // refuses the bar under xLogical, nothing opens.
    if (Doc().m_quotes.m_dqQuote.empty() || !Doc().SetCompareBase(m_data.BarFromX(xLogical)))
        return;
    // With the dialog already open, the call above has still set the new base; only a second
    // window is prevented.
    if (m_pCmpChart)
        return;
    // Both callbacks post their work with CallAfter, so it runs after the dialog's own handler has
    // returned. Closing needs this, because OnCmpChartClosed destroys the dialog that made the
    // call.
    m_pCmpChart = new CDlgCmpChart(
        this, Doc(), [this] { CallAfter([this] { OnCmpChartDraw(); }); },
        [this] { CallAfter([this] { OnCmpChartClosed(); }); });
    m_pCmpChart->Show();
}

void CChartView2::OnCmpChartDraw()
{
    wxBusyCursor wait;
    if (Doc().LoadCompareSeries())
        Doc().RedrawViews();
}

void CChartView2::OnCmpChartClosed()
{
    // Clearing the pointer lets OnCompareChart open a new dialog next time. The comparison data is
    // cleared before the redraw, so the views paint without it.
    if (m_pCmpChart) {
        m_pCmpChart->Destroy();
        m_pCmpChart = nullptr;
    }
    Doc().ClearCompare();
    Doc().RedrawViews();
}

void CChartView2::OnSaveAreaSettings()
{
    CDlgAreaRatioStatus dlg(wxGetTopLevelParent(this), Doc().m_param);
    const bool bSave = dlg.ShowModal() == wxID_OK;
    if (bSave)
        Doc().m_param.SaveCurrent();
    UserServices().MessageBox(bSave ? "設定を保存しました。" : "キャンセルしました。", "設定：領域保存", MB_OK);
}

void CChartView2::OnSlideShow()
{
    CChartDocData& doc = Doc();
    CChartListTarget target(doc);
    // A wxRect built from two corners includes both: left 10 and right 109 give a width of 100,
    // and GetRight returns 109 again. The rectangle therefore keeps its size when it is stored
    // back below.
    const wxRect rc(wxPoint(doc.m_rcSlide.left, doc.m_rcSlide.top), wxPoint(doc.m_rcSlide.right, doc.m_rcSlide.bottom));
    CDlgAutoPage dlg(wxGetTopLevelParent(this), target, doc.m_nSlideInterval, doc.m_bSlideFirst, rc);
    dlg.ShowModal();
    // Interval and position are kept in the document however the dialog was closed, so the next
    // slide show starts from them.
    doc.m_nSlideInterval = dlg.m_nSeconds;
    doc.m_rcSlide = {dlg.m_rcLast.GetLeft(), dlg.m_rcLast.GetTop(), dlg.m_rcLast.GetRight(), dlg.m_rcLast.GetBottom()};
    doc.m_bSlideFirst = false;
}

void CChartView2::ArrangeFrame(int x, int y, int cx, int cy, bool bBars, bool bToolBar1, bool bToolBar2,
                               bool bStatusBar, int nCandleWidth)
{
    CChartParam& param = Doc().m_param;
    // A width of zero or less means "leave as it is". The view is hidden while the width changes
    // and shown again afterwards.
    if (nCandleWidth > 0 && nCandleWidth != param.m_nCandleWidth) {
        Hide();
        param.m_nCandleWidth = nCandleWidth;
        if (m_pFrame) {
            m_pFrame->SelectBarWidth(nCandleWidth);
            m_pFrame->UpdateViews(2);
        }
        Show();
    }
    if (!m_pFrame)
        return;
    if (bBars)
        m_pFrame->ShowBars(bStatusBar, bToolBar1, bToolBar2);
    m_pFrame->SetSize(x, y, cx, cy);
    m_pFrame->Show();
}
