// Every dialog of the program, opened as a user opens it (the command of a menu, a toolbar
// button or a dialog's button), fits its texts in the Japanese user-interface font. The About
// box, which only the program's own application object opens, is checked with the start-up.
#include "app/DialogLayout.h"
#include "app/HelpBook.h"
#include "app/sheets/ProSheetAmbi2.h"
#include "board/InModal.h"
#include "board/BordWindow.h"
#include "board/DlgAddWarning.h"
#include "board/DlgCoInfo.h"
#include "chart/ChartFixture.h"
#include "chart/ChartFrame2.h"
#include "chart/DlgScriptRun.h"
#include "chart/ChartView2.h"
#include "chart/MyPreviewView2.h"
#include "chart/draw/ChartDrawCommands.h"
#include "collect/DLJShareFunc.h"
#include "collect/DlgInport0.h"
#include "collect/DaytimeDoc.h"
#include "collect/DaytimeFrame.h"
#include "collect/DaytimeHtmlView.h"
#include "collect/imports/DlgInport3.h"
#include "core/VornHttpSettings.h"
#include "db/hist/AddWarning.h"
#include "platform/ui/WxUserServices.h"
#include "res/ChartCommandIds.h"
#include "res/CommandIds.h"
#include "screen/DlgSarch.h"
#include "screen/DlgSearchBunkatu.h"
#include "script/wizard/DlgScriptWz.h"
#include "support/EnvScope.h"
#include "support/TempDir.h"
#include "tools/collectrun/MakerService.h"
#include "tools/fakeweb/FakeWebServer.h"
#include "trade/DlgHistory.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/bookctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/propdlg.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

using zbtest::CheckDialogOf;
using zbtest::CheckDialogsOf;
using zbtest::CheckTextsAfter;
using zbtest::Pump;

namespace {

void XDo(const std::string& strArgs)
{
    ASSERT_EQ(std::system(("xdotool " + strArgs).c_str()), 0) << strArgs;
}

void Command(wxWindow* pTarget, int nId)
{
    wxCommandEvent event(wxEVT_MENU, nId);
    event.SetEventObject(pTarget);
    pTarget->GetEventHandler()->ProcessEvent(event);
}

// Presses the button of a window that opens a dialog.
std::function<void()> Press(wxWindow& window, int nId)
{
    return [&window, nId] {
        wxWindow* pButton = window.FindWindow(nId);
        ASSERT_NE(pButton, nullptr) << nId;
        wxCommandEvent click(wxEVT_BUTTON, nId);
        click.SetEventObject(pButton);
        pButton->GetEventHandler()->ProcessEvent(click);
    };
}

class DialogLayoutTest : public ::testing::Test {
protected:
    DialogLayoutTest()
        : m_home(true), m_board(60, [this](CZembraxAppCore& core) { m_pHist = zbtest::TwoStocksHistory(core); })
    {
        // The broker tool's data folder, so that the exchange dialog opens without asking.
        std::filesystem::create_directory(m_home.File("ms"));
        CDLJShareFunc::SetMSPath(m_home.File("ms"), "6.1.0.0");
        m_board.ShowStocks();
        SetAddWarningAsk(&CDlgAddWarning::Ask);   // as the program's start installs it
    }
    ~DialogLayoutTest() override
    {
        SetAddWarningAsk({});
        m_board.m_pCore->m_pHistDB = nullptr;
    }

    // A main-window command, given as the menu gives it.
    std::function<void()> Main(int nId)
    {
        return [this, nId] { m_board.Command(nId); };
    }

    // The chart of the board's first stock, in a window of a laptop's size.
    CChartFrame2* OpenChart()
    {
        const int nSlot = m_board.m_pView->OpenChart(0, 0, "1000", false);
        EXPECT_GE(nSlot, 0);
        auto* pFrame = nSlot < 0 ? nullptr : dynamic_cast<CChartFrame2*>(m_board.m_pView->ChartSlots().GetDoc(nSlot)->m_pFrame);
        EXPECT_NE(pFrame, nullptr);
        if (pFrame) {
            pFrame->SetSize(0, 0, 800, 600);
            Pump(200);
        }
        return pFrame;
    }

    zbtest::CTempDir m_home;
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_board;
};

} // namespace

