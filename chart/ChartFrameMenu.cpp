// The chart window's menu, its toolbar and the document's commands: the menu items and the
// toolbar buttons of one command share its id, so one update rule shows both. Commands reach
// the frame from its menu bar, its toolbar, the views' keys and the views' context menus.
#include "chart/ChartFrame2.h"

#include "app/ZembraxDoc.h"
#include "app/model/ZembraxAppCore.h"
#include "board/DlgRegist.h"
#include "board/ZembraxView.h"
#include "chart/ChartToolArt.h"
#include "chart/MyDialogBar.h"
#include "chart/ChartView2.h"
#include "chart/model/ChartDocCommands.h"
#include "chart/model/ChartDocData.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "res/ChartCommandIds.h"
#include "platform/ui/FileChooser.h"

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

using namespace cmd;

namespace {

// The literals here are UTF-8, so they go through FromUTF8; wxString's plain char constructor
// would read the Japanese text in the current locale's encoding.
wxString U(const char* text) { return wxString::FromUTF8(text); }


// One menu line for MakeMenu. Since bCheck defaults to false, a plain command is written as just
// id and text, and {0, ""} is a separator whose text is not read.
struct SItem {
    int nId;             // 0: a separator
    const char* pszText;
    bool bCheck = false;
};

// Declared ahead because MakeMenu needs it, while its body has to follow the kTips table it
// searches.
wxString LongTip(int nId);

// Each item's status-bar prompt is its command's.
wxMenu* MakeMenu(std::initializer_list<SItem> items)
{
    // The caller gets a raw pointer and must hand it to a menu bar, a parent menu or a toolbar
    // button, which then owns and deletes it.
    auto* pMenu = new wxMenu;
    for (const SItem& item : items) {
        if (item.nId == 0)
            pMenu->AppendSeparator();
        else if (item.bCheck)
            pMenu->AppendCheckItem(item.nId, U(item.pszText), LongTip(item.nId));
        else
            pMenu->Append(item.nId, U(item.pszText), LongTip(item.nId));
    }
    return pMenu;
}

// The toolbar, left to right; 0 is a separator.
constexpr int kTools[] = {
    ID_RESCALE, ID_AUTO_SCALE, ID_SCALE_UP, ID_SCALE_DOWN, 0, ID_PERIOD_CYCLE, 0,
    ID_SHOW_CANDLES, ID_SHOW_CLOSE_LINE, ID_SHOW_AVERAGES, ID_SHOW_BOLLINGER, ID_SHOW_PIVOT, ID_SHOW_ICHIMOKU, 0,
    ID_SHOW_VOLUME, ID_SHOW_VOLUME_AVERAGES, ID_VOLUME_CYCLE, 0,
    ID_SCRIPT_ON, ID_SCRIPT_WIZARD, ID_SCRIPT_FILE, 0, ID_DRAW_CYCLE, 0, ID_SHOW_CROSS, ID_SHOW_TOOLTIP, 0,
    ID_CHART_PREV, ID_CHART_SLIDE_SHOW, ID_CHART_NEXT, 0, ID_EXPORT_SERIES, wxID_PREVIEW,
};

// The buttons that show a switch as pressed.
constexpr int kCheckTools[] = {
    ID_AUTO_SCALE, ID_SHOW_CANDLES, ID_SHOW_CLOSE_LINE, ID_SHOW_AVERAGES, ID_SHOW_BOLLINGER, ID_SHOW_PIVOT,
    ID_SHOW_ICHIMOKU, ID_SHOW_VOLUME, ID_SHOW_VOLUME_AVERAGES, ID_SCRIPT_ON, ID_SHOW_CROSS, ID_SHOW_TOOLTIP,
};

// The commands whose menu items carry a check mark.
constexpr int kSwitches[] = {
    ID_CHART_DAY, ID_CHART_WEEK, ID_CHART_MONTH, ID_VOLUME_SHARES, ID_VOLUME_VALUE, ID_SPLIT_ADJUST, ID_AUTO_SCALE,
    ID_SHOW_CANDLES, ID_SHOW_CLOSE_LINE, ID_SHOW_AVERAGES, ID_SHOW_BOLLINGER, ID_SHOW_PIVOT,
    ID_SHOW_ICHIMOKU, ID_SHOW_VOLUME, ID_SHOW_VOLUME_AVERAGES, ID_SCRIPT_ON, ID_SHOW_CROSS, ID_SHOW_TOOLTIP,
};

// The status-bar prompts and tooltips of the buttons.
struct STip {
    int nId;
    const char* pszTip;
};
// One string holds both texts, split at its first line break. ID_SCALE_UP has a break, so its
// tooltip is the short second part. ID_AUTO_SCALE has none, so the whole string serves as both
// tooltip and prompt.
constexpr STip kTips[] = {
    {ID_RESCALE, "マウスドラッグ等によって拡大・移動した株価スケールを元に戻します。\n株価スケールの初期化"},
    {ID_AUTO_SCALE, "オートスケール"},
    {ID_SCALE_UP, "株価軸を補助目盛1つ分上に移動します\n株価軸上移動"},
    {ID_SCALE_DOWN, "株価軸を1補助目盛1つ分下に移動します\n株価軸下移動"},
    {ID_PERIOD_CYCLE, "日足・週足・月足の切り替え"},
    {ID_SHOW_CANDLES, "ロウソク足"}, {ID_SHOW_CLOSE_LINE, "折れ線"}, {ID_SHOW_AVERAGES, "移動平均"},
    {ID_SHOW_BOLLINGER, "ボリンジャーバンド"}, {ID_SHOW_PIVOT, "ピポット"}, {ID_SHOW_ICHIMOKU, "一目均衡表"},
    {ID_SHOW_VOLUME, "出来高棒"}, {ID_SHOW_VOLUME_AVERAGES, "出来高移動平均"},
    {ID_VOLUME_CYCLE, "出来高の単位の切り替え"},
    {ID_SCRIPT_ON, "スクリプト表示[on/off]"}, {ID_SCRIPT_WIZARD, "ウィザード"},
    {ID_SCRIPT_FILE, "Zembrax用のVBScriptファイル(*.zbc))を指定し、実行します\nVBSファイルの指定"},
    {ID_DRAW_CYCLE, "作画モードの切り替え"}, {ID_SHOW_CROSS, "十字カーソル表示"}, {ID_SHOW_TOOLTIP, "ツールチップ表示"},
    {ID_CHART_PREV, "前のチャートを表示。BSキーでも同じ動作をします。\n前チャート"},
    {ID_CHART_SLIDE_SHOW, "スライドショー"}, {ID_CHART_NEXT, "次のチャート"},
    {ID_EXPORT_SERIES, "時系列データ出力"}, {wxID_PREVIEW, "印刷"},
    {ID_VOLUME_VALUE, "出来高を金額ベース(単位:千円)でグラフ化します\n出来高[金額(千円）]"},
    {ID_VOLUME_SHARES, "出来高を株数でグラフ化します\n出来高（株数）"},
    {ID_SCRIPT_DEBUG, "デバッグモードでスクリプトを実行します"},
};

// A linear search that gives the first match. An id without an entry gives an empty string rather
// than null, because ShortTip and LongTip build a std::string from the result.
const char* TipOf(int nId)
{
    for (const STip& tip : kTips)
        if (tip.nId == nId)
            return tip.pszTip;
    return "";
}

// The tooltip is the text after the line break, the status prompt the text before it.
wxString ShortTip(int nId)
{
    const std::string tip = TipOf(nId);
    // For "ab\ncd" the break is at 2 and substr(3) gives "cd". Without a break the whole text is
    // used.
    const size_t at = tip.find('\n');
    return wxString::FromUTF8(at == std::string::npos ? tip : tip.substr(at + 1));
}

wxString LongTip(int nId)
{
    const std::string tip = TipOf(nId);
    // Without a break find returns npos, which substr takes as "up to the end", so the whole text
    // comes back and no separate test is needed.
    return wxString::FromUTF8(tip.substr(0, tip.find('\n')));
}

// The end pointer is one past the last element, as std::end gives it, and is also what find
// returns when the id is not in the array.
bool Contains(const int* pFirst, const int* pLast, int nId)
{
    return std::find(pFirst, pLast, nId) != pLast;
}

} // namespace

