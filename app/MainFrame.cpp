/*
 * Builds the main window around the board: menu, toolbar, dialog bar with search fields and a
 * three-pane status bar. The constructor creates the bars first, then sizes the frame from their
 * measured heights, then places it, so each step relies on the one before. Menu and toolbar share
 * one prompt table, keyed by command id. The board's canvas arrives later through SetBordCanvas
 * and is laid out below the dialog bar. While the window lives, OnMove keeps its last normal
 * rectangle; on closing, OnClose settles running work and chart windows first, and only then is
 * the position stored.
 */
#include "app/MainFrame.h"

#include "app/HelpBook.h"
#include "app/ToolBarArt.h"
#include "app/ZembraxApp.h"
#include "app/ZembraxDoc.h"
#include "board/ZembraxView.h"
#include "chart/ChartFrame2.h"
#include "chart/model/ChartSlots.h"
#include "app/model/ZembraxAppCore.h"
#include "app/model/WindowPos.h"
#include "platform/ProfileStore.h"
#include "platform/ProgramPaths.h"
#include "platform/ui/ScreenMetrics.h"
#include "board/model/BordLayout.h"
#include "platform/ui/FontTable.h"
#include "platform/ui/GtkInput.h"
#include "platform/ui/GtkStyle.h"
#include "platform/ui/IconArt.h"
#include "res/CommandIds.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include <algorithm>
#include <array>

