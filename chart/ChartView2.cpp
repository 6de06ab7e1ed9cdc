#include "chart/ChartView2.h"

#include "chart/ChartCursorArt.h"
#include "chart/ChartFrame2.h"
#include "board/PopMenu.h"
#include "chart/DlgAreaReset.h"
#include "chart/DlgSetDrawText.h"
#include "chart/MySplitterWnd.h"
#include "platform/ui/FrontWatch.h"
#include "platform/ui/GtkInput.h"
#include "platform/ui/GtkStyle.h"
#include "platform/ui/PictureBlit.h"
#include "platform/ui/TipWindow.h"
#include "platform/ui/WindowStacking.h"
#include "res/CommandIds.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/toplevel.h>
#include <wx/image.h>
#include <wx/rawbmp.h>
#include <wx/utils.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

// The drawing commands by their long-standing numbers; the menus carry them less the command base.
constexpr int kDrawCommands[] = {
    CChartDrawCommands::SAVE_DRAWINGS, CChartDrawCommands::DELETE_SELECTED, CChartDrawCommands::DELETE_ALL,
    CChartDrawCommands::MODE_OFF, CChartDrawCommands::MODE_CYCLE, CChartDrawCommands::MODE_TEXT,
    CChartDrawCommands::MODE_LINE, CChartDrawCommands::LINE_BOLD, CChartDrawCommands::LINE_COLOUR,
    CChartDrawCommands::DELETE_LINES, CChartDrawCommands::DELETE_TEXTS,
};

// A size that stays this long is the window's final one.
constexpr int kAreaRoomDelayMs = 250;

// How often the place of a pointer that rests on the chart is asked of the X server while its
// tip or cross shows: a window of another program that comes between tells the view nothing.
constexpr int kPointerWatchMs = 200;

// The tooltip stands below and right of the pointer (above or left of it where that would leave
// the screen), never under it.
const wxPoint kTipOffset(14, 20);

// A client rectangle of a double one, limited to the client area (empty when outside).
wxRect ClientRect(const SCanvasRect& rc, const wxSize& size)
{
    const int l = static_cast<int>(std::clamp(std::floor(rc.left), 0.0, double(size.x)));
    const int t = static_cast<int>(std::clamp(std::floor(rc.top), 0.0, double(size.y)));
    const int r = static_cast<int>(std::clamp(std::ceil(rc.right), 0.0, double(size.x)));
    const int b = static_cast<int>(std::clamp(std::ceil(rc.bottom), 0.0, double(size.y)));
    return wxRect(l, t, std::max(r - l, 0), std::max(b - t, 0));
}

}  // namespace


CChartView2::CChartView2(wxWindow* pParent, CChartDocData& doc, CChartFrame2* pFrame)
    : wxWindow(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      m_pFrame(pFrame), m_data(doc), m_picture(1, 1, &CWxTextRaster::Shared()), m_mouse(m_data, *this), m_drawCommands(m_data, *this)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The scroll bar takes a strip of its own below the chart: laid over the chart's bottom it
    // would hide the date labels whenever it shows.
    CGtkStyle::KeepScrollBarsBeside(this);
    // An X window of its own from the start: on an XIM desktop the view gets one when it first
    // takes the focus, mostly after its first paint, and is then drawn a second time in full.
    Bind(wxEVT_CREATE, [this](wxWindowCreateEvent& e) {
        if (e.GetWindow() == this)
            CGtkInput::GiveOwnXWindow(this);
        e.Skip();
    });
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
    BindCommands();
    BindMouse();
}

void CChartView2::BindMouse()
{
    m_pTip = new CTipWindow(this);
    for (int nShape = CURSOR_ARROW; nShape <= CURSOR_SIZENS; ++nShape)
        m_cursors[nShape] = CChartCursorArt::Cursor(nShape);
    SetCursorShape(CURSOR_ARROW);
    Bind(wxEVT_MOTION, &CChartView2::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CChartView2::OnMotion, this);
    Bind(wxEVT_LEFT_DOWN, &CChartView2::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CChartView2::OnLeftUp, this);
    // A pointer that comes in rests on the chart at once, also where no move follows (put there,
    // or uncovered by a window that went).
    Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent& e) {
        m_bOriginKnown = false;
        OnMotion(e);
    });
    m_pTopWindow = wxGetTopLevelParent(this);
    if (m_pTopWindow)
        m_pTopWindow->Bind(wxEVT_MOVE, &CChartView2::OnTopWindowMove, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        m_mouse.OnCaptureLost();
        ShowOverlay();
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_mouse.OnRestTimer(); }, TIMER_MOUSE);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnPointerWatch(); }, TIMER_POINTER);
    BindDrawCommands();
    if (m_pFrame)
        m_pFrame->Bind(wxEVT_ACTIVATE, &CChartView2::OnFrameActivate, this);
    // So does any other window that comes to the front, whichever window has the keys: the tip
    // and the cross belong to a pointer resting on the chart the user sees, and a window in
    // front of it takes that away even where the chart's own frame was not the active one.
    CFrontWatch::Watch(this, [this] { DropPointerFeedback(); });
    CFrontWatch::WatchPointer(this, [this] { DropFeedbackOfALeftPointer(); });
}

