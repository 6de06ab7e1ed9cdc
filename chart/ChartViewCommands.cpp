// The chart view's keys, wheel, context menus, timers and companion windows. Commands go up
// to the frame as menu events, so a key, a menu item and a toolbar button do the same thing.
#include "chart/ChartView2.h"

#include "app/model/ZembraxAppCore.h"
#include "board/DlgCoInfo.h"
#include "board/PopMenu.h"
#include "chart/ChartFrame2.h"
#include "chart/model/ChartSlots.h"
#include "platform/UserServices.h"
#include "platform/ui/GtkInput.h"
#include "res/ChartCommandIds.h"
#include "script/ui/DlgVBSOutput2.h"

#include <wx/control.h>
#include <wx/menu.h>

#include <algorithm>
#include <mutex>
#include <cstdlib>
#include <iterator>

namespace {

wxString U(const std::string& s) { return wxString::FromUTF8(s); }

// A stored name in a menu text: its "&" would read as a mnemonic.
wxString MenuText(const std::string& text)
{
    return wxControl::EscapeMnemonics(U(text));
}

wxString GroupMenuText(int nGroup)
{
    // Without an application core, or with an empty stored name, the group's number serves as its
    // text, so group 3 reads "3".
    const CZembraxAppCore* pCore = GetAppCore();
    const std::string name = pCore ? pCore->m_strGroupName[nGroup] : std::string();
    return MenuText(name.empty() ? std::to_string(nGroup) : name);
}

} // namespace

CChartView2::~CChartView2()
{
    // wxWidgets does not allow a window to be destroyed while it still holds the mouse capture, so
    // the capture is given up first.
    if (HasCapture())
        ReleaseMouse();
    Doc().m_bCaptured = false;
    // The frame outlives the second view of a split chart.
    if (m_pTopWindow)
        m_pTopWindow->Unbind(wxEVT_MOVE, &CChartView2::OnTopWindowMove, this);
    if (m_pFrame)
        m_pFrame->Unbind(wxEVT_ACTIVATE, &CChartView2::OnFrameActivate, this);
    // The companion windows' closing callbacks hold this view's pointer, so the windows are told
    // to go together with the view.
    if (m_pCoInfo)
        m_pCoInfo->Destroy();
    if (m_pVBSOutput)
        m_pVBSOutput->Destroy();
    // The picture's pixel memory is handed on for reuse instead of going away with the view.
    m_picture.GiveMemoryTo(SparePixels());
}

void CChartView2::BindCommands()
{
    Bind(wxEVT_KEY_DOWN, &CChartView2::OnKeyDown, this);
    Bind(wxEVT_MOUSEWHEEL, &CChartView2::OnMouseWheel, this);
    Bind(wxEVT_CONTEXT_MENU, &CChartView2::OnContextMenu, this);
    Bind(wxEVT_TIMER, &CChartView2::OnTimer, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCoInfo(); }, cmd::ID_CO_INFO);
    // The repeating timer refreshes the icons every 500 ms until the one-shot timer stops it after
    // 10 seconds, which makes about twenty rounds.
    m_timerIcons.Start(500);
    m_timerIconsEnd.StartOnce(10000);
}

// ---- keys

