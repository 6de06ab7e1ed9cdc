// A drawing surface that keeps the primitives it is given, in the caller's logical
// coordinates, so that layout and drawing are tested without a display. Text is measured with
// fixed metrics: a cell of point * 4 / 3 pixels (or the pixel height), half that wide for a
// one-byte character and as wide for any other.
#pragma once

#include "platform/canvas/Canvas.h"

#include <string>
#include <vector>

struct SCanvasPrim {
    enum EKind { LINE, FILL, RECTANGLE, POLYGON, TEXT, CLIP, UNCLIP };
    EKind kind = LINE;
    SCanvasRect rc;                     // LINE: (x0, y0) .. (x1, y1) in left/top, right/bottom
    std::vector<SCanvasPoint> points;   // POLYGON
    SCanvasPen pen;
    CanvasColour colour = 0;            // fill, brush or text colour
    int rop = ROP_COPYPEN;
    std::string text;
    SCanvasFont font;
    int align = 0;
};

class CRecordCanvas : public CCanvas {
public:
    void SetClip(const SCanvasRect& rc) override;
    void ResetClip() override;
    void Line(SCanvasPoint a, SCanvasPoint b, const SCanvasPen& pen) override;
    void FillRect(const SCanvasRect& rc, CanvasColour colour) override;
    void Rectangle(const SCanvasRect& rc, const SCanvasPen& pen, CanvasColour brush) override;
    void Polygon(const std::vector<SCanvasPoint>& points, CanvasColour brush) override;
    void Text(const SCanvasRect& rc, const std::string& text, const SCanvasFont& font, CanvasColour colour,
              int align) override;
    int TextWidth(const std::string& text, const SCanvasFont& font) override;
    STextMetrics Metrics(const SCanvasFont& font) override;

    // The primitives of one kind, in drawing order.
    std::vector<SCanvasPrim> Of(SCanvasPrim::EKind kind) const;

    std::vector<SCanvasPrim> m_prims;

private:
    SCanvasPrim& Add(SCanvasPrim::EKind kind);
};
