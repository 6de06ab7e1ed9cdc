/*
 * Turns pointer events into hover state, drags and the feedback drawn over the chart picture. A
 * move sets the hit kind and the cursor, then takes the old feedback away and draws the new:
 * drawing a shape a second time removes it, and m_shown lists those now visible. During a drag
 * only the feedback and the document's edit copies change; the release applies the result. Hit
 * kinds 1 to 3 are a drawn line, 4 a text, 5 the volume pane's edge and 6 to 9 the edges of areas
 * 0 to 3.
 */
#include "chart/draw/ChartMouse.h"

#include "chart/model/ChartFrameLink.h"
#include "platform/UserServices.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

constexpr int kMaxInt = std::numeric_limits<int>::max();

// The range is symmetric, -2147483647 to 2147483647, so a clamped value can be negated without
// overflow.
int ClampInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, -kMaxInt, kMaxInt));
}

// The clamp comes before the cast because casting a double outside the int range is undefined, as
// is casting NaN, which becomes 0. So -2.7 gives -2 and 1e12 gives 2147483647.
int ClampInt(double v)
{
    return std::isnan(v) ? 0 : static_cast<int>(std::clamp(std::trunc(v), double(-kMaxInt), double(kMaxInt)));
}

// 2 decimals: 0.005 added, cut after the second decimal.
double Round2(double v)
{
    // For example 12.346 becomes 12.351, then 1235.1, is cut to 1235 and gives 12.35.
    return std::trunc((v + 0.005) * 100) / 100;
}

SCanvasRect Grown(const SCanvasRect& rc, double by)
{
    return {rc.left - by, rc.top - by, rc.right + by, rc.bottom + by};
}

}  // namespace

CChartMouse::CChartMouse(CChartViewData& view, IChartMouseWindow& wnd) : m_view(view), m_wnd(wnd) {}

// ---- capture

void CChartMouse::BeginMouseCapture()
{
    // The flag keeps Capture(true) and Capture(false) paired, however often either method is
    // called.
    if (Doc().m_bCaptured)
        return;
    m_wnd.Capture(true);
    Doc().m_bCaptured = true;
}

void CChartMouse::EndMouseCapture()
{
    if (!Doc().m_bCaptured)
        return;
    // Cleared before the release, so that a call coming back here while the window lets go returns
    // at once.
    Doc().m_bCaptured = false;
    m_wnd.Capture(false);
}

// The timer is started by a repeated move with no button down, so a pointer at rest gives the
// mouse back.
void CChartMouse::OnRestTimer()
{
    EndMouseCapture();
}

void CChartMouse::OnCaptureLost()
{
    CChartDocData& doc = Doc();
    // The capture is already gone, so only the flag is corrected; EndMouseCapture would release it
    // a second time.
    doc.m_bCaptured = false;
    if (!doc.m_bMouseDown)
        return;
    // The release will not reach this view: the drag ends here, its feedback goes.
    EraseFeedback();
    doc.m_bMouseDown = false;
    // Back to the default point, so that the next move elsewhere is not taken for a repeat of the
    // last one.
    m_ptCross = {};
    if (!doc.m_bDrawMode && doc.IsEdgeHit()) {
        doc.m_nHitKind = 0;
        doc.RedrawViews();
    }
}

void CChartMouse::OnCursorRefresh()
{
    m_bResting = false;
    // A drag keeps its feedback, because its next move and its release still work with the shapes
    // on the screen.
    if (Doc().m_bWin9x || Doc().m_bMouseDown)
        return;
    EraseFeedback();
    m_ptCross = {};
}

void CChartMouse::OnPopMenuDone()
{
    m_bResting = false;
    EraseFeedback();
    m_ptCross = {};
}

// ---- hover

void CChartMouse::SetCursorAndHover(int x, int y, long long scroll)
{
    // A running script changes the area kinds and scales that the hit tests read.
    std::lock_guard<std::mutex> scriptLock(Doc().m_scriptMutex);
    // The hover tests do not run while the button is down, so a drag keeps the hit kind and the
    // selection found before the press.
    if (Doc().m_bMouseDown)
        m_wnd.SetCursorShape(DragCursor(x, y, scroll));
    else if (Doc().m_bDrawMode)
        HoverDrawing(x, y, scroll);
    else
        HoverEdges(y);
}

