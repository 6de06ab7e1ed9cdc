#include "chart/ChartView2.h"

#include "chart/ChartFrame2.h"
#include "board/PopMenu.h"
#include "chart/DlgAreaReset.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/rawbmp.h>

#include <algorithm>

CChartView2::CChartView2(wxWindow* pParent, CChartDocData& doc, CChartFrame2* pFrame)
    : wxWindow(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      m_pFrame(pFrame), m_data(doc), m_picture(1, 1, &m_text)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CChartView2::OnPaint, this);
    Bind(wxEVT_SIZE, &CChartView2::OnSize, this);
    Bind(wxEVT_SCROLLWIN_TOP, &CChartView2::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_BOTTOM, &CChartView2::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_LINEUP, &CChartView2::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_LINEDOWN, &CChartView2::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_PAGEUP, &CChartView2::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CChartView2::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CChartView2::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &CChartView2::OnScroll, this);
    Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        if (m_pFrame)
            m_pFrame->SetMouseView(this);
        event.Skip();
    });
    BindCommands();
}

void CChartView2::Relayout()
{
    const wxSize size = GetClientSize();
    m_data.m_bSizingFrame = m_pFrame && m_pFrame->m_bSizing;
    m_data.RecalcLayout(std::max(size.y, 1), m_picture);
    UpdateScrollbar();
    m_bDirty = true;
    AskAboutAreaReset();
}

void CChartView2::AskAboutAreaReset()
{
    // Never from inside a size or paint handler: the dialog follows once the layout is done.
    if (!m_data.TakeAreaResetNotice() || m_bAreaDialogQueued)
        return;
    m_bAreaDialogQueued = true;
    CallAfter([this] {
        m_bAreaDialogQueued = false;
        CDlgAreaReset dlg(this);
        if (dlg.ShowModal() == wxID_OK)
            Doc().m_param.SaveCurrent();
    });
}

void CChartView2::OnUpdate(int nHint)
{
    switch (nHint) {
    case 1:
        Relayout();
        ScrollToLatest();
        break;
    case 2:
        Relayout();
        break;
    case 3:
        m_data.LayoutPanes();
        AskAboutAreaReset();
        break;
    default:
        break;
    }
    m_bDirty = true;
    Refresh(false);
}

void CChartView2::UpdateScrollbar()
{
    const int width = GetClientSize().x;
    const long long range = std::max(m_data.m_nScrollWidth, 1);
    m_nScrollPos = std::clamp<long long>(m_nScrollPos, 0, std::max<long long>(range - width, 0));
    SetScrollbar(wxHORIZONTAL, static_cast<int>(m_nScrollPos), std::max(width, 1), static_cast<int>(range));
}

void CChartView2::ScrollTo(long long nPos)
{
    const long long max = std::max<long long>(m_data.m_nScrollWidth - GetClientSize().x, 0);
    nPos = std::clamp<long long>(nPos, 0, max);
    if (nPos == m_nScrollPos)
        return;
    m_nScrollPos = nPos;
    SetScrollPos(wxHORIZONTAL, static_cast<int>(nPos));
    m_bDirty = true;
    Refresh(false);
}

void CChartView2::ScrollToLatest()
{
    ScrollTo(m_data.m_nScrollWidth);
}

void CChartView2::OnScroll(wxScrollWinEvent& event)
{
    const int line = std::max(m_data.CandleWidth(), 1);
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLLWIN_TOP)
        ScrollTo(0);
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        ScrollToLatest();
    else if (type == wxEVT_SCROLLWIN_LINEUP)
        ScrollTo(m_nScrollPos - line);
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        ScrollTo(m_nScrollPos + line);
    else if (type == wxEVT_SCROLLWIN_PAGEUP || type == wxEVT_SCROLLWIN_PAGEDOWN)
        ScrollPage(type == wxEVT_SCROLLWIN_PAGEDOWN);
    else
        ScrollTo(event.GetPosition());
}

void CChartView2::OnSize(wxSizeEvent& event)
{
    Relayout();
    Refresh(false);
    event.Skip();
}

void CChartView2::Render()
{
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    if (m_picture.Width() != size.x || m_picture.Height() != size.y)
        m_picture.Resize(size.x, size.y);
    m_data.OnDraw(m_picture, {m_nScrollPos, size.x, size.y});
    ToBitmap(m_picture, m_bitmap);
    m_bDirty = false;
}

void CChartView2::ToBitmap(const CPixelCanvas& picture, wxBitmap& bitmap)
{
    const int w = picture.Width(), h = picture.Height();
    if (!bitmap.IsOk() || bitmap.GetWidth() != w || bitmap.GetHeight() != h)
        bitmap.Create(w, h, 24);
    wxNativePixelData data(bitmap);
    if (!data)
        return;
    wxNativePixelData::Iterator rowStart(data);
    const std::uint32_t* px = picture.Pixels();
    for (int y = 0; y < h; ++y) {
        wxNativePixelData::Iterator it = rowStart;
        for (int x = 0; x < w; ++x, ++it, ++px) {
            it.Red() = static_cast<unsigned char>(*px >> 16);
            it.Green() = static_cast<unsigned char>(*px >> 8);
            it.Blue() = static_cast<unsigned char>(*px);
        }
        rowStart.OffsetY(data, 1);
    }
}

void CChartView2::MakeCrossStrips(const CPixelCanvas& picture, const wxPoint& pt, wxImage& row, wxImage& column)
{
    const int w = picture.Width(), h = picture.Height();
    row.Create(std::max(w, 1), 1, false);
    column.Create(1, std::max(h, 1), false);
    auto invert = [](std::uint32_t p, unsigned char* out) {
        out[0] = static_cast<unsigned char>(~(p >> 16));
        out[1] = static_cast<unsigned char>(~(p >> 8));
        out[2] = static_cast<unsigned char>(~p);
    };
    const std::uint32_t* px = picture.Pixels();
    if (pt.y >= 0 && pt.y < h)
        for (int x = 0; x < w; ++x)
            invert(px[static_cast<size_t>(pt.y) * static_cast<size_t>(w) + static_cast<size_t>(x)], row.GetData() + 3 * x);
    if (pt.x >= 0 && pt.x < w)
        for (int y = 0; y < h; ++y)
            invert(px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(pt.x)], column.GetData() + 3 * y);
}

void CChartView2::RefreshCross(const wxPoint& pt)
{
    if (pt.x < 0)
        return;
    const wxSize size = GetClientSize();
    RefreshRect(wxRect(0, pt.y, size.x, 1), false);
    RefreshRect(wxRect(pt.x, 0, 1, size.y), false);
}

void CChartView2::SetOverlayCross(const wxPoint& pt)
{
    RefreshCross(m_ptCross);
    m_ptCross = pt;
    RefreshCross(m_ptCross);
}

void CChartView2::ClearOverlay()
{
    RefreshCross(m_ptCross);
    m_ptCross = {-1, -1};
}

void CChartView2::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (m_bDirty || !m_bitmap.IsOk())
        Render();
    if (m_bitmap.IsOk())
        dc.DrawBitmap(m_bitmap, 0, 0);
    if (m_ptCross.x >= 0 && m_picture.Width() > 1) {
        wxImage row, column;
        MakeCrossStrips(m_picture, m_ptCross, row, column);
        dc.DrawBitmap(wxBitmap(row), 0, m_ptCross.y);
        dc.DrawBitmap(wxBitmap(column), m_ptCross.x, 0);
    }
    ++m_nPaints;
}
