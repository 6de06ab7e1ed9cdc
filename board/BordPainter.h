// Paints the board into an offscreen bitmap of the grid's size. It keeps the face that each
// tile shows and repaints only the tiles whose face changed; fonts are made once per size.
#pragma once

#include "board/model/TileFace.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>

#include <array>
#include <map>
#include <optional>
#include <vector>

class wxDC;

class CBordPainter {
public:
    CBordPainter();

    // The tile frame: a sunken 65 x 72 frame around a light grey interior.
    static wxBitmap MakeTileFrame();
    static wxColour ToColour(BordColour cr);
    static BordColour Inverted(BordColour cr);

    // Brings the given tiles' pictures up to date; returns how many were repainted.
    int Update(const std::array<STileFace, CBordLayout::kTiles>& faces);
    // The tiles whose face differs from what was painted last.
    std::vector<int> ChangedTiles(const std::array<STileFace, CBordLayout::kTiles>& faces) const;
    // Forgets what was painted, so that the next update repaints every tile.
    void Invalidate();

    // The picture, kept selected into its drawing context for the painter's life: the window
    // copies it from there, so that it always shows the picture as last drawn.
    wxMemoryDC& GetDC() { return m_dc; }
    wxImage GetImage();
    // The font of the tiles at a point size (made on first use).
    const wxFont& GetFont(int nPoint);
    // Measures a text in the tile font of the given size.
    wxSize MeasureText(const wxString& strText, int nPoint);

private:
    void DrawTile(wxDC& dc, int nTile, const STileFace& face);
    void DrawLine(wxDC& dc, const SBordRect& rc, const STileLine& line);
    wxSize LineExtent(wxDC& dc, const STileLine& line, const wxString& strText);

    wxBitmap m_bmpTile;
    wxBitmap m_bmpBord;
    wxMemoryDC m_dc;
    std::map<int, wxFont> m_fonts;
    // Measured sizes of tile texts by point size and text: measuring costs as much as drawing.
    std::map<std::pair<int, std::string>, wxSize> m_extents;
    std::array<std::optional<STileFace>, CBordLayout::kTiles> m_painted;
};
