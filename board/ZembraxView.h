// The board view: the content of the main window, a board of stock tiles ten columns by five
// rows, 50 tiles a page, each showing one entry of the board document. It pages with wrap
// rules, paints into an offscreen bitmap (repainting only the tiles that changed) and prints
// the same picture. The mouse selects tiles, hovering shows a quote tip, and the stock and
// selection popups, the dialog bar's searches, pastes, drops and the group commands fill and
// edit the board (their logic lives in board/model).
#pragma once

#include "board/BordPainter.h"
#include "board/PopMenu.h"
#include "board/model/RssBord.h"
#include "board/model/TileFace.h"
#include "chart/model/AutoPageStepper.h"

#include <wx/docview.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <array>
#include <memory>
#include <string>

class CTipWindow;
class CChartSlots;
class CDlgCoInfo;
class CDlgScreenFrame;
class CMainFrame;
class CZembraxDoc;
class wxMenu;

class CDlgAutoPage;

class CZembraxView : public wxView, public IRssBordView {
    wxDECLARE_DYNAMIC_CLASS(CZembraxView);

public:
    CZembraxView();
    ~CZembraxView() override;

    bool OnCreate(wxDocument* pDoc, long nFlags) override;
    bool OnClose(bool bDeleteWindow) override;
    void OnDraw(wxDC* pDC) override;
    void OnUpdate(wxView* pSender, wxObject* pHint) override;
    void OnChangeFilename() override {}

    CZembraxDoc* GetDocument() const;
    wxWindow* GetCanvas() const { return m_pCanvas; }

    // Shows page n: n when it exists, page 0 beyond the last page, the last page below 0.
    void SetPage(int n);
    // One page back, from page 0 to the last page.
    void PrevPage();
    // One page on, from the last page to page 0.
    void NextPage();

    std::string FormatTileItem(int nEntry, int nKind, int nBasis) const;
    int GetItemPoint(int nKind) const;
    static int TileFromPoint(int x, int y) { return CBordLayout::TileFromPoint(x, y); }

    // The faces of the page on show, as the next paint draws them.
    std::array<STileFace, CBordLayout::kTiles> MakeFaces() const;
    SBordLook MakeLook() const;
    // Brings the offscreen picture up to date; returns the number of tiles repainted.
    int UpdateBord();
    wxImage GetBordImage() { return m_pPainter->GetImage(); }
    CBordPainter& GetPainter() { return *m_pPainter; }
    // The printed board: the grid drawn onto the printer's device at its resolution.
    wxPrintout* OnCreatePrintout() override;
    // The board's print preview, made as the document manager makes it, and in front as the
    // active window: the keys pressed next are the preview's, not the board's.
    void OnPrintPreview();
    void PrintBord(wxDC& dc);
    // Paints the window's part rcUpdate (the first paint fits the main window to the board).
    void PaintCanvas(wxDC& dc, const wxRect& rcUpdate);
    // Asks the window to repaint the tiles whose faces changed since the last paint.
    void RefreshChangedTiles();
    // The general settings sheet (command 32801): on OK the settings, the three tables and the
    // profile are written and the board, the dialog bar and the charts follow them.
    void OnAmbiPara();
    // Command 32802: the chart defaults sheet; open charts redraw with the settings they hold.
    void OnAmbiPara2();
    void RedrawCharts();
    // Command 32808: the slide-show bar over the board's pages (modeless).
    void OnSlideShow();
    CDlgAutoPage* GetSlideShow() const { return m_pSlideShow; }
    // The screening and search commands.
    void OnSarch();
    void OnSearchMemo();
    void OnScreenTec();
    void OnSearchToraku();
    void OnSearchTrend();
    void OnSearchRosoku();
    // The split search: the stocks split since a date, or ever, onto the board.
    void OnDispBunkatu();

    // ---- filling the board
    void SearchCode();
    void SearchName();
    // Shows group 0 to 19 at the page.
    void GroupExtra(int nGroup, int nPage);
    // Puts a code list (a dropped file, the clipboard) on the board.
    bool PasteText(const std::string& strText, bool bAppend);

    // ---- the popups. The board entry a popup acts on is taken when it opens (-1: none);
    // the stock popup is where the stock's link items join it.
    wxMenu* MakeStockMenu(int nEntry);
    wxMenu* MakeSelectionMenu(int nEntry) const;
    // The popup on show, null when none (for whoever watches the board).
    const wxMenu* GetOpenMenu() const { return m_pOpenMenu; }
    const CTipWindow* GetTip() const { return m_pTip; }
    CPopMenu& GetPopMenu() { return m_PopMenu; }
    // The company window while it is open (command 32835), else null.
    CDlgCoInfo* GetCoInfo() const { return m_pCoInfo; }
    // The entry under a client point, -1 outside the grid.
    int EntryFromPoint(const wxPoint& pt) const;

    // ---- charts of the board's stocks
    // Opens a chart window (read mode 0-3, period 0-2) of `code` whose list is the board, or
    // its selected entries; the slot, -1 when none opened.
    int OpenChart(int nReadMode, int nPeriod, const std::string& strCode, bool bSelected);
    // The chart slots: the application's, or the board's own without the application.
    CChartSlots& ChartSlots();