TEST_F(DialogLayoutTest, EveryDialogOfTheMainWindowFitsItsTexts)
{
    // The dialogs of a dialog's buttons, opened while it shows.
    const std::map<int, std::function<void(wxDialog&)>> inside = {
        {cmd::ID_SEARCH, [](wxDialog& dlg) { CheckDialogOf("騰落率の基準", Press(dlg, CDlgSarch::IDC_RATE_PAIR)); }},
        {cmd::ID_TRADE_HISTORY, [](wxDialog& dlg) { CheckDialogOf("売買履歴の編集", Press(dlg, CDlgHistory::ID_ADD)); }},
        // The tallest page, that of the daily chart's indicators.
        {cmd::ID_CHART_PARA,
         [](wxDialog& dlg) {
             static_cast<wxPropertySheetDialog&>(dlg).GetBookCtrl()->ChangeSelection(3);
             zbtest::CheckBodyFollowsResize(dlg);
         }},
        // The oldest day of the histories, found while the dialog shows.
        {cmd::ID_SPLIT_SEARCH,
         [](wxDialog& dlg) { CheckTextsAfter(dlg, "日付検索", Press(dlg, CDlgSearchBunkatu::IDC_SEARCH_OLDEST)); }},
        // A file whose second bar is for the day of its first asks before it overwrites.
        {cmd::ID_CSV_IMPORT,
         [this](wxDialog& dlg) {
             const std::string strCsv = m_home.File("twice.csv");
             std::ofstream(strCsv) << "2024/01/05,1000,100,110,95,105,100\n2024/01/05,1000,101,111,96,106,200\n";
             static_cast<CDlgInport3&>(dlg).m_fnChooseFiles = [strCsv](wxWindow*) {
                 return std::vector<std::string>{strCsv};
             };
             CheckDialogOf("データの上書き確認", Press(dlg, CDlgInport3::IDC_BPATH));
         }},
    };
    const struct {
        const char* pszName;
        int nCommand;
    } commands[] = {
        {"データ収集", cmd::ID_DATA_COLLECT},
        {"Yahoo時系列データ", cmd::ID_HISTORICAL},
        {"csvファイルのインポート", cmd::ID_CSV_IMPORT},
        {"MarketSpeed", cmd::ID_BROKER_EXCHANGE},
        {"銘柄リストの入出力", cmd::ID_LIST_EXCHANGE},
        {"登録銘柄", cmd::ID_GROUP_BORD},
        {"分割銘柄の検索", cmd::ID_SPLIT_SEARCH},
        {"ｽｸﾘｰﾆﾝｸﾞ", cmd::ID_SEARCH},
        {"ｽｸﾘｰﾆﾝｸﾞ[騰落率]", cmd::ID_SEARCH_RATE},
        {"ｽｸﾘｰﾆﾝｸﾞ[ﾃｸﾆｶﾙ]", cmd::ID_SEARCH_TECHNICAL},
        {"ｽｸﾘｰﾆﾝｸﾞ[ﾄﾚﾝﾄﾞ]", cmd::ID_SEARCH_TREND},
        {"ｽｸﾘｰﾆﾝｸﾞ[ｽｸﾘﾌﾟﾄ]", cmd::ID_SEARCH_SCRIPT},
        {"メモ検索", cmd::ID_SEARCH_MEMO},
        {"売買管理", cmd::ID_TRADE_HISTORY},
        {"収集チャートの保守", cmd::ID_COLLECT_CHARTS},
        {"データベースの再構成", cmd::ID_COMPACT_DATABASE},
        {"データの削除", cmd::ID_DELETE_DATA},
        {"データーの修正", cmd::ID_CORRECT_DATA},
        {"環境設定", cmd::ID_AMBI_PARA},
        {"環境設定2", cmd::ID_CHART_PARA},
    };
    for (const auto& c : commands) {
        const auto nested = inside.find(c.nCommand);
        CheckDialogOf(c.pszName, Main(c.nCommand), nested == inside.end() ? nullptr : nested->second);
    }

    // The entry editor of a group, for the selected stocks; a second time, for stocks the group
    // holds already, it asks about each.
    m_board.Command(cmd::ID_SELECT_ALL);
    CheckDialogsOf({{"登録銘柄の編集", {}, wxID_OK}}, Main(cmd::kSelAllAdd[1]));
    CheckDialogsOf({{"登録銘柄の編集", {}, wxID_OK}, {"登録済み銘柄の確認"}}, Main(cmd::kSelAllAdd[1]));

    // The settings of the headline window, opened from its menu.
    CDaytimeDoc::RegisterTemplate(&m_board.m_manager);
    m_board.Command(cmd::ID_HEADLINE_WINDOW);
    CDaytimeDoc* pDaytime = CDaytimeDoc::Find(&m_board.m_manager);
    ASSERT_NE(pDaytime, nullptr);
    auto* pHeadlines = dynamic_cast<CDaytimeHtmlView*>(pDaytime->GetFirstView());
    ASSERT_NE(pHeadlines, nullptr);
    CheckDialogOf("日中モードの設定", [pHeadlines] { Command(pHeadlines->Frame(), cmd::ID_DAYTIME_SETTINGS); });
    m_board.m_manager.CloseDocument(pDaytime, true);
    Pump(100);
}

