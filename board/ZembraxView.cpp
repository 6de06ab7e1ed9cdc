/*
 * Connects the board document with its window, its menus and the live feed. Commands change the
 * document through helper objects and then mostly call SetPage, which clamps the page, restarts
 * the feed for it and asks for a repaint. Painting turns the entries of the page into tile faces,
 * lets the painter bring its offscreen picture up to date and copies the needed part to the
 * canvas. Popup commands work on m_nMenuEntry, which has to be set before the menu opens. OnCreate
 * builds the canvas, painter and feed in that order, and OnClose takes them down.
 */
#include "board/ZembraxView.h"



#include "app/MainFrame.h"
#include "app/ZembraxApp.h"
#include "app/ZembraxDoc.h"
#include "app/model/Clipboard.h"
#include "app/model/ZembraxAppCore.h"
#include "board/BordPrintout.h"
#include "platform/ui/TipWindow.h"
#include "board/DlgCoInfo.h"
#include "board/DlgAddWarning2.h"
#include "board/DlgClipSymbol.h"
#include "board/DlgGroup.h"
#include "board/DlgRegist.h"
#include "board/model/BordFill.h"
#include "collect/DaytimeDoc.h"
#include "collect/DlgInport0.h"
#include "board/model/BordSelection.h"
#include "board/model/BordTipText.h"
#include "board/model/CodeList.h"
#include "board/model/GroupRegist.h"
#include "chart/DlgAutoPage.h"
#include "collect/imports/DlgHistorical.h"
#include "collect/imports/DlgInport3.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/ui/FloatingFrame.h"
#include "platform/ui/UiCallQueue.h"
#include "res/CommandIds.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/print.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <system_error>

wxIMPLEMENT_DYNAMIC_CLASS(CZembraxView, wxView);

namespace {

// MakeLook and ShowTooltip compare the document's title with these texts, so a change of wording
// here alone would switch off the intraday look or the rate-search tip.
const char* const kIntradayTitle = "日中モード";
const char* const kIntradayRssTitle = "日中モード(RSS)";
const char* const kRateSearchTitle = "騰落率検索データ";
constexpr int kGroups = 20;
// The tip stands below and to the right of the mouse pointer (above or left of it where that
// would leave the screen).
const wxPoint kTipOffset(12, 20);

wxString U(const std::string& s) { return wxString::FromUTF8(s); }

// A group's menu label: its name and member count (the stored label's tab would read as an
// accelerator here, an "&" as a mnemonic).
wxString GroupLabel(int nGroup)
{
    std::string strLabel = GetAppCore() ? GetAppCore()->m_strGroupLabel[nGroup] : std::to_string(nGroup);
    for (char& c : strLabel) {
        if (c == '\t')
            c = ' ';
    }
    return wxControl::EscapeMnemonics(U(strLabel.empty() ? std::to_string(nGroup) : strLabel));
}
const char* const kBasisItems[] = {"前日終値", "当日始値", "当日安値", "当日高値"};

// Font sizes are fitted on these samples so that they just fit a tile's 59 pixels.
const char* const kTextSample = "あいうえ ";
const char* const kVolumeSample = "19,999,999";
const char* const kPriceSample = "999,999,999";
constexpr int kTileTextWidth = 59;

// The window of the board: it paints the view's offscreen picture.
class CBordCanvas : public wxWindow {
public:
    CBordCanvas(wxWindow* pParent, CZembraxView* pView)
        : wxWindow(pParent, wxID_ANY, wxDefaultPosition,
                   wxSize(CBordLayout::kClientWidth, CBordLayout::kClientHeight), wxWANTS_CHARS),
          m_pView(pView)
    {
        // The toolkit then erases no background, which avoids flicker, but the paint handler has
        // to cover the whole client area itself.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetMinSize(wxSize(CBordLayout::kClientWidth, CBordLayout::kClientHeight));
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            // The box encloses everything that needs painting, so two distant tiles also bring in
            // the tiles between them.
            m_pView->PaintCanvas(dc, GetUpdateRegion().GetBox());
        });
    }

private:
    CZembraxView* m_pView;
};

} // namespace

// Binds handlers and nothing else: the document, frame and canvas do not exist for the view until
// OnCreate, so nothing here may touch them.
CZembraxView::CZembraxView()
{
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { PrevPage(); }, cmd::ID_PREV_PAGE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { NextPage(); }, cmd::ID_NEXT_PAGE);
    BindCommands();
}