// A cross or a tooltip left behind when the window goes to the back is taken away.
void CChartView2::OnFrameActivate(wxActivateEvent& event)
{
    if (!event.GetActive())
        DropPointerFeedback();
    event.Skip();
}

void CChartView2::DropPointerFeedback()
{
    OnCursorRefresh();
    HideTip();
}

void CChartView2::BindDrawCommands()
{
    // The frame's menus and toolbar reach the frame, and the views' popup menus travel up to
    // it: the frame's first view answers them all (the document holds what they change).
    const bool first = m_pFrame && m_pFrame->GetSplitter() && !m_pFrame->GetSplitter()->GetWindow1();
    wxEvtHandler* pTarget = m_pFrame ? (first ? static_cast<wxEvtHandler*>(m_pFrame) : nullptr) : this;
    if (!pTarget)
        return;
    for (int nNumber : kDrawCommands) {
        const int nId = cmd::Command(nNumber);
        pTarget->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnDrawCommand(e.GetId()); }, nId);
        pTarget->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
            bool bEnable = true, bCheck = false;
            GetDrawCommandState(e.GetId(), bEnable, bCheck);
            e.Enable(bEnable);
            if (e.IsCheckable())
                e.Check(bCheck);
        }, nId);
    }
}

// ---- mouse

void CChartView2::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    // A chart that opens under the pointer shows its picture first: the tip and the cross of
    // the pointer resting there follow it.
    if (m_nPaints == 0) {
        m_bPointerBeforePicture = true;
        return;
    }
    // The pointer went onto a window lying over the chart, another program's too (which the
    // program cannot see in its own stacking): the X server's leave says so, at the pointer's
    // place inside the view.
    if (event.Leaving() && !Doc().m_bMouseDown && !CGtkInput::PointerOver(this)) {
        DropFeedbackOfALeftPointer();
        return;
    }
    TrackPointer(event.GetX(), event.GetY());
}

void CChartView2::WatchRestingPointer()
{
    if (m_timerPointer.IsRunning() || !FollowsRestingPointer())
        return;
    m_timerPointer.Start(kPointerWatchMs);
}

bool CChartView2::FollowsRestingPointer()
{
    return !Doc().m_bMouseDown && (m_pTip->IsShown() || m_mouse.FeedbackShown());
}

void CChartView2::OnPointerWatch()
{
    DropFeedbackOfALeftPointer();
    if (!FollowsRestingPointer())
        m_timerPointer.Stop();
}

void CChartView2::TrackPointer(int x, int y)
{
    if (m_pFrame)
        m_pFrame->SetMouseView(this);
    // The toolkit hands the view moves meant for other windows as well (the drop-down list of
    // the dialog bar that just closed over it, a window shown under the resting pointer), in
    // their coordinates: the cross and the tooltip go where the pointer really is.
    CGtkInput::PointerInWindow(this, x, y);
    m_mouse.OnMouseMove(x, y, m_nScrollPos);
    ShowOverlay();
    WatchRestingPointer();
}

void CChartView2::TrackPointerAfterPicture()
{
    if (!m_bPointerBeforePicture)
        return;
    m_bPointerBeforePicture = false;
    m_bOriginKnown = false;
    if (CGtkInput::PointerOver(this))
        TrackPointer(-1, -1);
}

void CChartView2::DropFeedbackOfALeftPointer()
{
    if (!FollowsRestingPointer())
        return;
    int x = 0, y = 0;
    if (!CGtkInput::PointerInWindow(this, x, y) || (wxRect(GetClientSize()).Contains(x, y) && CGtkInput::PointerOver(this)))
        return;
    HideTip();
    OnPopMenuDone();
}

void CChartView2::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    m_mouse.OnLButtonDown(event.GetX(), event.GetY(), m_nScrollPos);
    ShowOverlay();
    event.Skip();
}

