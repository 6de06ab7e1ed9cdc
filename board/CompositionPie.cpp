/*
 * Turns a composition text into a pie drawn on any device context. The text is parsed once into
 * slices, which are then walked twice: first to fill the arcs, then to write the names, so that no
 * later arc paints over an earlier name. Both passes rebuild the same running sum of shares, and
 * AngleOf turns that sum into angles.
 */
#include "board/CompositionPie.h"

#include "app/model/AppTextHelpers.h"
#include "platform/ui/FontTable.h"

#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Logical size of the drawing: a circle of radius 500 in a square of 1050, names at radius 300.
constexpr double kExtent = 1050.0;
constexpr double kRadius = 500.0;
constexpr double kLabelRadius = 300.0;

struct SSlice {
    std::string strName;
    int nShare;
};

std::vector<SSlice> Slices(const std::string& strComposition)
{
    std::vector<SSlice> slices;
    std::string strName;
    int nShare = 0;
    int nPos = 0;
    while (CAppTextHelpers::GetNextComposition(strComposition, strName, nShare, nPos)) {
        // An item without a share must be left out: its arc would start and end at the same angle,
        // which wxDC draws as a complete ellipse.
        if (nShare != 0)
            slices.push_back({strName, nShare});
    }
    return slices;
}

// Degrees counter-clockwise from three o'clock of a point s percent clockwise from twelve.
double AngleOf(double dPercent)
{
    // One percent is 3.6 degrees. 25 percent gives 90 - 90 = 0, three o'clock, and 50 percent
    // gives -90, six o'clock.
    return 90.0 - dPercent * 3.6;
}

} // namespace

wxColour CCompositionPie::SliceColour(int n)
{
    static const unsigned char kRgb[8][3] = {{255, 0, 0},   {0, 255, 0},     {255, 255, 0},   {255, 0, 255},
                                             {0, 255, 255}, {255, 128, 128}, {128, 255, 128}, {128, 128, 255}};
    // The ninth slice (n = 8) takes the first colour again; n must not be negative.
    const auto& c = kRgb[n % 8];
    return wxColour(c[0], c[1], c[2]);
}

void CCompositionPie::Draw(wxDC& dc, const wxRect& rc, const std::string& strComposition)
{
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(rc);
    // The shorter side decides, so the pie stays round: a 210 by 300 rectangle gives a scale of
    // 0.2 and a radius of 100.
    const double dScale = std::min(rc.width, rc.height) / kExtent;
    const int nRadius = static_cast<int>(kRadius * dScale);
    const wxPoint ptCentre(rc.x + rc.width / 2, rc.y + rc.height / 2);
    const std::vector<SSlice> slices = Slices(strComposition);

    dc.SetPen(*wxBLACK_PEN);
    int nSum = 0;
    for (size_t n = 0; n < slices.size(); ++n) {
        // wxDC draws arcs counter-clockwise, so the clockwise end of the slice is passed as the
        // start. With shares 30 and 20, the second slice runs from AngleOf(50) = -90 to
        // AngleOf(30) = -18.
        const double dStart = AngleOf(nSum + slices[n].nShare);
        const double dEnd = AngleOf(nSum);
        nSum += slices[n].nShare;
        dc.SetBrush(wxBrush(SliceColour(static_cast<int>(n))));
        dc.DrawEllipticArc(ptCentre.x - nRadius, ptCentre.y - nRadius, 2 * nRadius, 2 * nRadius, dStart, dEnd);
    }

    dc.SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(*wxBLACK);
    nSum = 0;
    for (const SSlice& slice : slices) {
        nSum += slice.nShare;
        // The sum already includes this slice, so half its share is taken off again, in whole
        // percent: a first slice of 25 has its name at 25 - 12 = 13 percent.
        const double dRad = AngleOf(nSum - slice.nShare / 2) * M_PI / 180.0;
        const wxString strName = wxString::FromUTF8(slice.strName);
        const wxSize size = dc.GetTextExtent(strName);
        const int x = ptCentre.x + static_cast<int>(std::cos(dRad) * kLabelRadius * dScale);
        // The sine is subtracted because device y grows downwards.
        const int y = ptCentre.y - static_cast<int>(std::sin(dRad) * kLabelRadius * dScale);
        dc.DrawText(strName, x - size.x / 2, y - size.y / 2);
    }
}
