// The chart view: one scrolling window over the long chart strip. It paints into an offscreen
// picture (the pixel canvas, drawn by CChartViewData's stages) and shows it; the cross cursor
// and rubber bands are an overlay of inverted pixels above the picture, so drawing and
// removing them never repaints the chart.
#pragma once

#include "chart/draw/ChartViewData.h"
#include "platform/canvas/PixelCanvas.h"
#include "platform/ui/TextRaster.h"

#include <wx/bitmap.h>
#include <wx/window.h>

class CChartFrame2;

class CChartView2 : public wxWindow {
public:
    CChartView2(wxWindow* pParent, CChartDocData& doc, CChartFrame2* pFrame);

    CChartViewData& Data() { return m_data; }
    CChartDocData& Doc() { return m_data.Doc(); }
    // The view update hints: 1 new series (relayout, newest bar in view), 2 relayout, 3 panes
    // and repaint, 4-9 repaint.
    void OnUpdate(int nHint);
    long long GetScrollPos() const { return m_nScrollPos; }
    void ScrollTo(long long nPos);
    void ScrollToLatest();
    // Lays out for the client height and refreshes the scroll bar.
    void Relayout();

    // The overlay: an inverted cross at a client point (none when the point is outside), or
    // nothing. Only the changed strips are repainted.
    void SetOverlayCross(const wxPoint& pt);
    void ClearOverlay();
    // The inverted strips of a cross over a picture, as the overlay shows them.
    static void MakeCrossStrips(const CPixelCanvas& picture, const wxPoint& pt, wxImage& row, wxImage& column);

    const CPixelCanvas& Picture() const { return m_picture; }
    // Copies the picture into the bitmap the window shows (made anew when its size differs).
    static void ToBitmap(const CPixelCanvas& picture, wxBitmap& bitmap);
    int m_nPaints = 0;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void Render();
    void UpdateScrollbar();
    void AskAboutAreaReset();
    void RefreshCross(const wxPoint& pt);

    CChartFrame2* m_pFrame;
    CChartViewData m_data;
    CWxTextRaster m_text;
    CPixelCanvas m_picture;
    wxBitmap m_bitmap;
    bool m_bDirty = true;
    bool m_bAreaDialogQueued = false;
    long long m_nScrollPos = 0;
    wxPoint m_ptCross{-1, -1};
};
