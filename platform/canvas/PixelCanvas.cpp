/*
 * Turns chart primitives into pixels, keeping coordinates in double and bounding them before they
 * become int. Rectangles, polygons, wide lines and solid horizontal thin lines end in FillRow,
 * other thin lines and text in Plot; both mix the pen into the picture by the current raster mode.
 * Fills are half-open, so shapes that meet at an edge share no pixel, which matters for modes such
 * as XOR, where a second pass undoes the first. Resizing whitens the picture and drops the clip,
 * so a caller's clip has to be set afterwards.
 */
#include "platform/canvas/PixelCanvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Dash patterns (on, off, on, ...) in pixels of a cosmetic pen; a geometric pen scales them
// by its width.
struct SDash {
    int n;
    int len[6];
};
// Indexed by the PEN_ style numbers, so the order must follow them.
const SDash kDashes[] = {
    {0, {}},                      // solid
    {2, {18, 6}},                 // dash
    {2, {3, 3}},                  // dot
    {4, {9, 6, 3, 6}},            // dash dot
    {6, {9, 3, 3, 3, 3, 3}},      // dash dot dot
};

// A style outside the table, PEN_NULL included, gives the solid entry; Line and Rectangle deal
// with PEN_NULL before it matters.
const SDash& DashOf(int style)
{
    return style >= 0 && style <= PEN_DASHDOTDOT ? kDashes[style] : kDashes[0];
}

int DashPeriod(const SDash& d)
{
    int n = 0;
    for (int i = 0; i < d.n; ++i)
        n += d.len[i];
    return n;
}

// Whether step k of a pattern is drawn.
bool DashOn(const SDash& d, long long k)
{
    // Must come before the modulo: a solid pattern has period 0.
    if (d.n == 0)
        return true;
    const long long period = DashPeriod(d);
    long long pos = k % period;
    // Even entries are drawn, odd ones are gaps. For dash dot (9, 6, 3, 6; period 24) step 40 is
    // position 16; less 9 and 6 that leaves 1, inside the third entry, so it is drawn.
    for (int i = 0; i < d.n; ++i) {
        if (pos < d.len[i])
            return i % 2 == 0;
        pos -= d.len[i];
    }
    return true;
}

std::uint32_t Combine(int rop, std::uint32_t dst, std::uint32_t pen)
{
    std::uint32_t v;
    switch (rop) {
    case ROP_MASKNOTPEN: v = dst & ~pen; break;
    case ROP_MASKPENNOT: v = pen & ~dst; break;
    case ROP_NOT: v = ~dst; break;
    case ROP_XORPEN: v = dst ^ pen; break;
    case ROP_NOTMASKPEN: v = ~(pen & dst); break;
    case ROP_MASKPEN: v = dst & pen; break;
    case ROP_NOTXORPEN: v = ~(dst ^ pen); break;
    default: v = pen; break;
    }
    // The complements set the unused top byte too; the mask keeps pixels in the form 0x00RRGGBB.
    return v & 0xFFFFFFu;
}

// Modes that read the picture; every other mode copies the pen.
bool Blends(int rop)
{
    switch (rop) {
    case ROP_MASKNOTPEN: case ROP_MASKPENNOT: case ROP_NOT: case ROP_XORPEN: case ROP_NOTMASKPEN:
    case ROP_MASKPEN: case ROP_NOTXORPEN:
        return true;
    default:
        return false;
    }
}

// The cast drops the fraction, so callers that need a certain rounding apply ceil or floor first.
// NaN ends up far outside, at -1e9.
int ToInt(double v)
{
    return static_cast<int>(CCanvas::Tame(v));
}

}  // namespace

CPixelCanvas::CPixelCanvas(int nWidth, int nHeight, ITextRaster* pText) : m_pText(pText)
{
    Resize(nWidth, nHeight);
}

void CPixelCanvas::Resize(int nWidth, int nHeight)
{
    m_nWidth = std::max(nWidth, 0);
    m_nHeight = std::max(nHeight, 0);
    m_pixels.assign(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight), 0xFFFFFFu);
    ResetClip();
}

