// The chart view: one scrolling window over the long chart strip. It paints into an offscreen
// picture (the pixel canvas, drawn by CChartViewData's stages) and shows it; the cross cursor
// and rubber bands are an overlay of inverted pixels above the picture, so drawing and
// removing them never repaints the chart.
#pragma once

#include "chart/draw/ChartViewData.h"
#include "platform/canvas/PixelCanvas.h"
#include "platform/ui/TextRaster.h"

#include <wx/bitmap.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <memory>
#include <string>

class CChartFrame2;
class CDlgCoInfo;
class CDlgVBSOutput2;
class CPopMenu;
class CDlgCmpChart;

class CChartView2 : public wxWindow {
public:
    CChartView2(wxWindow* pParent, CChartDocData& doc, CChartFrame2* pFrame);
    ~CChartView2() override;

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

    // ---- commands, keys, wheel, context menus and companion windows (ChartViewCommands.cpp)
    // What a key does in the view: a command of the frame, an action for every open chart
    // (the broadcast codes), or one of the view's own scrolls.
    struct SKeyAction {
        enum EKind { NONE, COMMAND, ALL_CHARTS, SCROLL_BACK, SCROLL_FORWARD, SCROLL_NEWEST, SCROLL_OLDEST,
                     PAGE_OLDER, PAGE_NEWER, SPLIT, FOCUS_BAR } kind = NONE;
        int nValue = 0;   // the command, the broadcast code or the pixels
    };
    static SKeyAction KeyAction(int nKey, bool bShift, bool bCtrl, int nCandleWidth);
    // Scrolls by pixels towards newer (forward) or older bars, within 0 and the scroll width.
    void ScrollChart(bool bForward, int nPixels);
    void ScrollPage(bool bNewer);
    // Whether the price labels of the present axes still fit the label column.
    bool LabelsFit();
    // Splits the frame beside the newest bar, or joins it again, after asking about unsaved
    // drawings.
    void ToggleSplitView();
    // One broadcast action (6-11, 14-16) on the first view of a chart's window.
    static void ApplyToChart(CChartDocData& doc, int nCode);
    // Steps the chart list once per full wheel notch; true when it stepped.
    bool WheelStep(int nRotation, int nDelta);
    // The companion windows' messages.
    void OnShowScriptOutput(const std::string& strText);
    void OnScriptOutputClosed(int nHow);
    void OnScriptRedraw() { OnUpdate(3); }
    void OnCoInfoClosed();
    void OnCoInfo();
    // The context menus: menu 252 in drawing mode, menu 245 over a pane boundary, else the stock
    // menu (loaded into the view's stock popup, which shows and deletes it).
    wxMenu* MakeDrawMenu();
    wxMenu* MakeBoundaryMenu();
    wxMenu* MakeStockMenu();
    CDlgCoInfo* GetCoInfo() const { return m_pCoInfo; }
    CDlgVBSOutput2* GetScriptOutput() const { return m_pVBSOutput; }
    // Timer 2 refreshes the toolbar icons for the first ten seconds (timer 3 stops it).
    enum { TIMER_ICONS = 2, TIMER_ICONS_END = 3 };
    wxPoint m_ptMenu;
    long long m_nMenuScroll = 0;
    int m_nWheelSum = 0;
    // ---- printing, the compare dialog, saving the area settings, the slide show, arranging
    // (ChartView2Dialogs.cpp)
    void OnFilePrintPreview();
    void OnFilePrint();
    // The compare dialog with the bar at logical x as the bar where compared stocks meet.
    void OnCompareChart(long long xLogical);
    void OnCmpChartDraw();
    void OnCmpChartClosed();
    void OnSaveAreaSettings();
    void OnSlideShow();
    // Places the chart's frame; a positive candle width other than the chart's becomes its
    // width, and with bBars the frame shows or hides its bars.
    void ArrangeFrame(int x, int y, int cx, int cy, bool bBars, bool bToolBar1, bool bToolBar2, bool bStatusBar,
                      int nCandleWidth);
    CDlgCmpChart* m_pCmpChart = nullptr;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnTimer(wxTimerEvent& event);
    void BindCommands();
    void RunKeyAction(const SKeyAction& action);
    void SendCommand(int nId);
    void AllCharts(int nCode);
    void TrackStockMenu(const wxPoint& ptClient);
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
    std::unique_ptr<CPopMenu> m_popMenu;
    CDlgCoInfo* m_pCoInfo = nullptr;
    CDlgVBSOutput2* m_pVBSOutput = nullptr;
    wxTimer m_timerIcons{this, TIMER_ICONS};
    wxTimer m_timerIconsEnd{this, TIMER_ICONS_END};
};