namespace {

// These commands are bound in different places: the preview in BindViewCommands, the export in
// BindDocCommands and the close in BindMenuCommands.
wxMenu* MakeFileMenu()
{
    return MakeMenu({{wxID_PREVIEW, "印刷(&P)"}, {ID_EXPORT_SERIES, "時系列データ出力(&C)"}, {0, ""},
                     {wxID_CLOSE, "チャートを閉じる(&X)"}});
}

// Each check item here also stands in kSwitches, which is what lets OnUpdateDocCommand set its
// mark. A new check item for a document command needs an entry in both places.
wxMenu* MakeEditMenu()
{
    return MakeMenu({{ID_CHART_DAY, "日足チャート(&D)", true}, {ID_CHART_WEEK, "週足チャート(&W)", true},
                     {ID_CHART_MONTH, "月足チャート(&M)", true}, {0, ""},
                     {ID_SHOW_CANDLES, "ロウソク足(&R)", true}, {ID_SHOW_CLOSE_LINE, "折れ線(&L)", true},
                     {ID_SHOW_AVERAGES, "移動平均(&A)", true}, {ID_SHOW_BOLLINGER, "ボリンジャーバンド(&B)", true},
                     {ID_SHOW_PIVOT, "ピポット(&P)", true}, {0, ""},
                     {ID_SHOW_ICHIMOKU, "一目均衡表(&1)", true}, {ID_SHOW_VOLUME, "出来高棒(&V)", true},
                     {ID_SHOW_VOLUME_AVERAGES, "出来高移動平均(&O)", true}, {0, ""},
                     {ID_VOLUME_SHARES, "出来高[株数](&N)", true},
                     {ID_VOLUME_VALUE, "出来高[円(終値x株数)](&K)", true}, {0, ""},
                     {ID_SPLIT_ADJUST, "分割調整(&J)", true}});
}

wxMenu* MakeViewMenu()
{
    auto* pBars = MakeMenu({{CChartFrame2::ID_TOOLBAR1, "ﾂｰﾙﾊﾞｰ1(&1)", true},
                            {CChartFrame2::ID_TOOLBAR2, "ﾂｰﾙﾊﾞｰ2(&2)", true},
                            {CChartFrame2::ID_STATUSBAR, "ｽﾃｰﾀｽﾊﾞｰ(&S)", true}});
    // The separator at the end of the list divides these items from the bars submenu appended
    // next.
    auto* pView = MakeMenu({{ID_CHART_PREV, "前のチャート(&B)"}, {ID_CHART_NEXT, "次のチャート(&N)"},
                            {ID_CHART_SLIDE_SHOW, "スライドショー(&S)"}, {0, ""}, {ID_SCALE_UP, "up(&U)"},
                            {ID_SCALE_DOWN, "down(&D)"}, {0, ""}});
    // SItem has no room for a submenu, so from here the menu is built by hand. pView takes over
    // pBars.
    pView->AppendSubMenu(pBars, U("ﾂｰﾙ･ｽﾃｰﾀｽﾊﾞｰの非・表示(&T)"));
    pView->AppendCheckItem(ID_SHOW_CROSS, U("十字カーソル表示"));
    pView->AppendCheckItem(ID_SHOW_TOOLTIP, U("ツールチップ表示"));
    pView->AppendSeparator();
    pView->AppendCheckItem(ID_AUTO_SCALE, U("オートスケール(&A)"));
    pView->AppendSeparator();
    pView->Append(ID_RESCALE, U("再描画(&R)"));
    return pView;
}

wxMenu* MakeScriptMenu()
{
    return MakeMenu({{ID_SCRIPT_ON, "表示[on/off](&A)", true}, {ID_SCRIPT_FILE, "ファイルを指定して実行(&F)"},
                     {ID_SCRIPT_WIZARD, "ウィザード(&W)"}, {ID_SCRIPT_DEBUG, "デバッグモード(&D)", true}});
}

wxMenu* MakeDrawMenu()
{
    return MakeMenu({{ID_DRAW_LINE, "作画モード ON 直線(&L)", true}, {ID_DRAW_TEXT, "作画モード ON テキスト(&T)", true},
                     {ID_DRAW_OFF, "作画モード Off(&D)", true}, {0, ""},
                     {ID_DRAW_LINE_BOLD, "太い直線(&B)", true}, {ID_DRAW_LINE_COLOUR, "直線の色設定(&C)"},
                     {0, ""}, {ID_DRAW_DELETE_ALL, "全削除(&A)"}, {ID_DRAW_DELETE_LINES, "線全削除(&1)"},
                     {ID_DRAW_DELETE_TEXTS, "テキスト全削除(&2)"}, {0, ""}, {ID_SAVE_DRAWINGS, "保存(&S)"}});
}

// The menu bar, left to right.
struct SBarMenu {
    // A maker function rather than a menu, because every window needs menus of its own: a wxMenu
    // can belong to only one menu bar.
    wxMenu* (*make)();
    const char* pszTitle;
};
// MakeMenuPiece uses the number of menus already in the bar as its index here, so the order of
// this table is also the order of making.
constexpr SBarMenu kBarMenus[] = {
    {MakeFileMenu, "ﾌｧｲﾙ(&F)"}, {MakeEditMenu, "編集(&E)"}, {MakeViewMenu, "表示(&V)"},
    {MakeScriptMenu, "スクリプト(&S)"}, {MakeDrawMenu, "作画(&D)"},
};

// The toolbar buttons made in one piece of a window made in parts.
constexpr size_t kToolsAPiece = 7;

} // namespace