void CPixelCanvas::Resize(int nWidth, int nHeight, std::vector<std::uint32_t>& spare)
{
    // The old contents don't matter, as the Resize below overwrites every pixel with white; it
    // allocates only if the larger memory is still too small.
    if (spare.capacity() > m_pixels.capacity())
        m_pixels.swap(spare);
    Resize(nWidth, nHeight);
}

void CPixelCanvas::GiveMemoryTo(std::vector<std::uint32_t>& spare)
{
    if (m_pixels.capacity() > spare.capacity())
        m_pixels.swap(spare);
    m_pixels.clear();
    m_nWidth = m_nHeight = 0;
    ResetClip();
}

std::uint32_t CPixelCanvas::ToPixel(CanvasColour c)
{
    // Pure red, 0x000000FF as a colour, becomes 0x00FF0000 as a pixel.
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

CanvasColour CPixelCanvas::FromPixel(std::uint32_t p)
{
    return ToPixel(p);   // the swap of red and blue is its own inverse
}

CanvasColour CPixelCanvas::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    return FromPixel(m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x)]);
}

void CPixelCanvas::SetClip(const SCanvasRect& rc)
{
    // Rounding both edges up keeps the pixels x with left <= x < right: 2.3 to 5 gives columns 3
    // and 4. Right and bottom are clamped from left and top upwards, so an inverted rectangle
    // gives an empty box, not a negative one.
    m_clip.left = std::clamp(ToInt(std::ceil(DevX(rc.left))), 0, m_nWidth);
    m_clip.top = std::clamp(ToInt(std::ceil(DevY(rc.top))), 0, m_nHeight);
    m_clip.right = std::clamp(ToInt(std::ceil(DevX(rc.right))), m_clip.left, m_nWidth);
    m_clip.bottom = std::clamp(ToInt(std::ceil(DevY(rc.bottom))), m_clip.top, m_nHeight);
}

void CPixelCanvas::ResetClip()
{
    m_clip = {0, 0, m_nWidth, m_nHeight};
}

void CPixelCanvas::Span(int y, double x0, double x1, std::uint32_t pen)
{
    if (y < m_clip.top || y >= m_clip.bottom)
        return;
    const SColumns columns = Columns(x0, x1);
    if (columns.a < columns.b)
        FillRow(y, columns, pen);
}

// The result may have a >= b when nothing is visible; callers must test that before FillRow.
CPixelCanvas::SColumns CPixelCanvas::Columns(double x0, double x1) const
{
    return {std::max(ToInt(std::ceil(x0)), m_clip.left), std::min(ToInt(std::ceil(x1)), m_clip.right)};
}

// Does no checks of its own: a row or column outside the clip would write outside the pixel memory
// or into another row.
void CPixelCanvas::FillRow(int y, SColumns columns, std::uint32_t pen)
{
    std::uint32_t* p = m_pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(m_nWidth);
    if (!Blends(m_nRop)) {
        std::fill(p + columns.a, p + columns.b, pen);
        return;
    }
    for (int x = columns.a; x < columns.b; ++x)
        p[x] = Combine(m_nRop, p[x], pen);
}

void CPixelCanvas::Plot(int x, int y, std::uint32_t pen)
{
    if (x < m_clip.left || x >= m_clip.right || y < m_clip.top || y >= m_clip.bottom)
        return;
    std::uint32_t& d = m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x)];
    d = Combine(m_nRop, d, pen);
}