// Here and below, x and y are window coordinates and x + scroll is the place in the whole chart
// picture, where the plot and the panes are measured: x 40 at scroll 300 is 340.
int CChartMouse::DragCursor(int x, int y, long long scroll)
{
    const CChartDocData& doc = Doc();
    if (!doc.m_bDrawMode)
        return doc.IsEdgeHit() ? IChartMouseWindow::CURSOR_SIZENS : IChartMouseWindow::CURSOR_ARROW;
    const int hit = doc.m_nHitKind;
    if ((hit >= 1 && hit <= 3 && doc.m_bSelLine) || (hit == 4 && doc.m_bSelText))
        return IChartMouseWindow::CURSOR_MOVE;
    if (doc.m_nDrawTool == 1)
        return IChartMouseWindow::CURSOR_LINE;
    return m_view.m_rcPlot.Contains(x + scroll, y) ? IChartMouseWindow::CURSOR_TEXT : IChartMouseWindow::CURSOR_ARROW;
}

void CChartMouse::HoverDrawing(int x, int y, long long scroll)
{
    CChartDocData& doc = Doc();
    doc.m_nHitKind = 0;
    const int pane = m_view.HitTestPane(x + scroll, y);
    // Texts first: a text over a line wins.
    for (auto it = doc.m_texts.begin(); it != doc.m_texts.end(); ++it) {
        if (it->m_nPane == pane && m_view.IsDrawnObjectShown(it->m_nPane, it->m_nKind) &&
            m_view.HitTestDrawnText(*it, x, y, scroll) == 4) {
            doc.m_nHitKind = 4;
            doc.m_posSelText = it;
            doc.m_bSelText = true;
            m_wnd.SetCursorShape(IChartMouseWindow::CURSOR_MOVE);
            // m_bSelLine keeps its old value on this path, so a flag alone does not tell what is
            // under the pointer; readers test it together with the hit kind.
            return;
        }
    }
    // The first hit in list order wins. New lines are appended, so where two cross, the one drawn
    // earlier is picked.
    for (auto it = doc.m_lines.begin(); it != doc.m_lines.end(); ++it) {
        const bool shown = it->m_nPane == pane && m_view.IsDrawnObjectShown(it->m_nPane, it->m_nKind);
        const int hit = shown ? m_view.HitTestDrawnLine(*it, x, y, scroll) : 0;
        if (hit != 0) {
            doc.m_nHitKind = hit;
            doc.m_posSelLine = it;
            doc.m_bSelLine = true;
            m_wnd.SetCursorShape(IChartMouseWindow::CURSOR_MOVE);
            return;
        }
    }
    doc.m_bSelText = doc.m_bSelLine = false;
    const int tool = doc.m_nDrawTool == 1 ? IChartMouseWindow::CURSOR_LINE : IChartMouseWindow::CURSOR_TEXT;
    m_wnd.SetCursorShape(m_view.m_rcPlot.Contains(x + scroll, y) ? tool : IChartMouseWindow::CURSOR_ARROW);
}

void CChartMouse::HoverEdges(int y)
{
    CChartDocData& doc = Doc();
    doc.m_nHitKind = 0;
    // An edge is two rows high, to make it easier to catch: with the pane's top at 200, both 199
    // and 200 hit it.
    auto onEdge = [y](const SViewRect& rc) { return y == rc.top || y == rc.top - 1; };
    // Row 0 does not count as an edge, not even for a pane whose top is 0.
    if (y != 0) {
        if (m_view.IsVolumeShown() && onEdge(m_view.m_rcVolume))
            doc.m_nHitKind = 5;
        // The loop stops at the first hit, and the volume pane's edge goes before the areas'. Area
        // 2 gives kind 8, which EdgePane turns back into index 2.
        for (int area = 0; area < 4 && doc.m_nHitKind == 0; ++area)
            if (m_view.IsAreaShown(area) && onEdge(m_view.m_rcOpt[area]))
                doc.m_nHitKind = 6 + area;
    }
    m_wnd.SetCursorShape(doc.m_nHitKind != 0 ? IChartMouseWindow::CURSOR_SIZENS : IChartMouseWindow::CURSOR_ARROW);
}

// Meaningful only while an edge is hit. The clamp merely keeps the index within the four areas:
// kind 7 gives area 1, while a kind below 6 other than 5 would give area 0.
SViewRect CChartMouse::EdgePane() const
{
    const int hit = m_view.Doc().m_nHitKind;
    return hit == 5 ? m_view.m_rcVolume : m_view.m_rcOpt[std::clamp(hit - 6, 0, 3)];
}

// ---- moves