// The menu bar itself records the progress: with 0 menus the call adds the first entry of
// kBarMenus, with 4 the fifth, and then it binds the commands and returns true. It must not be
// called again after that, since the count would then index past the table.
bool CChartFrame2::MakeMenuPiece()
{
    if (!GetMenuBar())
        SetMenuBar(new wxMenuBar);
    wxMenuBar* pBar = GetMenuBar();
    const SBarMenu& menu = kBarMenus[pBar->GetMenuCount()];
    pBar->Append(menu.make(), U(menu.pszTitle));
    if (pBar->GetMenuCount() < std::size(kBarMenus))
        return false;
    // Done only with the last menu, so that the handlers are bound once and not once per piece.
    BindMenuCommands();
    return true;
}

void CChartFrame2::BindMenuCommands()
{
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_CLOSE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // ShowBars sets all three bars at once, in the order status bar, toolbar, dialog bar. Each
        // of these three handlers inverts its own bar and passes the current state of the other
        // two.
        ShowBars(GetStatusBar()->IsShown(), !GetToolBar()->IsShown(), m_wndDlgBar->IsShown());
    }, ID_TOOLBAR1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        ShowBars(GetStatusBar()->IsShown(), GetToolBar()->IsShown(), !m_wndDlgBar->IsShown());
    }, ID_TOOLBAR2);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        ShowBars(!GetStatusBar()->IsShown(), GetToolBar()->IsShown(), m_wndDlgBar->IsShown());
    }, ID_STATUSBAR);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(GetToolBar() && GetToolBar()->IsShown()); }, ID_TOOLBAR1);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(m_wndDlgBar->IsShown()); }, ID_TOOLBAR2);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(GetStatusBar()->IsShown()); }, ID_STATUSBAR);
    BindDocCommands();
}