bool CPixelCanvas::ClipSegment(double& x0, double& y0, double& x1, double& y1, double margin, double& t0,
                               double& t1) const
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double lo[2] = {m_clip.left - margin, m_clip.top - margin};
    const double hi[2] = {m_clip.right + margin, m_clip.bottom + margin};
    t0 = 0.0;
    t1 = 1.0;
    // Each of the four sides limits the fraction of the segment that is kept: a negative p enters
    // at that side, a positive one leaves. For x from -10 to 30 with a clip of 0 to 10 and margin
    // 2, the left side gives -8 / -40 = 0.2 and the right side 22 / 40 = 0.55, so x runs from -2
    // to 12.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - lo[0], hi[0] - x0, y0 - lo[1], hi[1] - y0};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: it is either wholly outside or not limited by it, and dividing
        // would be by zero.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    if (!std::isfinite(t0) || !std::isfinite(t1))
        return false;
    // Both new ends are measured from the old start, which is overwritten first.
    const double ax = x0, ay = y0;
    x0 = ax + t0 * dx;
    y0 = ay + t0 * dy;
    x1 = ax + t1 * dx;
    y1 = ay + t1 * dy;
    return true;
}

void CPixelCanvas::Line(SCanvasPoint a, SCanvasPoint b, const SCanvasPen& pen)
{
    if (pen.style == PEN_NULL || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
        !std::isfinite(b.y))
        return;
    const double x0 = DevX(a.x), y0 = DevY(a.y), x1 = DevX(b.x), y1 = DevY(b.y);
    if (pen.width <= 1)
        Cosmetic(x0, y0, x1, y1, pen);
    else
        Geometric(x0, y0, x1, y1, pen);
}

void CPixelCanvas::Cosmetic(double x0, double y0, double x1, double y1, const SCanvasPen& pen)
{
    // Whole pixels, as the caller's integer coordinates are meant.
    x0 = std::round(x0);
    y0 = std::round(y0);
    x1 = std::round(x1);
    y1 = std::round(y1);
    // The number of one-pixel steps; along the longer axis each step moves exactly one pixel.
    const double major = std::max(std::fabs(x1 - x0), std::fabs(y1 - y0));
    if (major == 0)
        return;   // LineTo to the current position draws nothing
    double t0, t1;
    double cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
    // Only t0 and t1 are used afterwards. The margin leaves room for rounding at the clip's edge;
    // Plot and Span cut exactly.
    if (!ClipSegment(cx0, cy0, cx1, cy1, 2.0, t0, t1))
        return;
    const std::uint32_t colour = ToPixel(pen.colour);
    const SDash& dash = DashOf(pen.style);
    // Steps along the major axis from the original start, so the pattern keeps its phase.
    const long long kFirst = static_cast<long long>(std::floor(t0 * major));
    // An unclipped line stops one step before its end, so 0 to 10 draws 0 to 9. When t1 is below 1
    // the end lies outside the clip, and rounding up onto it draws nothing.
    const long long kLast = t1 >= 1.0 ? static_cast<long long>(major) - 1 : static_cast<long long>(std::ceil(t1 * major));
    const double sx = (x1 - x0) / major, sy = (y1 - y0) / major;
    if (sy == 0 && dash.n == 0) {   // a solid horizontal run
        const double xa = x0 + sx * static_cast<double>(kFirst), xb = x0 + sx * static_cast<double>(kLast);
        // From 10 back to 4 the steps run from 10 to 5; the added 1 makes the half-open span 5 to
        // 11, which keeps the start and leaves out 4.
        Span(ToInt(y0), std::min(xa, xb), std::max(xa, xb) + 1, colour);
        return;
    }
    for (long long k = std::max(kFirst, 0LL); k <= kLast; ++k) {
        if (!DashOn(dash, k))
            continue;
        const double fk = static_cast<double>(k);
        // Adding 0.5 before floor sends halves the same way on both sides of zero: 2.5 to 3, -2.5
        // to -2.
        Plot(ToInt(std::floor(x0 + sx * fk + 0.5)), ToInt(std::floor(y0 + sy * fk + 0.5)), colour);
    }
}