namespace {

// The literals here are UTF-8. Building a wxString straight from a char pointer would decode them
// by the current locale, which can garble the Japanese text.
wxString U(const char* psz) { return wxString::FromUTF8(psz); }

// Only its measured width counts: pane 1 never gets narrower than these twenty digits in the
// status bar's font.
const char* const kTitleSample = "01234567890123456789";
// Measured in the same way for the page indicator in pane 2, whose width stays as set at creation.
const char* const kPageSample = "[999/999]";

// The status-bar prompt of each command, shown while the pointer rests on its menu item or
// toolbar button.
struct SPrompt {
    // The key that PromptOf and the menu loop search by; the order of the table has no effect on
    // what is shown.
    int nId;
    const char* pszText;
};

// One table feeds both the menu help and the toolbar's long help, so a changed prompt changes in
// both. Keep each id to one row: with two, PromptOf would return the first, while the menu loop
// would leave the last one on the item.
constexpr std::array kPrompts{
    SPrompt{cmd::ID_DATA_COLLECT, "株価や指数のデータを収集します"},
    SPrompt{cmd::ID_HISTORICAL, "Yahooから時系列データを取り込みます"},
    SPrompt{cmd::ID_CSV_IMPORT, "csvファイルから時系列データを取り込みます"},
    SPrompt{cmd::ID_CSV_CHART, "csvファイルのデータでチャートを開きます"},
    SPrompt{cmd::ID_DAYTIME, "ヘッドラインニュースから日中の株価を取得します"},
    SPrompt{cmd::ID_RSS, "楽天証券のRSSよりリアルタイムデータを取得します"},
    SPrompt{cmd::ID_BROKER_EXCHANGE, "MarketSpeedと銘柄リストをやり取りします"},
    SPrompt{wxID_PRINT, "ボードを印刷します"},
    SPrompt{wxID_PREVIEW, "ボードの印刷イメージを表示します"},
    SPrompt{wxID_PRINT_SETUP, "プリンタと印刷の設定を変更します"},
    SPrompt{wxID_NEW, "ボードを作り直します"},
    SPrompt{wxID_EXIT, "アプリケーションを終了します"},
    SPrompt{cmd::ID_PASTE_NEW, "クリップボードの銘柄リストをボードに新しく貼り付けます"},
    SPrompt{cmd::ID_PASTE_ADD, "クリップボードの銘柄リストをボードに追加して貼り付けます"},
    SPrompt{cmd::ID_LIST_EXCHANGE, "ボードの銘柄リストをクリップボードやTXTファイルと入出力します"},
    SPrompt{cmd::ID_GROUP_BORD, "登録グループの銘柄をボードに表示します"},
    SPrompt{cmd::ID_SPLIT_SEARCH, "株式分割のあった銘柄を検索します"},
    SPrompt{cmd::ID_PREV_PAGE, "ボードの前のページを表示します"},
    SPrompt{cmd::ID_NEXT_PAGE, "ボードの次のページを表示します"},
    SPrompt{cmd::ID_SLIDE_SHOW, "ボードのページを一定の間隔で送ります"},
    SPrompt{cmd::ID_ARRANGE_CHARTS, "開いているチャートウインドウの整列を行います"},
    SPrompt{cmd::ID_SELECT_ALL, "ボード上の銘柄を全て選択します"},
    SPrompt{cmd::ID_SELECT_NONE, "ボード上の銘柄全てを選択解除します"},
    SPrompt{cmd::ID_SELECT_INVERT, "ボード上の選択状態を反転します"},
    SPrompt{cmd::ID_SEARCH, "スクリーニング"},
    SPrompt{cmd::ID_SEARCH_RATE, "期間指定した騰落率を検索します。"},
    SPrompt{cmd::ID_SEARCH_TECHNICAL, "ﾃｸﾆｶﾙ指標から検索します。"},
    SPrompt{cmd::ID_SEARCH_TREND, "ﾄﾚﾝﾄﾞを計算して検索します。"},
    SPrompt{cmd::ID_SEARCH_SCRIPT, "テクニカル関数や数式を組合せて様々な検索を行うことが出来ます。"},
    SPrompt{cmd::ID_SEARCH_MEMO, "メモの検索を行います"},
    SPrompt{cmd::ID_TRADE_HISTORY, "売買の記録と損益を管理します"},
    SPrompt{cmd::ID_COLLECT_CHARTS, "チャート画像の収集リストと収集した画像を保守します"},
    SPrompt{cmd::ID_COMPACT_DATABASE, "データベースを再構成して小さくします"},
    SPrompt{cmd::ID_DELETE_DATA, "指定した日付までのデータを削除します"},
    SPrompt{cmd::ID_CORRECT_DATA, "時系列データを修正します"},
    SPrompt{cmd::ID_AMBI_PARA, "ボードと全般の設定を変更します"},
    SPrompt{cmd::ID_CHART_PARA, "チャートの既定の設定を変更します"},
    SPrompt{cmd::ID_HELP, "ヘルプを表示します"},
    SPrompt{wxID_ABOUT, "プログラムのバージョンとシステムの情報を表示します"},
};

// The frame's own keys beside those the menu items show.
constexpr std::array kAccelerators{
    CMainFrame::SAccelerator{wxACCEL_CTRL | wxACCEL_SHIFT, WXK_F1, cmd::ID_DB_DELL},
    CMainFrame::SAccelerator{wxACCEL_CTRL, 'O', wxID_OPEN},
};

// One place on the toolbar. A separator has a null tip, so the id must be tested before the tip is
// converted.
struct SToolButton {
    int nId;            // 0: separator
    // Serves twice, as the tool's label and as its short tooltip; the longer status-bar text comes
    // from kPrompts.
    const char* pszTip;
};

// The order here is the order on screen, from left to right. A new command also needs a picture in
// CToolBarArt, which otherwise returns an empty bundle, and a row in kPrompts if the status bar is
// to explain it.
constexpr std::array kToolButtons{
    SToolButton{cmd::ID_DATA_COLLECT, "データ収集"},
    SToolButton{0, nullptr},
    SToolButton{cmd::ID_SEARCH, "スクリーニング"},
    SToolButton{cmd::ID_SEARCH_RATE, "ｽｸﾘｰﾆﾝｸﾞ(騰落率)"},
    SToolButton{cmd::ID_SEARCH_TECHNICAL, "ｽｸﾘｰﾆﾝｸﾞ(ﾃｸﾆｶﾙ)"},
    SToolButton{cmd::ID_SEARCH_TREND, "ｽｸﾘｰﾆﾝｸﾞ(ﾄﾚﾝﾄﾞ)"},
    SToolButton{cmd::ID_SEARCH_SCRIPT, "ｽｸﾘｰﾆﾝｸﾞ(スクリプト)"},
    SToolButton{cmd::ID_GROUP_BORD, "登録銘柄"},
    SToolButton{0, nullptr},
    SToolButton{cmd::ID_PREV_PAGE, "前ページ"},
    SToolButton{cmd::ID_SLIDE_SHOW, "オートスライド"},
    SToolButton{cmd::ID_NEXT_PAGE, "次ページ"},
    SToolButton{0, nullptr},
    SToolButton{cmd::ID_SELECT_ALL, "全選択"},
    SToolButton{cmd::ID_SELECT_INVERT, "選択反転"},
    SToolButton{cmd::ID_SELECT_NONE, "全選択解除"},
    SToolButton{0, nullptr},
    SToolButton{cmd::ID_ARRANGE_CHARTS, "チャートの整列"},
    SToolButton{0, nullptr},
    SToolButton{cmd::ID_SEARCH_MEMO, "メモ検索"},
    SToolButton{cmd::ID_TRADE_HISTORY, "ポートフォリオ"},
    SToolButton{cmd::ID_AMBI_PARA, "環境設定"},
    SToolButton{cmd::ID_CHART_PARA, "チャート設定"},
    SToolButton{cmd::ID_HELP, "ヘルプ"},
};

} // namespace