void CChartView2::OnLeftUp(wxMouseEvent& event)
{
    m_mouse.OnLButtonUp(event.GetX(), event.GetY(), m_nScrollPos);
    ShowOverlay();
    event.Skip();
}

void CChartView2::OnTopWindowMove(wxMoveEvent& event)
{
    m_bOriginKnown = false;
    DropFeedbackOfALeftPointer();
    event.Skip();
}

wxPoint CChartView2::ScreenOrigin() const
{
    if (!m_bOriginKnown) {
        m_ptScreenOrigin = ClientToScreen(wxPoint(0, 0));
        m_bOriginKnown = true;
    }
    return m_ptScreenOrigin;
}

bool CChartView2::IsChartViewAt(int x, int y) const
{
    const wxPoint pt = ScreenOrigin() + wxPoint(x, y);
    // Over its own client area, with no other window over the point, the view itself is there.
    wxWindow* pTop = TopWindowAt(pt);
    if (wxRect(GetClientSize()).Contains(x, y) && pTop == m_pTopWindow)
        return true;
    return dynamic_cast<CChartView2*>(CWindowStacking::ChildAt(pTop, pt)) != nullptr;
}

wxWindow* CChartView2::TopWindowAt(const wxPoint& ptScreen)
{
    return CWindowStacking::TopWindowAt(ptScreen);
}

void CChartView2::OverlayChanged(const SCanvasRect& rc)
{
    if (m_bRendering || m_bDirty)
        return;   // the next paint shows the whole picture
    const wxRect rect = ClientRect(rc, GetClientSize());
    if (!rect.IsEmpty())
        m_overlayRects.push_back(rect);
}

void CChartView2::ShowOverlay()
{
    if (m_overlayRects.empty())
        return;
    std::vector<wxRect> rects;
    rects.swap(m_overlayRects);
    if (m_bDirty || !IsShownOnScreen())
        return;
    // Straight onto the window, outside a paint: a paint would copy the box around every
    // changed strip, which for a cross is the whole window.
    wxClientDC dc(this);
    if (CPictureBlit::Blit(dc, m_picture, rects))
        return;
    for (const wxRect& rect : rects)
        RefreshRect(rect, false);
}

void CChartView2::SetCursorShape(int nShape)
{
    if (nShape == m_nCursor || nShape < 0 || nShape > CURSOR_SIZENS)
        return;
    m_nCursor = nShape;
    SetCursor(m_cursors[nShape]);
}

// The toolkit tells the view when the pointer leaves it, so the pointer is held only while a
// button is down (and the toolkit holds it then as well). A hover holds nothing: a held pointer
// sends the view the moves meant for the windows the pointer goes on to.
void CChartView2::Capture(bool bOn)
{
    if (bOn && !HasCapture() && wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY))
        CaptureMouse();
    else if (!bOn && HasCapture())
        ReleaseMouse();
}

void CChartView2::StartRestTimer()
{
    m_timerMouse.StartOnce(500);
}

void CChartView2::ShowTip(const std::vector<std::string>& lines)
{
    m_pTip->ShowTip(lines, ScreenOrigin() + wxPoint(m_mouse.m_ptMouse.x, m_mouse.m_ptMouse.y), kTipOffset);
}

wxWindow* CChartView2::TipWindow()
{
    return m_pTip;
}

void CChartView2::HideTip()
{
    m_pTip->HideTip();
}

void CChartView2::Invalidate(const SCanvasRect& rcLogical)
{
    const double scroll = static_cast<double>(m_nScrollPos);
    const SCanvasRect rc{rcLogical.left - scroll, rcLogical.top, rcLogical.right - scroll, rcLogical.bottom};
    m_bDirty = true;
    const wxRect rect = ClientRect(rc, GetClientSize());
    if (!rect.IsEmpty())
        RefreshRect(rect, false);
}

void CChartView2::RefreshFrameViews()
{
    m_bDirty = true;
    Refresh(false);
    Update();
    if (CChartView2* pOther = m_pFrame ? m_pFrame->GetOtherView(this) : nullptr) {
        pOther->m_bDirty = true;
        pOther->Refresh(false);
        pOther->Update();
    }
}

void CChartView2::MovePointer(int x, int y)
{
    WarpPointer(x, y);
}