void CChartMouse::OnMouseMove(int x, int y, long long scroll)
{
    CChartDocData& doc = Doc();
    m_ptMouse = {x, y};
    // Remembered for OnPictureRepainted, which puts the cross back under a pointer that has not
    // moved since.
    m_bResting = x >= 0 && y >= 0 && x < m_wnd.ClientWidth() && y < m_wnd.ClientHeight();
    // The feedback already stands at this place and scroll position, so nothing is redrawn; the
    // timer then ends the capture if the pointer stays.
    if (m_ptMouse == m_ptCross && scroll == m_nCrossScroll) {
        if (!doc.m_bMouseDown)
            m_wnd.StartRestTimer();
        return;
    }
    SetCursorAndHover(x, y, scroll);
    if (doc.m_bMouseDown && !doc.m_bDrawMode && doc.IsEdgeHit()) {
        const int clamped = m_view.ClampBorderDrag(EdgePane(), y);
        // y is replaced as well as the pointer moved, so that the tip and the edge line use the
        // clamped place. Once this move is handled, a move reported for that place counts as a
        // repeat.
        if (clamped != y) {
            y = clamped;
            m_wnd.MovePointer(x, y);
        }
    }
    UpdateTip(x, y, scroll);
    // The old place comes first: building the same shape again makes Toggle remove it. On a drag's
    // first move the old place is the press itself, where nothing is shown yet, so this call
    // leaves a mark there for EraseFeedback to remove.
    if (DrawCursor(m_ptCross.x, m_ptCross.y, m_nCrossScroll))
        BeginMouseCapture();
    else
        EndMouseCapture();
    if (!DrawCursor(x, y, scroll))
        EndMouseCapture();
}

void CChartMouse::UpdateTip(int x, int y, long long scroll)
{
    const CChartDocData& doc = Doc();
    const bool inClient = x >= 0 && y >= 0 && x < m_wnd.ClientWidth() && y < m_wnd.ClientHeight();
    // A drag shows its measure even with the tips switched off, and even outside the window, as
    // long as the place lies within the plot.
    if (!m_view.m_rcPlot.Contains(x + scroll, y) || (!inClient && !doc.m_bMouseDown) ||
        (!doc.m_param.m_nMouseToolTip && !doc.m_bMouseDown)) {
        HideTip();
        return;
    }
    const std::vector<std::string> lines =
        doc.m_bMouseDown ? m_view.MakeMeasureTip(m_ptPress.x, m_ptPress.y, m_nPressScroll, x, y, scroll)
                         : m_view.MakeBarTip(x, y, scroll);
    if (lines.empty())
        HideTip();
    else {
        m_wnd.ShowTip(lines);
        m_bTipShown = true;
    }
}

void CChartMouse::HideTip()
{
    m_bTipShown = false;
    m_wnd.HideTip();
}

// ---- feedback

bool CChartMouse::DrawCursor(int x, int y, long long scroll)
{
    // Stored before the shape is built, because CrossShape and CancelDrag may reset the point, and
    // that must be what remains.
    m_ptCross = {x, y};
    m_nCrossScroll = scroll;
    const bool inClient = x >= 0 && y >= 0 && x < m_wnd.ClientWidth() && y < m_wnd.ClientHeight();
    SShape shape;
    EFeedback feedback;
    {
        // A running script sets the area kinds and scales that place the shapes. A cancelled
        // drag redraws the views, so it ends outside the lock.
        std::lock_guard<std::mutex> scriptLock(Doc().m_scriptMutex);
        feedback = Doc().m_bMouseDown ? DragShape(x, y, scroll, inClient, shape)
                                      : CrossShape(x, y, scroll, inClient, shape);
    }
    if (feedback == EFeedback::CANCEL_INSIDE || feedback == EFeedback::CANCEL_OUTSIDE)
        CancelDrag(feedback == EFeedback::CANCEL_INSIDE);
    if (feedback != EFeedback::SHOWN)
        return false;
    // A shown result may have no segments, as in a drawing drag without the line tool and without
    // a selected object: nothing is drawn, but the answer is still true and the capture stays.
    if (!shape.segments.empty())
        Toggle(shape);
    return true;
}