// The style leaves out the resize border and the maximize box, because the client area is computed
// for the board and has nothing to gain from stretching.
CMainFrame::CMainFrame(wxDocManager* pManager)
    : wxDocParentFrame(pManager, nullptr, wxID_ANY, "Zembrax", wxDefaultPosition, wxDefaultSize,
                       wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX)
{
    SetIcons(CIconArt::Bundle(CIconArt::ICON_PROGRAM));
    CreateMainMenu();
    CreateMainToolBar();
    CreateDialogBar();
    CreateMainStatusBar();
    // Needs the dialog bar and the status bar, whose heights it reads, so it follows their
    // creation. PlaceAtStart follows in turn, since centring uses the final outer size.
    FitToBoard();
    PlaceAtStart();

    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenHelp(); }, cmd::ID_HELP);
    // Keeps the help command enabled whatever the state of the document or view.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, cmd::ID_HELP);
    // Bound after PlaceAtStart, which therefore sets the normal rectangle itself instead of
    // relying on this handler.
    Bind(wxEVT_MOVE, &CMainFrame::OnMove, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
}

CMainFrame::~CMainFrame()
{
    // The application holds a pointer to this frame; it is told to drop it before the frame's
    // memory goes.
    if (CZembraxApp* pApp = GetZembraxApp())
        pApp->ForgetMainFrame(this);
}