void CZembraxView::BindCommands()
{
    // Wraps a handler without arguments for the menu event. The handler is copied into the
    // binding, so it may be a temporary lambda.
    const auto on = [this](int nId, auto handler) { Bind(wxEVT_MENU, [handler](wxCommandEvent&) { handler(); }, nId); };
    on(cmd::ID_GROUP_BORD, [this] { OnGroupDialog(); });
    on(cmd::ID_DATA_COLLECT, [this] { OnDataCollect(); });
    // Collecting is offered while the board is idle and no live feed is running, as both would
    // write to the same entries.
    Bind(wxEVT_UPDATE_UI,
         [this](wxUpdateUIEvent& e) { e.Enable(GetDocument() && !GetDocument()->m_bBusy && !GetDocument()->m_pRSS); },
         cmd::ID_DATA_COLLECT);
    on(cmd::ID_AMBI_PARA, [this] { OnAmbiPara(); });
    on(cmd::ID_SLIDE_SHOW, [this] { OnSlideShow(); });
    on(cmd::ID_CHART_PARA, [this] { OnAmbiPara2(); });
    on(cmd::ID_SEARCH, [this] { OnSarch(); });
    on(cmd::ID_SEARCH_MEMO, [this] { OnSearchMemo(); });
    on(cmd::ID_SEARCH_TECHNICAL, [this] { OnScreenTec(); });
    on(cmd::ID_SEARCH_RATE, [this] { OnSearchToraku(); });
    on(cmd::ID_SEARCH_TREND, [this] { OnSearchTrend(); });
    on(cmd::ID_SEARCH_SCRIPT, [this] { OnSearchRosoku(); });
    on(cmd::ID_SPLIT_SEARCH, [this] { OnDispBunkatu(); });
    on(cmd::ID_PASTE_NEW, [this] { OnPaste(false); });
    on(cmd::ID_PASTE_ADD, [this] { OnPaste(true); });
    on(cmd::ID_INSERT_PASTE, [this] { OnInsertPaste(); });
    on(cmd::ID_LIST_EXCHANGE, [this] { OnListExchange(); });
    // The selection helper changes the document alone; the repaint has to be asked for separately.
    on(cmd::ID_SELECT_ALL, [this] { CBordSelection(*GetDocument()).SelectAll(); OnSelectionChanged(); });
    on(cmd::ID_SELECT_NONE, [this] { CBordSelection(*GetDocument()).SelectNone(); OnSelectionChanged(); });
    on(cmd::ID_SELECT_INVERT, [this] { CBordSelection(*GetDocument()).SelectInvert(); OnSelectionChanged(); });
    on(cmd::ID_SEL_COPY, [this] { OnSelCopy(); });
    on(cmd::ID_SEL_BORD_DEL, [this] { OnSelBordDel(); });
    on(cmd::ID_SEL_BORD_MOVE, [this] { OnSelbordmove(); });
    on(cmd::ID_CO_INFO, [this] { OnCoInfo(); });
    on(wxID_PREVIEW, [this] { OnPrintPreview(); });
    on(cmd::ID_GROUP_DEL_UPDATE, [this] { OnGroupDelUpdate(); });
    on(cmd::ID_SEL_ALL_DEL, [this] { OnSelAllDel(); });
    on(cmd::ID_CSV_IMPORT, [this] { CDlgInport3(m_pMainFrame).ShowModal(); });
    on(cmd::ID_HISTORICAL, [this] {
        // "ボード\nから" lists the stocks on the board now.
        GetAppCore()->ListupDaoBord(GetDocument()->m_BordData.data());
        CDlgHistorical(m_pMainFrame).ShowModal();
    });
    // The groups have one command id each per action. The number g is captured by value, since the
    // loop variable is gone when a command arrives.
    for (int g = 0; g < kGroups; ++g) {
        on(cmd::kRegistToGroup[g], [this, g] { RegistToGroup(g); });
        on(cmd::kSelAllAdd[g], [this, g] { SelAllAdd(g); });
        on(cmd::kSelDell[g], [this, g] { SelDell(g); });
        on(cmd::GroupCall(g), [this, g] { GroupExtra(g, 0); });
    }
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SearchCode(); }, cmd::IDC_CODE_SEARCH);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SearchName(); }, cmd::IDC_NAME_SEARCH);
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { SearchCode(); }, cmd::IDC_CODE_EDIT);
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { SearchName(); }, cmd::IDC_NAME_EDIT);
    Bind(wxEVT_CHECKBOX, &CZembraxView::OnAddPaste, this, cmd::IDC_ADD_PASTE);
    // Long work of the application shows the busy cursor; ending the program then would cut it off.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!GetDocument()->m_bBusy && !wxIsBusy()); },
         wxID_EXIT);
    // Pasting as a new board needs a text on the clipboard; adding also needs a first entry to add
    // to.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(ClipHasText()); }, cmd::ID_PASTE_NEW);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(HasEntry(0) && ClipHasText()); }, cmd::ID_PASTE_ADD);
    on(cmd::ID_RSS, [this] { OnRss2Start(); });
    on(cmd::ID_HEADLINE_WINDOW, [this] { OnHeadlineWindow(); });
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(GetDocument() && !GetDocument()->m_bBusy); },
         cmd::ID_HEADLINE_WINDOW);
    Bind(EVT_DAYTIME_CLOSED, [this](wxCommandEvent&) { OnDaytimeClosed(); });
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(GetDocument() && GetDocument()->m_pRSS); },
         cmd::ID_RSS);
    // The timer id carries the tile: the timer of tile 3 has the id kTickTimerBase + 3, and
    // OnTimer passes that id on.
    for (int t = 0; t < CBordLayout::kTiles; ++t)
        m_tickTimers[static_cast<size_t>(t)].SetOwner(this, CRssBord::kTickTimerBase + t);
    Bind(wxEVT_TIMER, &CZembraxView::OnTimer, this);
}

void CZembraxView::BindMouse()
{
    m_pCanvas->Bind(wxEVT_LEFT_DOWN, &CZembraxView::OnLButtonDown, this);
    m_pCanvas->Bind(wxEVT_LEFT_UP, &CZembraxView::OnLButtonUp, this);
    m_pCanvas->Bind(wxEVT_MOTION, &CZembraxView::OnMouseMove, this);
    m_pCanvas->Bind(wxEVT_LEAVE_WINDOW, &CZembraxView::OnMouseLeave, this);
    m_pCanvas->Bind(wxEVT_MOUSE_CAPTURE_LOST, &CZembraxView::OnCaptureLost, this);
    m_pCanvas->Bind(wxEVT_CONTEXT_MENU, &CZembraxView::OnContextMenu, this);
    // A right press soon after the last one (the popup closed in between) is a double click to
    // the toolkit, which brings no context-menu event: the popup opens all the same.
    m_pCanvas->Bind(wxEVT_RIGHT_DCLICK, [this](wxMouseEvent& event) {
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, m_pCanvas->GetId(), m_pCanvas->ClientToScreen(event.GetPosition()));
        OnContextMenu(menu);
    });
    m_pCanvas->Bind(wxEVT_DROP_FILES, &CZembraxView::OnDropFiles, this);
    m_pCanvas->DragAcceptFiles(true);
    m_pCanvas->Bind(wxEVT_LEFT_DCLICK, &CZembraxView::OnLButtonDblClk, this);
    m_pCanvas->Bind(wxEVT_KEY_DOWN, &CZembraxView::OnKeyDown, this);
}

CZembraxView::~CZembraxView()
{
    // The slide-show bar pages this view: it stops and goes with it.
    if (m_pSlideShow) {
        // The closing notice is removed first, so that stopping the bar cannot call back into a
        // view that is being destroyed.
        m_pSlideShow->m_fnClosed = nullptr;
        m_pSlideShow->Stop();
        m_pSlideShow->Destroy();
    }
}

CZembraxDoc* CZembraxView::GetDocument() const
{
    return static_cast<CZembraxDoc*>(wxView::GetDocument());
}

// Looks for the frame that shares the document manager with this view, passing over a frame that
// is already being deleted. Null makes OnCreate fail.
CMainFrame* CZembraxView::FindMainFrame() const
{
    wxDocManager* pManager = wxView::GetDocument()->GetDocumentManager();
    for (wxWindow* pWindow : wxTopLevelWindows) {
        auto* pFrame = dynamic_cast<CMainFrame*>(pWindow);
        if (pFrame && pFrame->GetDocumentManager() == pManager && !pFrame->IsBeingDeleted())
            return pFrame;
    }
    return nullptr;
}