CChartMouse::EFeedback CChartMouse::CrossShape(int x, int y, long long scroll, bool inClient, SShape& shape)
{
    if (!Doc().m_param.m_nMouseCross)
        return EFeedback::NONE;
    if (!inClient || !m_wnd.IsChartViewAt(x, y)) {
        m_ptCross = {};
        return EFeedback::NONE;
    }
    const SViewRect& plot = m_view.m_rcPlot;
    if (!plot.Contains(x + scroll, y))
        return EFeedback::NONE;
    // The horizontal line covers only the visible part of the plot: with a plot from 0 to 2000,
    // scroll 300 and a window 800 wide, it runs from 0 (not -300) to 800 (not 1700).
    const double left = double(std::max<long long>(plot.left - scroll, 0));
    const double right = double(std::min<long long>(m_wnd.ClientWidth(), plot.right - scroll));
    // Only the vertical line snaps to a bar's centre; the horizontal one stays at the pointer's
    // own height.
    const double cx = m_view.SnapToBarCenter(x, scroll);
    shape.segments = {{left, double(y), right, double(y)}, {cx, double(plot.top), cx, double(plot.bottom)}};
    return EFeedback::SHOWN;
}

CChartMouse::EFeedback CChartMouse::DragShape(int x, int y, long long scroll, bool inClient, SShape& shape)
{
    CChartDocData& doc = Doc();
    const bool over = inClient && m_wnd.IsChartViewAt(x, y);
    const int hit = doc.m_nHitKind;
    if (doc.m_bDrawMode && hit >= 1 && hit <= 3 && doc.m_bSelLine)
        return MoveLineShape(x, y, scroll, over, shape);
    if (doc.m_bDrawMode && hit == 4 && doc.m_bSelText)
        return MoveTextShape(x, y, scroll, over, shape);
    const auto snapped = [&](int px) { return double(m_view.BarCenterX(m_view.BarFromX(px + scroll)) - scroll); };
    // The bar is found with the scroll position of the press and placed with the present one, so
    // the start stays on its bar when the chart scrolls: a centre at 100 pressed at scroll 0 is
    // drawn at 60 once the scroll is 40.
    const double ax = double(m_view.BarCenterX(m_view.BarFromX(m_ptPress.x + m_nPressScroll)) - scroll);
    const EFeedback cancel = inClient ? EFeedback::CANCEL_INSIDE : EFeedback::CANCEL_OUTSIDE;
    if (doc.m_bDrawMode) {
        if (!over)
            return cancel;
        if (doc.m_nDrawTool == 1)
            shape = LineShape(ax, m_ptPress.y, snapped(x), y, doc.m_param.m_nDrawLineBold ? 2 : 1);
        return EFeedback::SHOWN;
    }
    if (doc.IsEdgeHit()) {
        if (!m_view.m_rcPlot.Contains(x + scroll, y) || !m_wnd.IsChartViewAt(x, y))
            return cancel;
        const double left = double(std::max<long long>(m_view.m_rcPlot.left - scroll, 0));
        const double right = double(std::min<long long>(m_wnd.ClientWidth(), m_view.m_rcPlot.right - scroll));
        shape = LineShape(left, y, right, y, 2);
        return EFeedback::SHOWN;
    }
    const int pane = m_view.HitTestPane(x + scroll, y);
    // Only the price and volume panes have a scale that this drag can set, so the rectangle is not
    // drawn over the others.
    if (!over || (pane != CChartViewData::PANE_PRICE && pane != CChartViewData::PANE_VOLUME))
        return cancel;
    shape = RectShape(ax, m_ptPress.y, snapped(x), y);
    return EFeedback::SHOWN;
}

CChartMouse::EFeedback CChartMouse::MoveLineShape(int x, int y, long long scroll, bool over, SShape& shape)
{
    CChartDocData& doc = Doc();
    const CDrawLineData& line = *doc.m_posSelLine;
    const int hit = doc.m_nHitKind;
    // Only a move of the whole line is bound to its pane; a single end may be dragged beyond it.
    // CANCEL_INSIDE will do even outside the window, because CancelDrag ends an object's drag
    // either way.
    if (!over || (hit == 1 && m_view.HitTestPane(x + scroll, y) != line.m_nPane))
        return EFeedback::CANCEL_INSIDE;
    const long long d = static_cast<long long>(m_view.BarFromX(x + scroll)) - m_view.BarFromX(m_ptPress.x + scroll);
    const int dy = y - m_ptPress.y;
    long long b1 = line.m_nStartBar, b2 = line.m_nEndBar;
    double y1 = m_view.ValueToYD(line.m_nPane, line.m_dStartValue), y2 = m_view.ValueToYD(line.m_nPane, line.m_dEndValue);
    // Kind 1 moves both ends, 2 only the start and 3 only the end. With the press on bar 40 and
    // the pointer on bar 43, d is 3: a line from bar 10 to 20 becomes 13 to 23, 13 to 20 or 10 to
    // 23.
    if (hit != 3) {
        b1 += d;
        y1 += dy;
    }
    if (hit != 2) {
        b2 += d;
        y2 += dy;
    }
    shape = LineShape(double(m_view.BarCenterX(b1) - scroll), y1, double(m_view.BarCenterX(b2) - scroll), y2,
                      line.m_nWidth == 2 ? 2 : 1);
    // The line itself stays untouched until PlaceDragged copies these values on release, so a
    // cancelled drag has nothing to undo.
    CDrawLineData& edit = doc.m_lineEdit;
    edit.m_nStartBar = ClampInt(b1);
    edit.m_nEndBar = ClampInt(b2);
    edit.m_dStartValue = m_view.YToValue(ClampInt(y1), line.m_nPane);
    edit.m_dEndValue = m_view.YToValue(ClampInt(y2), line.m_nPane);
    return EFeedback::SHOWN;
}