// Builds the menus, gives their items the prompts of kPrompts, and last installs the frame's
// additional keys.
void CMainFrame::CreateMainMenu()
{
    auto* pFile = new wxMenu;
    pFile->Append(cmd::ID_DATA_COLLECT, U("データ収集(&I)"));
    auto* pImport = new wxMenu;
    pImport->Append(cmd::ID_CSV_IMPORT, U("csvファイル(&1)"));
    pImport->Append(cmd::ID_HISTORICAL, U("Yahoo時系列データ(&Y)"));
    pFile->AppendSubMenu(pImport, U("時系列データのインポート(&N)"));
    pFile->Append(cmd::ID_CSV_CHART, U("csvファイルからチャートを開く(&C)"));
    auto* pDaytime = new wxMenu;
    pDaytime->Append(cmd::ID_DAYTIME, U("ヘッドラインニュース,Yahoo(&D)"));
    // This command has no row in kPrompts, so the help text given here is the one that stays.
    pDaytime->Append(cmd::ID_HEADLINE_WINDOW, U("ヘッドラインウィンドウ(&H)"), U("ヘッドラインニュースと株価を一定間隔で取得します"));
    // A check item, so the menu can show whether this mode is on.
    pDaytime->AppendCheckItem(cmd::ID_RSS, U("RSS(&R)"), U("楽天証券のRSSよりリアルタイムデータを取得します"));
    pFile->AppendSubMenu(pDaytime, U("日中モード"));
    pFile->Append(cmd::ID_BROKER_EXCHANGE, U("MarketSpeed(&M)"));
    pFile->AppendSeparator();
    pFile->Append(wxID_PRINT, U("印刷(&P)...\tCtrl+P"));
    pFile->Append(wxID_PREVIEW, U("印刷プレビュー(&V)"));
    pFile->Append(wxID_PRINT_SETUP, U("プリンタの設定(&R)..."));
    pFile->AppendSeparator();
    pFile->Append(wxID_NEW, U("ボードの再作成(&B)\tCtrl+N"));
    pFile->Append(wxID_EXIT, U("Zembraxの終了(&X)"));

    auto* pEdit = new wxMenu;
    pEdit->Append(cmd::ID_PASTE_NEW, U("クリップボードの銘柄リストを新規貼付(&P)"));
    pEdit->Append(cmd::ID_PASTE_ADD, U("クリップボードの銘柄リストを追加貼付(&A)"));
    auto* pList = new wxMenu;
    pList->Append(cmd::ID_LIST_EXCHANGE, U("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ/TXTﾌｧｲﾙ(&F)"));
    pEdit->AppendSubMenu(pList, U("ボード銘柄リストの入出力(&E)"));
    pEdit->AppendSeparator();
    pEdit->Append(cmd::ID_GROUP_BORD, U("登録銘柄(&G)"));
    pEdit->Append(cmd::ID_SPLIT_SEARCH, U("分割銘柄の検索(&K)\tCtrl+B"));

    auto* pView = new wxMenu;
    pView->Append(cmd::ID_PREV_PAGE, U("前のページ(&B)\tPgDn"));
    pView->Append(cmd::ID_NEXT_PAGE, U("次のページ(&N)\tPgUp"));
    pView->Append(cmd::ID_SLIDE_SHOW, U("スライドショウ(&A)"));
    pView->AppendSeparator();
    pView->Append(cmd::ID_ARRANGE_CHARTS, U("チャートの整列(&R)"));

    auto* pSearch = new wxMenu;
    pSearch->Append(cmd::ID_SEARCH, U("ｽｸﾘｰﾆﾝｸﾞ(&S)"));
    pSearch->Append(cmd::ID_SEARCH_RATE, U("ｽｸﾘｰﾆﾝｸﾞ[騰落率](&T)"));
    pSearch->Append(cmd::ID_SEARCH_TECHNICAL, U("ｽｸﾘｰﾆﾝｸﾞ[ﾃｸﾆｶﾙ](&U)"));
    pSearch->Append(cmd::ID_SEARCH_TREND, U("ｽｸﾘｰﾆﾝｸﾞ[ﾄﾚﾝﾄﾞ](&V)"));
    pSearch->Append(cmd::ID_SEARCH_SCRIPT, U("ｽｸﾘｰﾆﾝｸﾞ[ｽｸﾘﾌﾟﾄ](&X)"));
    pSearch->Append(cmd::ID_SEARCH_MEMO, U("メモ検索(&W)"));

    auto* pTool = new wxMenu;
    pTool->Append(cmd::ID_TRADE_HISTORY, U("売買管理(&P)"));
    pTool->AppendSeparator();
    pTool->Append(cmd::ID_COLLECT_CHARTS, U("収集チャートの保守(&A)"));
    pTool->Append(cmd::ID_COMPACT_DATABASE, U("データベースの再構成(&C)"));
    pTool->Append(cmd::ID_DELETE_DATA, U("データの削除(&D)"));
    pTool->Append(cmd::ID_CORRECT_DATA, U("データーの修正(&E)"));
    pTool->AppendSeparator();
    pTool->Append(cmd::ID_AMBI_PARA, U("環境設定(&T)"));
    pTool->Append(cmd::ID_CHART_PARA, U("環境設定2(&S)"));

    auto* pHelp = new wxMenu;
    pHelp->Append(cmd::ID_HELP, U("ヘルプ(&H)"));
    pHelp->Append(wxID_ABOUT, U("Zembrax のﾊﾞｰｼﾞｮﾝ情報(&A)..."));

    auto* pBar = new wxMenuBar;
    pBar->Append(pFile, U("ﾌｧｲﾙ(&F)"));
    pBar->Append(pEdit, U("編集(&E)"));
    pBar->Append(pView, U("表示(&V)"));
    pBar->Append(pSearch, U("検索(&S)"));
    pBar->Append(pTool, U("ツール(&T)"));
    pBar->Append(pHelp, U("ヘルプ(&H)"));
    // FindItem also looks into submenus, so the import and daytime items get their prompts too. It
    // returns null for an id that is in no menu, and that prompt is passed over. For an item that
    // already had a help text, the table's text replaces it.
    for (const SPrompt& prompt : kPrompts) {
        if (wxMenuItem* pItem = pBar->FindItem(prompt.nId))
            pItem->SetHelp(U(prompt.pszText));
    }
    SetMenuBar(pBar);

    // The menu items carry their own keys (Ctrl+P, Ctrl+N, the page keys); these are the rest.
    std::vector<wxAcceleratorEntry> entries;
    for (const SAccelerator& accel : kAccelerators)
        entries.emplace_back(accel.nFlags, accel.nKey, accel.nId);
    // The table copies the entries, so the local vector may go when the method returns.
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

std::vector<CMainFrame::SAccelerator> CMainFrame::FrameAccelerators()
{
    return {kAccelerators.begin(), kAccelerators.end()};
}

// Searches the table in order and returns the first match as UTF-8; callers convert it for
// display.
std::string CMainFrame::PromptOf(int nId)
{
    for (const SPrompt& prompt : kPrompts) {
        if (prompt.nId == nId)
            return prompt.pszText;
    }
    return {};
}

void CMainFrame::CreateMainToolBar()
{
    CGtkStyle::ApplyCompactToolbars();
    wxToolBar* pTool = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TOP, wxID_ANY);
    pTool->SetToolBitmapSize(wxSize(16, 16));
    for (const SToolButton& button : kToolButtons) {
        // Separators are handled first and skip the rest, so their null tip never reaches U().
        if (button.nId == 0) {
            pTool->AddSeparator();
            continue;
        }
        pTool->AddTool(button.nId, U(button.pszTip), CToolBarArt::Picture(button.nId), U(button.pszTip),
                       wxITEM_NORMAL);
        // The short tip appears at the pointer, the long help in the status bar. A command without
        // a prompt gets an empty string.
        pTool->SetToolLongHelp(button.nId, wxString::FromUTF8(PromptOf(button.nId)));
    }
    // Tools added to a toolbar take effect only once it is realized, so this comes after the loop.
    pTool->Realize();
}

