/*
 * Draws a text white on black into a memory bitmap and turns the result into a mask of set and
 * clear pixels. Fonts, metrics and masks each have a map that is searched first and filled on a
 * miss, under the same font key. Width goes through Render, so measuring a text also leaves its
 * mask ready for drawing. The maps have no lock, so all calls must come from one thread.
 */
#include "platform/ui/TextRaster.h"

#include "platform/ui/FontTable.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

namespace {

// The cache keeps every distinct text; a chart's labels are a few hundred.
constexpr size_t kMaxMasks = 20000;

}  // namespace

CWxTextRaster& CWxTextRaster::Shared()
{
    // Never destroyed: its fonts must not outlive the toolkit's shutdown.
    static auto& raster = *new CWxTextRaster;
    return raster;
}

CWxTextRaster::FontKey CWxTextRaster::KeyOf(const SCanvasFont& f)
{
    // Holds each field that MakeFont reads: a new font attribute must join both, or two different
    // fonts would share one mask.
    return {f.face, f.point, f.pixelHeight, f.weight, f.italic, f.underline, f.strikeOut};
}

wxFont CWxTextRaster::MakeFont(const SCanvasFont& f)
{
    wxFont font;
    if (f.point > 0) {
        font = MakePointFont(f.face, f.point);
    } else {
        // Width 0 lets the toolkit derive the width from the height. A positive point size takes
        // precedence over the pixel height.
        wxFontInfo info(wxSize(0, std::max(f.pixelHeight, 1)));
        info.FaceName(MapFontFace(f.face));
        font = wxFont(info);
    }
    // An unset weight (0 or less) becomes 400, and 1200 is cut to 1000.
    font.SetNumericWeight(std::clamp(f.weight <= 0 ? 400 : f.weight, 1, 1000));
    if (f.italic)
        font.SetStyle(wxFONTSTYLE_ITALIC);
    font.SetUnderlined(f.underline);
    font.SetStrikethrough(f.strikeOut);
    return font;
}

const wxFont& CWxTextRaster::FontOf(const SCanvasFont& f)
{
    const FontKey key = KeyOf(f);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end())
        it = m_fonts.emplace(key, MakeFont(f)).first;
    return it->second;
}

STextMetrics CWxTextRaster::Metrics(const SCanvasFont& f)
{
    const FontKey key = KeyOf(f);
    auto it = m_metrics.find(key);
    if (it == m_metrics.end()) {
        wxBitmap bmp(1, 1);
        wxMemoryDC dc(bmp);
        dc.SetFont(FontOf(f));
        const wxFontMetrics fm = dc.GetFontMetrics();
        it = m_metrics.emplace(key, STextMetrics{fm.height, fm.internalLeading}).first;
    }
    return it->second;
}

int CWxTextRaster::Width(const std::string& text, const SCanvasFont& f)
{
    return Render(text, f).width;
}

// The reference holds until a later Render or Width call finds the cache full and empties it
// whole.
const STextMask& CWxTextRaster::Render(const std::string& text, const SCanvasFont& f)
{
    auto key = std::make_pair(KeyOf(f), text);
    auto it = m_masks.find(key);
    if (it != m_masks.end())
        return it->second;
    if (m_masks.size() >= kMaxMasks)
        m_masks.clear();
    STextMask mask;
    wxBitmap probe(1, 1);
    wxMemoryDC measure(probe);
    measure.SetFont(FontOf(f));
    const wxString str = wxString::FromUTF8(text);
    wxCoord w = 0, h = 0;
    measure.GetMultiLineTextExtent(str, &w, &h);
    measure.SelectObject(wxNullBitmap);
    // An empty or oversized text gets no bits, but its measured width is still kept.
    if (w > 0 && h > 0 && w < 8192 && h < 8192) {
        wxBitmap bmp(w, h, 24);
        {
            // The inner scope releases the bitmap from the context before it is converted.
            wxMemoryDC dc(bmp);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            dc.SetFont(FontOf(f));
            dc.SetTextForeground(*wxWHITE);
            dc.DrawText(str, 0, 0);
        }
        const wxImage img = bmp.ConvertToImage();
        mask.width = w;
        mask.height = h;
        mask.bits.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        // Three bytes per pixel, judged by green alone: pixel 2 by byte 7, where 127 is clear and
        // 128 set.
        const unsigned char* rgb = img.GetData();
        // Smoothed glyph edges become whole pixels: the chart draws without antialiasing.
        for (size_t i = 0; i < mask.bits.size(); ++i)
            mask.bits[i] = rgb[3 * i + 1] >= 128;
    } else {
        mask.width = std::max(w, 0);
    }
    return m_masks.emplace(std::move(key), std::move(mask)).first->second;
}