TEST_F(DialogLayoutTest, EveryDialogOfTheChartWindowFitsItsTexts)
{
    CChartFrame2* pFrame = OpenChart();
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    const struct {
        const char* pszName;
        int nCommand;
    } commands[] = {
        {"領域設定の保存", cmd::ID_SAVE_AREA_SETTINGS},
        {"オートスライド", cmd::ID_CHART_SLIDE_SHOW},
        {"シミュレーション用スクリプトウィザード", cmd::ID_SCRIPT_WIZARD},
    };
    for (const auto& c : commands)
        CheckDialogOf(c.pszName, [&] { Command(pFrame, c.nCommand); },
                      c.nCommand != cmd::ID_SCRIPT_WIZARD ? std::function<void(wxDialog&)>() : [](wxDialog& dlg) {
                          zbtest::CheckBodyFollowsResize(dlg);
                          CheckDialogOf("テクニカル・シグナル設定", Press(dlg, CDlgScriptWz::IDC_SET2));
                      });

    // The compare chart of the context menu, on the bar the menu was opened over.
    pView->m_ptMenu = wxPoint(static_cast<int>(pView->Data().BarCenterX(60) - pView->m_nMenuScroll), 100);
    CheckDialogOf("比較チャート", [&] { Command(pFrame, cmd::ID_COMPARE_CHART); });

    // A text placed with the drawing tool: a click on the chart asks for it.
    Command(pFrame, cmd::Command(CChartDrawCommands::MODE_TEXT));
    CheckDialogOf("描画テキストの設定", [&] {
        const wxPoint client(pView->GetClientSize().x / 2, pView->GetClientSize().y / 3);
        const wxPoint at = pView->ClientToScreen(client);
        XDo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
        // A press counts where the chart's cross is: the move first reaches the chart.
        for (const auto tWait = std::chrono::steady_clock::now(); ((pView->Mouse().m_ptMouse.x != client.x || pView->Mouse().m_ptMouse.y != client.y)) && zbtest::WithinStateWait(tWait);)
            Pump(10);
        XDo("click 1");
    });
    // Saving the drawings tells that they were saved, in the program's own message box.
    {
        CWxUserServices services;
        IUserServices* pScripted = SetUserServices(&services);
        CheckDialogOf("描画の保存", [&] { Command(pView, cmd::ID_SAVE_DRAWINGS); });
        SetUserServices(pScripted);
    }
    Command(pFrame, cmd::Command(CChartDrawCommands::MODE_OFF));

    // A chart script's run window (while a long run goes on; its button ends the run), message
    // (modal) and output (modeless) windows, and the debugger that a run in the debugging mode
    // opens. The run window shows during every run, before or after the script's own window:
    // only the first step takes it.
    const std::string strScript = m_home.File("layout.zbc");
    pFrame->m_fnChooseScript = [&strScript](wxWindow*) { return strScript; };
    const struct {
        const char* pszName;
        const char* pszScript;
        bool bDebug;
    } scripts[] = {
        {"ｽｸﾘﾌﾟﾄ実行中", "Do\r\nLoop\r\n", false},
        {"ZBMsgBox", "ZBMsgBox \"message\"\r\n", false},
        {"ZBMsgBox2", "ZBMsgBox2 \"output\"\r\n", false},
        {"スクリプトデバッガ", "x = 1\r\n", true},
    };
    // The debugger shows from the run's start; its state line then tells the line it stopped
    // at, a text that needs more room than the one before: the room holds when the debugger is
    // laid out again (its user resizes it).
    const auto stopped = [](wxDialog& dlg) {
        for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
            for (wxWindow* pChild : dlg.GetChildren())
                if (dynamic_cast<wxStaticText*>(pChild) && pChild->GetLabel().EndsWith(wxString::FromUTF8("で停止中")))
                    return true;
            Pump(10);
        }
        return false;
    };
    const auto resized = [&stopped](wxDialog& dlg) {
        ASSERT_TRUE(stopped(dlg)) << "the debugger never stopped";
        CheckTextsAfter(dlg, "a resize", [&dlg] {
            int nSizes = 0;
            dlg.Bind(wxEVT_SIZE, [&nSizes](wxSizeEvent& e) {
                ++nSizes;
                e.Skip();
            });
            dlg.SetSize(dlg.GetSize() + wxSize(40, 20));
            for (const auto tWait = std::chrono::steady_clock::now(); nSizes == 0 && zbtest::WithinStateWait(tWait);)
                Pump(10);
            EXPECT_GT(nSizes, 0) << "the debugger was not resized";
        });
    };
    for (const auto& script : scripts) {
        std::ofstream(strScript, std::ios::binary) << script.pszScript;
        if (script.bDebug)
            Command(pFrame, cmd::ID_SCRIPT_DEBUG);
        const bool bRunWindow = &script == &scripts[0];
        CheckDialogsOf({{script.pszName,
                         script.bDebug ? std::function<void(wxDialog&)>(resized) : std::function<void(wxDialog&)>(),
                         wxID_CANCEL,
                         [bRunWindow](wxDialog& dlg) { return (dynamic_cast<CDlgScriptRun*>(&dlg) != nullptr) == bRunWindow; }}},
                       [&] { Command(pFrame, cmd::ID_SCRIPT_FILE); });
        if (script.bDebug)
            Command(pFrame, cmd::ID_SCRIPT_DEBUG);
    }

    // The page setup of the print preview's button; the preview then opens anew, and is closed.
    const auto preview = [] {
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (auto* p = dynamic_cast<CMyPreviewView2*>(pWindow); p && !p->IsBeingDeleted())
                return p;
        return static_cast<CMyPreviewView2*>(nullptr);
    };
    Command(pFrame, wxID_PREVIEW);
    for (const auto tWait = std::chrono::steady_clock::now(); !preview() && zbtest::WithinStateWait(tWait);)
        Pump(10);
    ASSERT_NE(preview(), nullptr);
    CheckDialogOf("ページ設定", Press(*preview(), CMyPreviewView2::ID_SETTINGS));
    Pump(200);
    for (int n = 0; n < 3 && preview(); ++n) {
        preview()->Close(true);
        Pump(200);
    }
    EXPECT_EQ(preview(), nullptr);

    // The company window of the chart's stock menu, with its memo and picture buttons; adding a
    // memo asks first and tells what became of it.
    CheckDialogOf("簡易企業情報", [&] { Command(pView, cmd::ID_CO_INFO); }, [](wxDialog& dlg) {
        CheckDialogsOf({{"メモ追加の確認", {}, wxID_OK}, {"メモ追加の結果", {}, wxID_OK}}, Press(dlg, CDlgCoInfo::IDC_MEMO_ADD));
    });
    delete pFrame;
    Pump(100);
}