CChartMouse::EFeedback CChartMouse::MoveTextShape(int x, int y, long long scroll, bool over, SShape& shape)
{
    CChartDocData& doc = Doc();
    const CDrawTextData& text = *doc.m_posSelText;
    if (!over || m_view.HitTestPane(x + scroll, y) != text.m_nPane)
        return EFeedback::CANCEL_INSIDE;
    const long long bar = text.m_nBar + static_cast<long long>(m_view.BarFromX(x + scroll)) -
                          m_view.BarFromX(m_ptPress.x + scroll);
    const double top = m_view.ValueToYD(text.m_nPane, text.m_dValue) + (y - m_ptPress.y);
    const double left = double(m_view.BarCenterX(bar) - scroll);
    // The clamp limits only the box drawn here; the edit copy below takes the text's sizes
    // unchanged.
    shape = RectShape(left, top, left + std::clamp(text.m_nWidth, 0, 100000), top + std::clamp(text.m_nHeight, 0, 100000));
    CDrawTextData& edit = doc.m_textEdit;
    edit.m_nBar = ClampInt(bar);
    edit.m_dValue = m_view.YToValue(ClampInt(top), text.m_nPane);
    edit.m_nWidth = text.m_nWidth;
    edit.m_nHeight = text.m_nHeight;
    return EFeedback::SHOWN;
}

void CChartMouse::CancelDrag(bool inClient)
{
    CChartDocData& doc = Doc();
    const bool objectDrag = doc.m_bDrawMode && ((doc.m_nHitKind >= 1 && doc.m_nHitKind <= 3 && doc.m_bSelLine) ||
                                                (doc.m_nHitKind == 4 && doc.m_bSelText));
    // The drag of an object or an edge ends on either kind of cancel; that of a new line or a
    // measuring rectangle ends here only when the place is outside the window.
    if (objectDrag || (!doc.m_bDrawMode && doc.IsEdgeHit()) || !inClient) {
        EraseFeedback();   // the mark left at the object's or the edge's first place goes too
        doc.m_bMouseDown = false;
    }
    m_ptCross = {};
    if (!doc.m_bDrawMode && doc.IsEdgeHit()) {
        doc.m_nHitKind = 0;
        doc.RedrawViews();
    }
}

CChartMouse::SShape CChartMouse::LineShape(double x1, double y1, double x2, double y2, int width)
{
    SShape shape;
    shape.segments = {{x1, y1, x2, y2}};
    shape.width = width;
    return shape;
}

