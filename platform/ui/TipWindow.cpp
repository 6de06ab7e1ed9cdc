#include "platform/ui/TipWindow.h"

#include "platform/ui/FontTable.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

namespace {
constexpr int kMargin = 3;
}

CTipWindow::CTipWindow(wxWindow* pParent) : wxPopupWindow(pParent, wxBORDER_SIMPLE)
{
    SetFont(MakePointFont("ＭＳ ゴシック", 9));
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    Bind(wxEVT_PAINT, &CTipWindow::OnPaint, this);
}

void CTipWindow::ShowTip(const std::vector<std::string>& lines, const wxPoint& ptScreen)
{
    m_lines.clear();
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    int nWidth = 0;
    m_nLineHeight = dc.GetCharHeight();
    for (const std::string& line : lines) {
        m_lines.push_back(wxString::FromUTF8(line));
        nWidth = std::max(nWidth, dc.GetTextExtent(m_lines.back()).GetWidth());
    }
    SetSize(ptScreen.x, ptScreen.y, nWidth + 2 * kMargin + 2,
            m_nLineHeight * static_cast<int>(m_lines.size()) + 2 * kMargin + 2);
    Refresh();
    if (!IsShown())
        Show();
}

void CTipWindow::HideTip()
{
    if (IsShown())
        Hide();
}

wxPoint CTipWindow::LineOrigin(int nLine) const
{
    return {kMargin, kMargin + nLine * m_nLineHeight};
}

void CTipWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const wxPoint pt = LineOrigin(static_cast<int>(i));
        dc.DrawText(m_lines[i], pt.x, pt.y);
    }
}
