// The chart view's mouse without its window. While the button is up it keeps a cross cursor
// over the bar and height under the mouse, finds the drawn line or text or the pane edge under
// it, and shows the bar's values in the tooltip. A press starts a drag: a new line, moving a
// line, one of its ends or a text, moving a pane's top edge, or marking a price or volume range
// for a manual scale; the tooltip then measures the drag. Feedback is drawn inverted, so drawing
// the same shape twice removes it; the mouse is captured while feedback shows so that the view
// sees the mouse leave.
#pragma once

#include "chart/draw/ChartMouseWindow.h"
#include "chart/draw/ChartViewData.h"

#include <vector>

class CChartMouse {
public:
    struct SPoint {
        int x = 0, y = 0;
        bool operator==(const SPoint&) const = default;
    };

    CChartMouse(CChartViewData& view, IChartMouseWindow& wnd);

    void OnMouseMove(int x, int y, long long scroll);
    void OnLButtonDown(int x, int y, long long scroll);
    void OnLButtonUp(int x, int y, long long scroll);
    // The capture was taken away: a drag ends as when the pointer leaves its place.
    void OnCaptureLost();
    // Timer 1: the mouse rested.
    void OnRestTimer();
    // Removes a cross cursor left on the screen (not while the button is held).
    void OnCursorRefresh();
    // A context menu has closed: the cross left at its point goes.
    void OnPopMenuDone();
    // After the picture was painted anew: while the pointer rests on the view, the cross and a
    // shown tip show the bar under it in the new picture; a drag's feedback is drawn again.
    void OnPictureRepainted(long long scroll);

    // Draws the feedback of the current state at a client point and remembers the point;
    // false when nothing was drawn (a failing drag is cancelled).
    bool DrawCursor(int x, int y, long long scroll);
    void UpdateTip(int x, int y, long long scroll);
    // Sets the hover state and the cursor shape for a point.
    void SetCursorAndHover(int x, int y, long long scroll);
    // Whether feedback (the cross, a drag's shape) is drawn now. m_ptCross alone does not tell:
    // it holds the last point also where nothing was drawn there (the cross setting off, a point
    // beside the plot).
    bool FeedbackShown() const { return !m_shown.empty(); }

    SPoint m_ptCross;               // where the feedback stands; (0, 0) none
    long long m_nCrossScroll = 0;
    SPoint m_ptPress;
    long long m_nPressScroll = 0;
    SPoint m_ptMouse;
    // The pointer rests on the view: its last move lay inside the client area, and neither a
    // menu nor a window in front took the feedback away since.
    bool m_bResting = false;
    bool m_bTipShown = false;   // the bar's or the drag's tip shows (a click hides it until the next move)

private:
    // One piece of inverted feedback in client coordinates: segments of one pen width.
    struct SSegment {
        double x1, y1, x2, y2;
        bool operator==(const SSegment&) const = default;
    };
    struct SShape {
        std::vector<SSegment> segments;
        int width = 1;
        bool operator==(const SShape&) const = default;
    };

    CChartDocData& Doc() { return m_view.Doc(); }
    void HideTip();
    void BeginMouseCapture();
    void EndMouseCapture();
    void HoverDrawing(int x, int y, long long scroll);
    void HoverEdges(int y);
    int DragCursor(int x, int y, long long scroll);
    // What the feedback at a point comes to: a shape, nothing, or a drag whose condition failed
    // cancelled with the pointer inside the client area or outside it.
    enum class EFeedback { SHOWN, NONE, CANCEL_INSIDE, CANCEL_OUTSIDE };
    // The shapes of the cross and of a drag at a point; the caller holds the script lock.
    EFeedback DragShape(int x, int y, long long scroll, bool inClient, SShape& shape);
    EFeedback MoveLineShape(int x, int y, long long scroll, bool over, SShape& shape);
    EFeedback MoveTextShape(int x, int y, long long scroll, bool over, SShape& shape);
    EFeedback CrossShape(int x, int y, long long scroll, bool inClient, SShape& shape);
    void CancelDrag(bool inClient);
    // Inverts a shape; a shape shown already goes, any other is added.
    void Toggle(const SShape& shape);
    void EraseFeedback();
    // Tells the window which parts of the picture a segment covers.
    void NoticeSegment(const SSegment& s, double grow);
    static SShape LineShape(double x1, double y1, double x2, double y2, int width);
    static SShape RectShape(double x1, double y1, double x2, double y2);
    SViewRect EdgePane() const;
    void PlaceText(int x, int y, long long scroll);
    void EndEdgeDrag(int y);
    void EndDrawingDrag(int x, int y, long long scroll);
    // Moves the dragged line or text, or adds the new line; false when nothing changed.
    bool PlaceDragged(int x, int y, long long scroll);
    void EndScaleDrag(int x, int y, long long scroll);
    void InvalidateLine(const CDrawLineData& line, int grow);
    void InvalidateText(const CDrawTextData& text);
    void SetManualScale(int pane, double lo, double hi);

    CChartViewData& m_view;
    IChartMouseWindow& m_wnd;
    std::vector<SShape> m_shown;
};