bool CZembraxView::OnCreate(wxDocument* pDoc, long nFlags)
{
    if (!wxView::OnCreate(pDoc, nFlags))
        return false;
    m_pMainFrame = FindMainFrame();
    if (!m_pMainFrame)
        return false;
    SetFrame(m_pMainFrame);
    m_pCanvas = new CBordCanvas(m_pMainFrame, this);
    // The painter takes its scale from the canvas, so the canvas must exist first. When the scale
    // changes the painter is made anew and the board is painted again.
    MakePainter();
    m_pCanvas->Bind(wxEVT_DPI_CHANGED, [this](wxDPIChangedEvent& event) {
        MakePainter();
        m_pCanvas->Refresh(false);
        event.Skip();
    });
    m_pMainFrame->SetBordCanvas(m_pCanvas);
    m_pTip = new CTipWindow(m_pCanvas);
    // The tip belongs to the pointer resting on a tile: a menu or a dialog (the main window is
    // no longer the active one) takes it away, until the pointer moves onto another tile.
    m_pMainFrame->Bind(wxEVT_MENU_OPEN, &CZembraxView::OnFrameMenuOpen, this);
    m_pMainFrame->Bind(wxEVT_ACTIVATE, &CZembraxView::OnFrameActivate, this);
    BindMouse();
    BindChartCommands();
    // Feed values come from the feed's reading thread; they are applied on this thread.
    m_pRssBord = std::make_unique<CRssBord>(*GetDocument(), *this, &zb::ui::PostToInterface);
    Activate(true);
    // This comes last because it measures text with the painter and, when a start group is set,
    // fills the board through SetPage, which uses the canvas and the feed object.
    OnInitialUpdate();
    return true;
}

bool CZembraxView::OnClose(bool bDeleteWindow)
{
    if (!m_pMainFrame)
        SetFrame(nullptr);   // the frame went first: nothing may reach it through the view
    if (!wxView::OnClose(bDeleteWindow))
        return false;
    Activate(false);
    // The timers stop before the feed object they report to is deleted further down.
    for (wxTimer& timer : m_tickTimers)
        timer.Stop();
    CloseOwnCharts();
    GetDocument()->m_pRSS.reset();   // the live mode ends with its board
    if (m_pCoInfo) {
        m_pCoInfo->Destroy();        // it shows the board's entries
        m_pCoInfo = nullptr;
    }
    m_pRssBord.reset();
    // The frame can live on after the board, so its events and its combo must no longer lead to
    // this view. A frame that is being deleted is left alone.
    if (m_pMainFrame && !m_pMainFrame->IsBeingDeleted()) {
        m_pMainFrame->SetBordCanvas(nullptr);
        m_pMainFrame->Unbind(wxEVT_MENU_OPEN, &CZembraxView::OnFrameMenuOpen, this);
        m_pMainFrame->Unbind(wxEVT_ACTIVATE, &CZembraxView::OnFrameActivate, this);
        m_pMainFrame->GetChangeBasisCombo()->Unbind(wxEVT_CHOICE, &CZembraxView::OnChangeBasis, this);
    }
    if (bDeleteWindow && m_pCanvas) {
        // The mouse must be given back before the window that captured it is destroyed.
        if (m_pCanvas->HasCapture())
            m_pCanvas->ReleaseMouse();
        m_pTip = nullptr; // a child of the canvas
        m_pCanvas->Destroy();
        m_pCanvas = nullptr;
    }
    SetFrame(nullptr);
    return true;
}

void CZembraxView::MakePainter()
{
    m_pPainter = std::make_unique<CBordPainter>(m_pCanvas->GetContentScaleFactor());
}

wxPrintout* CZembraxView::OnCreatePrintout()
{
    return new CBordPrintout(this);
}

