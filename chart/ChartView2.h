// The chart view: one scrolling window over the long chart strip. It paints into an offscreen
// picture (the pixel canvas, drawn by CChartViewData's stages) and shows it. The cross cursor
// and rubber bands are inverted into the picture (inverting twice restores it), so drawing and
// removing them only copies the changed strips to the screen; a repaint draws them again. The
// mouse handling itself lives in CChartMouse and the drawing commands in CChartDrawCommands;
// the view routes the toolkit's events to them and carries out what they ask.
#pragma once

#include "chart/draw/ChartDrawCommands.h"
#include "chart/draw/ChartMouse.h"
#include "chart/draw/ChartViewData.h"
#include "platform/canvas/PixelCanvas.h"
#include "platform/ui/TextRaster.h"

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <memory>
#include <string>
#include <vector>

class CChartFrame2;
class CDlgCoInfo;
class CDlgVBSOutput2;
class CDlgScriptWz;
class CPopMenu;
class CDlgCmpChart;
class CTipWindow;

class CChartView2 : public wxWindow, public IChartMouseWindow {
public:
    CChartView2(wxWindow* pParent, CChartDocData& doc, CChartFrame2* pFrame);
    ~CChartView2() override;

    CChartViewData& Data() { return m_data; }
    CChartDocData& Doc() { return m_data.Doc(); }
    // The view update hints: 1 new series and 2 relayout (both bring the newest bar in view),
    // 3 panes and repaint, 4-9 repaint.
    void OnUpdate(int nHint);
    long long GetScrollPos() const { return m_nScrollPos; }
    void ScrollTo(long long nPos);
    void ScrollToLatest();
    // Lays out for the client height and refreshes the scroll bar.
    void Relayout();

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
    // The keys the chart window answers wherever its focus is (its accelerator table): Backspace,
    // Up, Down, PageUp, PageDown, Space, Insert, W, D and M, plain or with Shift.
    static bool IsWindowKey(int nKey, bool bCtrl, bool bAlt);
    // Carries out what a key does in this view.
    void RunKey(int nKey, bool bShift, bool bCtrl);
    // Scrolls by pixels towards newer (forward) or older bars, within 0 and the scroll width.
    void ScrollChart(bool bForward, int nPixels);
    // One line (a candle width) or one page towards newer or older bars.
    void ScrollLine(bool bNewer);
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
    // The back-test wizard: shown again when open, else opened with new settings in the folder
    // of the last chart script.
    void OnScriptWizard();
    CDlgScriptWz* GetScriptWizard() const { return m_pScriptWz; }
    // The context menus: menu 252 in drawing mode, menu 245 over a pane boundary, else the stock
    // menu (loaded into the view's stock popup, which shows and deletes it).
    wxMenu* MakeDrawMenu();
    wxMenu* MakeBoundaryMenu();
    wxMenu* MakeStockMenu();
    CDlgCoInfo* GetCoInfo() const { return m_pCoInfo; }
    CDlgVBSOutput2* GetScriptOutput() const { return m_pVBSOutput; }
    // Timer 1 releases the mouse after it rested; timer 2 refreshes the toolbar icons for the
    // first ten seconds (timer 3 stops it); timer 4 comes once the size has stayed a while;
    // timer 5 watches where a resting pointer is while its tip or cross shows.
    enum { TIMER_MOUSE = 1, TIMER_ICONS = 2, TIMER_ICONS_END = 3, TIMER_AREA_ROOM = 4, TIMER_POINTER = 5 };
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

    // ---- the drawing commands (their long-standing numbers less cmd::kCommandBase, as menus carry them)
    // Runs a drawing-mode or drawn-object command; false for any other id.
    bool OnDrawCommand(int nId);
    // The menu state of such a command; false for any other id.
    bool GetDrawCommandState(int nId, bool& bEnable, bool& bCheck) const;
    // A context menu has closed: the cross cursor left at its point goes.
    void OnPopMenuDone();
    // Removes a cross cursor left on the screen (not while the button is held).
    void OnCursorRefresh();
    CChartMouse& Mouse() { return m_mouse; }
    const CTipWindow* GetTip() const { return m_pTip; }
    // Whether the place of the resting pointer is being asked of the X server now and then.
    bool WatchesPointer() const { return m_timerPointer.IsRunning(); }
    wxWindow* TipWindow();

