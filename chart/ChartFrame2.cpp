#include "chart/ChartFrame2.h"

#include "app/model/ZembraxAppCore.h"
#include "chart/ChartScriptUi.h"
#include "chart/ChartView2.h"
#include "chart/DlgCombo.h"
#include "chart/HistoryReadSteps.h"
#include "chart/MyDialogBar.h"
#include "chart/MySplitterWnd.h"
#include "chart/SpareChartFrame.h"
#include "chart/model/ChartDocData.h"
#include "chart/script/ChartDoc2.h"
#include "res/ChartCommandIds.h"
#include "platform/ProfileStore.h"
#include "platform/UserServices.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/EntryCombo.h"
#include "platform/ui/IconArt.h"
#include "platform/ui/TextRaster.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string SlotKey(int nSlot)
{
    std::string key = "C";
    key += std::to_string(nSlot);
    return key;
}

int WPosOpt()
{
    const CZembraxAppCore* pCore = GetAppCore();
    return pCore ? pCore->m_settings.m_nWPosOpt : 0;
}

CWindowPos::SScreen ScreenNow()
{
    const wxRect work = CScreenMetrics::WorkArea(), virt = CScreenMetrics::VirtualScreen();
    CWindowPos::SScreen screen;
    screen.rcWork = {work.GetLeft(), work.GetTop(), work.GetRight() + 1, work.GetBottom() + 1};
    screen.nVirtualWidth = virt.GetWidth();
    screen.nVirtualHeight = virt.GetHeight();
    screen.nCaptionHeight = CScreenMetrics::CaptionHeight();
    return screen;
}

// The indicator combos' entries, index = indicator kind.
const char* const kIndicatorNames[] = {"表示しない", "RCI", "RSI", "ｻｲｺﾛｼﾞｶﾙ", "ｽﾄｷｬｽﾃｨｽｸ", "平均乖離率", "VR", "DMI", "MACD"};

wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

}  // namespace

CChartSlots::FrameMaker CChartFrame2::Maker(CChartSlots& slots)
{
    return [&slots](CChartDocData& doc, int nSlot) {
        CChartFrame2* pFrame = CSpareChartFrame::Take();
        if (!pFrame)
            pFrame = new CChartFrame2;
        pFrame->Attach(doc, nSlot);
        pFrame->m_fnClosed = [&slots, nSlot] { slots.CloseChart(nSlot); };
        pFrame->m_pSlots = &slots;
        slots.m_fnViewAction = &CChartView2::ApplyToChart;
        // A chart opened while this one is open opens in a window made ahead too.
        CSpareChartFrame::PrepareWhenIdle();
        return true;
    };
}

CWindowPos::SPlace CChartFrame2::PlaceFor(int nSlot, int nWPosOpt, const CWindowPos::SScreen& screen)
{
    const bool keep = (static_cast<unsigned>(nWPosOpt) & kWPosMask) != 0;
    CWindowPos::SPlace place =
        CWindowPos::LoadWindowPos(CProfileStore(), keep ? nWPosOpt : 0, screen, 100, 100, SlotKey(nSlot), kWPosMask);
    if (!keep) {   // a cascade over the work area
        place.x = screen.rcWork.left + nSlot * screen.nCaptionHeight;
        place.y = screen.rcWork.top + nSlot * screen.nCaptionHeight;
    }
    return place;
}