bool CChartView2::EditNewText(CDrawTextData& text, CanvasColour crPaneBack)
{
    CDlgSetDrawText dlg(this, crPaneBack);
    dlg.m_font = text.m_font;
    dlg.m_crText = text.m_crText;
    dlg.m_crBack = text.m_crBack == CDrawTextData::kPaneBackground ? crPaneBack : text.m_crBack;
    dlg.m_bTransparent = text.m_nBackMode == CDrawTextData::BACK_TRANSPARENT;
    if (dlg.ShowModal() != wxID_OK)
        return false;
    text.m_font = dlg.m_font;
    text.m_crText = dlg.m_crText;
    text.m_crBack = dlg.m_crBack;
    text.m_nBackMode = dlg.m_bTransparent ? CDrawTextData::BACK_TRANSPARENT : CDrawTextData::BACK_FILLED;
    text.m_strText = dlg.m_strText;
    return true;
}

bool CChartView2::ChooseColour(CanvasColour& cr)
{
    return CDlgSetDrawText::PickColour(this, cr);
}

void CChartView2::MeasureText(const CDrawTextData& text, int& nWidth, int& nHeight, int& nSpaceWidth)
{
    wxClientDC dc(this);
    dc.SetFont(CDlgSetDrawText::MakeFont(text.m_font));
    wxCoord w = 0, h = 0;
    dc.GetMultiLineTextExtent(wxString::FromUTF8(text.m_strText), &w, &h);
    nWidth = w;
    nHeight = h;
    nSpaceWidth = dc.GetTextExtent(" ").GetWidth();
}

// ---- commands

bool CChartView2::OnDrawCommand(int nId)
{
    return m_drawCommands.OnCommand(nId + cmd::kCommandBase);
}

bool CChartView2::GetDrawCommandState(int nId, bool& bEnable, bool& bCheck) const
{
    return CChartDrawCommands::CommandState(m_data.Doc(), nId + cmd::kCommandBase, bEnable, bCheck);
}

void CChartView2::OnPopMenuDone()
{
    m_mouse.OnPopMenuDone();
    ShowOverlay();
}

void CChartView2::OnCursorRefresh()
{
    m_mouse.OnCursorRefresh();
    ShowOverlay();
}

void CChartView2::Relayout()
{
    const wxSize size = GetClientSize();
    // A view that showed the end of the strip goes on showing it when the layout changes the
    // strip's width (the price labels widen with the font of a taller window): the newest bar
    // and the labels stay whole at the right edge.
    const bool bAtEnd = m_nClientWidth > 0 && m_nScrollPos + m_nClientWidth >= m_data.m_nScrollWidth;
    // Laid out as a size the user drags through: the areas keep their heights for now.
    m_data.m_bSizingFrame = true;
    m_data.RecalcLayout(std::max(size.y, 1), m_picture);
    if (bAtEnd)
        m_nScrollPos = std::max<long long>(m_data.m_nScrollWidth - m_nClientWidth, 0);
    UpdateScrollbar();
    m_bDirty = true;
    CheckAreaRoomLater();
}

void CChartView2::CheckAreaRoomLater()
{
    m_timerAreaRoom.StartOnce(kAreaRoomDelayMs);
}

void CChartView2::CheckAreaRoom()
{
    if (!IsShownOnScreen())
        return;   // showing it lays it out again
    if (wxGetMouseState().LeftIsDown() && m_pFrame && m_pFrame->m_bSizing) {
        CheckAreaRoomLater();   // the border is still held
        return;
    }
    const CChartParam& param = Doc().m_param;
    const auto ratios = [&param] {
        return std::array<double, 5>{param.GetAreaRatio(0), param.GetAreaRatio(1), param.GetAreaRatio(2),
                                     param.GetAreaRatio(3), param.GetVolRatio()};
    };
    const std::array<double, 5> before = ratios();
    m_data.m_bSizingFrame = false;
    {
        std::lock_guard<std::mutex> scriptLock(Doc().m_scriptMutex);
        m_data.LayoutPanes();
    }
    m_data.m_bSizingFrame = true;
    // A window too low even for the default heights is told once, when they replace the user's.
    if (!m_data.TakeAreaResetNotice() || ratios() == before)
        return;
    if (m_pFrame)
        m_pFrame->UpdateViews(3);
    else
        OnUpdate(3);
    CDlgAreaReset dlg(this);
    if (dlg.ShowModal() == wxID_OK)
        Doc().m_param.SaveCurrent();
}