void CZembraxView::OnPrintPreview()
{
    wxPrintDialogData data(GetDocumentManager()->GetPageSetupDialogData().GetPrintData());
    // The preview takes two printouts, one to show and one for printing from the preview window.
    // It owns both, so deleting it on failure frees them too.
    auto* pPreview = new wxPrintPreview(OnCreatePrintout(), OnCreatePrintout(), &data);
    if (!pPreview->IsOk()) {
        delete pPreview;
        UserServices().MessageBox("コマンドの実行に失敗しました。", "", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // From here the frame owns the preview. Initialize has to come before the frame is shown, as
    // it creates the preview's canvas and control bar.
    auto* pFrame = new wxPreviewFrame(pPreview, m_pMainFrame, _("Print Preview"));
    pFrame->Centre(wxBOTH);
    pFrame->Initialize();
    CFloatingFrame::ShowActive(pFrame);
}

void CZembraxView::PrintBord(wxDC& dc)
{
    // Draws the faces straight to the given device context and not from the offscreen picture, so
    // the canvas and its paint state are left out.
    m_pPainter->DrawBord(dc, MakeFaces());
}

void CZembraxView::OnInitialUpdate()
{
    if (CZembraxAppCore* pCore = GetAppCore())
        m_pMainFrame->SetTitle(wxString::FromUTF8("Zembrax " + pCore->m_strVersion));

    wxChoice* pBasis = m_pMainFrame->GetChangeBasisCombo();
    pBasis->Clear();
    for (const char* pszItem : kBasisItems)
        pBasis->Append(wxString::FromUTF8(pszItem));
    // Setting the selection by program sends no event, so it does not run OnChangeBasis.
    pBasis->SetSelection(0);
    pBasis->Bind(wxEVT_CHOICE, &CZembraxView::OnChangeBasis, this);
    if (const CZembraxAppCore* pCore = GetAppCore()) {
        auto* pAddPaste = dynamic_cast<wxCheckBox*>(m_pMainFrame->GetDialogBar()->FindWindow(cmd::IDC_ADD_PASTE));
        pAddPaste->SetValue(pCore->m_settings.m_nAddPasteToBord != 0);
    }

    // The setting counts from 1, the groups from 0: the value 5 calls group 4. A value outside 1
    // to 20 calls no group at the start.
    if (CZembraxAppCore* pCore = GetAppCore(); pCore && pCore->m_settings.m_nFirstG >= 1 &&
                                               pCore->m_settings.m_nFirstG <= kGroups) {
        pCore->GetGroupInfo();
        // The group number is stored apart from the filling, because the menus and the delete
        // commands read it to know which group is on show.
        GetDocument()->m_nBordGroup = pCore->m_settings.m_nFirstG - 1;
        GroupExtra(pCore->m_settings.m_nFirstG - 1, 0);
    }
    FitFonts();
}

// Finds the largest point size at which the sample is no wider than a tile's text. If size 9
// measures 57 pixels and size 10 measures 63, the loop stops at 10 and returns 9. When even the
// first size is too wide the result is 2.
int CZembraxView::FitPoint(const wxString& strSample)
{
    // Bounded, so that a missing font (zero widths) cannot loop for ever.
    constexpr int kLargest = 72;
    for (int n = 3; n <= kLargest; ++n) {
        if (m_pPainter->MeasureText(strSample, n).GetWidth() > kTileTextWidth)
            return n - 1;
    }
    return kLargest;
}

void CZembraxView::FitFonts()
{
    m_nTextPoint = FitPoint(wxString::FromUTF8(kTextSample));
    m_nVolumePoint = FitPoint(kVolumeSample);
    m_nPricePoint = FitPoint(kPriceSample);
}

void CZembraxView::OnChangeBasis(wxCommandEvent& event)
{
    if (m_pCanvas) {
        // The focus goes back to the board, so that the next keys do not change the combo again.
        // The repaint reads the new basis through MakeLook.
        m_pCanvas->SetFocus();
        m_pCanvas->Refresh(true);
    }
    event.Skip();
}

// Runs when the document notifies its views. Just the tiles whose face differs from the picture
// are invalidated, not the whole board.
void CZembraxView::OnUpdate(wxView*, wxObject*)
{
    RefreshChangedTiles();
}

// The common last step after the entries or the page have changed. Callers may pass a page outside
// the range, as PrevPage does with -1 on the first page, and rely on the clamping here.
void CZembraxView::SetPage(int n)
{
    HideTooltip();   // the tiles are filled anew
    m_strTitleNote.clear();
    CZembraxDoc* pDoc = GetDocument();
    // The count is corrected before it is used for the clamping; a negative one becomes an empty
    // board on its first page.
    if (pDoc->m_NameCount < 0) {
        pDoc->m_NameCount = 0;
        n = 0;
    }
    pDoc->m_nPage = CBordLayout::ClampPage(n, pDoc->m_NameCount);
    // The live feed always advises the stocks of the page on show: a filler may have put other
    // stocks on the same page, and a value for the old tile would land on the new stock.
    if (m_pRssBord)
        m_pRssBord->RestartForPage();
    if (m_pCanvas)
        m_pCanvas->Refresh(false);
}

void CZembraxView::OnRss2Start()
{
    m_pRssBord->OnRss2Start();
}

void CZembraxView::OnHeadlineWindow()
{
    // While the headline window is open the board is busy and the program cannot be closed
    // from the main window; its closing notice gives both back.
    CZembraxDoc* pDoc = GetDocument();
    // A busy board refuses the window, which also keeps a second one from being opened while the
    // first is up.
    if (!pDoc || pDoc->m_bBusy) return;
    pDoc->m_bBusy = true;
    if (m_pMainFrame) m_pMainFrame->EnableCloseButton(false);
    if (CZembraxAppCore* pCore = GetAppCore()) pCore->m_fnMayCloseMainWindow = [] { return false; };
    // When opening fails no closing notice will come, so its handler is called directly; otherwise
    // the board would stay busy and the main window could not be closed.
    if (!CDaytimeDoc::Open(GetDocumentManager(), this, pDoc, &ChartSlots(), m_pMainFrame,
                           [this] { InvalidateBord(); }))
        OnDaytimeClosed();
}

// Takes back the three locks set by OnHeadlineWindow: the close button, the closing question and
// the busy flag.
void CZembraxView::OnDaytimeClosed()
{
    if (m_pMainFrame) m_pMainFrame->EnableCloseButton(true);
    if (CZembraxAppCore* pCore = GetAppCore()) pCore->m_fnMayCloseMainWindow = nullptr;
    if (CZembraxDoc* pDoc = GetDocument()) pDoc->m_bBusy = false;
}

// Just marks the tile's inside for painting. The faces are compared and drawn later, in the paint
// event.
void CZembraxView::InvalidateTile(int nTile)
{
    if (!m_pCanvas)
        return;
    const SBordRect rc = CBordLayout::InnerRect(nTile);
    m_pCanvas->RefreshRect(wxRect(rc.left, rc.top, rc.Width(), rc.Height()), false);
}

void CZembraxView::InvalidateBord()
{
    if (m_pCanvas)
        m_pCanvas->Refresh(false);
}

void CZembraxView::StartTickTimer(int nTile)
{
    // Starting a timer that is still running sets it back to the full time, so quick ticks on one
    // tile extend its mark and do not queue up.
    m_tickTimers[static_cast<size_t>(nTile)].StartOnce(m_nTickMs);
}

void CZembraxView::OnTimer(wxTimerEvent& event)
{
    // A timer event may still arrive when the feed object is gone, hence the check.
    if (m_pRssBord)
        m_pRssBord->OnTimer(event.GetId());
}

void CZembraxView::PrevPage()
{
    SetPage(GetDocument()->m_nPage - 1);
}

void CZembraxView::NextPage()
{
    SetPage(GetDocument()->m_nPage + 1);
}

std::string CZembraxView::FormatTileItem(int nEntry, int nKind, int nBasis) const
{
    return CTileFace::FormatTileItem(GetDocument()->m_BordData[nEntry], nKind, nBasis);
}

int CZembraxView::GetItemPoint(int nKind) const
{
    return CTileFace::ItemPoint(nKind, MakeLook());
}

// Collects what a tile's appearance depends on besides its entry. Without the application core the
// look keeps its default back colour and items and uses one colour for all changes.
SBordLook CZembraxView::MakeLook() const
{
    SBordLook look;
    look.nTextPoint = m_nTextPoint;
    look.nVolumePoint = m_nVolumePoint;
    look.nPricePoint = m_nPricePoint;
    look.nBasis = m_pMainFrame ? m_pMainFrame->GetChangeBasis() : 0;
    const std::string& strTitle = GetDocument()->m_strBordTitle;
    look.bIntraday = strTitle == kIntradayTitle || strTitle == kIntradayRssTitle;
    look.bLive = GetDocument()->m_pRSS != nullptr;
    if (const CZembraxAppCore* pCore = GetAppCore()) {
        const CZembraxSettings& settings = pCore->m_settings;
        look.crBack = settings.m_crBordBackCol;
        look.nItems = {settings.m_nBordItem2, settings.m_nBordItem3, settings.m_nBordItem4};
        // The settings are captured by reference, so a look must not be kept longer than the
        // application core. MakeFaces uses it at once.
        look.changeColor = [&settings](double dChange) { return settings.GetChangeColor(dChange); };
    } else {
        look.changeColor = [](double) { return BordColour{0}; };
    }
    return look;
}

std::array<STileFace, CBordLayout::kTiles> CZembraxView::MakeFaces() const
{
    const CZembraxDoc* pDoc = GetDocument();
    const SBordLook look = MakeLook();
    std::array<STileFace, CBordLayout::kTiles> faces;
    for (int t = 0; t < CBordLayout::kTiles; ++t) {
        // The last page can reach past the end of the entry array. Such tiles get just the back
        // colour, and the array is not read for them.
        const int nEntry = CBordLayout::EntryOfTile(pDoc->m_nPage, t);
        if (nEntry < CZembraxDocData::kMaxEntries)
            faces[t] = CTileFace::Make(pDoc->m_BordData[nEntry], t, look);
        else
            faces[t].crBack = look.crBack;
    }
    return faces;
}

int CZembraxView::UpdateBord()
{
    return m_pPainter->Update(MakeFaces());
}

void CZembraxView::PaintCanvas(wxDC& dc, const wxRect& rcUpdate)
{
    // The frame is fitted once, at the first paint.
    if (m_bFirstDraw) {
        m_pMainFrame->FitToBoard();
        m_bFirstDraw = false;
    }
    UpdateBord();
    DrawPicture(dc, rcUpdate);
    const CZembraxDoc* pDoc = GetDocument();
    // Pages are counted from 0 inside and from 1 in the pane: page 0 with a last page of 3 reads
    // "[001/004]".
    SetStatusPane(2, zb::Sprintf("[%03d/%03d]", pDoc->m_nPage + 1, CBordLayout::LastPage(pDoc->m_NameCount) + 1));
    SetStatusPane(1, TitlePaneText());
    ++m_nPaints;
}

// The note of a search without a hit replaces the title as long as the title is the one it was
// noted for. A board filled under another title therefore drops it, even before SetPage clears it.
const std::string& CZembraxView::TitlePaneText() const
{
    const std::string& strTitle = GetDocument()->m_strBordTitle;
    return !m_strTitleNote.empty() && strTitle == m_strNotedTitle ? m_strTitleNote : strTitle;
}

void CZembraxView::SetStatusPane(int nPane, const std::string& strText)
{
    // A pane is redrawn at once when it is set: only a text that changed is set.
    if (m_pMainFrame->GetStatusTextUtf8(nPane) != strText)
        m_pMainFrame->SetStatusText(nPane, strText);
}

// Draws the full client area without the status panes and the first-paint fitting that belong to
// PaintCanvas.
void CZembraxView::OnDraw(wxDC* pDC)
{
    UpdateBord();
    DrawPicture(*pDC, wxRect(0, 0, CBordLayout::kClientWidth, CBordLayout::kClientHeight));
}

// Makes the faces anew and lets the painter compare them with what it has drawn. Calling this
// often is cheap in painting: without a visible change nothing is invalidated.
void CZembraxView::RefreshChangedTiles()
{
    if (!m_pCanvas)
        return;
    for (int t : m_pPainter->ChangedTiles(MakeFaces())) {
        const SBordRect rc = CBordLayout::InnerRect(t);
        m_pCanvas->RefreshRect(wxRect(rc.left, rc.top, rc.Width(), rc.Height()), false);
    }
}

void CZembraxView::DrawPicture(wxDC& dc, const wxRect& rcUpdate)
{
    // Only the part that needs it goes to the window: copying the whole picture costs more
    // than painting a tile. The client area's strips right of and below the grid are plain.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    const wxRect strips[] = {
        wxRect(CBordLayout::kGridWidth, 0, CBordLayout::kClientWidth - CBordLayout::kGridWidth, CBordLayout::kClientHeight),
        wxRect(0, CBordLayout::kGridHeight, CBordLayout::kGridWidth, CBordLayout::kClientHeight - CBordLayout::kGridHeight),
    };
    for (const wxRect& strip : strips) {
        if (strip.Intersects(rcUpdate))
            dc.DrawRectangle(strip);
    }
    // The picture covers just the grid, so the area to copy is cut to it. An update that lies
    // entirely in the strips copies nothing.
    const wxRect rc = rcUpdate.Intersect(wxRect(0, 0, CBordLayout::kGridWidth, CBordLayout::kGridHeight));
    if (!rc.IsEmpty())
        m_pPainter->CopyTo(dc, rc);
}

// ---- filling the board

void CZembraxView::ShowSearchResult(int nResult)
{
    // A hit shows the board from its first page. Without a hit the page stays as it is and a note
    // appears, and after a failure nothing is changed here.
    switch (static_cast<CBordFill::EResult>(nResult)) {
    case CBordFill::EResult::kShown:
        SetPage(0);
        break;
    case CBordFill::EResult::kNoHit:
        m_strTitleNote = "該当銘柄はありません";
        m_strNotedTitle = GetDocument()->m_strBordTitle;
        // The pane is set directly, because no repaint is asked for that would bring the note
        // there.
        SetStatusPane(1, m_strTitleNote);
        break;
    case CBordFill::EResult::kFailed:
        break;
    }
}

void CZembraxView::SearchCode()
{
    const std::string strCode =
        static_cast<wxTextCtrl*>(m_pMainFrame->GetDialogBar()->FindWindow(cmd::IDC_CODE_EDIT))->GetValue().utf8_string();
    if (strCode.empty())
        return;
    // The check box decides whether hits are added to the board or replace it.
    const bool bAppend = GetAppCore()->m_settings.m_nAddPasteToBord != 0;
    ShowSearchResult(static_cast<int>(CBordFill(*GetDocument()).SearchCode(strCode, bAppend)));
}

void CZembraxView::SearchName()
{
    // Unlike in SearchCode, an empty text is not stopped here and is handed to the search.
    const std::string strName =
        static_cast<wxTextCtrl*>(m_pMainFrame->GetDialogBar()->FindWindow(cmd::IDC_NAME_EDIT))->GetValue().utf8_string();
    const bool bAppend = GetAppCore()->m_settings.m_nAddPasteToBord != 0;
    ShowSearchResult(static_cast<int>(CBordFill(*GetDocument()).SearchName(strName, bAppend)));
}

void CZembraxView::OnAddPaste(wxCommandEvent& event)
{
    GetAppCore()->m_settings.m_nAddPasteToBord = event.IsChecked() ? 1 : 0;
}

// Takes the page as well, so that a caller can reload a group without leaving the page on show, as
// EditEntry does after a deletion.
void CZembraxView::GroupExtra(int nGroup, int nPage)
{
    CBordFill(*GetDocument()).GroupExtra(nGroup);
    SetPage(nPage);
}

void CZembraxView::OnDataCollect()
{
    // The callback lets the dialog show new data on the board while it is still open.
    CDlgInport0 dlg(m_pMainFrame, GetDocument(), [this] { SetPage(0); });
    dlg.ShowModal();
}

void CZembraxView::OnGroupDialog()
{
    CDlgGroup dlg(m_pMainFrame);
    if (dlg.ShowModal() != wxID_OK)
        return;
    // Stored before the filling, since later group commands and menus take the group from the
    // document.
    GetDocument()->m_nBordGroup = dlg.m_nGroup;
    GroupExtra(dlg.m_nGroup, 0);
}

bool CZembraxView::ClipHasText() const
{
    std::string strText;
    return CAppClipboard::GetClipText(strText);
}

bool CZembraxView::PasteText(const std::string& strText, bool bAppend)
{
    CBordFill fill(*GetDocument());
    // Both calls must go to the same object: the paste takes no text and works with what the check
    // has read. If either fails, the page stays as it is.
    if (!fill.CheckPasteText(strText) || !fill.PasteToBord(bAppend, false))
        return false;
    SetPage(0);
    return true;
}

void CZembraxView::OnPaste(bool bAppend)
{
    std::string strText;
    if (CAppClipboard::GetClipText(strText))
        PasteText(strText, bAppend);
}

void CZembraxView::OnInsertPaste()
{
    std::string strText;
    CZembraxDoc* pDoc = GetDocument();
    CBordFill fill(*pDoc);
    if (m_nMenuEntry < 0 || !CAppClipboard::GetClipText(strText) || !fill.CheckPasteText(strText))
        return;
    // A place beyond the entries cannot be inserted at, so the list is added at the end: with 10
    // entries, a click on place 14 appends and one on place 4 inserts. Appending shows the first
    // page, inserting keeps the current one.
    if (pDoc->m_NameCount < m_nMenuEntry) {
        if (fill.PasteToBord(true, false))
            SetPage(0);
    } else if (fill.InsertToBord(m_nMenuEntry, false)) {
        SetPage(pDoc->m_nPage);
    }
}

void CZembraxView::OnDropFiles(wxDropFilesEvent& event)
{
    for (int n = 0; n < event.GetNumberOfFiles(); ++n) {
        const std::string strPath = event.GetFiles()[n].utf8_string();
        // The first file with the extension "txt" is used and the ones after it are ignored. Other
        // files before it are passed over.
        if (wxFileName(event.GetFiles()[n]).GetExt().Lower() != "txt")
            continue;
        std::string strText;
        try {
            strText = CCodeList::ReadFile(strPath);
        } catch (const std::system_error& e) {
            GetAppCore()->m_errReporter.ReportException(&e, ZB_HERE, "CZembraxView::OnDropFiles", strPath);
            // A file that cannot be read is reported and ends the drop; no further file is tried.
            return;
        }
        bool bAppend = false;
        // The question comes just when there are entries to keep. On an empty board the list is
        // pasted as a new one.
        if (HasEntry(0))
            bAppend = UserServices().MessageBox("今表示されている銘柄を残してコードをボードへ追加しますか?",
                                                "貼付方法の選択", MB_YESNO) == IDYES;
        PasteText(strText, bAppend);
        return;
    }
}

void CZembraxView::OnListExchange()
{
    CDlgClipSymbol dlg(m_pMainFrame);
    dlg.m_pDoc = GetDocument();
    dlg.m_pView = this;
    dlg.ShowModal();
}

// ---- mouse and tooltip

int CZembraxView::EntryFromPoint(const wxPoint& pt) const
{
    // The result is -1 outside the grid. A place on the grid gives its number even when no stock
    // is there, so callers test it with HasEntry.
    const int nTile = TileFromPoint(pt.x, pt.y);
    return nTile < 0 ? -1 : CBordLayout::EntryOfTile(GetDocument()->m_nPage, nTile);
}

bool CZembraxView::HasEntry(int nEntry) const
{
    // An empty code marks an unused place. The range is tested first, so -1 and places past the
    // end can be passed in.
    return nEntry >= 0 && nEntry < CZembraxDocData::kMaxEntries && !GetDocument()->m_BordData[nEntry].m_code.empty();
}

void CZembraxView::RefreshTile(int nTile)
{
    const SBordRect rc = CBordLayout::InnerRect(nTile);
    m_pCanvas->RefreshRect(wxRect(rc.left, rc.top, rc.Width(), rc.Height()), true);
}

void CZembraxView::ApplyDragMode(int nTile)
{
    const int nEntry = CBordLayout::EntryOfTile(GetDocument()->m_nPage, nTile);
    // The tile is repainted just when the drag has changed its selection.
    if (HasEntry(nEntry) && CBordSelection::ApplyDrag(GetDocument()->m_BordData[nEntry], m_nDragMode))
        RefreshTile(nTile);
}

void CZembraxView::OnLButtonDown(wxMouseEvent& event)
{
    const int nTile = TileFromPoint(event.GetX(), event.GetY());
    // With the mouse captured, the release reaches the canvas even when it happens outside, so a
    // drag cannot stay switched on.
    if (!m_pCanvas->HasCapture())
        m_pCanvas->CaptureMouse();
    // The keys are read at the press and the mode then holds for the whole drag, whatever is done
    // with the keys later.
    m_nDragMode = CBordSelection::DragModeOf(event.ShiftDown(), event.ControlDown());
    if (nTile >= 0)
        ApplyDragMode(nTile);
    event.Skip();
}

void CZembraxView::OnLButtonUp(wxMouseEvent& event)
{
    if (m_pCanvas->HasCapture())
        m_pCanvas->ReleaseMouse();
    m_nDragMode = 0;
    event.Skip();
}

void CZembraxView::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Here the capture is already gone and no release will follow, so the drag ends at this point.
    m_nDragMode = 0;
}

