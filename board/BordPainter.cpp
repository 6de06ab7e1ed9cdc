#include "board/BordPainter.h"

#include "platform/ui/FontTable.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

namespace {

const char* const kTileFace = "ＭＳ Ｐゴシック";

void FillRect(wxDC& dc, const SBordRect& rc, const wxColour& colour)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rc.left, rc.top, rc.Width(), rc.Height());
}

} // namespace

CBordPainter::CBordPainter()
    : m_bmpTile(MakeTileFrame()), m_bmpBord(CBordLayout::kGridWidth, CBordLayout::kGridHeight, 24)
{
    m_dc.SelectObject(m_bmpBord);
    if (wxGraphicsContext* gc = m_dc.GetGraphicsContext())
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
}

wxImage CBordPainter::GetImage()
{
    return m_dc.GetAsBitmap().ConvertToImage();
}

wxColour CBordPainter::ToColour(BordColour cr)
{
    return wxColour(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF);
}

wxBitmap CBordPainter::MakeTileFrame()
{
    constexpr int w = CBordLayout::kCellWidth;
    constexpr int h = CBordLayout::kCellHeight;
    wxImage img(w, h);
    const auto fill = [&](int x0, int y0, int x1, int y1, unsigned char v) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                img.SetRGB(x, y, v, v, v);
    };
    fill(0, 0, w, h, 134);            // outer edge and the inner ring
    fill(1, 1, w - 2, 2, 4);          // dark line along the top
    fill(1, 1, 2, h - 2, 4);          // and the left
    fill(1, h - 2, w - 1, h - 1, 255); // white along the bottom
    fill(w - 2, 1, w - 1, h - 1, 255); // and the right
    const SBordRect inner = CBordLayout::InnerRect(0);
    fill(inner.left, inner.top, inner.right, inner.bottom, 192);
    return wxBitmap(img, 24);
}

const wxFont& CBordPainter::GetFont(int nPoint)
{
    auto it = m_fonts.find(nPoint);
    if (it == m_fonts.end())
        it = m_fonts.emplace(nPoint, MakePointFont(kTileFace, nPoint)).first;
    return it->second;
}

wxSize CBordPainter::MeasureText(const wxString& strText, int nPoint)
{
    m_dc.SetFont(GetFont(nPoint));
    return m_dc.GetTextExtent(strText);
}

void CBordPainter::Invalidate()
{
    for (auto& painted : m_painted)
        painted.reset();
}

std::vector<int> CBordPainter::ChangedTiles(const std::array<STileFace, CBordLayout::kTiles>& faces) const
{
    std::vector<int> tiles;
    for (int t = 0; t < CBordLayout::kTiles; ++t) {
        if (!m_painted[t] || !(*m_painted[t] == faces[t]))
            tiles.push_back(t);
    }
    return tiles;
}

int CBordPainter::Update(const std::array<STileFace, CBordLayout::kTiles>& faces)
{
    int nDirty = 0;
    wxMemoryDC& dc = m_dc;
    for (int t = 0; t < CBordLayout::kTiles; ++t) {
        if (m_painted[t] && *m_painted[t] == faces[t])
            continue;
        if (!m_painted[t]) {
            const SBordRect cell = CBordLayout::CellRect(t);
            dc.DrawBitmap(m_bmpTile, cell.left, cell.top);
        }
        DrawTile(dc, t, faces[t]);
        m_painted[t] = faces[t];
        ++nDirty;
    }
    return nDirty;
}

BordColour CBordPainter::Inverted(BordColour cr)
{
    return ~cr & 0xFFFFFF;
}

void CBordPainter::DrawTile(wxDC& dc, int nTile, const STileFace& face)
{
    // A selected tile is the inverse picture of its face. Drawing every colour inverted gives
    // the same pixels as inverting them afterwards: blending is linear, so the edges of the
    // letters invert too.
    const auto colour = [&](BordColour cr) { return ToColour(face.bSelected ? Inverted(cr) : cr); };
    FillRect(dc, CBordLayout::InnerRect(nTile), colour(face.crBack));
    if (!face.bFilled)
        return;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(colour(face.crText));
    for (int n = 0; n < CBordLayout::kLines; ++n)
        DrawLine(dc, CBordLayout::LineRect(nTile, n), face.lines[n]);

    const SBordCandle& candle = face.candle;
    if (!candle.bShown)
        return;
    const wxColour candleColour = colour(face.crCandle);
    FillRect(dc, {candle.x, candle.nTop, candle.x + 1, candle.nBottom}, candleColour);
    FillRect(dc, {candle.nBodyLeft, candle.nBodyTop, candle.nBodyRight, candle.nBodyBottom}, candleColour);
}

void CBordPainter::DrawLine(wxDC& dc, const SBordRect& rc, const STileLine& line)
{
    if (line.strText.empty())
        return;
    const wxString text = wxString::FromUTF8(line.strText);
    dc.SetFont(GetFont(line.nPoint));
    const wxSize size = LineExtent(dc, line, text);
    const int x = rc.left + (rc.Width() - size.GetWidth()) / 2;
    int y = rc.top;
    if (line.eAlign == STileLine::ALIGN_VCENTER)
        y = rc.top + (rc.Height() - size.GetHeight()) / 2;
    else if (line.eAlign == STileLine::ALIGN_BOTTOM)
        y = rc.bottom - size.GetHeight();
    if (size.GetWidth() <= rc.Width() && y >= rc.top && y + size.GetHeight() <= rc.bottom) {
        dc.DrawText(text, x, y);
        return;
    }
    wxDCClipper clip(dc, wxRect(rc.left, rc.top, rc.Width(), rc.Height()));
    dc.DrawText(text, x, y);
}

wxSize CBordPainter::LineExtent(wxDC& dc, const STileLine& line, const wxString& strText)
{
    // A board holds at most 5000 stocks of four lines; forget everything if texts pile up.
    constexpr size_t kMaxCached = 40000;
    auto key = std::make_pair(line.nPoint, line.strText);
    if (auto it = m_extents.find(key); it != m_extents.end())
        return it->second;
    if (m_extents.size() >= kMaxCached)
        m_extents.clear();
    const wxSize size = dc.GetTextExtent(strText);
    m_extents.emplace(std::move(key), size);
    return size;
}