void CMainFrame::CreateDialogBar()
{
    m_pDlgBar = new wxPanel(this, cmd::IDD_MAIN_BAR);
    m_pDlgBar->SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
    auto* pSizer = new wxBoxSizer(wxHORIZONTAL);
    // Each control is centred vertically and gets its gap on the left only. A small gap ties a
    // button to its field (2), a larger one starts a new group (8).
    const auto add = [&](wxWindow* pWindow, int nGap) {
        pSizer->Add(pWindow, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, nGap);
    };
    add(new wxStaticText(m_pDlgBar, wxID_STATIC, U("騰落基準")), 6);
    m_pBasis = new wxChoice(m_pDlgBar, cmd::IDC_CHANGE_BASIS);
    add(m_pBasis, 4);
    // The page keys belong to the board again once the list closes, changed or not.
    CGtkInput::OnPopupClosed(m_pBasis, [this] {
        // The focus moves only after the current event is done, so the closing list can't take it
        // back. The canvas is tested when the call runs, not when it is queued, because the board
        // may have been taken away in between.
        CallAfter([this] {
            if (m_pCanvas)
                m_pCanvas->SetFocus();
        });
    });
    // The width is fixed and -1 leaves the height to the control. With wxTE_PROCESS_ENTER the
    // Enter key arrives as an event of the field, so a search can start without the button.
    add(new wxTextCtrl(m_pDlgBar, cmd::IDC_CODE_EDIT, wxEmptyString, wxDefaultPosition,
                       wxSize(60, -1), wxTE_PROCESS_ENTER), 8);
    add(new wxButton(m_pDlgBar, cmd::IDC_CODE_SEARCH, U("ｺｰﾄﾞ検索"), wxDefaultPosition,
                     wxDefaultSize, wxBU_EXACTFIT), 2);
    add(new wxTextCtrl(m_pDlgBar, cmd::IDC_NAME_EDIT, wxEmptyString, wxDefaultPosition,
                       wxSize(100, -1), wxTE_PROCESS_ENTER), 8);
    add(new wxButton(m_pDlgBar, cmd::IDC_NAME_SEARCH, U("銘柄名検索"), wxDefaultPosition,
                     wxDefaultSize, wxBU_EXACTFIT), 2);
    add(new wxCheckBox(m_pDlgBar, cmd::IDC_ADD_PASTE, U("追加貼付")), 8);
    // One height for the fields and buttons, so that the bar reads as one row.
    int nHeight = 0;
    // The first pass takes the tallest best height of all children, the second gives it to the
    // fields and buttons as a minimum. With best heights of 17, 34 and 30, for example, the bar
    // uses 34. Labels and check boxes keep their own height and are centred by the sizer. Both
    // passes must come before SetSizerAndFit, which reads these minimum sizes.
    for (wxWindow* pChild : m_pDlgBar->GetChildren())
        nHeight = std::max(nHeight, pChild->GetBestSize().GetHeight());
    for (wxWindow* pChild : m_pDlgBar->GetChildren()) {
        if (dynamic_cast<wxStaticText*>(pChild) || dynamic_cast<wxCheckBox*>(pChild))
            continue;
        pChild->SetMinSize(wxSize(pChild->GetBestSize().GetWidth(), nHeight));
    }
    pSizer->AddSpacer(6);
    auto* pBar = new wxBoxSizer(wxVERTICAL);
    pBar->Add(pSizer, 0, wxTOP | wxBOTTOM, 2);
    m_pDlgBar->SetSizerAndFit(pBar);

    auto* pMain = new wxBoxSizer(wxVERTICAL);
    // Proportion 0 keeps the bar at its own height; the canvas joins this sizer with proportion 1
    // and takes what remains.
    pMain->Add(m_pDlgBar, 0, wxEXPAND);
    SetSizer(pMain);
}