void CZembraxView::OnMouseMove(wxMouseEvent& event)
{
    m_ptMouse = event.GetPosition();
    const int nTile = TileFromPoint(m_ptMouse.x, m_ptMouse.y);
    // Work is done when the pointer enters another tile, not at each movement. A drag thus acts
    // once per entry into a tile, and moving inside it does not switch its selection to and fro.
    if (nTile != m_nHoverTile) {
        m_nHoverTile = nTile;
        const int nEntry = nTile < 0 ? -1 : CBordLayout::EntryOfTile(GetDocument()->m_nPage, nTile);
        if (HasEntry(nEntry)) {
            ApplyDragMode(nTile);
            ShowTooltip(nEntry);
        } else {
            m_pTip->HideTip();
        }
    }
    event.Skip();
}

void CZembraxView::OnMouseLeave(wxMouseEvent& event)
{
    // During a drag the capture keeps the movements coming, so the hovered tile stays known;
    // forgetting it would apply the drag to the same tile again.
    if (!m_pCanvas->HasCapture()) {
        m_nHoverTile = -1;
        m_pTip->HideTip();
    }
    event.Skip();
}

void CZembraxView::HideTooltip()
{
    // The tip does not exist before OnCreate has made it or after OnClose has dropped it.
    if (m_pTip)
        m_pTip->HideTip();
}