bool CChartFrame2::CloseAll(CChartSlots& slots, bool bCanVeto)
{
    // The program is ending: no window is made for a next chart while it asks about drawings.
    CSpareChartFrame::Cancel();
    std::vector<CChartFrame2*> frames;
    for (int n = 0; n < CChartSlots::kSlotCount; ++n) {
        CChartDocData* pDoc = slots.GetDoc(n);
        auto* pFrame = pDoc ? dynamic_cast<CChartFrame2*>(pDoc->m_pFrame) : nullptr;
        if (pFrame && !pFrame->IsBeingDeleted() && !wxPendingDelete.Member(pFrame))
            frames.push_back(pFrame);
    }
    // An answer "No" clears the changed mark, so the windows' own close asks nothing again; an
    // end given up later leaves every chart as it was, its drawing still unsaved and marked.
    std::vector<CChartDocData*> declined;
    const auto giveUp = [&declined] {
        for (CChartDocData* pDoc : declined)
            pDoc->m_bDrawModified = true;
        // The program goes on, and a next chart finds its window made ahead again.
        CSpareChartFrame::PrepareWhenIdle();
        return false;
    };
    if (bCanVeto)
        for (CChartFrame2* pFrame : frames) {
            CChartDocData& doc = *pFrame->m_pDoc;
            const bool bModified = doc.m_bDrawModified;
            const int answer = doc.QuerySaveDrawData();
            if (answer == IDCANCEL)
                return giveUp();
            if (answer == IDNO && bModified)
                declined.push_back(&doc);
        }
    for (CChartFrame2* pFrame : frames)
        if (!pFrame->Close(!bCanVeto))
            return giveUp();
    return true;
}

void CChartFrame2::WarmUp()
{
    CChartDocData doc;
    delete new CChartFrame2(doc, 0);
    // Neither the chart's picture nor the X server's drawing of a window its size is made
    // ahead: either would hold megabytes for as long as the program runs, whether or not a
    // chart opens, and the first chart opens no faster for it.
    // The label fonts of a chart's usual heights.
    for (int nPoint = 6; nPoint <= 11; ++nPoint) {
        const SCanvasFont font{doc.m_strChartFont, nPoint};
        CWxTextRaster::Shared().Metrics(font);
        CWxTextRaster::Shared().Width("0123456789", font);
    }
}

CChartFrame2::CChartFrame2() : CChartFrame2(SInParts{})
{
    while (MakeNextPart()) {
    }
}

CChartFrame2::CChartFrame2(SInParts) : wxFrame(nullptr, wxID_ANY, wxEmptyString), m_pDoc(nullptr) {}

bool CChartFrame2::MakeNextPart()
{
    // Each makes a piece of its part of the window and says whether the part is whole.
    static constexpr bool (CChartFrame2::*kMakePiece[])() = {
        &CChartFrame2::MakeStatusBar, &CChartFrame2::MakeMenuPiece, &CChartFrame2::MakeToolBarPiece,
        &CChartFrame2::MakeDialogBarPiece, &CChartFrame2::MakeLayout,
    };
    static_assert(std::size(kMakePiece) == kParts);
    if (IsWhole())
        return false;
    if ((this->*kMakePiece[m_nPartsMade])())
        ++m_nPartsMade;
    return !IsWhole();
}

bool CChartFrame2::MakeStatusBar()
{
    CreateStatusBar(5);
    const int widths[5] = {-1, 60, 40, 40, 40};
    GetStatusBar()->SetStatusWidths(5, widths);
    return true;
}

bool CChartFrame2::MakeDialogBarPiece()
{
    if (!m_wndDlgBar) {
        m_wndDlgBar = new CMyDialogBar;
        m_wndDlgBar->CreateBar(this);
        return false;
    }
    return m_wndDlgBar->MakeComboPiece(this);
}

bool CChartFrame2::MakeLayout()
{
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(m_wndDlgBar, 0, wxEXPAND);
    m_wndSplitter = new CMySplitterWnd(this);
    pSizer->Add(m_wndSplitter, 1, wxEXPAND);
    SetSizer(pSizer);
    Bind(wxEVT_CLOSE_WINDOW, &CChartFrame2::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &CChartFrame2::OnCharHook, this);
    Bind(wxEVT_ACTIVATE, &CChartFrame2::OnActivate, this);
    Bind(wxEVT_SIZE, &CChartFrame2::OnSize, this);
    Bind(wxEVT_MOVE, &CChartFrame2::OnMove, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_pView->OnScriptWizard(); }, cmd::ID_SCRIPT_WIZARD);
    BindViewCommands();
    CIconArt::SetSmallIcon(*this, CIconArt::ICON_CHART);
    return true;
}