// Widths come from text measured in the bar's own font, so the panes fit at any font size. Pane 0
// has width -1 and takes the space the other two leave.
void CMainFrame::CreateMainStatusBar()
{
    wxStatusBar* pStatus = CreateStatusBar(3);
    wxClientDC dc(pStatus);
    dc.SetFont(pStatus->GetFont());
    m_nTitleSampleWidth = dc.GetTextExtent(kTitleSample).GetWidth();
    const int widths[3] = {-1, m_nTitleSampleWidth, dc.GetTextExtent(kPageSample).GetWidth() + 8};
    pStatus->SetStatusWidths(3, widths);
    const int styles[3] = {wxSB_FLAT, wxSB_SUNKEN, wxSB_SUNKEN};
    pStatus->SetStatusStyles(3, styles);
}

void CMainFrame::SetStatusText(int nPane, const std::string& strText)
{
    wxStatusBar* pStatus = GetStatusBar();
    const wxString text = wxString::FromUTF8(strText);
    // Only pane 1 changes its width, and it does so before the text is set, so the text is drawn
    // into a pane that already has room.
    if (nPane == 1)
        FitTitlePane(text);
    pStatus->SetStatusText(text, nPane);
    // Repaints at once, so a message shows even when the caller goes on working without returning
    // to the event loop.
    pStatus->Update();
}

// Works in two steps: a first guess from the text's width, then a correction from the field the
// bar really made. For a sample of 160 and a text of 200 the guess is 200; if the field comes out
// at 196 with a border of 2, the need is 204, so the pane grows by 8 to 208. Each call starts
// again from the sample, so a shorter text lets the pane shrink back.
void CMainFrame::FitTitlePane(const wxString& text)
{
    wxStatusBar* pStatus = GetStatusBar();
    wxClientDC dc(pStatus);
    dc.SetFont(pStatus->GetFont());
    const int nText = dc.GetTextExtent(text).GetWidth();
    int widths[3] = {-1, std::max(m_nTitleSampleWidth, nText), pStatus->GetStatusWidth(2)};
    pStatus->SetStatusWidths(3, widths);
    // The bar draws a pane's text inside the pane's field, a margin in from either side: the
    // pane takes the room the field loses to its frame and the margins, or cuts the text short.
    wxRect field;
    // Without a field to measure, the first guess stands.
    if (!pStatus->GetFieldRect(1, field))
        return;
    const int nNeed = nText + 2 * pStatus->GetBorderX();
    if (field.GetWidth() < nNeed) {
        widths[1] += nNeed - field.GetWidth();
        pStatus->SetStatusWidths(3, widths);
    }
}

