#include "platform/ui/PictureBlit.h"

#include "platform/canvas/PixelCanvas.h"

#include <wx/dc.h>
#include <wx/graphics.h>

#include <dlfcn.h>

#include <algorithm>

// Cairo is loaded with the toolkit; its functions are looked up by name so that the program
// needs no cairo development files.
namespace {

constexpr int kFormatRgb24 = 1;      // CAIRO_FORMAT_RGB24: 32 bits a pixel, the top 8 unused
constexpr int kOperatorSource = 1;   // CAIRO_OPERATOR_SOURCE: the picture is opaque
constexpr int kSurfaceXlib = 3;      // CAIRO_SURFACE_TYPE_XLIB
constexpr int kKeeperSide = 64;      // pixels a side of the image that keeps a pool alive
constexpr int kContentColor = 0x1000; // CAIRO_CONTENT_COLOR: an opaque surface

struct SCairo {
    void* (*surfaceForData)(unsigned char*, int, int, int, int) = nullptr;
    int (*surfaceStatus)(void*) = nullptr;
    void (*surfaceDestroy)(void*) = nullptr;
    void (*save)(void*) = nullptr;
    void (*restore)(void*) = nullptr;
    void (*setOperator)(void*, int) = nullptr;
    void (*setSourceSurface)(void*, void*, double, double) = nullptr;
    void (*rectangle)(void*, double, double, double, double) = nullptr;
    void (*fill)(void*) = nullptr;
    void* (*getTarget)(void*) = nullptr;
    int (*surfaceType)(void*) = nullptr;
    void* (*similarImage)(void*, int, int, int) = nullptr;
    void* (*create)(void*) = nullptr;
    void (*destroy)(void*) = nullptr;
    void (*setSourceRgb)(void*, double, double, double) = nullptr;
    void (*paint)(void*) = nullptr;
    void* (*rootWindow)() = nullptr;                          // GDK's, of the default screen
    void* (*similarSurface)(void*, int, int, int) = nullptr;  // GDK's, for a window
    void (*surfaceFlush)(void*) = nullptr;

    bool IsOk() const
    {
        return surfaceForData && surfaceStatus && surfaceDestroy && save && restore && setOperator &&
               setSourceSurface && rectangle && fill;
    }
    bool CanKeepPool() const { return getTarget && surfaceType && similarImage; }
    bool CanDrawOffScreen() const
    {
        return IsOk() && create && destroy && setSourceRgb && paint && rootWindow && similarSurface;
    }
};

template <typename F>
void Lookup(F& fn, const char* pszName)
{
    fn = reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, pszName));
}

const SCairo& Cairo()
{
    static const SCairo s_cairo = [] {
        SCairo c;
        Lookup(c.surfaceForData, "cairo_image_surface_create_for_data");
        Lookup(c.surfaceStatus, "cairo_surface_status");
        Lookup(c.surfaceDestroy, "cairo_surface_destroy");
        Lookup(c.save, "cairo_save");
        Lookup(c.restore, "cairo_restore");
        Lookup(c.setOperator, "cairo_set_operator");
        Lookup(c.setSourceSurface, "cairo_set_source_surface");
        Lookup(c.rectangle, "cairo_rectangle");
        Lookup(c.fill, "cairo_fill");
        Lookup(c.getTarget, "cairo_get_target");
        Lookup(c.surfaceType, "cairo_surface_get_type");
        Lookup(c.similarImage, "cairo_surface_create_similar_image");
        Lookup(c.create, "cairo_create");
        Lookup(c.destroy, "cairo_destroy");
        Lookup(c.setSourceRgb, "cairo_set_source_rgb");
        Lookup(c.paint, "cairo_paint");
        Lookup(c.rootWindow, "gdk_get_default_root_window");
        Lookup(c.similarSurface, "gdk_window_create_similar_surface");
        Lookup(c.surfaceFlush, "cairo_surface_flush");
        return c;
    }();
    return s_cairo;
}

void* CairoContext(wxDC& dc)
{
    wxGraphicsContext* pContext = dc.GetGraphicsContext();
    return pContext ? pContext->GetNativeContext() : nullptr;
}