CChartFrame2::CChartFrame2(CChartDocData& doc, int nSlot) : CChartFrame2()
{
    Attach(doc, nSlot);
}

void CChartFrame2::Attach(CChartDocData& doc, int nSlot)
{
    m_pDoc = &doc;
    m_nFrameNo = nSlot;
    SetTitle(wxString::FromUTF8(doc.GetTitle()));
    const CWindowPos::SPlace place = PlaceFor(nSlot, WPosOpt(), ScreenNow());
    SetSize(place.x, place.y, place.cx, place.cy);
    m_rcWindow = {place.x, place.y, place.x + place.cx, place.y + place.cy};
    m_pView = new CChartView2(m_wndSplitter, doc, this);
    m_wndSplitter->Initialize(m_pView);
    doc.m_pFrame = this;
    BindScriptCommands();
    ReadHistoryAfterPaint();
}

void CChartFrame2::OnInternalIdle()
{
    // A window made ahead has no chart yet for its commands to look at.
    if (m_pDoc)
        wxFrame::OnInternalIdle();
}

CChartFrame2::~CChartFrame2()
{
    if (CChartDoc2* pScriptDoc = ScriptDoc())
        pScriptDoc->SetRunUi(nullptr);
    if (m_pDoc)
        m_pDoc->m_pFrame = nullptr;
    DestroyChildren();   // the views go before their document
    if (m_fnClosed)
        m_fnClosed();
}

// ---- dialog bar

bool CChartFrame2::InitDialogBar(CChartDocData& doc, int nReadMode, const std::string& strBordMode)
{
    CDlgCombo* pCombo = m_wndDlgBar ? m_wndDlgBar->GetCombo() : nullptr;
    if (!pCombo)
        return false;
    FillCodeCombo(doc);
    pCombo->CodeCombo()->Enable(!(strBordMode == "日中モード" || strBordMode == "日中モード(RSS)" ||
                                  nReadMode == CChartDocData::READ_FILE));
    for (int area = 0; area < 4; ++area) {
        wxChoice* pArea = pCombo->AreaCombo(area);
        pArea->Clear();
        for (const char* pszName : kIndicatorNames)
            pArea->Append(U(pszName));
    }
    UpdateIndicatorCombos(doc);
    wxChoice* pWidth = pCombo->WidthCombo();
    pWidth->Clear();
    for (int w = 3; w <= 15; ++w)
        pWidth->Append(wxString::Format("%d", w));
    SelectBarWidth(doc.m_param.m_nCandleWidth);
    pCombo->m_pDoc = &doc;
    m_wndDlgBar->UpdateScrollButtons();
    return true;
}

void CChartFrame2::FillCodeCombo(CChartDocData& doc)
{
    std::vector<std::string> entries;
    if (doc.m_nReadMode == CChartDocData::READ_FILE) {
        entries.push_back(doc.m_strCode);
    } else {
        entries.reserve(static_cast<size_t>(doc.GetListCount()));
        for (int i = 0; i < doc.GetListCount(); ++i) {
            const std::string code = doc.GetListCode(i);
            if (code.empty())
                break;
            std::string name = doc.GetListName(i);
            const size_t bracket = name.find('[');
            if (bracket != std::string::npos && bracket > 0)
                name.erase(bracket);
            entries.push_back(code + ":" + name);
        }
    }
    m_wndDlgBar->GetCombo()->CodeCombo()->SetEntries(std::move(entries));
    SelectCodeEntry(doc.m_nListIndex);
}

void CChartFrame2::SelectCodeEntry(int nIndex)
{
    CEntryCombo* pCode = m_wndDlgBar->GetCombo()->CodeCombo();
    if (nIndex >= 0 && nIndex < static_cast<int>(pCode->GetCount()))
        pCode->SetSelection(nIndex);
}

void CChartFrame2::UpdateIndicatorCombos(CChartDocData& doc)
{
    for (int area = 0; area < 4; ++area) {
        wxChoice* pArea = m_wndDlgBar->GetCombo()->AreaCombo(area);
        const int kind = doc.m_param.GetAreaKind(area);
        if (kind >= 0 && kind < static_cast<int>(pArea->GetCount()))
            pArea->SetSelection(kind);
    }
}