void CChartView2::OnUpdate(int nHint)
{
    switch (nHint) {
    case 1:
    case 2:   // a new series or a new candle width: the newest bar stays at the right edge
        Relayout();
        ScrollToLatest();
        break;
    case 3: {
        // The panes follow the areas a running script shows (after an edge drag, a setting).
        std::unique_lock<std::mutex> scriptLock(Doc().m_scriptMutex);
        m_data.m_bSizingFrame = true;
        m_data.LayoutPanes();
        scriptLock.unlock();
        CheckAreaRoomLater();
        break;
    }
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
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLLWIN_TOP)
        ScrollTo(0);
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        ScrollToLatest();
    else if (type == wxEVT_SCROLLWIN_LINEUP || type == wxEVT_SCROLLWIN_LINEDOWN)
        ScrollLine(type == wxEVT_SCROLLWIN_LINEDOWN);
    else if (type == wxEVT_SCROLLWIN_PAGEUP || type == wxEVT_SCROLLWIN_PAGEDOWN)
        ScrollPage(type == wxEVT_SCROLLWIN_PAGEDOWN);
    else
        ScrollTo(event.GetPosition());
}

void CChartView2::OnSize(wxSizeEvent& event)
{
    m_bOriginKnown = false;
    DropFeedbackOfALeftPointer();
    Relayout();
    // A change of width moves the position right by as much, so that a narrower window keeps
    // the bars at its right edge (ScrollTo keeps the position inside the series).
    const int cx = GetClientSize().x;
    if (cx > 10 && cx != m_nClientWidth)
        ScrollTo(m_nScrollPos + std::abs(cx - m_nClientWidth));
    m_nClientWidth = cx;
    Refresh(false);
    event.Skip();
}

// A picture the size of a chart window is megabytes of memory. The C library gives a block that
// large back to the system when the first one is freed, and a later window's picture then came
// from pages the process had never touched, with a page fault for each 4 KB of them (some 1,700
// for a full-screen chart, 20 ms and more of its open). The memory of the picture that went last
// is kept here for the next window's.
std::vector<std::uint32_t>& CChartView2::SparePixels()
{
    static std::vector<std::uint32_t> s_pixels;
    return s_pixels;
}

void CChartView2::Render()
{
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    if (m_picture.Width() != size.x || m_picture.Height() != size.y)
        m_picture.Resize(size.x, size.y, SparePixels());
    m_data.OnDraw(m_picture, {m_nScrollPos, size.x, size.y});
    m_bRendering = true;
    m_mouse.OnPictureRepainted(m_nScrollPos);
    m_bRendering = false;
    m_bDirty = false;
}

void CChartView2::ToBitmap(const CPixelCanvas& picture, wxBitmap& bitmap)
{
    const int w = picture.Width(), h = picture.Height();
    if (!bitmap.IsOk() || bitmap.GetWidth() != w || bitmap.GetHeight() != h)
        bitmap.Create(w, h, 24);
    CopyRect(picture, wxRect(0, 0, w, h), bitmap);
}

void CChartView2::CopyRect(const CPixelCanvas& picture, const wxRect& rc, wxBitmap& bitmap)
{
    const int w = picture.Width();
    const wxRect rect = rc.Intersect(wxRect(0, 0, w, picture.Height()));
    if (rect.IsEmpty())
        return;
    wxNativePixelData data(bitmap, wxRect(0, 0, rect.width, rect.height));
    if (!data)
        return;
    wxNativePixelData::Iterator rowStart(data);
    for (int y = rect.y; y < rect.GetBottom() + 1; ++y) {
        wxNativePixelData::Iterator it = rowStart;
        const std::uint32_t* px = picture.Pixels() + static_cast<size_t>(y) * static_cast<size_t>(w) + rect.x;
        for (int x = 0; x < rect.width; ++x, ++it, ++px) {
            it.Red() = static_cast<unsigned char>(*px >> 16);
            it.Green() = static_cast<unsigned char>(*px >> 8);
            it.Blue() = static_cast<unsigned char>(*px);
        }
        rowStart.OffsetY(data, 1);
    }
}

void CChartView2::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (m_bDirty)
        Render();
    std::vector<wxRect> rects;
    for (wxRegionIterator it(GetUpdateRegion()); it; ++it)
        rects.push_back(it.GetRect());
    if (!CPictureBlit::Blit(dc, m_picture, rects)) {
        ToBitmap(m_picture, m_bitmap);
        dc.DrawBitmap(m_bitmap, 0, 0);
    }
    // Work held back until the chart is on the screen (the next chart's window, what the
    // pointer resting on it shows) may go now.
    if (++m_nPaints == 1) {
        CallAfter(&CChartView2::TrackPointerAfterPicture);
        wxWakeUpIdle();
    }
}