    // ---- IChartMouseWindow
    int ClientWidth() const override { return GetClientSize().x; }
    int ClientHeight() const override { return GetClientSize().y; }
    bool IsChartViewAt(int x, int y) const override;
    CCanvas& Overlay() override { return m_picture; }
    void OverlayChanged(const SCanvasRect& rc) override;
    void SetCursorShape(int nShape) override;
    void Capture(bool bOn) override;
    void StartRestTimer() override;
    void ShowTip(const std::vector<std::string>& lines) override;
    void HideTip() override;
    void Invalidate(const SCanvasRect& rcLogical) override;
    void RefreshFrameViews() override;
    void MovePointer(int x, int y) override;
    bool EditNewText(CDrawTextData& text, CanvasColour crPaneBack) override;
    bool ChooseColour(CanvasColour& cr) override;
    void MeasureText(const CDrawTextData& text, int& nWidth, int& nHeight, int& nSpaceWidth) override;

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
    // The pixel memory of the last chart picture that went with its window.
    static std::vector<std::uint32_t>& SparePixels();
    // The picture's rectangle into the top left of a bitmap at least that large.
    static void CopyRect(const CPixelCanvas& picture, const wxRect& rc, wxBitmap& bitmap);
    void BindMouse();
    void BindDrawCommands();
    void OnMotion(wxMouseEvent& event);
    // The cross and the tooltip follow the pointer to a client point (corrected to where the X
    // server has the pointer).
    void TrackPointer(int x, int y);
    // After the first picture: the pointer that came in or moved before it rests on the chart.
    void TrackPointerAfterPicture();
    // While the tip or the cross shows, the pointer's place is asked of the X server now and
    // then: the X server tells the view of no leaving where a window of another program comes
    // between, while the pointer moves onto it or it is mapped under the pointer.
    void WatchRestingPointer();
    void OnPointerWatch();
    // Whether the tip or the cross shows where a pointer rests (no button held down): only then
    // is the pointer watched.
    bool FollowsRestingPointer();
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    // The window shrank or moved away from under the resting pointer, or the pointer went into
    // a window lying over it, the program's or another program's: its cross and tooltip go (no
    // move comes to the view for a pointer that did not move, nor always a leave).
    void DropFeedbackOfALeftPointer();
    // Shows the strips of the picture the mouse's feedback changed since the last call.
    void ShowOverlay();
    // Where the client area's top left corner lies on the screen: kept, and asked of the server
    // again only after a resize, a move of the frame or the pointer coming in.
    wxPoint ScreenOrigin() const;
    void OnTopWindowMove(wxMoveEvent& event);
    void OnFrameActivate(wxActivateEvent& event);
    // The cross and the tooltip go: the pointer resting on the chart no longer belongs to it.
    void DropPointerFeedback();
    // The uppermost shown top-level window at a screen point, as the screen stacks them.
    static wxWindow* TopWindowAt(const wxPoint& ptScreen);
    void UpdateScrollbar();
    // Whether the areas fit is decided on the size that stays, not on the sizes the window
    // passes through while it opens or is laid out or dragged.
    void CheckAreaRoomLater();
    void CheckAreaRoom();
    void RunWizardScript(const std::string& strScript);

    CChartFrame2* m_pFrame;
    CChartViewData m_data;
    CPixelCanvas m_picture;
    wxBitmap m_bitmap;
    bool m_bDirty = true;
    long long m_nScrollPos = 0;
    bool m_bRendering = false;
    std::vector<wxRect> m_overlayRects;   // changed by the feedback, not yet on the screen
    wxWindow* m_pTopWindow = nullptr;
    mutable wxPoint m_ptScreenOrigin;
    mutable bool m_bOriginKnown = false;
    int m_nClientWidth = 0;       // the width the last size event left
    CChartMouse m_mouse;
    CChartDrawCommands m_drawCommands;
    CTipWindow* m_pTip = nullptr;
    bool m_bPointerBeforePicture = false;   // the pointer came in or moved before the first picture
    wxTimer m_timerMouse{this, TIMER_MOUSE};
    wxTimer m_timerPointer{this, TIMER_POINTER};
    wxCursor m_cursors[5];          // arrow, move, line tool, text tool, pane edge
    int m_nCursor = -1;
    std::unique_ptr<CPopMenu> m_popMenu;
    CDlgCoInfo* m_pCoInfo = nullptr;
    CDlgVBSOutput2* m_pVBSOutput = nullptr;
    // Kept hidden while closed, so that the user's routines outlive the window.
    CDlgScriptWz* m_pScriptWz = nullptr;
    wxTimer m_timerIcons{this, TIMER_ICONS};
    wxTimer m_timerIconsEnd{this, TIMER_ICONS_END};
    wxTimer m_timerAreaRoom{this, TIMER_AREA_ROOM};
};