CChartMouse::SShape CChartMouse::RectShape(double x1, double y1, double x2, double y2)
{
    SShape shape;
    shape.segments = {{x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
    return shape;
}

void CChartMouse::Toggle(const SShape& shape)
{
    // A shape is found by equality, so removing one needs the same place, scroll position and
    // press that built it. One that no longer matches stays in the list until EraseFeedback or a
    // repaint.
    const auto it = std::find(m_shown.begin(), m_shown.end(), shape);
    if (it != m_shown.end())
        m_shown.erase(it);
    else
        m_shown.push_back(shape);
    CCanvas& dc = m_wnd.Overlay();
    // The segments are in window coordinates, so the overlay's origin is set to zero while
    // drawing; origin and drawing mode are put back afterwards for its other users.
    const double ox = dc.OriginX(), oy = dc.OriginY();
    dc.SetOrigin(0, 0);
    const int rop = dc.SetRop(ROP_NOT);
    const SCanvasPen pen{PEN_SOLID, shape.width, 0x808080};
    for (const SSegment& s : shape.segments)
        dc.Line({s.x1, s.y1}, {s.x2, s.y2}, pen);
    dc.SetRop(rop);
    dc.SetOrigin(ox, oy);
    for (const SSegment& s : shape.segments)
        NoticeSegment(s, shape.width + 1);
}

void CChartMouse::NoticeSegment(const SSegment& s, double grow)
{
    // A slanting line is told in pieces, so that only the strips along it are shown anew.
    constexpr double kPiece = 64;
    // The longer extent sets the number of pieces: a slant 640 wide and 100 high gives 10. A line
    // of no length still gives one piece, and a very long one at most 64.
    const double length = std::max(std::fabs(s.x2 - s.x1), std::fabs(s.y2 - s.y1));
    const int pieces = static_cast<int>(std::clamp(std::ceil(length / kPiece), 1.0, 64.0));
    const bool straight = s.x1 == s.x2 || s.y1 == s.y2;
    const int n = straight ? 1 : pieces;
    for (int i = 0; i < n; ++i) {
        const double t0 = double(i) / n, t1 = double(i + 1) / n;
        const double ax = s.x1 + (s.x2 - s.x1) * t0, ay = s.y1 + (s.y2 - s.y1) * t0;
        const double bx = s.x1 + (s.x2 - s.x1) * t1, by = s.y1 + (s.y2 - s.y1) * t1;
        m_wnd.OverlayChanged(Grown({std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)}, grow));
    }
}

void CChartMouse::EraseFeedback()
{
    while (!m_shown.empty()) {
        // A copy, not a reference, because Toggle goes on reading the shape after erasing it from
        // the list. Each round removes one entry, so the loop ends.
        const SShape shape = m_shown.back();   // Toggle drops it from the list
        Toggle(shape);
    }
}

void CChartMouse::OnPictureRepainted(long long scroll)
{
    if (Doc().m_bMouseDown) {   // the fresh picture lacks the drag's feedback
        std::vector<SShape> shown;
        // The list is emptied first, so that Toggle finds none of the shapes and draws each one
        // afresh instead of removing it.
        shown.swap(m_shown);
        for (const SShape& shape : shown)
            Toggle(shape);
        return;
    }
    // Dropped without toggling: the fresh picture does not contain these shapes, and drawing them
    // now would make them appear.
    m_shown.clear();
    m_ptCross = {};
    m_nCrossScroll = scroll;
    // The pointer rests where its last move left it: the cross and the tip show the bar under it
    // in the picture now shown (another period, another scroll position).
    if (!m_bResting)
        return;
    if (m_bTipShown)
        UpdateTip(m_ptMouse.x, m_ptMouse.y, scroll);
    DrawCursor(m_ptMouse.x, m_ptMouse.y, scroll);
}

// ---- press and release

void CChartMouse::OnLButtonDown(int x, int y, long long scroll)
{
    CChartDocData& doc = Doc();
    // Only a press where the last move was handled: the cross and the hover state belong to it.
    if (!m_view.m_rcPlot.Contains(x + scroll, y) || !(SPoint{x, y} == m_ptCross) || doc.IsScriptRunning())
        return;
    const int pane = m_view.HitTestPane(x + scroll, y);
    // A pane of kind 2 answers a press with the message only, but a press on an edge passes, so
    // such a pane can still be resized.
    if (!doc.IsEdgeHit() && pane >= 0 && pane < 4 && doc.GetPaneKind(static_cast<unsigned>(pane)) == 2) {
        UserServices().MessageBox("VBScriptで設定された指標領域は利用できません。");
        return;
    }
    if (doc.m_param.m_nMouseToolTip)
        HideTip();
    // Takes the cross away. This has to happen before m_bMouseDown is set, since DrawCursor would
    // then build the drag's shape instead and the cross would stay.
    DrawCursor(m_ptCross.x, m_ptCross.y, m_nCrossScroll);
    // The text tool places a text at once, without a drag, but only where no object is hit; a
    // press on an existing text goes on below and moves it.
    if (doc.m_bDrawMode && doc.m_nDrawTool == 2 && doc.m_nHitKind == 0) {
        m_ptCross = {};
        PlaceText(x, y, scroll);
        return;
    }
    BeginMouseCapture();
    doc.m_bMouseDown = true;
    if (doc.m_bDrawMode && doc.m_nDrawTool == 1) {
        // A new line belongs to the pane under the press, wherever it is released; PlaceDragged
        // reads the pane and the kind from here.
        doc.m_lineEdit.m_nPane = pane;
        doc.m_lineEdit.m_nKind = pane >= 0 && pane < 4 ? doc.m_param.GetAreaKind(pane) : 0;
    }
    m_ptPress = {x, y};
    m_nPressScroll = scroll;
}

void CChartMouse::PlaceText(int x, int y, long long scroll)
{
    CChartDocData& doc = Doc();
    const int pane = m_view.HitTestPane(x + scroll, y);
    // Works on a copy, so the new text starts from the values of the last one, and a cancelled or
    // refused entry leaves m_textEdit unchanged.
    CDrawTextData text = doc.m_textEdit;
    if (!m_wnd.EditNewText(text, m_view.GetPaneBackColour(pane)))
        return;
    if (!CDrawTextData::IsStorableText(text.m_strText)) {
        UserServices().MessageBox("この文字は保存できません。\n別の文字で入力してください。");
        return;
    }
    text.m_nPane = pane;
    text.m_nKind = pane >= 0 && pane < 4 ? doc.m_param.GetAreaKind(pane) : 0;
    text.m_nBar = m_view.BarFromX(x + scroll);
    text.m_dValue = m_view.YToValue(y, pane);
    int width = 0, height = 0, space = 0;
    // With an italic face, a measured width of 90 and a space of 6 give a stored width of 92.
    m_wnd.MeasureText(text, width, height, space);
    // An italic face leans past its measured box.
    text.m_nWidth = width + (text.m_font.lfItalic ? space / 3 : 0);
    text.m_nHeight = height;
    doc.m_textEdit = text;
    doc.m_texts.push_back(text);
    doc.m_bDrawModified = true;
    InvalidateText(text);
}

void CChartMouse::OnLButtonUp(int x, int y, long long scroll)
{
    CChartDocData& doc = Doc();
    // Released before the test below, so the capture also ends when the drag was cancelled earlier
    // or never began.
    EndMouseCapture();
    if (!doc.m_bMouseDown)
        return;
    HideTip();   // the drag's measure goes with it; the next move shows the bar again
    if (!doc.m_bDrawMode && doc.IsEdgeHit()) {
        EndEdgeDrag(y);
        return;
    }
    EraseFeedback();
    doc.m_bMouseDown = false;
    // A release at the place of the press is a plain click: nothing is moved, added or scaled, and
    // the cross returns.
    if (SPoint{x, y} == m_ptPress && scroll == m_nPressScroll) {
        DrawCursor(x, y, scroll);
        return;
    }
    if (doc.m_bDrawMode)
        EndDrawingDrag(x, y, scroll);
    else
        EndScaleDrag(x, y, scroll);
}

void CChartMouse::EndEdgeDrag(int y)
{
    CChartDocData& doc = Doc();
    y = m_view.ClampBorderDrag(EdgePane(), y);
    // The shift becomes a percentage of the plot's height: raising an edge from 300 to 280 in a
    // plot 400 high adds 5 to the ratio. The minimum of 1 avoids a division by zero for an empty
    // plot.
    const int height = std::max(m_view.m_rcPlot.Height(), 1);
    // Raising an edge enlarges the pane below it.
    const double change = Round2(double(EdgePane().top - y) / height * 100);
    CChartParam& param = doc.m_param;
    if (doc.m_nHitKind == 5)
        param.SetVolRatio(param.GetVolRatio() + change);
    else
        param.SetAreaRatio(param.GetAreaRatio(doc.m_nHitKind - 6) + change, doc.m_nHitKind - 6);
    // The feedback and the button flag go before the redraw, otherwise OnPictureRepainted would
    // take the drag for still running and draw the edge line again.
    EraseFeedback();
    doc.m_bMouseDown = false;
    doc.RedrawViews();
}

void CChartMouse::EndDrawingDrag(int x, int y, long long scroll)
{
    // The button already counts as up, so this shows the plain cross and not the dragged shape. A
    // moved object therefore lands where the last move left the edit copies.
    DrawCursor(x, y, scroll);
    bool changed = false;
    {
        // The new places are measured on the panes' scales, which a running script may set;
        // the views are repainted at once, so outside the lock.
        std::lock_guard<std::mutex> scriptLock(Doc().m_scriptMutex);
        changed = PlaceDragged(x, y, scroll);
    }
    if (!changed)
        return;
    Doc().m_bDrawModified = true;
    m_wnd.RefreshFrameViews();
}

bool CChartMouse::PlaceDragged(int x, int y, long long scroll)
{
    CChartDocData& doc = Doc();
    const int hit = doc.m_nHitKind;
    const int grow = doc.m_param.m_nDrawLineBold ? 2 : 1;
    if (hit >= 1 && hit <= 3 && doc.m_bSelLine) {
        CDrawLineData& line = *doc.m_posSelLine;
        // Called before and after the change, so that both the place left and the place taken are
        // repainted.
        InvalidateLine(line, grow);
        line.m_nStartBar = doc.m_lineEdit.m_nStartBar;
        line.m_nEndBar = doc.m_lineEdit.m_nEndBar;
        line.m_dStartValue = doc.m_lineEdit.m_dStartValue;
        line.m_dEndValue = doc.m_lineEdit.m_dEndValue;
        InvalidateLine(line, grow);
    } else if (hit == 4 && doc.m_bSelText) {
        CDrawTextData& text = *doc.m_posSelText;
        InvalidateText(text);
        text.m_nBar = doc.m_textEdit.m_nBar;
        text.m_dValue = doc.m_textEdit.m_dValue;
        text.m_nWidth = doc.m_textEdit.m_nWidth;
        text.m_nHeight = doc.m_textEdit.m_nHeight;
        InvalidateText(text);
    } else if (doc.m_nDrawTool == 1 && doc.m_lineEdit.m_nPane != CChartViewData::PANE_NONE) {
        // Unlike a moved object, a new line is measured from the press and the release themselves.
        // Both heights are read on the scale of the pane where it began, even if the pointer ended
        // over another.
        CDrawLineData line;
        line.m_nPane = doc.m_lineEdit.m_nPane;
        line.m_nKind = doc.m_lineEdit.m_nKind;
        line.m_nStartBar = m_view.BarFromX(m_ptPress.x + m_nPressScroll);
        line.m_nEndBar = m_view.BarFromX(x + scroll);
        line.m_dStartValue = m_view.YToValue(m_ptPress.y, line.m_nPane);
        line.m_dEndValue = m_view.YToValue(y, line.m_nPane);
        line.m_nWidth = doc.m_param.m_nDrawLineBold ? 2 : 1;
        line.m_crColour = doc.m_param.m_crDrawLine;
        doc.m_lines.push_back(line);
        InvalidateLine(line, line.m_nWidth);
    } else {
        return false;
    }
    return true;
}

void CChartMouse::EndScaleDrag(int x, int y, long long scroll)
{
    DrawCursor(x, y, scroll);
    // A drag along one height spans no values, so it only measured and the scale stays.
    if (y == m_ptPress.y)
        return;
    int pane = CChartViewData::PANE_NONE;
    {
        // A running script reads the price scale and sets the areas' kinds meanwhile.
        std::lock_guard<std::mutex> scriptLock(Doc().m_scriptMutex);
        pane = m_view.HitTestPane(x + scroll, y);
        // Both heights are read on the scale of the pane under the release. If they give 1500 and
        // 1400, the range becomes 1400 to 1500, whichever way the drag went.
        const double a = m_view.YToValue(m_ptPress.y, pane), b = m_view.YToValue(y, pane);
        if (a == b || (pane != CChartViewData::PANE_PRICE && pane != CChartViewData::PANE_VOLUME))
            return;
        SetManualScale(pane, std::min(a, b), std::max(a, b));
    }
    // The lock ended with the block above. A repaint reaches DrawCursor, which takes the same
    // mutex, and one thread cannot take a std::mutex twice.
    if (Doc().m_pFrame)
        Doc().m_pFrame->UpdateViews(pane == CChartViewData::PANE_PRICE ? 4 : 9);
}

void CChartMouse::SetManualScale(int pane, double lo, double hi)
{
    CChartDocData& doc = Doc();
    if (!doc.m_bManualScale) {
        // One flag turns both axes manual: the other axis keeps the range it shows.
        doc.m_dManualHigh = doc.m_dPriceHigh;
        doc.m_dManualLow = doc.m_dPriceLow;
        doc.m_dManualVolume = doc.m_dVolumeHigh;
    }
    doc.m_bManualScale = true;
    if (pane == CChartViewData::PANE_PRICE) {
        doc.m_dManualHigh = hi;
        doc.m_dManualLow = lo;
        doc.CalcPriceScale();
    } else {
        // The volume axis takes only the upper value of the dragged range; lo is not used.
        doc.m_dManualVolume = hi;
        doc.CalcVolumeScale();
    }
}

void CChartMouse::InvalidateLine(const CDrawLineData& line, int grow)
{
    m_wnd.Invalidate(Grown(m_view.DrawnLineRect(line), grow));
}

// Covers the place the text has at the time of the call, so a move needs one call before the
// change and one after.
void CChartMouse::InvalidateText(const CDrawTextData& text)
{
    m_wnd.Invalidate(Grown(m_view.DrawnTextRect(text), 1));
}