void CZembraxView::OnFrameMenuOpen(wxMenuEvent& event)
{
    HideTooltip();
    event.Skip();
}

void CZembraxView::OnFrameActivate(wxActivateEvent& event)
{
    if (!event.GetActive())
        HideTooltip();
    event.Skip();
}

void CZembraxView::ShowTooltip(int nEntry)
{
    const CZembraxDoc* pDoc = GetDocument();
    // The board title tells whether the entries come from a rate search, for which the tip is made
    // differently.
    const std::vector<std::string> lines =
        CBordTipText::MakeLines(pDoc->m_BordData[nEntry], pDoc->m_strBordTitle == kRateSearchTitle);
    m_strTip.clear();
    for (const std::string& line : lines)
        m_strTip += (m_strTip.empty() ? "" : "\n") + line;
    m_pTip->ShowTip(lines, m_pCanvas->ClientToScreen(m_ptMouse), kTipOffset);
}

// Used entries stand together from the start of the array, so the first empty code ends the
// search.
bool CZembraxView::AnySelected() const
{
    for (const CDownData& entry : GetDocument()->m_BordData) {
        if (entry.m_code.empty())
            return false;
        if (entry.m_bSelected)
            return true;
    }
    return false;
}

void CZembraxView::OnContextMenu(wxContextMenuEvent& event)
{
    // From the keyboard the popup acts on the hovered tile, or on none.
    wxPoint ptClient;
    int nEntry = -1;
    if (event.GetPosition() == wxDefaultPosition) {
        if (m_nHoverTile >= 0) {
            nEntry = CBordLayout::EntryOfTile(GetDocument()->m_nPage, m_nHoverTile);
            // The keyboard gives no position, so the popup opens at the middle of the hovered
            // tile.
            const SBordRect rc = CBordLayout::InnerRect(m_nHoverTile);
            ptClient = wxPoint(rc.left + rc.Width() / 2, rc.top + rc.Height() / 2);
        }
    } else {
        ptClient = m_pCanvas->ScreenToClient(event.GetPosition());
        m_ptMouse = ptClient;
        nEntry = EntryFromPoint(ptClient);
    }
    m_pTip->HideTip();
    // One selected entry anywhere on the board is enough to bring the selection menu, even when
    // the click is on another tile.
    if (AnySelected())
        TrackMenu(MakeSelectionMenu(nEntry), nEntry, ptClient);
    else
        TrackStockMenu(nEntry, ptClient);
}