    // The "RSS(&R)" command: the live mode from the broker tool's feed on or off.
    void OnRss2Start();
    // The headline window's opener (日中モード submenu) and its closing notice.
    void OnHeadlineWindow();
    void OnDaytimeClosed();
    CRssBord& GetRssBord() { return *m_pRssBord; }

    // The live board's redraws and flash timers.
    void InvalidateTile(int nTile) override;
    void InvalidateBord() override;
    void StartTickTimer(int nTile) override;
    bool RSSUpdateChart(int nEntry) override;
    // How long a tile flashes after its price changed (CRssBord::kTickMs unless set): a test that
    // reads the flash from the screen holds it for as long as the busiest machine needs.
    void SetTickMs(int nMs) { m_nTickMs = nMs; }

    int m_nTextPoint = 0;
    int m_nVolumePoint = 0;
    int m_nPricePoint = 0;
    bool m_bFirstDraw = true;
    int m_nPaints = 0;  // paints of the window so far

private:
    void OnInitialUpdate();
    void DrawPicture(wxDC& dc, const wxRect& rcUpdate);
    void SetStatusPane(int nPane, const std::string& strText);
    // The title's pane: the board's title, or a note that stands in for it.
    const std::string& TitlePaneText() const;
    void FitFonts();
    int FitPoint(const wxString& strSample);
    void OnChangeBasis(wxCommandEvent& event);
    // A painter at the window's scale factor (again when the window moves to another screen).
    void MakePainter();
    CMainFrame* FindMainFrame() const;
    void BindCommands();
    void BindMouse();
    void BindChartCommands();
    wxWeakRef<CDlgAutoPage> m_pSlideShow;
    std::unique_ptr<CAutoPageStepper::ITarget> m_pSlideTarget;
    void OnChartCommand(int nPeriod, bool bSelected);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void CloseOwnCharts();

    // ---- mouse and tooltip
    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void ApplyDragMode(int nTile);
    void ShowTooltip(int nEntry);
    // Hides the tile's tip; the pointer's move onto another tile shows it again.
    void HideTooltip();
    void OnFrameMenuOpen(wxMenuEvent& event);
    void OnFrameActivate(wxActivateEvent& event);
    void RefreshTile(int nTile);
    void TrackMenu(wxMenu* pMenu, int nEntry, const wxPoint& ptClient);
    void TrackStockMenu(int nEntry, const wxPoint& ptClient);
    bool AnySelected() const;
    bool HasEntry(int nEntry) const;

    // ---- commands
    void OnGroupDialog();
    // 32882: the day's data collection (CDlgInport0).
    void OnDataCollect();
    void OnPaste(bool bAppend);
    void OnInsertPaste();
    void OnDropFiles(wxDropFilesEvent& event);
    void OnListExchange();
    void OnSelectionChanged();
    void OnSelCopy();
    void OnSelBordDel();
    void OnSelbordmove();
    void OnCoInfo();
    // Before a window opens, which may take a while: the board drawn again at once (a popup
    // menu just closed leaves its picture there until the next paint), and the busy pointer
    // shown by the caller.
    void RepaintBeforeWait();
    // The popup's chart items: the stock's chart of period 0 (daily), 1 or 2 over the board.
    void RegistToGroup(int nGroup);
    void OnGroupDelUpdate();
    void EditEntry(int nMode, int nGroup);
    void SelAllAdd(int nGroup);
    void SelDell(int nGroup);
    void OnSelAllDel();
    void OnAddPaste(wxCommandEvent& event);
    bool ClipHasText() const;
    void ShowSearchResult(int nResult);
    void RunScreenDialog(CDlgScreenFrame& dlg);

    void OnTimer(wxTimerEvent& event);

    // The windows the view works with may go before it (a program that ends its windows first):
    // each reference is cleared when its window is destroyed.
    wxWeakRef<CMainFrame> m_pMainFrame;
    wxWeakRef<wxWindow> m_pCanvas;
    std::unique_ptr<CBordPainter> m_pPainter;
    wxWeakRef<CTipWindow> m_pTip;
    int m_nHoverTile = -1;
    int m_nDragMode = 0;
    wxPoint m_ptMouse{0, 0};
    std::string m_strTip;
    // What a search that found nothing says in the title's pane. It stays there, whatever paints
    // the board again (a dialog closed over it), until the board is shown anew or its title
    // changes; m_strNotedTitle is the title it stands in for.
    std::string m_strTitleNote;
    std::string m_strNotedTitle;
    int m_nMenuEntry = -1;          // the entry of the popup last opened
    wxMenu* m_pOpenMenu = nullptr;
    CPopMenu m_PopMenu;
    wxWeakRef<CDlgCoInfo> m_pCoInfo;
    std::unique_ptr<CRssBord> m_pRssBord;
    std::array<wxTimer, CBordLayout::kTiles> m_tickTimers;
    int m_nTickMs = CRssBord::kTickMs;
    std::unique_ptr<CChartSlots> m_pOwnSlots;
};