CChartView2::SKeyAction CChartView2::KeyAction(int nKey, bool bShift, bool bCtrl, int nCandleWidth)
{
    using K = SKeyAction;
    // These keys are matched with or without Ctrl, and Shift turns many of them into a code for
    // all charts. With candles 7 pixels wide, Left scrolls back 7 pixels and Ctrl+Left 1 pixel;
    // Shift+Left sends code 6 and Ctrl+Shift+Left code 8.
    switch (nKey) {
    case WXK_LEFT:
        if (bShift)
            return {K::ALL_CHARTS, bCtrl ? 8 : 6};
        return {K::SCROLL_BACK, bCtrl ? 1 : nCandleWidth};
    case WXK_RIGHT:
        if (bShift)
            return {K::ALL_CHARTS, bCtrl ? 9 : 7};
        return {K::SCROLL_FORWARD, bCtrl ? 1 : nCandleWidth};
    case WXK_HOME: return bShift ? K{K::ALL_CHARTS, 14} : K{K::SCROLL_NEWEST, 0};
    case WXK_END: return bShift ? K{K::ALL_CHARTS, 15} : K{K::SCROLL_OLDEST, 0};
    case WXK_PAGEDOWN: return bShift ? K{K::ALL_CHARTS, 10} : K{K::PAGE_OLDER, 0};
    case WXK_PAGEUP: return bShift ? K{K::ALL_CHARTS, 11} : K{K::PAGE_NEWER, 0};
    case WXK_INSERT: return bShift ? K{K::ALL_CHARTS, 16} : K{K::SPLIT, 0};
    case WXK_SPACE: return bShift ? K{K::ALL_CHARTS, 1} : K{K::COMMAND, cmd::ID_CHART_NEXT};
    case WXK_BACK: return bShift ? K{K::ALL_CHARTS, 2} : K{K::COMMAND, cmd::ID_CHART_PREV};
    case WXK_UP: return {K::COMMAND, cmd::ID_SCALE_UP};
    case WXK_DOWN: return {K::COMMAND, cmd::ID_SCALE_DOWN};
    case WXK_TAB: return {K::FOCUS_BAR, 0};
    default: break;
    }
    // From here on Ctrl cancels the key: Ctrl+D yields an action of kind NONE, which OnKeyDown
    // passes on. The test must stay below the first switch, or the arrows would lose their
    // one-pixel step.
    if (bCtrl)
        return {};
    switch (nKey) {
    case 'D': return bShift ? K{K::ALL_CHARTS, 3} : K{K::COMMAND, cmd::ID_CHART_DAY};
    case 'W': return bShift ? K{K::ALL_CHARTS, 4} : K{K::COMMAND, cmd::ID_CHART_WEEK};
    case 'M': return bShift ? K{K::ALL_CHARTS, 5} : K{K::COMMAND, cmd::ID_CHART_MONTH};
    default: return {};
    }
}

bool CChartView2::IsWindowKey(int nKey, bool bCtrl, bool bAlt)
{
    static const int kKeys[] = {WXK_BACK, WXK_UP,     WXK_DOWN, WXK_PAGEUP, WXK_PAGEDOWN,
                                WXK_SPACE, WXK_INSERT, 'W',      'D',        'M'};
    // Left, Right, Home, End and Tab are not in the list, so they give false even without a
    // modifier. Shift is not asked about here; it only changes which action KeyAction picks.
    return !bCtrl && !bAlt && std::find(std::begin(kKeys), std::end(kKeys), nKey) != std::end(kKeys);
}

void CChartView2::RunKey(int nKey, bool bShift, bool bCtrl)
{
    // Unlike OnKeyDown, this has no event to pass on: a key without an action simply does nothing.
    RunKeyAction(KeyAction(nKey, bShift, bCtrl, m_data.CandleWidth()));
}

void CChartView2::OnKeyDown(wxKeyEvent& event)
{
    // A key with Alt belongs to the menu bar (Alt+D opens 作画, not the daily chart).
    if (event.AltDown()) {
        event.Skip();
        return;
    }
    const SKeyAction action =
        KeyAction(event.GetKeyCode(), event.ShiftDown(), event.ControlDown(), m_data.CandleWidth());
    // Tab is passed on while the mouse button is down, so the focus does not jump to the code box
    // in the middle of a drag.
    if (action.kind == SKeyAction::NONE || (action.kind == SKeyAction::FOCUS_BAR && Doc().m_bMouseDown)) {
        event.Skip();
        return;
    }
    RunKeyAction(action);
}