std::string CMainFrame::GetStatusTextUtf8(int nPane) const
{
    return GetStatusBar()->GetStatusText(nPane).utf8_string();
}

int CMainFrame::GetChangeBasis() const
{
    // The index in the list, or wxNOT_FOUND (-1) while nothing is selected. The list is created
    // empty, so it must be filled before an index means anything.
    return m_pBasis->GetSelection();
}

// Detach takes the former canvas out of the layout without destroying it; the frame doesn't manage
// its lifetime here. The pointer is kept and used later for the focus, so pass null before a
// canvas is destroyed. Null leaves the board's area empty at the same size.
void CMainFrame::SetBordCanvas(wxWindow* pCanvas)
{
    wxSizer* pMain = GetSizer();
    if (m_pCanvas)
        pMain->Detach(m_pCanvas);
    m_pCanvas = pCanvas;
    if (pCanvas)
        pMain->Add(pCanvas, 1, wxEXPAND);
    FitToBoard();
}

void CMainFrame::FitToBoard()
{
    const int nBarHeight = m_pDlgBar->GetBestSize().GetHeight();
    m_pDlgBar->SetMinSize(wxSize(-1, nBarHeight));
    // The client area excludes toolbar and status bar but includes the dialog bar, whose height is
    // therefore added. A bar of 38 above a board of 363 gives 401.
    SetClientSize(CBordLayout::kClientWidth, nBarHeight + CBordLayout::kClientHeight);
    // Setting a size the frame already has may send no size event, so a newly added canvas is laid
    // out explicitly.
    Layout();
    if (CZembraxApp* pApp = GetZembraxApp()) {
        // The measured heights are published for other parts of the program; they are refreshed on
        // every fit.
        pApp->m_nBarHeight = nBarHeight;
        pApp->m_nStatusHeight = GetStatusBar()->GetSize().GetHeight();
    }
}

// A pure calculation, free of the screen and the store. Without bit 0 the frame is centred. With
// it, each axis is taken on its own, and -1 means centre that axis. A stored value is capped two
// caption heights before the virtual screen's far edge, so that a piece stays within reach: a
// stored x of 3000 on a width of 1920 with a caption of 30 becomes 1860.
wxPoint CMainFrame::InitialPosition(const SPlacement& place)
{
    const wxRect& work = place.rcWork;
    const int nCentreX = (work.GetWidth() - place.szFrame.GetWidth()) / 2;
    const int nCentreY = (work.GetHeight() - place.szFrame.GetHeight()) / 2;
    int x = nCentreX;
    int y = nCentreY;
    if (place.nOpt & 1) {
        x = place.nStoredX == -1 ? nCentreX
                                 : std::min(place.nStoredX, place.szVirtual.GetWidth() - 2 * place.nCaption);
        y = place.nStoredY == -1 ? nCentreY
                                 : std::min(place.nStoredY, place.szVirtual.GetHeight() - 2 * place.nCaption);
    }
    // GetRight and GetBottom name the last pixel inside, hence the + 1. A corner before both far
    // edges is pulled to the work area's left and top, so x = -40 becomes 0 when the area starts
    // at 0. A corner past either edge, as on a second screen to the right, is left alone.
    if (x < work.GetRight() + 1 && y < work.GetBottom() + 1) {
        x = std::max(x, work.GetLeft());
        y = std::max(y, work.GetTop());
    }
    return {x, y};
}

