// The print preview of a chart: the toolkit's preview with a second way to show the pages, the
// current page and the next side by side, each fitted to half the window. Choosing a zoom shows
// one page again.
#pragma once

#include <wx/bitmap.h>
#include <wx/print.h>

class CChartPreview : public wxPrintPreview {
public:
    CChartPreview(wxPrintout* pPrintout, wxPrintDialogData* pData);

    bool IsTwoPages() const { return m_bTwoPages; }
    // Two pages only while the printout has more than one.
    bool CanShowTwoPages();
    void SetTwoPages(bool bTwo);
    // Where the papers stand on the canvas, as the last paint of two pages placed them (in its
    // client coordinates).
    wxRect PaperRect(int n) const { return m_rcPaper[n]; }

    bool PaintPage(wxPreviewCanvas* pCanvas, wxDC& dc) override;
    bool SetCurrentPage(int nPage) override;
    void SetZoom(int nPercent) override;
    void AdjustScrollbars(wxPreviewCanvas* pCanvas) override;

private:
    // Page nPage drawn at a size into the picture of paper nSlot (0 left, 1 right); false when
    // the printout has no such page.
    bool Render(int nSlot, int nPage, const wxSize& size);
    void Repaint();

    bool m_bTwoPages = false;
    wxRect m_rcPaper[2];
    // The two pages as last drawn, kept while the page and the size stay.
    wxBitmap m_pages[2];
    int m_nPageDrawn[2] = {0, 0};
};