namespace {

std::string Text(const wxRect& rc)
{
    return std::to_string(rc.width) + "x" + std::to_string(rc.height) + " at " + std::to_string(rc.x) + "," +
           std::to_string(rc.y);
}

// Waits until the window manager has framed the window and the program counts the frame it was
// given (its rectangle of the window is the window manager's); that rectangle, as the window
// manager reports it.
wxRect SettledFrame(wxTopLevelWindow& top)
{
    const auto settled = [&top] {
        const wxRect frame = ServerFrameRect(&top);
        return !frame.IsEmpty() && frame == top.GetRect();
    };
    for (const auto tWait = std::chrono::steady_clock::now(); !settled() && zbtest::WithinStateWait(tWait);)
        Pump(10);
    return ServerFrameRect(&top);
}

// A dialog of a fixed size, shown until the program has heard of its frame, then closed: the
// toolkit guesses the frame of the next window it shows from it.
void ShowFixedSizeDialog(wxWindow* pParent)
{
    wxDialog dlg(pParent, wxID_ANY, wxString::FromUTF8("固定"), wxDefaultPosition, wxSize(320, 200),
                 wxDEFAULT_DIALOG_STYLE);
    dlg.Show();
    EXPECT_FALSE(SettledFrame(dlg).IsEmpty()) << "the fixed-size dialog was never framed";
}

// The window with its frame lies inside the work area, both as the window manager reports them.
void ExpectInWorkArea(wxTopLevelWindow& top, const char* pszName)
{
    const wxRect frame = SettledFrame(top);
    const wxRect area = ServerWorkArea();
    EXPECT_FALSE(frame.IsEmpty()) << pszName << " was never framed";
    EXPECT_TRUE(area.Contains(frame)) << pszName << ": the window with its frame, " << Text(frame)
                                      << ", does not fit the work area, " << Text(area);
}

// Waits until the window manager has taken the window off the screen.
void WaitUntilClosed(wxTopLevelWindow& top)
{
    for (const auto tWait = std::chrono::steady_clock::now(); IsMappedForOthers(&top) && zbtest::WithinStateWait(tWait);)
        Pump(10);
    EXPECT_FALSE(IsMappedForOthers(&top)) << "the window never closed";
}

} // namespace