void CChartView2::RunKeyAction(const SKeyAction& action)
{
    switch (action.kind) {
    case SKeyAction::COMMAND: SendCommand(action.nValue); break;
    case SKeyAction::ALL_CHARTS: AllCharts(action.nValue); break;
    case SKeyAction::SCROLL_BACK: ScrollChart(false, action.nValue); break;
    case SKeyAction::SCROLL_FORWARD: ScrollChart(true, action.nValue); break;
    case SKeyAction::SCROLL_NEWEST: ScrollToLatest(); break;
    // Positions count from the oldest bar, so 0 is the old end and larger values lie towards newer
    // bars.
    case SKeyAction::SCROLL_OLDEST: ScrollTo(0); break;
    case SKeyAction::PAGE_OLDER: ScrollPage(false); break;
    case SKeyAction::PAGE_NEWER: ScrollPage(true); break;
    case SKeyAction::SPLIT: ToggleSplitView(); break;
    case SKeyAction::FOCUS_BAR:
        if (m_pFrame)
            m_pFrame->FocusCodeCombo();
        break;
    case SKeyAction::NONE: break;
    }
}

void CChartView2::SendCommand(int nId)
{
    // ProcessEvent handles the event before returning. A command event that this view does not
    // handle travels up its parents to the frame; ID_CO_INFO is caught here by the handler from
    // BindCommands.
    wxCommandEvent event(wxEVT_MENU, nId);
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void CChartView2::AllCharts(int nCode)
{
    // A view without a frame, or a frame without slots, ignores the request.
    if (CChartSlots* pSlots = m_pFrame ? m_pFrame->m_pSlots : nullptr)
        pSlots->UpdateAllCharts(nCode);
}

// ---- scrolling and splitting

void CChartView2::ScrollChart(bool bForward, int nPixels)
{
    // The upper limit is raised to at least 0 because std::clamp requires low <= high. At position
    // 3, a step of 7 back gives -4 and is held at 0.
    const long long max = std::max<long long>(m_data.m_nScrollWidth, 0);
    ScrollTo(std::clamp<long long>(m_nScrollPos + (bForward ? nPixels : -nPixels), 0, max));
}

void CChartView2::ScrollLine(bool bNewer)
{
    // At least one pixel, so a line still moves the chart if the candle width is 0.
    const int line = std::max(m_data.CandleWidth(), 1);
    ScrollTo(m_nScrollPos + (bNewer ? line : -line));
}

void CChartView2::ScrollPage(bool bNewer)
{
    // A page is the client width less 20 pixels, so neighbouring pages overlap: a view 420 pixels
    // wide moves by 400. The lower limit of 1 keeps a very narrow view from paging backwards.
    const int page = std::max(GetClientSize().x - 20, 1);
    ScrollTo(m_nScrollPos + (bNewer ? page : -page));
}

bool CChartView2::LabelsFit()
{
    // The labels' scales come from indicators computed on the document's bars, which a running
    // script reads meanwhile.
    std::lock_guard<std::mutex> scriptLock(Doc().m_scriptMutex);
    // False means that the labels need more room than the width now reserved for them. The lock is
    // held until the comparison is done.
    return m_data.CalcLabelWidth(m_picture) <= m_data.m_nLabelWidth;
}

void CChartView2::ToggleSplitView()
{
    // The frame is tested first, so the user is not asked about drawings when no split can follow.
    // Cancelling the question leaves the view as it is.
    if (!m_pFrame || Doc().QuerySaveDrawData() == IDCANCEL)
        return;
    // Beside the newest bar: the plot's right edge as the view shows it at the right end.
    const int width = GetClientSize().x;
    // In a view 800 pixels wide with labels of 60 and candles of 7, the split falls at 733. At a
    // width of 50 the result would be -17, so the middle, 25, is used.
    int x = width - m_data.m_nLabelWidth - m_data.CandleWidth();
    if (x < 0)
        x = width / 2;
    // Later: joining destroys the second view, which may be the one whose key this is.
    CChartFrame2* pFrame = m_pFrame;
    // The lambda captures the frame and not this view, which may be gone by the time it runs.
    pFrame->CallAfter([pFrame, x] { pFrame->ToggleSplit(x); });
}

void CChartView2::ApplyToChart(CChartDocData& doc, int nCode)
{
    // The document's frame may be missing or of another class; either way nothing happens. A split
    // chart is moved through its first view.
    auto* pFrame = dynamic_cast<CChartFrame2*>(doc.m_pFrame);
    CChartView2* pView = pFrame ? pFrame->GetView(0) : nullptr;
    if (!pView)
        return;
    // This is the target chart's own candle width, so one key press moves charts with wide candles
    // further than charts with narrow ones.
    const int candle = pView->m_data.CandleWidth();
    // The numbers must match those KeyAction hands out for ALL_CHARTS. Codes 1 to 5 also come from
    // there, but have no case here and change nothing in this method.
    switch (nCode) {
    case 6: pView->ScrollChart(false, candle); break;
    case 7: pView->ScrollChart(true, candle); break;
    case 8: pView->ScrollChart(false, 1); break;
    case 9: pView->ScrollChart(true, 1); break;
    case 10: pView->ScrollPage(false); break;
    case 11: pView->ScrollPage(true); break;
    case 14: pView->ScrollToLatest(); break;
    case 15: pView->ScrollTo(0); break;
    case 16: pView->ToggleSplitView(); break;
    default: break;
    }
}

// ---- wheel

bool CChartView2::WheelStep(int nRotation, int nDelta)
{
    // With fewer than two charts there is nothing to step to, so a part-turned notch is forgotten
    // too.
    if (Doc().GetListCount() < 2 || nRotation == 0) {
        m_nWheelSum = 0;
        return false;
    }
    if ((m_nWheelSum > 0) != (nRotation > 0))
        m_nWheelSum = 0;   // turned back before a full notch
    // Small rotations are added up until they make a full notch. With a delta of 120, three events
    // of 40 send one command on the third; 80 followed by -40 starts again at -40.
    m_nWheelSum += nRotation;
    if (std::abs(m_nWheelSum) < std::max(nDelta, 1))
        return false;
    const bool bNext = m_nWheelSum > 0;
    // The sum returns to zero whatever its size, so a single event of 240 at a delta of 120 moves
    // one chart and not two.
    m_nWheelSum = 0;
    SendCommand(bNext ? cmd::ID_CHART_NEXT : cmd::ID_CHART_PREV);
    return true;
}

void CChartView2::OnMouseWheel(wxMouseEvent& event)
{
    // The toolkit hands the wheel over the scroll bar to the view as a sideways wheel, turned
    // up to the left: a line towards older bars.
    if (CGtkInput::IsFromScrollBar(this, wxHORIZONTAL)) {
        // A half-turned notch over the chart must not count once the wheel has been used on the
        // scroll bar.
        m_nWheelSum = 0;
        if (const int rotation = event.GetWheelRotation())
            ScrollLine(rotation > 0);
        return;
    }
    // Over the chart only the vertical wheel steps the list; a touchpad's sideways swipe does
    // nothing.
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL)
        WheelStep(event.GetWheelRotation(), event.GetWheelDelta());
}

