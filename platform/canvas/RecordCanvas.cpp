/*
 * Turns drawing calls into records: each call appends one entry to m_prims through Add and then
 * fills in the fields its kind uses. Clip changes are recorded in sequence like drawing and cut
 * nothing off. Text measuring reads no records, and TextWidth takes its cell size from Metrics.
 */
#include "platform/canvas/RecordCanvas.h"

// The reference points into m_prims, so it holds until the next Add, which may move the vector's
// storage. Fields the caller leaves alone keep their defaults.
SCanvasPrim& CRecordCanvas::Add(SCanvasPrim::EKind kind)
{
    SCanvasPrim& p = m_prims.emplace_back();
    p.kind = kind;
    p.rop = m_nRop;
    return p;
}

void CRecordCanvas::SetClip(const SCanvasRect& rc)
{
    Add(SCanvasPrim::CLIP).rc = rc;
}

void CRecordCanvas::ResetClip()
{
    Add(SCanvasPrim::UNCLIP);
}

void CRecordCanvas::Line(SCanvasPoint a, SCanvasPoint b, const SCanvasPen& pen)
{
    SCanvasPrim& p = Add(SCanvasPrim::LINE);
    p.rc = {a.x, a.y, b.x, b.y};
    p.pen = pen;
    p.colour = pen.colour;
}

void CRecordCanvas::FillRect(const SCanvasRect& rc, CanvasColour colour)
{
    SCanvasPrim& p = Add(SCanvasPrim::FILL);
    p.rc = rc;
    p.colour = colour;
}

void CRecordCanvas::Rectangle(const SCanvasRect& rc, const SCanvasPen& pen, CanvasColour brush)
{
    SCanvasPrim& p = Add(SCanvasPrim::RECTANGLE);
    p.rc = rc;
    p.pen = pen;
    p.colour = brush;
}

void CRecordCanvas::Polygon(const std::vector<SCanvasPoint>& points, CanvasColour brush)
{
    SCanvasPrim& p = Add(SCanvasPrim::POLYGON);
    p.points = points;
    p.colour = brush;
}

void CRecordCanvas::Text(const SCanvasRect& rc, const std::string& text, const SCanvasFont& font, CanvasColour colour,
                         int align)
{
    SCanvasPrim& p = Add(SCanvasPrim::TEXT);
    p.rc = rc;
    p.text = text;
    p.font = font;
    p.colour = colour;
    p.align = align;
}

STextMetrics CRecordCanvas::Metrics(const SCanvasFont& font)
{
    // Adding 2 before dividing by 3 rounds up: 10 points give 42 / 3 = 14 pixels, not 13.
    const int height = font.point > 0 ? (font.point * 4 + 2) / 3 : font.pixelHeight;
    return {height, 0};
}

int CRecordCanvas::TextWidth(const std::string& text, const SCanvasFont& font)
{
    const int cell = Metrics(font).height;
    int width = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the UTF-8 character, so "aé" at 10 points measures 7 +
        // 14 = 21.
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        width += len == 1 ? cell / 2 : cell;
        i += len;
    }
    return width;
}

std::vector<SCanvasPrim> CRecordCanvas::Of(SCanvasPrim::EKind kind) const
{
    std::vector<SCanvasPrim> out;
    for (const SCanvasPrim& p : m_prims)
        if (p.kind == kind)
            out.push_back(p);
    return out;
}