void CChartFrame2::SelectBarWidth(int nWidth)
{
    wxChoice* pWidth = m_wndDlgBar->GetCombo()->WidthCombo();
    if (pWidth->GetCount() > 0)
        pWidth->SetSelection(nWidth >= 3 && nWidth <= 15 ? nWidth - 3 : 0);
}

void CChartFrame2::SetStatusText(int nPane, const std::string& strText)
{
    if (nPane >= 0 && nPane < GetStatusBar()->GetFieldsCount())
        wxFrame::SetStatusText(wxString::FromUTF8(strText), nPane);
}

void CChartFrame2::EnableFrameControls(bool bEnable)
{
    m_wndDlgBar->Enable(bEnable);
    if (wxToolBar* pTools = GetToolBar())
        pTools->Enable(bEnable);
    EnableCloseButton(bEnable);
    if (wxMenuBar* pBar = GetMenuBar())
        for (size_t i = 0; i < std::min<size_t>(pBar->GetMenuCount(), 5); ++i)
            pBar->EnableTop(i, bEnable);
}

void CChartFrame2::ShowBars(bool bStatus, bool bReBar, bool bDialogBar)
{
    GetStatusBar()->Show(bStatus);
    if (wxToolBar* pTools = GetToolBar())
        pTools->Show(bReBar);
    m_wndDlgBar->Show(bDialogBar);
    SendSizeEvent();
}

// ---- views

CChartView2* CChartFrame2::GetView(int n) const
{
    return dynamic_cast<CChartView2*>(n == 0 ? m_wndSplitter->GetWindow1() : m_wndSplitter->GetWindow2());
}

CChartView2* CChartFrame2::GetOtherView(CChartView2* pView) const
{
    if (!m_wndSplitter->IsSplit())
        return nullptr;
    return GetView(0) == pView ? GetView(1) : GetView(0);
}

void CChartFrame2::ToggleSplit(int x)
{
    if (m_wndSplitter->IsSplit()) {
        wxWindow* pSecond = m_wndSplitter->GetWindow2();
        m_wndSplitter->Unsplit(pSecond);
        if (m_pMouseView == pSecond)
            m_pMouseView = nullptr;
        pSecond->Destroy();
        return;
    }
    auto* pSecond = new CChartView2(m_wndSplitter, *m_pDoc, this);
    m_wndSplitter->SplitVertically(GetView(0), pSecond, std::max(x, 10));
    pSecond->OnUpdate(1);
}

void CChartFrame2::UpdateViews(int hint)
{
    // A new series: the script runs again on it, after the load that brought it.
    if (CChartDoc2* pScriptDoc = ScriptDoc(); hint == 1 && pScriptDoc && pScriptDoc->m_bScriptOn)
        CallAfter([pScriptDoc] { pScriptDoc->RerunScript(); });
    for (int n = 0; n < 2; ++n)
        if (CChartView2* pView = GetView(n))
            pView->OnUpdate(hint);
    if (hint == 1)
        ReadHistoryAfterPaint();
}

void CChartFrame2::ReadHistoryAfterPaint()
{
    if (!m_pView || !IsHistoryReadPending())
        return;
    m_nPaintsAtLoad = m_pView->m_nPaints;
    CHistoryReadSteps::ReadWhenIdle();
}

bool CChartFrame2::IsHistoryReadPending() const
{
    return m_pDoc && m_pDoc->IsHistoryReadPending();
}

bool CChartFrame2::HistoryStepWhenPainted()
{
    if (!IsHistoryReadPending() || (IsShownOnScreen() && m_pView && m_pView->m_nPaints == m_nPaintsAtLoad))
        return false;
    m_pDoc->ReadHistoryStep();
    return true;
}

void CChartFrame2::FinishHistoryRead()
{
    if (m_pDoc)
        m_pDoc->FinishHistoryRead();
}

void CChartFrame2::FocusCodeCombo()
{
    m_wndDlgBar->GetCombo()->CodeCombo()->SetFocus();
}