// Works like MakeMenuPiece, with the toolbar's tool count as the record of progress. kTools has 33
// entries, so at 7 a piece the count goes 7, 14, 21, 28, 33 and the fifth call finishes the bar.
bool CChartFrame2::MakeToolBarPiece()
{
    // CreateToolBar also makes the bar the frame's own, so the next call finds it through
    // GetToolBar.
    wxToolBar* pTools = GetToolBar() ? GetToolBar() : CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL);
    const size_t first = pTools->GetToolsCount();
    for (size_t n = first; n < std::min(first + kToolsAPiece, std::size(kTools)); ++n) {
        const int nId = kTools[n];
        if (nId == 0) {
            // A separator counts as a tool in GetToolsCount. This keeps the count equal to the
            // index of the next entry in kTools.
            pTools->AddSeparator();
            continue;
        }
        const bool bDropDown = nId == ID_PERIOD_CYCLE || nId == ID_DRAW_CYCLE || nId == ID_VOLUME_CYCLE;
        // The kind decides what CheckButton can do later: only wxITEM_CHECK buttons can be
        // toggled, so a button that is to show a switch as pressed must be in kCheckTools.
        const wxItemKind kind = bDropDown ? wxITEM_DROPDOWN
                                          : Contains(std::begin(kCheckTools), std::end(kCheckTools), nId) ? wxITEM_CHECK
                                                                                                           : wxITEM_NORMAL;
        pTools->AddTool(nId, wxEmptyString, CChartToolArt::Picture(nId), wxNullBitmap, kind, ShortTip(nId), LongTip(nId));
    }
    if (pTools->GetToolsCount() < std::size(kTools))
        return false;
    // The drop-down menus wait for the last piece because SetDropdownMenu needs its button to be
    // in the bar already. The toolbar takes over the menus, and their items carry the same ids as
    // the menu bar's, so the same handlers and update rules serve them.
    pTools->SetDropdownMenu(ID_PERIOD_CYCLE, MakeMenu({{ID_CHART_DAY, "日足チャート", true},
                                                       {ID_CHART_WEEK, "週足チャート", true},
                                                       {ID_CHART_MONTH, "月足チャート", true}}));
    pTools->SetDropdownMenu(ID_DRAW_CYCLE, MakeMenu({{ID_DRAW_LINE, "作画モード On 直線", true},
                                                     {ID_DRAW_TEXT, "作画モード On テキスト", true},
                                                     {ID_DRAW_OFF, "作画モード Off", true}}));
    pTools->SetDropdownMenu(ID_VOLUME_CYCLE, MakeMenu({{ID_VOLUME_SHARES, "出来高[株数]", true},
                                                       {ID_VOLUME_VALUE, "出来高[円(終値x株数)]", true}}));
    // Tools added to a wxToolBar appear only after Realize, so it comes once, after the last one.
    pTools->Realize();
    return true;
}