void CPixelCanvas::Geometric(double x0, double y0, double x1, double y1, const SCanvasPen& pen)
{
    const double w = std::clamp(pen.width, 1, 1000);
    double t0, t1;
    double cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
    // The margin exceeds half the width, so a band whose centre line runs just outside the clip
    // still shows its edge, and the cut ends stay out of sight.
    if (!ClipSegment(cx0, cy0, cx1, cy1, w + 2.0, t0, t1))
        return;
    const std::uint32_t colour = ToPixel(pen.colour);
    const double dx = x1 - x0, dy = y1 - y0;
    const double len = std::hypot(dx, dy);
    if (len == 0)
        return;
    const double ux = dx / len, uy = dy / len;
    // The band of a horizontal or vertical line covers w whole rows or columns around it.
    const double half = w / 2.0;
    auto piece = [&](double ta, double tb) {
        const double ax = x0 + dx * ta, ay = y0 + dy * ta, bx = x0 + dx * tb, by = y0 + dy * tb;
        // The line's normal, half a width long. A horizontal line at y = 10 with width 4 gives a
        // quad from 8 to 12, which fills rows 8 to 11.
        const double nx = -uy * half, ny = ux * half;
        const SCanvasPoint quad[4] = {{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}};
        FillPolygonDev(quad, 4, colour);
    };
    const SDash& dash = DashOf(pen.style);
    if (dash.n == 0) {
        piece(t0, t1);
        return;
    }
    // Dashes scale with the width; walk the pattern over the visible part only.
    const double period = DashPeriod(dash) * w / len;
    // Periods are fractions of the whole line and counted from its real start, so clipping does
    // not shift the dashes. With width 2, a dash period of 24 is 48 pixels, 0.1 of a 480-pixel
    // line; t0 = 0.37 starts the walk at 0.3.
    double start = std::floor(t0 / period) * period;
    for (; start < t1; start += period) {
        double at = start;
        for (int i = 0; i < dash.n; ++i) {
            const double next = at + dash.len[i] * w / len;
            if (i % 2 == 0) {
                const double a = std::max(at, t0), b = std::min(next, t1);
                if (a < b)
                    piece(a, b);
            }
            at = next;
        }
    }
}

void CPixelCanvas::FillRect(const SCanvasRect& rc, CanvasColour colour)
{
    // Rows stay in double until clipped, so the cast in the loop is in range.
    const double top = std::max(std::ceil(DevY(rc.top)), double(m_clip.top));
    const double bottom = std::min(std::ceil(DevY(rc.bottom)), double(m_clip.bottom));
    const std::uint32_t pen = ToPixel(colour);
    // Every row spans the same columns: worked out once, not per row (a volume bar's sides are
    // hundreds of rows of one pixel).
    const SColumns columns = Columns(DevX(rc.left), DevX(rc.right));
    if (columns.a >= columns.b)
        return;
    for (double y = top; y < bottom; ++y)
        FillRow(static_cast<int>(y), columns, pen);
}

void CPixelCanvas::Rectangle(const SCanvasRect& rcIn, const SCanvasPen& pen, CanvasColour brush)
{
    SCanvasRect rc{std::min(rcIn.left, rcIn.right), std::min(rcIn.top, rcIn.bottom), std::max(rcIn.left, rcIn.right),
                   std::max(rcIn.top, rcIn.bottom)};
    if (rc.right - rc.left < 1 || rc.bottom - rc.top < 1)
        return;
    if (pen.style == PEN_NULL) {
        FillRect(rc, brush);
        return;
    }
    // The five fills don't overlap, so a mixing mode touches each pixel once: top and bottom rows
    // take the corners, the sides only the rows between. A rectangle of 4 by 3 has 2 inner pixels,
    // two rows of 4 and two sides of 1, 12 in all.
    FillRect({rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1}, brush);
    FillRect({rc.left, rc.top, rc.right, rc.top + 1}, pen.colour);
    // With a height of 1, the bottom row would be the top row again; the right side has the same
    // test for width.
    if (rc.bottom - rc.top >= 2)
        FillRect({rc.left, rc.bottom - 1, rc.right, rc.bottom}, pen.colour);
    FillRect({rc.left, rc.top + 1, rc.left + 1, rc.bottom - 1}, pen.colour);
    if (rc.right - rc.left >= 2)
        FillRect({rc.right - 1, rc.top + 1, rc.right, rc.bottom - 1}, pen.colour);
}