void CChartFrame2::FocusViewFromCombo()
{
    FocusView();
}

void CChartFrame2::FocusView()
{
    if (CChartView2* pView = m_pMouseView ? m_pMouseView : GetView(0))
        pView->SetFocus();
}

void CChartFrame2::OnCharHook(wxKeyEvent& event)
{
    wxWindow* pFocus = CDlgCombo::KeyWindow(event);
    // A control of the dialog bar that uses the key has it first; the window's keys act from
    // anywhere else in the window.
    const bool barKey = m_wndDlgBar && m_wndDlgBar->UsesKey(pFocus, event.GetKeyCode());
    auto* pView = dynamic_cast<CChartView2*>(pFocus);
    if (!pView || pView->GetParent() != m_wndSplitter)
        pView = ActiveView();
    if (barKey || !pView || !CChartView2::IsWindowKey(event.GetKeyCode(), event.ControlDown(), event.AltDown())) {
        event.Skip();
        return;
    }
    pView->RunKey(event.GetKeyCode(), event.ShiftDown(), event.ControlDown());
}

void CChartFrame2::OnActivate(wxActivateEvent& event)
{
    // After the toolkit has put the focus back where it was: a control of the dialog bar the
    // user was in (its list just closed) keeps it; the first activation gives the chart its keys.
    // A window opened from the chart meanwhile (its print preview) has the activation by then:
    // focusing the view would bring the chart back in front of it.
    if (event.GetActive())
        CallAfter([this] {
            if (!IsActive())
                return;
            wxWindow* pFocus = FindFocus();
            const bool inBar = pFocus && m_wndDlgBar && m_wndDlgBar->IsDescendant(pFocus);
            if (!inBar || !m_bActivated)
                FocusView();
            m_bActivated = true;
        });
    event.Skip();
}

// ---- place and closing

void CChartFrame2::RememberRect()
{
    if (IsMaximized() || IsIconized())
        return;
    const wxRect rc = GetRect();
    m_rcWindow = {rc.GetLeft(), rc.GetTop(), rc.GetRight() + 1, rc.GetBottom() + 1};
}

void CChartFrame2::OnSize(wxSizeEvent& event)
{
    // GTK tells no border drag apart: a held left button during a size change is one.
    m_bSizing = wxGetMouseState().LeftIsDown();
    RememberRect();
    if (m_wndDlgBar && IsShown())
        CallAfter([this] { m_wndDlgBar->UpdateScrollButtons(); });
    event.Skip();
}

void CChartFrame2::OnMove(wxMoveEvent& event)
{
    RememberRect();
    event.Skip();
}

void CChartFrame2::SavePlace()
{
    const int opt = WPosOpt();
    if (!CWindowPos::ShouldSavePos(opt, kWPosMask, wxGetKeyState(WXK_SHIFT)))
        return;
    CWindowPos::SRect rc = m_rcWindow;
    if (!IsMaximized() && !IsIconized()) {
        const wxRect now = GetRect();
        rc = {std::max(now.GetLeft(), 0), std::max(now.GetTop(), 0), 0, 0};
        rc.right = rc.left + now.GetWidth();
        rc.bottom = rc.top + now.GetHeight();
    }
    CProfileStore store;
    CWindowPos::SaveWindowPos(store, SlotKey(m_nFrameNo), rc);
}

void CChartFrame2::OnClose(wxCloseEvent& event)
{
    if (!m_pDoc) {   // a window made ahead goes with the program
        Destroy();
        return;
    }
    // A running script is stopped first; the window closes once its worker has ended.
    if (CChartDoc2* pScriptDoc = ScriptDoc(); pScriptDoc && pScriptDoc->CloseDuringRun()) {
        event.Veto();
        return;
    }
    if (event.CanVeto() && m_pDoc->QuerySaveDrawData() == IDCANCEL) {
        event.Veto();
        return;
    }
    SavePlace();
    Destroy();
    // The next chart opens in a window made once the close is over, while the user turns to
    // something else.
    CSpareChartFrame::PrepareWhenIdle();
}
