#include "platform/ui/TipWindow.h"

#include "platform/ui/FontTable.h"
#include "platform/ui/GtkInput.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/PopupPlacement.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <optional>

namespace {
constexpr int kMargin = 3;
}

CTipWindow::CTipWindow(wxWindow* pParent) : wxPopupWindow(pParent, wxBORDER_SIMPLE)
{
    SetFont(MakePointFont("ＭＳ ゴシック", 9));
    // Opaque: a line drawn again in place would blend into the one below it under a theme's
    // translucent tooltip colour.
    const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK);
    SetBackgroundColour(wxColour(back.Red(), back.Green(), back.Blue()));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    Bind(wxEVT_PAINT, &CTipWindow::OnPaint, this);
    // The tip stands beside the pointer, but a quick move can land on it: the pointer goes
    // through it, so that the window under it goes on hearing the moves (the tip follows them)
    // and the pointer's leaving (the tip goes), rather than the tip holding the pointer and
    // staying on the screen.
    CGtkInput::PassPointerThrough(this);
}

int CTipWindow::LineHeight()
{
    if (m_nLineHeight == 0) {
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        m_nLineHeight = dc.GetCharHeight();
    }
    return m_nLineHeight;
}

int CTipWindow::LineWidth(const wxString& line)
{
    std::optional<wxClientDC> dc;   // only for a character not measured before
    int nWidth = 0;
    for (const wxUniChar ch : line) {
        auto it = m_advances.find(ch.GetValue());
        if (it == m_advances.end()) {
            if (!dc) {
                dc.emplace(this);
                dc->SetFont(GetFont());
            }
            it = m_advances.emplace(ch.GetValue(), dc->GetTextExtent(wxString(ch)).GetWidth()).first;
        }
        nWidth += it->second;
    }
    return nWidth;
}

wxPoint CTipWindow::PlaceBeside(const wxPoint& ptPointer, const wxPoint& offset, const wxSize& size)
{
    const wxRect rcArea = CScreenMetrics::WorkAreaAt(ptPointer);
    const SScreenRect rc = CPopupPlacement::BesidePointer(ptPointer.x, ptPointer.y, size.x, size.y, offset.x, offset.y,
                                                          {rcArea.x, rcArea.y, rcArea.width, rcArea.height});
    return {rc.x, rc.y};
}

void CTipWindow::ShowTip(const std::vector<std::string>& lines, const wxPoint& ptPointer, const wxPoint& offset)
{
    std::vector<wxString> shown;
    shown.swap(m_lines);
    int nWidth = 0;
    for (const std::string& line : lines) {
        m_lines.push_back(wxString::FromUTF8(line));
        nWidth = std::max(nWidth, LineWidth(m_lines.back()));
    }
    const wxSize size(nWidth + 2 * kMargin + 2, LineHeight() * static_cast<int>(m_lines.size()) + 2 * kMargin + 2);
    const wxPoint ptScreen = PlaceBeside(ptPointer, offset, size);
    if (!IsShown() || size != GetSize()) {
        SetSize(wxRect(ptScreen, size));
        Refresh();
        if (!IsShown()) {
            CGtkInput::PlaceHiddenWindow(this, ptScreen);
            Show();
        }
        return;
    }
    if (ptScreen != GetPosition())
        Move(ptScreen);
    if (shown == m_lines)
        return;
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (shown[i] != m_lines[i])
            DrawLine(dc, i);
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

void CTipWindow::DrawLine(wxDC& dc, size_t nLine)
{
    const wxPoint pt = LineOrigin(static_cast<int>(nLine));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(0, pt.y, GetClientSize().x, m_nLineHeight);
    dc.SetTextForeground(GetForegroundColour());
    dc.DrawText(m_lines[nLine], pt.x, pt.y);
}

void CTipWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    for (size_t i = 0; i < m_lines.size(); ++i)
        DrawLine(dc, i);
    ++m_nPaints;
}
