// The chart's offscreen picture: 32-bit pixels (0x00RRGGBB) drawn without antialiasing, each
// primitive combined with the picture by the current binary raster mode, so that masking and
// inverting pens behave as on the screen they were designed for.
#pragma once

#include "platform/canvas/Canvas.h"

#include <cstdint>
#include <vector>

class CPixelCanvas : public CCanvas {
public:
    // Without a text raster, text draws nothing and measures 0.
    CPixelCanvas(int nWidth, int nHeight, ITextRaster* pText = nullptr);

    void Resize(int nWidth, int nHeight);
    // The same, drawing into the memory of `spare` when it holds more pixels than the canvas's
    // own; the smaller memory is left in `spare`.
    void Resize(int nWidth, int nHeight, std::vector<std::uint32_t>& spare);
    // Leaves the pixel memory in `spare` when it holds more pixels than spare's own; the canvas
    // is then empty (0 x 0) until the next Resize.
    void GiveMemoryTo(std::vector<std::uint32_t>& spare);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    const std::uint32_t* Pixels() const { return m_pixels.data(); }
    // The pixel at a surface position as 0x00BBGGRR; 0 outside the surface.
    CanvasColour GetPixel(int x, int y) const;
    static std::uint32_t ToPixel(CanvasColour colour);
    static CanvasColour FromPixel(std::uint32_t pixel);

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

private:
    struct SBox {
        int left = 0, top = 0, right = 0, bottom = 0;   // right and bottom outside
    };

    // Surface coordinates of a logical point.
    double DevX(double x) const { return x - m_dOriginX; }
    double DevY(double y) const { return y - m_dOriginY; }
    // Pixels [x0, x1) of row y, clipped, combined with the pen by the raster mode.
    void Span(int y, double x0, double x1, std::uint32_t pen);
    // The columns from x0 to x1 a row's fill covers, inside the clip: a to b, b excluded.
    struct SColumns {
        int a, b;
    };
    SColumns Columns(double x0, double x1) const;
    // Fills row y (inside the clip) over the columns with the pen, by the drawing mode.
    void FillRow(int y, SColumns columns, std::uint32_t pen);
    void Plot(int x, int y, std::uint32_t pen);
    void Cosmetic(double x0, double y0, double x1, double y1, const SCanvasPen& pen);
    void Geometric(double x0, double y0, double x1, double y1, const SCanvasPen& pen);
    void FillPolygonDev(const SCanvasPoint* pts, size_t n, std::uint32_t pen);
    // Clips the segment to the box grown by `margin`; false when nothing is left. t0 and t1
    // give the kept part as fractions of the segment.
    bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double margin, double& t0, double& t1) const;

    int m_nWidth = 0, m_nHeight = 0;
    std::vector<std::uint32_t> m_pixels;
    SBox m_clip;
    ITextRaster* m_pText = nullptr;
    std::vector<double> m_cross;   // polygon fill scratch
};
