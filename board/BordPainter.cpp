#include "board/BordPainter.h"

#include "platform/ui/FontTable.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

namespace {

const char* const kTileFace = "ＭＳ Ｐゴシック";
// Lines of a page with their colour variants come to a few hundred; a board of 5000 stocks
// could hold 20000. Past this many the pictures are dropped and laid out again as needed.
constexpr size_t kMaxLines = 4000;

void FillRect(wxDC& dc, const SBordRect& rc, const wxColour& colour)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rc.left, rc.top, rc.Width(), rc.Height());
}

SBordRect Offset(const SBordRect& rc, int dx, int dy)
{
    return {rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
}

} // namespace

CBordPainter::CBordPainter(double dScale) : m_dScale(dScale)
{
    m_bmpBord.CreateWithDIPSize(wxSize(CBordLayout::kGridWidth, CBordLayout::kGridHeight), dScale, 24);
    m_dc.SelectObject(m_bmpBord);
    // Tile fills and candles are whole pixels; only text is smoothed (in its own pictures).
    if (wxGraphicsContext* gc = m_dc.GetGraphicsContext())
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
}

wxImage CBordPainter::GetImage()
{
    m_dc.SelectObject(wxNullBitmap);
    wxImage img = m_bmpBord.ConvertToImage();
    m_dc.SelectObject(m_bmpBord);
    if (wxGraphicsContext* gc = m_dc.GetGraphicsContext())
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
    return img;
}

void CBordPainter::CopyTo(wxDC& dc, const wxRect& rc)
{
    dc.Blit(rc.GetX(), rc.GetY(), rc.GetWidth(), rc.GetHeight(), &m_dc, rc.GetX(), rc.GetY());
}

wxColour CBordPainter::ToColour(BordColour cr)
{
    return wxColour(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF);
}

BordColour CBordPainter::Inverted(BordColour cr)
{
    return ~cr & 0xFFFFFF;
}