// ---- buttons

void CChartFrame2::CheckButton(int nId, bool bPressed)
{
    // A missing toolbar, an id without a button and a button that cannot be toggled are all passed
    // over, so callers need not know which commands have a button.
    if (wxToolBar* pTools = GetToolBar(); pTools && pTools->FindById(nId) && pTools->FindById(nId)->CanBeToggled())
        pTools->ToggleTool(nId, bPressed);
}

void CChartFrame2::EnableButton(int nId, bool bEnable)
{
    if (wxToolBar* pTools = GetToolBar(); pTools && pTools->FindById(nId)) {
        pTools->EnableTool(nId, bEnable);
        // A disabled button is shown pressed and an enabled one released. On a button that is no
        // check button only the enabling takes effect, since CheckButton skips it.
        CheckButton(nId, !bEnable);
    }
}

void CChartFrame2::SetChoiceButton(int command, bool active)
{
    // The choice in force is disabled and so cannot be picked again: active = true becomes
    // EnableButton(id, false), which also presses the button if it can be toggled.
    EnableButton(Command(command), !active);
}

void CChartFrame2::SetButtonIcon(int command, int icon)
{
    wxToolBar* pTools = GetToolBar();
    // The caller's command number is turned into a window id by Command, for the lookup and for
    // the change alike. Without a toolbar or such a button nothing happens.
    if (pTools && pTools->FindById(Command(command)))
        pTools->SetToolNormalBitmap(Command(command), CChartToolArt::IconPicture(icon));
}

// ---- the document's commands

void CChartFrame2::BindDocCommands()
{
    // Tries each of the 298 ids from Command(32803) to Command(33100) and binds those that
    // CChartDocCommands handles. A command added to that class within this range is therefore
    // picked up here without a change.
    for (int nId = Command(32803); nId <= Command(33100); ++nId) {
        if (!CChartDocCommands::Handles(nId))
            continue;
        // Toolbar clicks arrive as wxEVT_MENU too, so this one binding serves both the menu item
        // and the button.
        Bind(wxEVT_MENU, &CChartFrame2::OnDocCommand, this, nId);
        Bind(wxEVT_UPDATE_UI, &CChartFrame2::OnUpdateDocCommand, this, nId);
    }
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnExportSeries(); }, ID_EXPORT_SERIES);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { AllCharts(CChartDocData::ACTION_PREV); }, ID_ALL_CHARTS_PREV);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { AllCharts(CChartDocData::ACTION_NEXT); }, ID_ALL_CHARTS_NEXT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCopyToBord(false); }, ID_COPY_LIST_REPLACE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCopyToBord(true); }, ID_COPY_LIST_APPEND);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnGroupDelUpdate(); }, ID_GROUP_DEL_UPDATE);
    // The lambda captures g by value, so each command keeps its own group number. kRegistToGroup
    // must have an id for each of the kGroupCount groups.
    for (int g = 0; g < CChartDocData::kGroupCount; ++g)
        Bind(wxEVT_MENU, [this, g](wxCommandEvent&) { OnRegistGroup(g); }, kRegistToGroup[g]);
}