// ---- timers

void CChartView2::OnTimer(wxTimerEvent& event)
{
    // The handler is bound without an id, so it receives the view's other timers as well and must
    // sort them out first.
    if (event.GetId() == TIMER_MOUSE) {   // the mouse's own handler takes it
        event.Skip();
        return;
    }
    if (event.GetId() == TIMER_ICONS_END) {
        m_timerIcons.Stop();
        return;
    }
    if (event.GetId() == TIMER_AREA_ROOM) {
        CheckAreaRoom();
        return;
    }
    // What remains is the repeating icon timer started in BindCommands.
    CChartDocData& doc = Doc();
    doc.UpdatePeriodIcon();
    doc.UpdateDrawIcon();
    doc.UpdateVolumeIcon();
}

// ---- context menus

void CChartView2::OnContextMenu(wxContextMenuEvent& event)
{
    CChartDocData& doc = Doc();
    if (doc.IsScriptRunning())
        return;
    const wxPoint ptScreen = event.GetPosition();
    // A menu opened from the keyboard has no mouse position and arrives as wxDefaultPosition; it
    // then opens at the middle of the view.
    m_ptMenu = ptScreen == wxDefaultPosition ? wxPoint(GetClientSize().x / 2, GetClientSize().y / 2)
                                             : ScreenToClient(ptScreen);
    // The scroll position is stored with the point, because a client coordinate alone does not say
    // which part of the chart it lay on if the view scrolls later.
    m_nMenuScroll = m_nScrollPos;
    if (doc.m_bDrawMode || doc.IsEdgeHit()) {
        // Draw mode goes before an edge hit. PopupMenu does not take ownership and returns once
        // the menu is dismissed, so the unique_ptr can free the menu afterwards.
        std::unique_ptr<wxMenu> pMenu(doc.m_bDrawMode ? MakeDrawMenu() : MakeBoundaryMenu());
        PopupMenu(pMenu.get(), m_ptMenu);
    } else {
        TrackStockMenu(m_ptMenu);
    }
    // The cross left at the menu point goes with the menu.
    OnPopMenuDone();
}

