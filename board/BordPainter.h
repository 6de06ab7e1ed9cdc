// Paints the board into an offscreen bitmap of the grid's size, at the window's scale factor.
// It keeps the face that each tile shows and repaints only the tiles whose face changed. Text
// is antialiased; a laid-out text line is kept as a small picture per (text, size, colours),
// so that repainting a tile copies pictures instead of laying text out again. The same drawing
// also goes straight onto any device (the printer) at that device's resolution.
#pragma once

#include "board/model/TileFace.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/graphics.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

class wxDC;

class CBordPainter {
public:
    // dScale: the window's content scale factor (2 on a doubled HiDPI screen).
    explicit CBordPainter(double dScale = 1.0);

    static wxColour ToColour(BordColour cr);
    static BordColour Inverted(BordColour cr);

    // Brings the given tiles' pictures up to date; returns how many were repainted.
    int Update(const std::array<STileFace, CBordLayout::kTiles>& faces);
    // The tiles whose face differs from what was painted last.
    std::vector<int> ChangedTiles(const std::array<STileFace, CBordLayout::kTiles>& faces) const;
    // Forgets what was painted, so that the next update repaints every tile.
    void Invalidate();
    // Draws the whole grid onto dc in its logical coordinates, text laid out for that device.
    void DrawBord(wxDC& dc, const std::array<STileFace, CBordLayout::kTiles>& faces);

    // The picture, kept selected into its drawing context for the painter's life: the window
    // copies it from there, so that it always shows the picture as last drawn.
    wxMemoryDC& GetDC() { return m_dc; }
    // Copies a part of the picture (logical coordinates) to the same place on dc.
    void CopyTo(wxDC& dc, const wxRect& rc);
    // The picture in device pixels (the grid's size times the scale factor).
    wxImage GetImage();
    double GetScale() const { return m_dScale; }
    // The font of the tiles at a point size (made on first use).
    const wxFont& GetFont(int nPoint);
    // Measures a text in the tile font of the given size.
    wxSize MeasureText(const wxString& strText, int nPoint);
    // The point size at which a text fits the tile's width: nPoint, or smaller for a text
    // (a long number) that would not fit.
    int FittingPoint(const std::string& strText, int nPoint);
    // Laid-out lines kept now.
    size_t CachedLines() const { return m_lines.size(); }

private:
    // A laid-out line: its picture over the whole line rectangle, background included.
    using LineKey = std::tuple<std::string, int, int, BordColour, BordColour>;
    static void DrawFrame(wxDC& dc, int nTile);
    void DrawTile(wxDC& dc, int nTile, const STileFace& face, bool bCachedText);
    // Draws a line's text into rc of dc (centred and aligned as the line asks, cut at rc).
    void DrawLineText(wxDC& dc, const SBordRect& rc, const STileLine& line);
    const wxGraphicsBitmap& LinePicture(const STileLine& line, BordColour crText, BordColour crBack);

    double m_dScale;
    wxBitmap m_bmpBord;
    wxMemoryDC m_dc;
    std::map<int, wxFont> m_fonts;
    std::map<std::pair<std::string, int>, int> m_fitting;
    std::map<LineKey, wxGraphicsBitmap> m_lines;
    std::array<std::optional<STileFace>, CBordLayout::kTiles> m_painted;
};