// Cairo hands a picture to the X server through shared memory taken from pools of its own, and
// gives a pool back to the system as soon as nothing in it is in use. Each new chart window then
// copied its first picture into fresh pages, with a page fault for every 4 KB of them (some 1,700
// for a full-screen chart: most of the time from opening a chart to its first paint). A small shared-memory image, asked for right after the largest
// picture so far went out, lands in that picture's pool and keeps the pool and its pages for
// later windows. It lives as long as the connection; without shared memory it is a plain image.
void KeepPoolOf(const SCairo& cairo, void* cr, long long area)
{
    static void* s_keeper = nullptr;
    static long long s_keptArea = 0;
    if (area <= s_keptArea || !cairo.CanKeepPool())
        return;
    void* target = cairo.getTarget(cr);
    if (!target || cairo.surfaceType(target) != kSurfaceXlib)
        return;
    void* keeper = cairo.similarImage(target, kFormatRgb24, kKeeperSide, kKeeperSide);
    if (!keeper || cairo.surfaceStatus(keeper) != 0) {
        if (keeper)
            cairo.surfaceDestroy(keeper);
        return;
    }
    if (s_keeper)
        cairo.surfaceDestroy(s_keeper);
    s_keeper = keeper;
    s_keptArea = area;
}

// With shared memory, cairo may draw into a copy of the window held in the program's memory and
// send it to the server only when the surface is flushed. A window of its own at the X server
// (which the toolkit makes for a view as soon as an input method such as XIM serves it, as on a
// Japanese desktop) is not flushed by the toolkit after its paint: the picture stayed in that
// copy and the screen kept the old one.
void SendToServer(const SCairo& cairo, void* cr)
{
    if (!cairo.getTarget || !cairo.surfaceFlush)
        return;
    if (void* target = cairo.getTarget(cr))
        cairo.surfaceFlush(target);
}

}  // namespace

bool CPictureBlit::Blit(wxDC& dc, const CPixelCanvas& picture, const std::vector<wxRect>& rects)
{
    const SCairo& cairo = Cairo();
    void* cr = CairoContext(dc);
    if (!cairo.IsOk() || !cr)
        return false;
    const int w = picture.Width(), h = picture.Height();
    // Cairo only reads a source surface; the picture stays unchanged.
    auto* pData = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(picture.Pixels()));
    void* surface = cairo.surfaceForData(pData, kFormatRgb24, w, h, w * 4);
    if (cairo.surfaceStatus(surface) != 0) {
        cairo.surfaceDestroy(surface);
        return false;
    }
    cairo.save(cr);
    cairo.setOperator(cr, kOperatorSource);
    cairo.setSourceSurface(cr, surface, 0, 0);
    const wxRect whole(0, 0, w, h);
    long long largest = 0;
    for (const wxRect& rc : rects) {
        const wxRect part = rc.Intersect(whole);
        if (part.IsEmpty())
            continue;
        cairo.rectangle(cr, part.x, part.y, part.width, part.height);
        cairo.fill(cr);
        largest = std::max(largest, static_cast<long long>(part.width) * part.height);
    }
    cairo.restore(cr);
    cairo.surfaceDestroy(surface);
    SendToServer(cairo, cr);
    KeepPoolOf(cairo, cr, largest);
    return true;
}

void CPictureBlit::WarmUp(const wxSize& size)
{
    const SCairo& cairo = Cairo();
    void* root = cairo.CanDrawOffScreen() ? cairo.rootWindow() : nullptr;
    if (!root || size.x <= 0 || size.y <= 0)
        return;
    // Pixmaps of the display, cleared as a window's drawing is. The X server, like any program
    // on the C library, gives a block this large back to the system when it is freed the first
    // time and keeps such blocks from then on (its mmap threshold follows the largest freed
    // block): after two in turn it has the pages that a window of this size draws into.
    for (int n = 0; n < 2; ++n) {
        void* pixmap = cairo.similarSurface(root, kContentColor, size.x, size.y);
        void* cr = cairo.create(pixmap);
        cairo.setSourceRgb(cr, 1, 1, 1);
        cairo.paint(cr);
        cairo.destroy(cr);
        cairo.surfaceDestroy(pixmap);
    }
}
