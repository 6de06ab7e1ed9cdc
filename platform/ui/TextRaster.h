// Text for the chart's pixel canvas, rendered with the installed fonts (stored face names map
// through the font table) and without antialiasing: each text is drawn once into a small
// bitmap and kept as a mask of set pixels, so repeated labels cost a copy.
#pragma once

#include "platform/canvas/Canvas.h"

#include <wx/font.h>

#include <map>
#include <string>
#include <tuple>

class CWxTextRaster : public ITextRaster {
public:
    const STextMask& Render(const std::string& text, const SCanvasFont& font) override;
    int Width(const std::string& text, const SCanvasFont& font) override;
    STextMetrics Metrics(const SCanvasFont& font) override;

    static wxFont MakeFont(const SCanvasFont& font);
    // The raster the chart windows share on the interface thread: a label is rendered once per
    // process, not once more for every window that opens.
    static CWxTextRaster& Shared();

private:
    using FontKey = std::tuple<std::string, int, int, int, bool, bool, bool>;
    static FontKey KeyOf(const SCanvasFont& font);
    const wxFont& FontOf(const SCanvasFont& font);

    std::map<FontKey, wxFont> m_fonts;
    std::map<std::pair<FontKey, std::string>, STextMask> m_masks;
    std::map<FontKey, STextMetrics> m_metrics;
};