// The caller owns the returned menu.
wxMenu* CChartView2::MakeDrawMenu()
{
    const CChartDocData& doc = Doc();
    auto* pMenu = new wxMenu;
    pMenu->Append(cmd::ID_DRAW_DELETE_SELECTED, U("選択している図形を削除(&D)"));
    pMenu->AppendSeparator();
    pMenu->Append(cmd::ID_DRAW_DELETE_ALL, U("全削除(&A)"));
    pMenu->Append(cmd::ID_DRAW_DELETE_LINES, U("線全削除(&1)"));
    pMenu->Append(cmd::ID_DRAW_DELETE_TEXTS, U("テキスト全削除(&2)"));
    // Deleting the selection needs the button up and a hit kind from 1 to 4; for other kinds the
    // entry is greyed.
    pMenu->Enable(cmd::ID_DRAW_DELETE_SELECTED, !doc.m_bMouseDown && doc.m_nHitKind >= 1 && doc.m_nHitKind <= 4);
    pMenu->Enable(cmd::ID_DRAW_DELETE_ALL, !doc.m_lines.empty() || !doc.m_texts.empty());
    pMenu->Enable(cmd::ID_DRAW_DELETE_LINES, !doc.m_lines.empty());
    pMenu->Enable(cmd::ID_DRAW_DELETE_TEXTS, !doc.m_texts.empty());
    return pMenu;
}

// The caller owns the returned menu.
wxMenu* CChartView2::MakeBoundaryMenu()
{
    auto* pMenu = new wxMenu;
    pMenu->Append(cmd::ID_SAVE_AREA_SETTINGS, U("現在の設定を保存"));
    pMenu->Append(cmd::ID_AREA_DEFAULT, U("初期設定を使用する"));
    return pMenu;
}