void CBordPainter::DrawFrame(wxDC& dc, int nTile)
{
    // The sunken frame: an outer grey edge, a dark line along the top and left and a white
    // one along the bottom and right, a grey ring, and the light grey inside.
    const SBordRect cell = CBordLayout::CellRect(nTile);
    const int w = cell.Width();
    const int h = cell.Height();
    const auto fill = [&](int x0, int y0, int x1, int y1, unsigned char v) {
        FillRect(dc, Offset({x0, y0, x1, y1}, cell.left, cell.top), wxColour(v, v, v));
    };
    fill(0, 0, w, h, 134);
    fill(1, 1, w - 2, 2, 4);
    fill(1, 1, 2, h - 2, 4);
    fill(1, h - 2, w - 1, h - 1, 255);
    fill(w - 2, 1, w - 1, h - 1, 255);
    FillRect(dc, CBordLayout::InnerRect(nTile), wxColour(192, 192, 192));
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

int CBordPainter::FittingPoint(const std::string& strText, int nPoint)
{
    const auto key = std::make_pair(strText, nPoint);
    if (auto it = m_fitting.find(key); it != m_fitting.end())
        return it->second;
    if (m_fitting.size() >= kMaxLines)
        m_fitting.clear();
    // A number wider than the tile is shown whole in a smaller size, never cut at both ends.
    constexpr int kSmallest = 3;
    const wxString text = wxString::FromUTF8(strText);
    const int nWidth = CBordLayout::InnerRect(0).Width();
    int n = nPoint;
    while (n > kSmallest && MeasureText(text, n).GetWidth() > nWidth)
        --n;
    m_fitting.emplace(key, n);
    return n;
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
    for (int t = 0; t < CBordLayout::kTiles; ++t) {
        if (m_painted[t] && *m_painted[t] == faces[t])
            continue;
        if (!m_painted[t])
            DrawFrame(m_dc, t);
        DrawTile(m_dc, t, faces[t], true);
        m_painted[t] = faces[t];
        ++nDirty;
    }
    return nDirty;
}

void CBordPainter::DrawBord(wxDC& dc, const std::array<STileFace, CBordLayout::kTiles>& faces)
{
    for (int t = 0; t < CBordLayout::kTiles; ++t) {
        DrawFrame(dc, t);
        DrawTile(dc, t, faces[t], false);
    }
}

void CBordPainter::DrawTile(wxDC& dc, int nTile, const STileFace& face, bool bCachedText)
{
    // A selected tile is the inverse picture of its face. Drawing every colour inverted gives
    // the same pixels as inverting them afterwards: blending is linear, so the edges of the
    // letters invert too.
    const auto colour = [&](BordColour cr) { return face.bSelected ? Inverted(cr) : cr; };
    const BordColour crBack = colour(face.crBack);
    FillRect(dc, CBordLayout::InnerRect(nTile), ToColour(crBack));
    if (!face.bFilled)
        return;
    for (int n = 0; n < CBordLayout::kLines; ++n) {
        const STileLine& line = face.lines[n];
        if (line.strText.empty())
            continue;
        const SBordRect rc = CBordLayout::LineRect(nTile, n);
        if (bCachedText) {
            wxGraphicsContext* gc = m_dc.GetGraphicsContext();
            gc->DrawBitmap(LinePicture(line, colour(face.crText), crBack), rc.left, rc.top, rc.Width(), rc.Height());
        } else {
            dc.SetTextForeground(ToColour(colour(face.crText)));
            DrawLineText(dc, rc, line);
        }
    }

    const SBordCandle& candle = face.candle;
    if (!candle.bShown)
        return;
    const wxColour candleColour = ToColour(colour(face.crCandle));
    FillRect(dc, {candle.x, candle.nTop, candle.x + 1, candle.nBottom}, candleColour);
    FillRect(dc, {candle.nBodyLeft, candle.nBodyTop, candle.nBodyRight, candle.nBodyBottom}, candleColour);
}

void CBordPainter::DrawLineText(wxDC& dc, const SBordRect& rc, const STileLine& line)
{
    const wxString text = wxString::FromUTF8(line.strText);
    dc.SetFont(GetFont(FittingPoint(line.strText, line.nPoint)));
    const wxSize size = dc.GetTextExtent(text);
    const int x = rc.left + (rc.Width() - size.GetWidth()) / 2;
    int y = rc.top;
    if (line.eAlign == STileLine::ALIGN_VCENTER)
        y = rc.top + (rc.Height() - size.GetHeight()) / 2;
    else if (line.eAlign == STileLine::ALIGN_BOTTOM)
        y = rc.bottom - size.GetHeight();
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    wxDCClipper clip(dc, wxRect(rc.left, rc.top, rc.Width(), rc.Height()));
    dc.DrawText(text, x, y);
}

const wxGraphicsBitmap& CBordPainter::LinePicture(const STileLine& line, BordColour crText, BordColour crBack)
{
    LineKey key{line.strText, line.nPoint, static_cast<int>(line.eAlign), crText, crBack};
    if (auto it = m_lines.find(key); it != m_lines.end())
        return it->second;
    if (m_lines.size() >= kMaxLines)
        m_lines.clear();

    // The line's rectangle as a picture of its own, at the board's scale, text antialiased.
    const SBordRect rcLine = CBordLayout::LineRect(0, 0);
    wxBitmap bmp;
    bmp.CreateWithDIPSize(wxSize(rcLine.Width(), rcLine.Height()), m_dScale, 24);
    {
        wxMemoryDC dc(bmp);
        const SBordRect rc{0, 0, rcLine.Width(), rcLine.Height()};
        FillRect(dc, rc, ToColour(crBack));
        dc.SetTextForeground(ToColour(crText));
        DrawLineText(dc, rc, line);
    }
    wxGraphicsBitmap picture = m_dc.GetGraphicsContext()->CreateBitmap(bmp);
    return m_lines.emplace(std::move(key), std::move(picture)).first->second;
}
