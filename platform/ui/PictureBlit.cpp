#include "platform/ui/PictureBlit.h"

#include "platform/canvas/PixelCanvas.h"

#include <wx/dc.h>
#include <wx/graphics.h>

#include <dlfcn.h>

// Cairo is loaded with the toolkit; its functions are looked up by name so that the program
// needs no cairo development files.
namespace {

constexpr int kFormatRgb24 = 1;      // CAIRO_FORMAT_RGB24: 32 bits a pixel, the top 8 unused
constexpr int kOperatorSource = 1;   // CAIRO_OPERATOR_SOURCE: the picture is opaque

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

    bool IsOk() const
    {
        return surfaceForData && surfaceStatus && surfaceDestroy && save && restore && setOperator &&
               setSourceSurface && rectangle && fill;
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
        return c;
    }();
    return s_cairo;
}

void* CairoContext(wxDC& dc)
{
    wxGraphicsContext* pContext = dc.GetGraphicsContext();
    return pContext ? pContext->GetNativeContext() : nullptr;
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
    for (const wxRect& rc : rects) {
        const wxRect part = rc.Intersect(whole);
        if (part.IsEmpty())
            continue;
        cairo.rectangle(cr, part.x, part.y, part.width, part.height);
        cairo.fill(cr);
    }
    cairo.restore(cr);
    cairo.surfaceDestroy(surface);
    return true;
}