wxMenu* CChartView2::MakeStockMenu()
{
    // The popup object is made on first use and kept, while the menu is loaded anew each time, so
    // its texts and greyed entries follow the chart's present state.
    if (!m_popMenu)
        m_popMenu = std::make_unique<CPopMenu>();
    if (!m_popMenu->Create(this))
        return nullptr;
    const CChartDocData& doc = Doc();
    wxMenu* pMenu = m_popMenu->LoadStockMenu();
    // Before "グループﾟからの削除・更新", in the order separator, removal, copy.
    auto* pCopy = new wxMenu;
    pCopy->Append(cmd::ID_COPY_LIST_REPLACE, U("新規上書きモード"));
    pCopy->Append(cmd::ID_COPY_LIST_APPEND, U("追加モード"));
    const size_t at = 15;
    // All three inserts use the same position, so each pushes the earlier ones down and they must
    // be made in reverse. They end as separator 15, removal 16 and copy 17.
    pMenu->Insert(at, wxID_ANY, U("チャートリストをボードへコピー"), pCopy);
    pMenu->Insert(at, cmd::ID_LIST_REMOVE, "[" + MenuText(doc.GetTitle()) + U("]をチャートリストから削除"));
    pMenu->InsertSeparator(at);
    // This entry goes in last because it shifts everything below it by one; made earlier, it would
    // put position 15 in the wrong place.
    pMenu->Insert(0, cmd::ID_COMPARE_CHART, U("比較チャート"));

    pMenu->Enable(cmd::ID_CO_INFO, m_pCoInfo == nullptr);
    // The last chart in the list cannot be removed.
    pMenu->Enable(cmd::ID_LIST_REMOVE, doc.GetListCount() >= 2);
    // A number outside 0 to kGroupCount - 1 means that the chart belongs to no group. The loop
    // below then leaves every group open to choose.
    const bool grouped = doc.m_nRegistGroup >= 0 && doc.m_nRegistGroup < CChartDocData::kGroupCount;
    pMenu->Enable(cmd::ID_GROUP_DEL_UPDATE, grouped);
    for (int g = 0; g < CChartDocData::kGroupCount; ++g) {
        pMenu->SetLabel(cmd::kRegistToGroup[g], GroupMenuText(g));
        // The group the chart is already in cannot be chosen again.
        pMenu->Enable(cmd::kRegistToGroup[g], g != doc.m_nRegistGroup);
    }
    return pMenu;
}

void CChartView2::TrackStockMenu(const wxPoint& ptClient)
{
    // The result only tells whether the menu was built; m_popMenu itself shows it below.
    if (!MakeStockMenu())
        return;
    CChartDocData& doc = Doc();
    std::string name, market, sector;
    doc.SplitListName(doc.m_nListIndex, name, market, sector);
    m_popMenu->TrackMenu(doc.GetListCode(doc.m_nListIndex), name, market, ptClient);
}

// ---- companion windows

void CChartView2::OnCoInfo()
{
    // One window at a time: a second request is ignored while the first is open, and MakeStockMenu
    // greys the entry.
    if (m_pCoInfo)
        return;
    m_pCoInfo = new CDlgCoInfo(this);
    m_pCoInfo->m_nSourceKind = 1;
    m_pCoInfo->m_pChartDoc = &Doc();
    m_pCoInfo->m_strCode = Doc().GetListCode(Doc().m_nListIndex);
    m_pCoInfo->m_fnClosed = [this](int) { OnCoInfoClosed(); };
    // A failed creation takes the same path as closing, so the pointer is cleared and the window
    // can be asked for again.
    if (!m_pCoInfo->Create())
        OnCoInfoClosed();
}

void CChartView2::OnCoInfoClosed()
{
    if (m_pCoInfo)
        m_pCoInfo->Destroy();
    m_pCoInfo = nullptr;
}

void CChartView2::OnShowScriptOutput(const std::string& strText)
{
    // New output replaces the window of the previous run, so at most one is held.
    if (m_pVBSOutput)
        m_pVBSOutput->Destroy();
    m_pVBSOutput = new CDlgVBSOutput2(this);
    m_pVBSOutput->m_strText = strText;
    m_pVBSOutput->m_fnClosed = [this](int nHow) { OnScriptOutputClosed(nHow); };
    m_pVBSOutput->Create(this);
}

void CChartView2::OnScriptOutputClosed(int)
{
    if (m_pVBSOutput)
        m_pVBSOutput->Destroy();
    // The destructor and the next output test this pointer, so it must not keep pointing at the
    // destroyed window.
    m_pVBSOutput = nullptr;
}