void CMainFrame::PlaceAtStart()
{
    SPlacement place;
    const CZembraxAppCore* pCore = GetAppCore();
    // When the option is off or there are no settings yet, the store isn't read and the defaults
    // of SPlacement lead to the centre.
    if (pCore && (pCore->m_settings.m_nWPosOpt & 1)) {
        const CProfileStore store;
        place.nOpt = pCore->m_settings.m_nWPosOpt;
        place.nStoredX = store.GetInt("WPos", "Bx", -1);
        place.nStoredY = store.GetInt("WPos", "By", -1);
    }
    place.rcWork = CScreenMetrics::WorkArea();
    place.szVirtual = CScreenMetrics::VirtualScreen().GetSize();
    place.nCaption = CScreenMetrics::CaptionHeight(this);
    place.szFrame = GetSize();
    const wxPoint pt = InitialPosition(place);
    Move(pt);
    // Gives SavePosition a valid rectangle even if the frame is never moved.
    m_rcNormal = wxRect(pt, GetSize());
}

void CMainFrame::OnMove(wxMoveEvent& event)
{
    // The rectangle of a maximized or minimized frame is no place to reopen at, so the last normal
    // one is kept.
    if (!IsMaximized() && !IsIconized())
        m_rcNormal = GetRect();
    event.Skip();
}

void CMainFrame::SavePosition()
{
    const CZembraxAppCore* pCore = GetAppCore();
    if (!pCore || !CWindowPos::ShouldSavePos(pCore->m_settings.m_nWPosOpt, 1, wxGetKeyState(WXK_SHIFT)))
        return;
    // For a maximized or minimized frame the remembered corner is stored; otherwise the current
    // one, held at 0 or above. On the next start a stored -1 would be read as absent and centre
    // the frame.
    wxPoint pt = m_rcNormal.GetTopLeft();
    if (!IsMaximized() && !IsIconized()) {
        pt = GetPosition();
        pt.x = std::max(pt.x, 0);
        pt.y = std::max(pt.y, 0);
    }
    CProfileStore store;
    store.WriteInt("WPos", "Bx", pt.x);
    store.WriteInt("WPos", "By", pt.y);
}

// Runs through the reasons to stay open, and a veto ends the handler at once. The position is
// saved only when none applies, so a refused close writes nothing. When the event can't be vetoed,
// the first two questions are skipped.
void CMainFrame::OnClose(wxCloseEvent& event)
{
    // A long task (the data collection) may ask to be cancelled first.
    const CZembraxAppCore* pCore = GetAppCore();
    if (event.CanVeto() && pCore && pCore->m_fnMayCloseMainWindow && !pCore->m_fnMayCloseMainWindow()) {
        event.Veto();
        return;
    }
    CChartSlots* pCharts = ChartSlots();
    // Chart scripts are stopped and their workers joined before the program goes: the close
    // comes again as each run ends, after the box that tells how it ended.
    if (event.CanVeto() && pCharts && pCharts->StopScriptRuns([pFrame = wxWeakRef<CMainFrame>(this)] {
            if (pFrame)
                pFrame->Close();
        })) {
        event.Veto();
        return;
    }
    // Chart windows are windows of their own: they go first, each asking about its drawings.
    if (pCharts && !CChartFrame2::CloseAll(*pCharts, event.CanVeto())) {
        event.Veto();
        return;
    }
    SavePosition();
    // Lets the document framework's own close handling go on; without it the window would stay
    // open.
    event.Skip();
}

// Goes from the current document to its view and that view's slots. Any missing link gives null,
// which OnClose takes as having no charts to close.
CChartSlots* CMainFrame::ChartSlots() const
{
    auto* pDoc = GetDocumentManager() ? dynamic_cast<CZembraxDoc*>(GetDocumentManager()->GetCurrentDocument()) : nullptr;
    CZembraxView* pView = pDoc ? pDoc->GetBordView() : nullptr;
    return pView ? &pView->ChartSlots() : nullptr;
}

bool CMainFrame::OpenHelp(bool bWorkArea)
{
    // The help book is made on first use and then kept, so the help folder is looked up once per
    // frame. Before the core exists, the program's own folder stands in for the application
    // directory.
    if (!m_pHelp) {
        const CZembraxAppCore* pCore = GetAppCore();
        m_pHelp = std::make_unique<CHelpBook>(CHelpBook::FindHelpDir(pCore ? pCore->m_strAppDir : ProgramFolder()));
    }
    return m_pHelp->Open(bWorkArea);
}