// A resizable window opened right after a fixed-size dialog (whose frame the window manager draws
// without a resize grip) fits the work area with the frame the window manager gives it: the
// back-test wizard, 環境設定2 and the help window at its full size.
TEST_F(DialogLayoutTest, ResizableWindowsAfterAFixedSizeDialogFitTheWorkArea)
{
    CChartFrame2* pFrame = OpenChart();
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    ShowFixedSizeDialog(pFrame);
    Command(pFrame, cmd::ID_SCRIPT_WIZARD);
    ASSERT_NE(pView->GetScriptWizard(), nullptr);
    ExpectInWorkArea(*pView->GetScriptWizard(), "the back-test wizard");
    delete pFrame;
    Pump(100);

    ShowFixedSizeDialog(m_board.m_pFrame);
    InModal<CProSheetAmbi2>([](CProSheetAmbi2& dlg) {
        ExpectInWorkArea(dlg, "環境設定2");
        dlg.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_CHART_PARA);

    ShowFixedSizeDialog(m_board.m_pFrame);
    CHelpBook help(ZB_SOURCE_DIR "/res/help");
    ASSERT_TRUE(help.Open(true));
    wxHtmlHelpFrame* pHelp = nullptr;
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxHtmlHelpFrame*>(pWindow); p && p->IsShown())
            pHelp = p;
    ASSERT_NE(pHelp, nullptr);
    ExpectInWorkArea(*pHelp, "the help window");
    pHelp->Destroy();
    Pump(100);
}

// The back-test wizard closed and opened again in its chart comes back at the size it had, ten
// times over; a size the user gave it stays too, and the user can make it small again.
TEST_F(DialogLayoutTest, TheWizardOpenedAgainKeepsItsSize)
{
    CChartFrame2* pFrame = OpenChart();
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    const auto reopen = [&] {
        CDlgScriptWz& wizard = *pView->GetScriptWizard();
        Press(wizard, wxID_CANCEL)();
        WaitUntilClosed(wizard);
        Command(pFrame, cmd::ID_SCRIPT_WIZARD);
        return SettledFrame(wizard).GetSize();
    };
    Command(pFrame, cmd::ID_SCRIPT_WIZARD);
    ASSERT_NE(pView->GetScriptWizard(), nullptr);
    CDlgScriptWz& wizard = *pView->GetScriptWizard();
    const wxSize first = SettledFrame(wizard).GetSize();
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(reopen(), first) << "opened again " << n << " times";

    // Larger by the user's drag of its border, where the work area has the room.
    const wxRect area = ServerWorkArea();
    const wxSize user(std::min(first.x + 40, area.width), std::min(first.y + 30, area.height));
    ResizeThroughServer(&wizard, user.x, user.y);
    for (const auto tWait = std::chrono::steady_clock::now(); SettledFrame(wizard).GetSize() != user && zbtest::WithinStateWait(tWait);)
        Pump(10);
    ASSERT_EQ(SettledFrame(wizard).GetSize(), user);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(reopen(), user) << "opened again " << n << " times after the user's resize";
    // And the user can make it as small as it first was.
    ResizeThroughServer(&wizard, first.x, first.y);
    for (const auto tWait = std::chrono::steady_clock::now(); SettledFrame(wizard).GetSize() != first && zbtest::WithinStateWait(tWait);)
        Pump(10);
    EXPECT_EQ(SettledFrame(wizard).GetSize(), first) << "the least size grew with the user's size";
    delete pFrame;
    Pump(100);
}