void CPixelCanvas::Polygon(const std::vector<SCanvasPoint>& points, CanvasColour brush)
{
    if (points.size() < 3)
        return;
    std::vector<SCanvasPoint> dev(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // One infinite or NaN point drops the whole polygon.
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return;
        dev[i] = {DevX(points[i].x), DevY(points[i].y)};
    }
    FillPolygonDev(dev.data(), dev.size(), ToPixel(brush));
}

void CPixelCanvas::FillPolygonDev(const SCanvasPoint* pts, size_t n, std::uint32_t pen)
{
    double minY = pts[0].y, maxY = pts[0].y;
    for (size_t i = 1; i < n; ++i) {
        minY = std::min(minY, pts[i].y);
        maxY = std::max(maxY, pts[i].y);
    }
    const int rowFirst = std::max(ToInt(std::floor(minY)), m_clip.top);
    const int rowEnd = std::min(ToInt(std::ceil(maxY)) + 1, m_clip.bottom);
    for (int row = rowFirst; row < rowEnd; ++row) {
        const double yc = row + 0.5;   // rows are sampled at pixel centres
        m_cross.clear();
        for (size_t i = 0; i < n; ++i) {
            const SCanvasPoint& p = pts[i];
            const SCanvasPoint& q = pts[(i + 1) % n];
            // Half-open, so a vertex lying on the sampled line counts once where the outline
            // passes through it. Horizontal edges never match, which also keeps the division below
            // from being by zero.
            if ((p.y <= yc && yc < q.y) || (q.y <= yc && yc < p.y))
                m_cross.push_back(p.x + (yc - p.y) * (q.x - p.x) / (q.y - p.y));
        }
        std::sort(m_cross.begin(), m_cross.end());
        // Sorted crossings pair up as inside stretches. Taking off 0.5 samples columns at their
        // centres as well: crossings at 2 and 5 fill columns 2 to 4.
        for (size_t k = 0; k + 1 < m_cross.size(); k += 2)
            Span(row, m_cross[k] - 0.5, m_cross[k + 1] - 0.5, pen);
    }
}

void CPixelCanvas::Text(const SCanvasRect& rc, const std::string& text, const SCanvasFont& font, CanvasColour colour,
                        int align)
{
    if (!m_pText || text.empty())
        return;
    const STextMask& mask = m_pText->Render(text, font);
    double x = DevX(rc.left), y = DevY(rc.top);
    if (align == TEXT_RIGHT_VCENTER) {
        x = DevX(rc.right) - mask.width;
        // floor keeps whole rows for text taller than its rectangle too: a mask of 13 in a height
        // of 10 starts 2 pixels above it.
        y = DevY(rc.top) + std::floor((rc.bottom - rc.top - mask.height) / 2.0);
    }
    // Skips text wholly outside the clip before its mask is walked; Plot clips the rest pixel by
    // pixel.
    if (x >= m_clip.right || y >= m_clip.bottom || x + mask.width <= m_clip.left || y + mask.height <= m_clip.top)
        return;
    const int x0 = ToInt(x), y0 = ToInt(y);
    const std::uint32_t pen = ToPixel(colour);
    for (int j = 0; j < mask.height; ++j) {
        const std::uint8_t* row = mask.bits.data() + static_cast<size_t>(j) * static_cast<size_t>(mask.width);
        for (int i = 0; i < mask.width; ++i)
            if (row[i])
                Plot(x0 + i, y0 + j, pen);
    }
}

int CPixelCanvas::TextWidth(const std::string& text, const SCanvasFont& font)
{
    return m_pText ? m_pText->Width(text, font) : 0;
}

STextMetrics CPixelCanvas::Metrics(const SCanvasFont& font)
{
    return m_pText ? m_pText->Metrics(font) : STextMetrics{};
}