void CZembraxView::TrackMenu(wxMenu* pMenu, int nEntry, const wxPoint& ptClient)
{
    // The entry has to be stored before the popup opens, because the chosen command can run before
    // PopupMenu returns.
    m_nMenuEntry = nEntry;
    m_pOpenMenu = pMenu;
    m_pCanvas->PopupMenu(pMenu, ptClient);
    m_pOpenMenu = nullptr;
    // PopupMenu does not take over the menu, so it is deleted here.
    delete pMenu;
}

void CZembraxView::TrackStockMenu(int nEntry, const wxPoint& ptClient)
{
    if (!m_PopMenu.Create(m_pCanvas))
        return;
    m_nMenuEntry = nEntry;
    m_pOpenMenu = MakeStockMenu(nEntry);
    // Stands in for the stock where no entry was clicked, so the popup gets empty texts and no
    // special case. The menu is not deleted here, since m_PopMenu owns it.
    static const CDownData s_none;
    const CDownData& entry = HasEntry(nEntry) ? GetDocument()->m_BordData[nEntry] : s_none;
    m_PopMenu.TrackMenu(entry.m_code, entry.m_name, entry.m_market, ptClient);
    m_pOpenMenu = nullptr;
}

wxMenu* CZembraxView::MakeStockMenu(int nEntry)
{
    const CZembraxDoc* pDoc = GetDocument();
    const bool bEntry = HasEntry(nEntry);
    // The popup's own layout with the board's items joined in their places.
    wxMenu* pMenu = m_PopMenu.LoadStockMenu();
    // Positions count in the menu as it is at that moment. The loaded menu has the places 0 to 17,
    // so 16 is just before the last separator, and after this insertion 19 is the end. The next
    // insertion at 16 goes in front of the rename item. Inserting at 0 reverses the order, so the
    // daily chart is added last to stand first. A change in LoadStockMenu must be followed here.
    pMenu->Insert(16, cmd::ID_AMBI_PARA, U("グループ名の変更"));
    pMenu->Insert(19, cmd::ID_INSERT_PASTE, U("クリップボードから銘柄リストを挿入貼付"));
    auto* pCall = new wxMenu;
    for (int g = 0; g < kGroups; ++g)
        pCall->Append(cmd::GroupCall(g), GroupLabel(g));
    pMenu->Insert(16, wxID_ANY, U("グループ銘柄の呼出"), pCall);
    pMenu->Insert(0, cmd::ID_MONTHLY_CHART, U("月足チャート"));
    pMenu->Insert(0, cmd::ID_WEEKLY_CHART, U("週足チャート"));
    pMenu->Insert(0, cmd::ID_DAILY_CHART, U("日足チャート"));
    // The loaded items carry just the group numbers; here they get the names and counts.
    for (int g = 0; g < kGroups; ++g)
        pMenu->SetLabel(cmd::kRegistToGroup[g], GroupLabel(g));

    // One company window can be open at a time.
    if (m_pCoInfo)
        pMenu->Enable(cmd::ID_CO_INFO, false);
    if (!bEntry) {
        for (int nId : {cmd::ID_DAILY_CHART, cmd::ID_WEEKLY_CHART, cmd::ID_MONTHLY_CHART, cmd::ID_GROUP_DEL_UPDATE,
                        cmd::ID_CO_INFO})
            pMenu->Enable(nId, false);
        for (int nId : cmd::kRegistToGroup)
            pMenu->Enable(nId, false);
    }
    // On a group's board, registering to that group or calling it again is pointless. On any other
    // board there is no group to delete from.
    if (pDoc->m_bGroupBord) {
        pMenu->Enable(cmd::kRegistToGroup[pDoc->m_nBordGroup], false);
        pMenu->Enable(cmd::GroupCall(pDoc->m_nBordGroup), false);
    } else {
        pMenu->Enable(cmd::ID_GROUP_DEL_UPDATE, false);
    }
    if (pDoc->m_NameCount < 0 || !ClipHasText())
        pMenu->Enable(cmd::ID_INSERT_PASTE, false);
    return pMenu;
}

wxMenu* CZembraxView::MakeSelectionMenu(int nEntry) const
{
    const CZembraxDoc* pDoc = GetDocument();
    const CZembraxAppCore* pCore = GetAppCore();
    // The caller takes over the menu; TrackMenu deletes it after use.
    auto* pMenu = new wxMenu;
    pMenu->Append(cmd::ID_DAILY_CHART_SEL, U("日足"));
    pMenu->Append(cmd::ID_WEEKLY_CHART_SEL, U("週足"));
    pMenu->Append(cmd::ID_MONTHLY_CHART_SEL, U("月足"));
    pMenu->AppendSeparator();
    pMenu->Append(cmd::ID_SEL_COPY, U("選択銘柄をクリップボードへコピー"));
    pMenu->Append(cmd::ID_SEL_BORD_DEL, U("選択銘柄をボードから削除"));
    pMenu->Append(cmd::ID_SEL_BORD_MOVE, U("選択銘柄を:マウスカーソル位置へ移動"));
    pMenu->AppendSeparator();
    auto* pAdd = new wxMenu;
    auto* pDel = new wxMenu;
    for (int g = 0; g < kGroups; ++g) {
        pAdd->Append(cmd::kSelAllAdd[g], GroupLabel(g));
        pDel->Append(cmd::kSelDell[g], GroupLabel(g));
        // A group without members has nothing to delete.
        if (pCore && pCore->m_nGroupCount[g] == 0)
            pDel->Enable(cmd::kSelDell[g], false);
    }
    pMenu->AppendSubMenu(pAdd, U("選択銘柄をｸﾞﾙｰﾌﾟへ一括登録"));
    pMenu->AppendSubMenu(pDel, U("指定したｸﾞﾙｰﾌﾟから選択銘柄を削除"));
    pMenu->Append(cmd::ID_SEL_ALL_DEL, U("選択銘柄を表示しているｸﾞﾙｰﾌﾟから削除"));
    if (pDoc->m_bGroupBord)
        pMenu->Enable(cmd::kSelAllAdd[pDoc->m_nBordGroup], false);
    else
        pMenu->Enable(cmd::ID_SEL_ALL_DEL, false);
    // Charts of the selection are offered from a selected tile or from an empty place.
    if (HasEntry(nEntry) && !pDoc->m_BordData[nEntry].m_bSelected) {
        for (int nId : {cmd::ID_DAILY_CHART_SEL, cmd::ID_WEEKLY_CHART_SEL, cmd::ID_MONTHLY_CHART_SEL})
            pMenu->Enable(nId, false);
    }
    return pMenu;
}

