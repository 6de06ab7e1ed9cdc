/*
 * Runs the chart's preview, printing and page setup around one set of printer data shared by the
 * application. A preview prepares a printout, raises the document's printing flag and opens a
 * window whose end callback leads to OnEndPrintPreview. That step prints if asked while the flag
 * is still up, lowers it, restores the screen and may open a fresh preview. Direct printing uses
 * the same OnFilePrint with the flag down, which is what leaves the header and footer out.
 */
#include "chart/ChartPrinting.h"

#include "chart/ChartFrame2.h"
#include "chart/ChartPreview.h"
#include "chart/ChartPrintout.h"
#include "chart/ChartView2.h"
#include "chart/DlgMyPrnPageSet.h"
#include "chart/MyPreviewView2.h"
#include "platform/UserServices.h"
#include "platform/ui/FloatingFrame.h"

#include <wx/dcclient.h>
#include <wx/docview.h>
#include <wx/print.h>

// Returns a reference, so assigning to the result changes the shared settings. The static copy
// serves when no document manager exists and lasts as long as the program.
wxPrintData& CChartPrinting::AppPrintData()
{
    static wxPrintData own;
    wxPrintData& data = wxDocManager::GetDocumentManager()
                            ? wxDocManager::GetDocumentManager()->GetPageSetupDialogData().GetPrintData()
                            : own;
    if (data.GetPaperId() == wxPAPER_NONE && (data.GetPaperSize().x < 1 || data.GetPaperSize().y < 1))
        data.SetPaperId(wxPAPER_A4);
    return data;
}

// Writes the orientation into the shared data and then returns a copy, so the shared orientation
// follows the chart asked about last. A document value of 1 means portrait and any other
// landscape.
wxPrintData CChartPrinting::PrintDataFor(CChartView2& view)
{
    wxPrintData& data = AppPrintData();
    data.SetOrientation(view.Doc().m_nOrientation == 1 ? wxPORTRAIT : wxLANDSCAPE);
    return data;
}

int CChartPrinting::ScreenDpiY(CChartView2& view)
{
    wxClientDC dc(&view);
    return dc.GetPPI().y > 0 ? dc.GetPPI().y : 96;
}

bool CChartPrinting::Prepare(CChartPrintout& printout)
{
    std::string strError;
    if (printout.PreparePrintPages(strError))
        return true;
    UserServices().MessageBox(strError, "", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CChartPrinting::OnFilePrintPreview(CChartView2& view)
{
    CChartDocData& doc = view.Doc();
    // Has to precede PrintDataFor, which takes the orientation from the document.
    doc.LoadPageSetup();
    const wxPrintData data = PrintDataFor(view);
    auto* pPreviewOut = new CChartPrintout(doc, data, ScreenDpiY(view));
    if (!Prepare(*pPreviewOut)) {
        // No preview has taken the printout over yet, so it is deleted here. Further down,
        // deleting the preview also deletes the printout it owns.
        delete pPreviewOut;
        return;
    }
    wxPrintDialogData dialogData(data);
    auto* pPreview = new CChartPreview(pPreviewOut, &dialogData);
    if (!pPreview->IsOk()) {
        delete pPreview;
        UserServices().MessageBox("コマンドの実行に失敗しました。", "", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    wxWindow* pTop = wxGetTopLevelParent(&view);
    auto* pFrame = new CMyPreviewView2(
        pPreview, pTop, [&view](wxWindow* pOwner) { RunPageSetup(view, pOwner); },
        [&view](bool bPrint, bool bRebuild) {
            // Queued rather than called directly, so the printing or the new preview starts after
            // the window's own callback has returned.
            view.CallAfter([&view, bPrint, bRebuild] { OnEndPrintPreview(view, bPrint, bRebuild); });
        });
    // From here on every way out passes OnEndPrintPreview, which clears the flag again.
    doc.m_bPrinting = true;
    // The flag must be up by now: OnPrintPage reads it for each page, and a page drawn earlier
    // would lack its header and footer.
    pFrame->Initialize();
    CFloatingFrame::ShowActive(pFrame);
}

void CChartPrinting::OnEndPrintPreview(CChartView2& view, bool bPrint, bool bRebuild)
{
    // Printing comes before the flag is cleared, so the paper carries the same header and footer
    // as the preview.
    if (bPrint)
        OnFilePrint(view);
    view.Doc().m_bPrinting = false;
    view.Relayout();
    view.Refresh(false);
    // Must come last, since the new preview raises the flag that was cleared above.
    if (bRebuild)
        OnFilePrintPreview(view);
}

bool CChartPrinting::OnFilePrint(CChartView2& view)
{
    CChartPrintout printout(view.Doc(), PrintDataFor(view), ScreenDpiY(view));
    if (!Prepare(printout))
        return false;
    wxPrintDialogData dialogData(PrintDataFor(view));
    // The page limits for the print dialog are known only after Prepare has counted the pages.
    dialogData.SetMinPage(1);
    dialogData.SetMaxPage(printout.GetPageCount());
    wxPrinter printer(&dialogData);
    if (!printer.Print(wxGetTopLevelParent(&view), &printout, true)) {
        // Print also fails when the user cancels; only a real error is reported.
        if (wxPrinter::GetLastError() == wxPRINTER_ERROR)
            view.Doc().Reporter().Report(__FILE__, __LINE__, "CChartView2::OnFilePrint", "印刷できませんでした。", true);
        return false;
    }
    // Reached only after a successful print, so cancelling the dialog leaves the shared settings
    // alone.
    AppPrintData() = printer.GetPrintDialogData().GetPrintData();
    return true;
}

void CChartPrinting::RunPageSetup(CChartView2& view, wxWindow* pOwner)
{
    CChartDocData& doc = view.Doc();
    // The margins and bands are handed over as copies by position, so their order matters. The
    // document's own margins and texts change only after OK.
    const CDlgMyPrnPageSet::SMargins margins{doc.m_nMarginLeft, doc.m_nMarginTop, doc.m_nMarginRight,
                                             doc.m_nMarginBottom};
    const CDlgMyPrnPageSet::SBand header{doc.m_strHeader, doc.m_nHeaderSize, doc.m_nHeaderPos, doc.m_bHeaderDisp,
                                         doc.m_crHeader};
    const CDlgMyPrnPageSet::SBand footer{doc.m_strFooter, doc.m_nFooterSize, doc.m_nFooterPos, doc.m_bFooterDisp,
                                         doc.m_crFooter};
    CDlgMyPrnPageSet dlg(pOwner, PrintDataFor(view), margins, header, footer);
    if (dlg.ShowModal() != wxID_OK)
        return;
    AppPrintData() = dlg.m_printData;
    doc.m_nMarginLeft = dlg.m_margins.left;
    doc.m_nMarginTop = dlg.m_margins.top;
    doc.m_nMarginRight = dlg.m_margins.right;
    doc.m_nMarginBottom = dlg.m_margins.bottom;
    doc.m_strHeader = dlg.m_header.text;
    doc.m_nHeaderSize = dlg.m_header.size;
    doc.m_nHeaderPos = dlg.m_header.pos;
    doc.m_bHeaderDisp = dlg.m_header.disp;
    doc.m_strFooter = dlg.m_footer.text;
    doc.m_nFooterSize = dlg.m_footer.size;
    doc.m_nFooterPos = dlg.m_footer.pos;
    doc.m_bFooterDisp = dlg.m_footer.disp;
    doc.m_nOrientation = static_cast<short>(dlg.m_printData.GetOrientation() == wxPORTRAIT ? 1 : 2);
    doc.SavePageSetup();
}
