#include "app/ToolBarArt.h"

#include "platform/ui/FontTable.h"

#include <wx/dcmemory.h>

wxBitmap CToolBarArt::Make(const wxString& strGlyph, const wxColour& colPlate)
{
    constexpr int kSize = 16;
    wxBitmap bmp(kSize, kSize, 24);
    wxMemoryDC dc(bmp);
    dc.SetPen(wxPen(colPlate.ChangeLightness(70)));
    dc.SetBrush(wxBrush(colPlate));
    dc.DrawRectangle(0, 0, kSize, kSize);
    dc.SetFont(MakePointFont("ＭＳ Ｐゴシック", 8, true));
    dc.SetTextForeground(*wxWHITE);
    wxCoord w = 0;
    wxCoord h = 0;
    dc.GetTextExtent(strGlyph, &w, &h);
    dc.DrawText(strGlyph, (kSize - w) / 2, (kSize - h) / 2);
    dc.SelectObject(wxNullBitmap);
    return bmp;
}