// Runs for each command bound in BindDocCommands and works on *m_pDoc, so the window must be
// attached to a chart.
void CChartFrame2::OnUpdateDocCommand(wxUpdateUIEvent& event)
{
    const CChartDocCommands::SState state = CChartDocCommands(*m_pDoc).GetState(event.GetId());
    event.Enable(state.bEnabled);
    // Check is called only for ids in kSwitches, because wxWidgets does not allow a check mark on
    // a plain menu item.
    if (Contains(std::begin(kSwitches), std::end(kSwitches), event.GetId()))
        event.Check(state.bChecked);
}

void CChartFrame2::OnDocCommand(wxCommandEvent& event)
{
    const int nId = event.GetId();
    // With Shift held the chart-list steps move every open chart.
    if ((nId == ID_CHART_NEXT || nId == ID_CHART_PREV) && wxGetKeyState(WXK_SHIFT)) {
        // Returns before Run, so this chart's own step is not taken in addition to the one made
        // for all charts.
        AllCharts(nId == ID_CHART_NEXT ? CChartDocData::ACTION_NEXT : CChartDocData::ACTION_PREV);
        return;
    }
    CChartDocCommands commands(*m_pDoc);
    const bool bDone = commands.Run(nId);
    if (!bDone)
        return;
    // Higher prices can need longer labels, as when 9900 becomes 10000, so the label column is
    // tested after a move up. The views are updated here only if the labels no longer fit.
    if (nId == ID_SCALE_UP && !LabelsFit())
        UpdateViews(2);
    else if (nId == ID_LIST_REMOVE)
        AfterListRemoval();
}

bool CChartFrame2::LabelsFit() const
{
    // Only the first view is asked. Without a view the answer is true, so that no caller starts an
    // update for labels nobody sees.
    CChartView2* pView = GetView(0);
    return !pView || pView->LabelsFit();
}

void CChartFrame2::AfterListRemoval()
{
    // The removal changes both the list and the stock shown, so the stock selector and the title
    // are renewed together. OnDocCommand and OnGroupDelUpdate both end a successful removal here.
    FillCodeCombo(*m_pDoc);
    SetTitle(wxString::FromUTF8(m_pDoc->GetTitle()));
}

void CChartFrame2::AllCharts(int nCode)
{
    // A window that was given no slots does nothing here, not even for its own chart.
    if (m_pSlots)
        m_pSlots->UpdateAllCharts(nCode);
}

// ---- export

std::string CChartFrame2::ChooseExportPath(const std::string& strDefaultName)
{
    // When a chooser is set it replaces the dialog completely, and its path is returned as it is,
    // without the extension added below.
    if (m_fnChooseExportPath)
        return m_fnChooseExportPath(strDefaultName);
    const CZembraxAppCore* pCore = GetAppCore();
    // Without an application core the start folder is empty and the choice is left to the dialog.
    wxFileDialog dlg(this, zbui::FileChooserTitle(true), pCore ? wxString::FromUTF8(pCore->m_strExportDir) : wxString(),
                     wxString::FromUTF8(strDefaultName),
                     U("エクセルやﾒﾓ帳等のﾃｷｽﾄｴﾃﾞｨﾀ用 csv files (*.csv)|*.csv| IE等のブラウザ用 html files "
                       "(*.html;*.htm)|*.html;*.htm"),
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dlg.ShowModal() != wxID_OK)
        return {};
    std::string path = dlg.GetPath().utf8_string();
    // A name typed without an extension gets that of the chosen filter: "report" becomes
    // "report.html" with the second filter (index 1) and "report.csv" with the first. "report.txt"
    // stays as typed.
    if (std::filesystem::path(path).extension().empty())
        path += dlg.GetFilterIndex() == 1 ? ".html" : ".csv";
    return path;
}

