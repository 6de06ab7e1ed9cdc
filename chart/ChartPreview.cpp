/*
 * Adds to the toolkit's print preview a mode that paints the current page and the next one side by
 * side. PaintPage fits two papers to the canvas, has Render draw each page through the printout
 * into a kept bitmap, and puts the bitmaps on shadowed papers; with the mode off, the base class
 * paints. The mode flag steers painting and scrolling alike, so a change of mode ends in Repaint,
 * which resets the scrollbars and invalidates the canvas.
 */
#include "chart/ChartPreview.h"

#include <wx/dcmemory.h>

#include <algorithm>

namespace {

constexpr int kGap = 16;      // between the papers and around them
constexpr int kShadow = 4;

// The white sheet is one pixel larger than rc on each side, so a page picture of rc's size leaves
// the black outline visible. For x 20 and width 100 the outline runs from 19 to 120.
void DrawPaper(wxDC& dc, const wxRect& rc)
{
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(rc.x + kShadow, rc.GetBottom() + 1, rc.width, kShadow);
    dc.DrawRectangle(rc.GetRight() + 1, rc.y + kShadow, kShadow, rc.height);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(rc.x - 1, rc.y - 1, rc.width + 2, rc.height + 2);
}

} // namespace

CChartPreview::CChartPreview(wxPrintout* pPrintout, wxPrintDialogData* pData)
    : wxPrintPreview(pPrintout, nullptr, pData)
{
}

bool CChartPreview::CanShowTwoPages()
{
    return GetPrintout() && GetPrintout()->HasPage(2);
}

void CChartPreview::SetTwoPages(bool bTwo)
{
    // Asking for two pages of a one-page printout counts as asking for one.
    bTwo = bTwo && CanShowTwoPages();
    if (bTwo == m_bTwoPages)
        return;
    m_bTwoPages = bTwo;
    Repaint();
}

void CChartPreview::Repaint()
{
    if (wxPreviewCanvas* pCanvas = GetCanvas()) {
        AdjustScrollbars(pCanvas);
        pCanvas->Scroll(0, 0);
        pCanvas->ClearBackground();
        pCanvas->Refresh();
    }
}

bool CChartPreview::SetCurrentPage(int nPage)
{
    const bool ok = wxPrintPreview::SetCurrentPage(nPage);
    if (m_bTwoPages)
        Repaint();
    return ok;
}

void CChartPreview::SetZoom(int nPercent)
{
    // Cleared first, so that an AdjustScrollbars call made during the base class's zoom already
    // takes the one-page path.
    m_bTwoPages = false;
    wxPrintPreview::SetZoom(nPercent);
    Repaint();
}

void CChartPreview::AdjustScrollbars(wxPreviewCanvas* pCanvas)
{
    // Two pages fit the window: nothing to scroll.
    if (m_bTwoPages && pCanvas)
        pCanvas->SetScrollbars(0, 0, 0, 0);
    else
        wxPrintPreview::AdjustScrollbars(pCanvas);
}

bool CChartPreview::Render(int nSlot, int nPage, const wxSize& size)
{
    wxPrintout* pPrintout = GetPrintout();
    if (!pPrintout || !pPrintout->HasPage(nPage))
        return false;
    wxBitmap& bitmap = m_pages[nSlot];
    // A picture is reused only when both page and size match its own slot. Going from pages 1 and
    // 2 to 2 and 3 redraws both, although page 2 was in the other slot.
    if (bitmap.IsOk() && bitmap.GetSize() == size && m_nPageDrawn[nSlot] == nPage)
        return true;
    if (!bitmap.Create(size))
        return false;
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // The printout scales its printer-sized page to the size of the picture it draws on.
    pPrintout->SetDC(&dc);
    pPrintout->OnPrintPage(nPage);
    // The device context is local, so the printout must let go of it before this method returns.
    pPrintout->SetDC(nullptr);
    dc.SelectObject(wxNullBitmap);
    m_nPageDrawn[nSlot] = nPage;
    return true;
}

bool CChartPreview::PaintPage(wxPreviewCanvas* pCanvas, wxDC& dc)
{
    if (!m_bTwoPages || !pCanvas || !GetPrintout())
        return wxPrintPreview::PaintPage(pCanvas, dc);
    int pageWidth = 0, pageHeight = 0;
    GetPrintout()->GetPageSizePixels(&pageWidth, &pageHeight);
    const wxSize client = pCanvas->GetClientSize();
    // Room is needed for three gaps across and two down; with less, the scale below would turn
    // negative.
    if (pageWidth < 1 || pageHeight < 1 || client.x < 3 * kGap || client.y < 2 * kGap)
        return false;
    // Both papers as large as the window lets them be, side by side in its middle.
    const double scale = std::min(static_cast<double>(client.x - 3 * kGap) / (2.0 * pageWidth),
                                  static_cast<double>(client.y - 2 * kGap) / pageHeight);
    // The tighter direction decides. A 1248 x 732 canvas and a 1000 x 1400 page give 0.6 across
    // and 0.5 down, so each paper is 500 x 700 and they start at x 116 and 632.
    const wxSize size(std::max(static_cast<int>(pageWidth * scale), 1), std::max(static_cast<int>(pageHeight * scale), 1));
    const int left = (client.x - 2 * size.x - kGap) / 2, top = (client.y - size.y) / 2;
    dc.SetBackground(wxBrush(pCanvas->GetBackgroundColour()));
    dc.Clear();
    const int first = GetCurrentPage();
    for (int n = 0; n < 2; ++n) {
        m_rcPaper[n] = wxRect(wxPoint(left + n * (size.x + kGap), top), size);
        if (!Render(n, first + n, size)) {
            // On the last page the right slot has nothing to show; the empty rectangle keeps
            // PaperRect from reporting an earlier position.
            m_rcPaper[n] = wxRect();
            continue;
        }
        DrawPaper(dc, m_rcPaper[n]);
        dc.DrawBitmap(m_pages[n], m_rcPaper[n].GetPosition());
    }
    return true;
}