namespace {

// The data collection's dialog, opened by its command on a board of three stocks with the
// services at the fake server; `inside` runs while it shows. The program folder lies as deep as
// a user's (the texts name files in it). nVerCheck: whether the run looks for a newer version
// of the program.
void CheckDataCollection(CFakeWebServer& web, int nVerCheck, const std::function<void(wxDialog&)>& inside)
{
    const CVornHttpSettings saved = CVornHttpSettings::Current();
    CVornHttpSettings::Current().strMakerOrigin = web.Origin();
    CVornHttpSettings::Current().strPortalOrigin = web.Origin();
    CVornHttpSettings::Current().strExchangeOrigin = web.Origin();
    zbtest::CTempDir home;
    const std::string strFolder = home.File("home/yamada-taro/.local/share/zembrax");
    std::filesystem::create_directories(strFolder);
    zbtest::CEnvScope folder("ZEMBRAX_HOME", strFolder.c_str());
    std::unique_ptr<CHistDB> pHist;
    {
        zbtest::CBordWindow board(3, [&pHist, nVerCheck](CZembraxAppCore& core) {
            std::filesystem::create_directories(core.m_strHistDir);
            pHist = std::make_unique<CHistDB>();
            pHist->MakeHistDBJ();
            core.m_pHistDB = pHist.get();
            core.m_settings.m_Import.m_nVerCheck = nVerCheck;
            core.m_settings.m_Import.m_nTimer = 0;
        });
        board.ShowStocks();
        CheckDialogOf("データ収集", [&board] { board.Command(cmd::ID_DATA_COLLECT); }, inside);
        board.m_pCore->m_pHistDB = nullptr;
    }
    CVornHttpSettings::Current() = saved;
}

} // namespace

// The notices at the end of a data collection, against the fake maker service: too few stocks
// arrived, and a newer version of the program is published.
TEST(DataCollectionLayoutTest, TheNoticesOfARunFitTheirTexts)
{
    CFakeWebServer web;
    CMakerService maker(web);
    maker.ServeMaster(5, 5, "2024/12/13 18:00");
    maker.ServeDateFile("2024/12/13 18:00");
    maker.ServeDirective("", CMakerService::kMasterPath);
    maker.ServeText("/ZBData/jinfo.txt", "9.99\n");
    CheckDataCollection(web, 1, [](wxDialog& dlg) {
        CheckDialogsOf({{"収集銘柄の不足"}, {"新しいバージョンの公開"}}, Press(dlg, CDlgInport0::IDC_START));
    });
}

// A run that fails (the maker's service has no master file) leaves its cause and what to check
// in the status lines, whole (every line as wide as its text in the dialog's font), with the
// service's address as the profile names it (its port).
TEST(DataCollectionLayoutTest, TheLinesOfAFailedRunFitTheirTexts)
{
    CFakeWebServer web;
    const std::string strAddress = web.Origin().substr(web.Origin().find("://") + 3);
    CheckDataCollection(web, 0, [&strAddress](wxDialog& dlg) {
        CheckTextsAfter(dlg, "a failed run", Press(dlg, CDlgInport0::IDC_START));
        const wxString cause = dlg.FindWindow(CDlgInport0::IDC_STATUS3)->GetLabel();
        // Each line of the status lines shows whole, the advice under the failure too: none is
        // shortened with an ellipsis to the room the dialog had.
        for (int nId : {CDlgInport0::IDC_STATUS1, CDlgInport0::IDC_STATUS2, CDlgInport0::IDC_STATUS3}) {
            wxWindow* pLine = dlg.FindWindow(nId);
            const wxArrayString lines = wxSplit(pLine->GetLabel(), '\n', '\0');
            for (const wxString& line : lines)
                EXPECT_LE(pLine->GetTextExtent(line).x, pLine->GetSize().x) << "cut: " << line.utf8_string();
            EXPECT_GE(pLine->GetSize().y, static_cast<int>(lines.size()) * pLine->GetCharHeight()) << nId;
        }
        EXPECT_NE(cause.utf8_string().find(strAddress), std::string::npos) << cause.utf8_string();
    });
}
