// What the chart view's mouse handling asks of its window: the client size, whether a chart
// view lies under a point, the picture the inverted feedback is drawn on, the mouse cursor,
// the capture, the tooltip, repaints, moving the pointer and the text dialog. The chart view
// implements it; tests record the calls.
#pragma once

#include "chart/model/DrawTextData.h"
#include "platform/canvas/Canvas.h"

#include <string>
#include <vector>

class IChartMouseWindow {
public:
    // Mouse cursors: arrow, moving a drawn object, line tool, text tool, pane edges.
    enum { CURSOR_ARROW = 0, CURSOR_MOVE = 1, CURSOR_LINE = 2, CURSOR_TEXT = 3, CURSOR_SIZENS = 4 };

    virtual ~IChartMouseWindow() = default;

    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // The window under a client point is a chart view (the point may lie outside this one).
    virtual bool IsChartViewAt(int x, int y) const = 0;
    // The picture the feedback is inverted on, in client coordinates, and the notice that a
    // rectangle of it changed.
    virtual CCanvas& Overlay() = 0;
    virtual void OverlayChanged(const SCanvasRect& rc) = 0;
    virtual void SetCursorShape(int nShape) = 0;
    virtual void Capture(bool bOn) = 0;
    // Timer 1: fires once after the mouse rested for 500 ms.
    virtual void StartRestTimer() = 0;
    // Shows the lines beside the mouse at once, or hides the tooltip.
    virtual void ShowTip(const std::vector<std::string>& lines) = 0;
    virtual void HideTip() = 0;
    // A logical rectangle of the chart must be painted anew.
    virtual void Invalidate(const SCanvasRect& rcLogical) = 0;
    // This view is updated at once and the frame's other view repainted.
    virtual void RefreshFrameViews() = 0;
    virtual void MovePointer(int x, int y) = 0;
    // The text dialog on a new text: starts from its font, colours and background mode (the
    // pane's background colour given apart); on OK they and the text are set. False on cancel.
    virtual bool EditNewText(CDrawTextData& text, CanvasColour crPaneBack) = 0;
    // The colour dialog on a colour; false on cancel.
    virtual bool ChooseColour(CanvasColour& cr) = 0;
    // The size of a text's lines in its font, and the width of one blank in it.
    virtual void MeasureText(const CDrawTextData& text, int& nWidth, int& nHeight, int& nSpaceWidth) = 0;
};