// ---- selection commands

void CZembraxView::OnSelectionChanged()
{
    m_pCanvas->Refresh(true);
}

void CZembraxView::OnSelCopy()
{
    const int nCount = CBordSelection(*GetDocument()).SelCopy();
    // A negative count means that nothing was copied, and the status text stays as it was.
    if (nCount >= 0)
        m_pMainFrame->SetStatusText(0, zb::Sprintf("選択している銘柄(%d件)をクリップボードへコピーしました。", nCount));
}

void CZembraxView::OnSelBordDel()
{
    CBordSelection(*GetDocument()).SelBordDel();
    // The remaining entries change places, so the board starts again at its first page.
    SetPage(0);
}

void CZembraxView::OnSelbordmove()
{
    // A target outside the grid moves nothing.
    if (CBordSelection(*GetDocument()).SelBordMove(m_nMenuEntry) == CBordSelection::EMove::kMoved)
        SetPage(GetDocument()->m_nPage);
}

void CZembraxView::RepaintBeforeWait()
{
    if (!m_pCanvas)
        return;
    // Refresh alone waits for the next paint event; Update paints at once, so that traces of the
    // closed popup do not stay while the program is busy.
    m_pCanvas->Refresh(false);
    m_pCanvas->Update();
}

void CZembraxView::OnCoInfo()
{
    if (m_pCoInfo || !HasEntry(m_nMenuEntry))
        return;
    const wxBusyCursor busy;
    RepaintBeforeWait();
    m_pCoInfo = new CDlgCoInfo(m_pCanvas);
    m_pCoInfo->m_nSourceKind = 0;
    m_pCoInfo->m_pBoardDoc = GetDocument();
    m_pCoInfo->m_strCode = GetDocument()->m_BordData[m_nMenuEntry].m_code;
    // Clearing the pointer lets OnCoInfo and the menu offer the window again.
    m_pCoInfo->m_fnClosed = [this](int) {
        m_pCoInfo->Destroy();
        m_pCoInfo = nullptr;
    };
    // A window that could not be created gives no closing notice, so it is removed here in the
    // same way.
    if (!m_pCoInfo->Create()) {
        m_pCoInfo->Destroy();
        m_pCoInfo = nullptr;
    }
}

// ---- group commands

void CZembraxView::EditEntry(int nMode, int nGroup)
{
    // The popup may have been opened on an empty place or outside the grid.
    if (!HasEntry(m_nMenuEntry))
        return;
    CZembraxDoc* pDoc = GetDocument();
    CZembraxAppCore* pCore = GetAppCore();
    const CDownData& entry = pDoc->m_BordData[m_nMenuEntry];
    CDlgRegist dlg(m_pMainFrame);
    dlg.m_nMode = nMode;
    // The texts go into the dialog before it opens, so the reference to the entry is not needed
    // when the board is filled again below.
    dlg.m_strCode = entry.m_code;
    dlg.m_strName = entry.m_name;
    dlg.m_strGroupName = pCore->m_strGroupName[nGroup];
    dlg.m_strGroupNo = std::to_string(nGroup);
    if (dlg.ShowModal() != wxID_OK)
        return;
    // A deletion is the one result that changes which stocks the board shows, so the group is
    // loaded again and the page kept.
    if (dlg.m_nResult == 0)
        GroupExtra(pDoc->m_nBordGroup, pDoc->m_nPage);
    m_pMainFrame->SetStatusText(0, dlg.m_strStatus);
    // Registering and deleting change the member counts, which the menus show in their group
    // labels.
    pCore->GetGroupInfo();
}

void CZembraxView::RegistToGroup(int nGroup)
{
    EditEntry(1, nGroup);
}

void CZembraxView::OnGroupDelUpdate()
{
    // The stock is edited in the group on show, whereas RegistToGroup takes the group from the
    // chosen command.
    EditEntry(0, GetDocument()->m_nBordGroup);
}

void CZembraxView::SelAllAdd(int nGroup)
{
    CDlgRegist dlg(m_pMainFrame);
    dlg.m_nMode = 2;
    // No single stock is meant: in this mode the dialog just collects the common values, so the
    // code and name are fillers for its fields.
    dlg.m_strCode = "****";
    dlg.m_strName = "選択銘柄全ての共通設定";
    dlg.m_strGroupName = GetAppCore()->m_strGroupName[nGroup];
    dlg.m_strGroupNo = std::to_string(nGroup);
    if (dlg.ShowModal() != wxID_OK)
        return;
    CDlgAddWarning2 warning(m_pMainFrame);
    // The dialog object is shared by the questions of one run and lives until SelAllAdd returns.
    // False reports that the user cancelled; otherwise the answer goes back through the two
    // references.
    const auto ask = [&warning](const std::string& strCode, bool& bAll, bool& bSkip) {
        warning.m_strCode = strCode;
        if (warning.ShowModal() != wxID_OK)
            return false;
        bAll = warning.m_bAll != 0;
        bSkip = warning.m_bSkip != 0;
        return true;
    };
    CGroupRegist(*GetDocument()).SelAllAdd(nGroup, dlg.m_values, ask);
}

void CZembraxView::SelDell(int nGroup)
{
    // When nothing was deleted the board stays as it is.
    if (!CGroupRegist(*GetDocument()).SelDell(nGroup))
        return;
    // The group that lost the stocks is shown from its first page, even if another board was on
    // show before.
    GroupExtra(nGroup, 0);
    GetAppCore()->GetGroupInfo();
}

void CZembraxView::OnSelAllDel()
{
    if (!CGroupRegist(*GetDocument()).SelAllDel())
        return;
    // Here the group is the one on show, so it is loaded again to drop the deleted stocks, and
    // then the counts for the menu labels are read.
    GroupExtra(GetDocument()->m_nBordGroup, 0);
    GetAppCore()->GetGroupInfo();
}