void CChartFrame2::OnExportSeries()
{
    // A chart without quotes has nothing to write, so the user is not asked for a file name.
    if (m_pDoc->m_quotes.m_dqQuote.empty())
        return;
    CChartDocCommands commands(*m_pDoc);
    const std::string path = ChooseExportPath(commands.DefaultExportName());
    // An empty path means the user cancelled.
    if (!path.empty())
        commands.ExportSeries(path);
}

// ---- registration and the board

void CChartFrame2::OnRegistGroup(int nGroup)
{
    // The group names come from the application core, so without one there is nothing to register
    // into.
    CZembraxAppCore* pCore = GetAppCore();
    if (!pCore)
        return;
    CDlgRegist dlg(this);
    dlg.m_nMode = 1;
    dlg.m_strCode = m_pDoc->GetListCode(m_pDoc->m_nListIndex);
    dlg.m_strName = m_pDoc->GetListName(m_pDoc->m_nListIndex);
    // nGroup indexes the names directly. BindDocCommands passes only 0 to kGroupCount - 1.
    dlg.m_strGroupName = pCore->m_strGroupName[nGroup];
    // The dialog takes the number as text, counted from zero: the first group is "0".
    dlg.m_strGroupNo = zb::Sprintf("%d", nGroup);
    if (dlg.ShowModal() != wxID_OK)
        return;
    // Reached only after OK; a cancel leaves the status text and the group information as they
    // were.
    SetStatusText(0, dlg.m_strStatus);
    pCore->GetGroupInfo();
}

void CChartFrame2::OnGroupDelUpdate()
{
    CZembraxAppCore* pCore = GetAppCore();
    const int nGroup = m_pDoc->m_nRegistGroup;
    // m_nRegistGroup is used as an index below, so a value outside 0 to kGroupCount - 1 ends the
    // command here.
    if (!pCore || nGroup < 0 || nGroup >= CChartDocData::kGroupCount)
        return;
    // A removal must leave at least one stock in the chart's list. With two entries it is
    // possible; with one the dialog opens in mode 3 instead of 0 and the question about drawings
    // is skipped.
    const bool bCanRemove = m_pDoc->GetListCount() >= 2;
    // The removal takes the stock off the list: unsaved drawings are asked about first.
    if (bCanRemove && m_pDoc->QuerySaveDrawData() == IDCANCEL)
        return;
    CDlgRegist dlg(this);
    dlg.m_nMode = bCanRemove ? 0 : 3;
    dlg.m_strCode = m_pDoc->GetListCode(m_pDoc->m_nListIndex);
    dlg.m_strName = m_pDoc->GetListName(m_pDoc->m_nListIndex);
    dlg.m_strGroupName = pCore->m_strGroupName[nGroup];
    dlg.m_strGroupNo = zb::Sprintf("%d", nGroup);
    if (dlg.ShowModal() != wxID_OK)
        return;
    // Result 1 keeps the list: the registration data comes first, then the price scale, then the
    // views, so that the redraw sees both. Result 0 takes the stock off the list, and the selector
    // and title follow only if RemoveListEntry succeeds. With another result only the status text
    // and the group information are renewed.
    if (dlg.m_nResult == 1) {
        m_pDoc->SarchRegistData();
        m_pDoc->CalcPriceScale();
        UpdateViews(4);
    } else if (dlg.m_nResult == 0 && CChartDocCommands(*m_pDoc).RemoveListEntry()) {
        AfterListRemoval();
    }
    SetStatusText(0, dlg.m_strStatus);
    pCore->GetGroupInfo();
}

void CChartFrame2::OnCopyToBord(bool bAppend)
{
    // The cast gives null when there is no board document or it is of another type, and the
    // command then ends without copying.
    auto* pBoard = dynamic_cast<CZembraxDoc*>(m_pDoc->m_pBoardDoc);
    if (!pBoard || !CChartDocCommands(*m_pDoc).CopyToBord(*pBoard, bAppend))
        return;
    // Only after a successful copy does the board's first view turn to page 0. A board without
    // such a view still keeps the copied list.
    if (auto* pView = dynamic_cast<CZembraxView*>(pBoard->GetFirstView()))
        pView->SetPage(0);
}
