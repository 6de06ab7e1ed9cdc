// The drawing surface the charts paint on, in the terms of the picture they were designed
// for: Windows colour references, cosmetic and geometric pens with flat ends, binary raster
// modes, clip rectangles, transparent text. Callers draw in their own logical coordinates
// (a chart strip far wider than any window); the surface subtracts its origin and clips every
// primitive in double before a pixel is touched, so no coordinate can overflow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using CanvasColour = std::uint32_t;   // 0x00BBGGRR

// Binary raster modes by their Windows numbers; the surface treats every other mode as copy.
enum {
    ROP_MASKNOTPEN = 3, ROP_MASKPENNOT = 5, ROP_NOT = 6, ROP_XORPEN = 7, ROP_NOTMASKPEN = 8,
    ROP_MASKPEN = 9, ROP_NOTXORPEN = 10, ROP_COPYPEN = 13,
};

// Pen styles by their Windows numbers.
enum { PEN_SOLID = 0, PEN_DASH = 1, PEN_DOT = 2, PEN_DASHDOT = 3, PEN_DASHDOTDOT = 4, PEN_NULL = 5 };

struct SCanvasPen {
    int style = PEN_SOLID;
    int width = 1;          // 1: cosmetic; wider: geometric with flat end caps
    CanvasColour colour = 0;
};

struct SCanvasFont {
    std::string face;       // a stored face name; the window side maps it to an installed face
    int point = 0;          // point size at 96 pixels per inch; 0: use pixelHeight
    int pixelHeight = 0;    // character cell height in pixels
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    bool operator==(const SCanvasFont&) const = default;
};

struct SCanvasPoint {
    double x = 0, y = 0;
};

// Left and top inside, right and bottom outside, as Windows rectangles.
struct SCanvasRect {
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct STextMetrics {
    int height = 0;             // cell height
    int internalLeading = 0;
};

// Text placement in a rectangle.
enum { TEXT_LEFT_TOP = 0, TEXT_RIGHT_VCENTER = 1 };

class CCanvas {
public:
    virtual ~CCanvas() = default;

    // The logical point that maps to the surface's top-left pixel.
    void SetOrigin(double x, double y) { m_dOriginX = x; m_dOriginY = y; }
    double OriginX() const { return m_dOriginX; }
    double OriginY() const { return m_dOriginY; }
    // Returns the previous mode.
    int SetRop(int nRop) { const int nOld = m_nRop; m_nRop = nRop; return nOld; }
    int GetRop() const { return m_nRop; }

    // Clip rectangle in logical coordinates; ResetClip leaves the whole surface.
    virtual void SetClip(const SCanvasRect& rc) = 0;
    virtual void ResetClip() = 0;

    // A segment from a to b; a 1-pixel pen leaves out the end point, as LineTo does.
    virtual void Line(SCanvasPoint a, SCanvasPoint b, const SCanvasPen& pen) = 0;
    // The rectangle's pixels in the colour (empty when right <= left or bottom <= top).
    virtual void FillRect(const SCanvasRect& rc, CanvasColour colour) = 0;
    // Outlined with the 1-pixel pen and filled with the brush, corners in any order.
    virtual void Rectangle(const SCanvasRect& rc, const SCanvasPen& pen, CanvasColour brush) = 0;
    // Filled by the alternate (even-odd) rule.
    virtual void Polygon(const std::vector<SCanvasPoint>& points, CanvasColour brush) = 0;
    // Transparent text in the rectangle, placed as `align` says; not clipped to the rectangle.
    virtual void Text(const SCanvasRect& rc, const std::string& text, const SCanvasFont& font,
                      CanvasColour colour, int align) = 0;
    virtual int TextWidth(const std::string& text, const SCanvasFont& font) = 0;
    virtual STextMetrics Metrics(const SCanvasFont& font) = 0;

    // Clamps a logical coordinate far outside any surface to a value that still lies outside
    // it, so that it converts to an integer safely.
    static double Tame(double v);

protected:
    double m_dOriginX = 0, m_dOriginY = 0;
    int m_nRop = ROP_COPYPEN;
};

// Rendered text for the pixel surface: a mask of set pixels, one byte per pixel.
struct STextMask {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bits;
};

// Renders text with the installed fonts (the window side implements it).
class ITextRaster {
public:
    virtual ~ITextRaster() = default;
    virtual const STextMask& Render(const std::string& text, const SCanvasFont& font) = 0;
    virtual int Width(const std::string& text, const SCanvasFont& font) = 0;
    virtual STextMetrics Metrics(const SCanvasFont& font) = 0;
};
