#include "platform/ui/PictureBlit.h"

#include "platform/canvas/PixelCanvas.h"

#include <wx/dc.h>
#include <wx/graphics.h>

#include <cairo.h>

#include <algorithm>

namespace {

constexpr int kKeeperSide = 64;      // pixels a side of the image that keeps a pool alive

cairo_t* CairoContext(wxDC& dc)
{
    wxGraphicsContext* pContext = dc.GetGraphicsContext();
    return pContext ? static_cast<cairo_t*>(pContext->GetNativeContext()) : nullptr;
}

// Cairo hands a picture to the X server through shared memory taken from pools of its own, and
// gives a pool back to the system as soon as nothing in it is in use. Each new chart window then
// copied its first picture into fresh pages, with a page fault for every 4 KB of them (some 1,700
// for a full-screen chart: most of the time from opening a chart to its first paint). A small shared-memory image, asked for right after the largest
// picture so far went out, lands in that picture's pool and keeps the pool and its pages for
// later windows. It lives as long as the connection; without shared memory it is a plain image.
void KeepPoolOf(cairo_t* cr, long long area)
{
    static cairo_surface_t* s_keeper = nullptr;
    static long long s_keptArea = 0;
    if (area <= s_keptArea)
        return;
    cairo_surface_t* target = cairo_get_target(cr);
    if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_XLIB)
        return;
    cairo_surface_t* keeper = cairo_surface_create_similar_image(target, CAIRO_FORMAT_RGB24, kKeeperSide, kKeeperSide);
    if (cairo_surface_status(keeper) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(keeper);
        return;
    }
    if (s_keeper)
        cairo_surface_destroy(s_keeper);
    s_keeper = keeper;
    s_keptArea = area;
}

// With shared memory, cairo may draw into a copy of the window held in the program's memory and
// send it to the server only when the surface is flushed. A window of its own at the X server
// (which the toolkit makes for a view as soon as an input method such as XIM serves it, as on a
// Japanese desktop) is not flushed by the toolkit after its paint: the picture stayed in that
// copy and the screen kept the old one.
void SendToServer(cairo_t* cr)
{
    if (cairo_surface_t* target = cairo_get_target(cr))
        cairo_surface_flush(target);
}

}  // namespace

bool CPictureBlit::Blit(wxDC& dc, const CPixelCanvas& picture, const std::vector<wxRect>& rects)
{
    cairo_t* cr = CairoContext(dc);
    if (!cr)
        return false;
    const int w = picture.Width(), h = picture.Height();
    // Cairo only reads a source surface; the picture stays unchanged. 32 bits a pixel, the top 8
    // unused.
    auto* pData = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(picture.Pixels()));
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pData, CAIRO_FORMAT_RGB24, w, h, w * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);   // the picture is opaque
    cairo_set_source_surface(cr, surface, 0, 0);
    const wxRect whole(0, 0, w, h);
    long long largest = 0;
    for (const wxRect& rc : rects) {
        const wxRect part = rc.Intersect(whole);
        if (part.IsEmpty())
            continue;
        cairo_rectangle(cr, part.x, part.y, part.width, part.height);
        cairo_fill(cr);
        largest = std::max(largest, static_cast<long long>(part.width) * part.height);
    }
    cairo_restore(cr);
    cairo_surface_destroy(surface);
    SendToServer(cr);
    KeepPoolOf(cr, largest);
    return true;
}
