// Every dialog of the program, opened as a user opens it (the command of a menu, a toolbar
// button or a dialog's button), fits its texts in the Japanese user-interface font: no two
// visible sibling controls overlap, none sticks out of its parent, none is smaller than its
// best size, and an edit is wide enough for the text it holds. Property sheets are checked on
// every page.
#include "board/BordWindow.h"
#include "board/DlgAddWarning.h"
#include "board/DlgCoInfo.h"
#include "chart/ChartFixture.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "chart/MyPreviewView2.h"
#include "chart/draw/ChartDrawCommands.h"
#include "collect/DLJShareFunc.h"
#include "collect/DaytimeDoc.h"
#include "collect/DaytimeFrame.h"
#include "collect/DaytimeHtmlView.h"
#include "collect/imports/DlgInport3.h"
#include "db/hist/AddWarning.h"
#include "platform/ui/DialogFit.h"
#include "res/ChartCommandIds.h"
#include "res/CommandIds.h"
#include "screen/DlgSarch.h"
#include "script/wizard/DlgScriptWz.h"
#include "support/TempDir.h"
#include "trade/DlgHistory.h"

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/propdlg.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

void XDo(const std::string& strArgs)
{
    ASSERT_EQ(std::system(("xdotool " + strArgs).c_str()), 0) << strArgs;
}

void Pump(int nMs = 60)
{
    for (int n = 0; n < nMs / 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
}

std::string Describe(wxWindow* pWindow)
{
    std::ostringstream text;
    text << wxString(pWindow->GetClassInfo()->GetClassName()).utf8_string() << " " << pWindow->GetId();
    const wxString label = pWindow->GetLabel();
    if (!label.empty())
        text << " \"" << label.utf8_string() << "\"";
    if (auto* pText = dynamic_cast<wxTextCtrl*>(pWindow))
        text << " [" << pText->GetValue().utf8_string() << "]";
    const wxRect rc = pWindow->GetRect();
    text << " at " << rc.x << "," << rc.y << " " << rc.width << "x" << rc.height;
    return text.str();
}

// The size a control needs for its text; a group box needs the width of its title.
wxSize NeededSize(wxWindow* pWindow)
{
    if (dynamic_cast<wxStaticBox*>(pWindow))
        return wxSize(pWindow->GetBestSize().x, 0);
    return zbui::TextFitSize(pWindow);
}

// Containers whose children are the dialog's own controls.
bool HoldsControls(wxWindow* pWindow)
{
    return dynamic_cast<wxStaticBox*>(pWindow) || dynamic_cast<wxBookCtrlBase*>(pWindow) ||
           (!dynamic_cast<wxControl*>(pWindow) && pWindow->GetChildren().GetCount() > 0 &&
            !pWindow->IsTopLevel());
}

bool Overlap(const wxRect& a, const wxRect& b)
{
    return std::min(a.GetRight(), b.GetRight()) >= std::max(a.x, b.x) &&
           std::min(a.GetBottom(), b.GetBottom()) >= std::max(a.y, b.y);
}

// A sibling drawn inside a group box's frame, below its title, is the box's contents.
bool InsideBox(wxWindow* pBox, const wxRect& rc)
{
    auto* pStaticBox = dynamic_cast<wxStaticBox*>(pBox);
    if (!pStaticBox)
        return false;
    int nTop = 0, nOther = 0;
    pStaticBox->GetBordersForSizer(&nTop, &nOther);
    wxRect inner = pBox->GetRect();
    inner.x += nOther;
    inner.width -= 2 * nOther;
    inner.y += nTop;
    inner.height -= nTop + nOther;
    return inner.Contains(rc);
}

void CheckChildren(wxWindow* pParent, std::vector<std::string>& faults)
{
    std::vector<wxWindow*> shown;
    for (wxWindow* pChild : pParent->GetChildren()) {
        if (!pChild->IsTopLevel() && pChild->IsShown())
            shown.push_back(pChild);
    }
    const wxSize client = pParent->GetClientSize();
    for (size_t i = 0; i < shown.size(); ++i) {
        wxWindow* pChild = shown[i];
        const wxRect rc = pChild->GetRect();
        const wxSize need = NeededSize(pChild);
        if (rc.width < need.x || rc.height < need.y)
            faults.push_back("smaller than its text needs (" + std::to_string(need.x) + "x" + std::to_string(need.y) +
                             "): " + Describe(pChild));
        if (!dynamic_cast<wxBookCtrlBase*>(pParent) &&
            (rc.x < 0 || rc.y < 0 || rc.GetRight() >= client.x || rc.GetBottom() >= client.y))
            faults.push_back("outside its parent (" + std::to_string(client.x) + "x" + std::to_string(client.y) +
                             "): " + Describe(pChild));
        for (size_t j = i + 1; j < shown.size(); ++j) {
            wxWindow* pOther = shown[j];
            if (Overlap(rc, pOther->GetRect()) && !InsideBox(pChild, pOther->GetRect()) &&
                !InsideBox(pOther, rc))
                faults.push_back("overlaps " + Describe(pOther) + ": " + Describe(pChild));
        }
        if (HoldsControls(pChild))
            CheckChildren(pChild, faults);
    }
}

// The faults of a dialog; a property sheet's every page in turn.
std::vector<std::string> LayoutFaults(wxDialog& dlg)
{
    std::vector<std::string> faults;
    auto* pSheet = dynamic_cast<wxPropertySheetDialog*>(&dlg);
    wxBookCtrlBase* pBook = pSheet ? pSheet->GetBookCtrl() : nullptr;
    const size_t nPages = pBook ? pBook->GetPageCount() : 1;
    for (size_t n = 0; n < nPages; ++n) {
        if (pBook) {
            pBook->ChangeSelection(n);
            Pump(30);
        }
        std::vector<std::string> page;
        CheckChildren(&dlg, page);
        for (const std::string& fault : page)
            faults.push_back((pBook ? "page " + std::to_string(n) + ": " : std::string()) + fault);
    }
    return faults;
}

std::set<wxWindow*> ShownDialogs()
{
    std::set<wxWindow*> dialogs;
    for (wxWindow* pWindow : wxTopLevelWindows) {
        if (dynamic_cast<wxDialog*>(pWindow) && pWindow->IsShown())
            dialogs.insert(pWindow);
    }
    return dialogs;
}

void CloseDialog(wxDialog* pDlg, int nResult)
{
    if (pDlg->IsModal())
        pDlg->EndModal(nResult);
    else
        pDlg->Close(true);
}

// One dialog of a chain: its name, what then happens inside it (`inside` opens the dialogs of
// its buttons), and the button that ends a modal one.
struct SDialog {
    std::string strName;
    std::function<void(wxDialog&)> inside;
    int nEnd = wxID_CANCEL;
};

// Gives `open` and checks the dialogs it shows one after the other, each ended as its step
// says before the next comes up.
void CheckDialogsOf(const std::vector<SDialog>& chain, const std::function<void()>& open)
{
    SCOPED_TRACE(chain.front().strName);
    // The dialogs seen, until they are destroyed: the next one of a chain may be made where the
    // last one lay (on the stack).
    auto seen = std::make_shared<std::set<wxWindow*>>();
    const auto see = [seen](wxWindow* pDlg) {
        if (seen->insert(pDlg).second)
            pDlg->Bind(wxEVT_DESTROY, [seen, pDlg](wxWindowDestroyEvent& event) {
                if (event.GetEventObject() == pDlg)
                    seen->erase(pDlg);
                event.Skip();
            });
    };
    for (wxWindow* pDlg : ShownDialogs())
        see(pDlg);
    size_t nDone = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* pWindow : ShownDialogs()) {
            if (nDone == chain.size() || seen->count(pWindow))
                continue;
            see(pWindow);
            // Ending a dialog may run the next one's modal loop: no tick meanwhile.
            timer.Stop();
            const SDialog& step = chain[nDone++];
            auto* pDlg = static_cast<wxDialog*>(pWindow);
            for (const std::string& fault : LayoutFaults(*pDlg))
                ADD_FAILURE() << step.strName << " \"" << pDlg->GetTitle().utf8_string() << "\": " << fault;
            if (step.inside)
                step.inside(*pDlg);
            if (nDone < chain.size())
                timer.Start(100);
            CloseDialog(pDlg, step.nEnd);
            return;
        }
    });
    timer.Start(100);
    open();
    for (int n = 0; n < 300 && nDone < chain.size(); ++n)
        Pump(10);
    timer.Stop();
    EXPECT_EQ(nDone, chain.size()) << chain[std::min(nDone, chain.size() - 1)].strName << ": no dialog came up";
    Pump(60);
}

void CheckDialogOf(const std::string& strName, const std::function<void()>& open,
                   const std::function<void(wxDialog&)>& inside = {})
{
    CheckDialogsOf({{strName, inside}}, open);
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
        : m_home(true), m_board(60, [this](CZembraxAppCore& core) {
              std::filesystem::create_directories(core.m_strHistDir);
              m_pHist = std::make_unique<CHistDB>();
              m_pHist->MakeHistDBJ();
              core.m_pHistDB = m_pHist.get();
              for (const char* code : {"1000", "1001"})
                  zbtest::AddHistBars(*m_pHist, code, 120, [](int i) {
                      const double c = 1000.0 + i;
                      return zbtest::SFixtureBar{c, c + 10, c - 10, c, 1000LL * (i + 1)};
                  });
          })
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
    const int nSlot = m_board.m_pView->OpenChart(0, 0, "1000", false);
    ASSERT_GE(nSlot, 0);
    auto* pFrame = dynamic_cast<CChartFrame2*>(m_board.m_pView->ChartSlots().GetDoc(nSlot)->m_pFrame);
    ASSERT_NE(pFrame, nullptr);
    pFrame->SetSize(0, 0, 800, 600);
    Pump(200);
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
                          CheckDialogOf("テクニカル・シグナル設定", Press(dlg, CDlgScriptWz::IDC_SET2));
                      });

    // The compare chart of the context menu, on the bar the menu was opened over.
    pView->m_ptMenu = wxPoint(static_cast<int>(pView->Data().BarCenterX(60) - pView->m_nMenuScroll), 100);
    CheckDialogOf("比較チャート", [&] { Command(pFrame, cmd::ID_COMPARE_CHART); });

    // A text placed with the drawing tool: a click on the chart asks for it.
    Command(pFrame, cmd::Command(CChartDrawCommands::MODE_TEXT));
    CheckDialogOf("描画テキストの設定", [&] {
        const wxPoint at = pView->ClientToScreen(wxPoint(pView->GetClientSize().x / 2, pView->GetClientSize().y / 3));
        XDo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
        Pump(100);
        XDo("click 1");
    });
    Command(pFrame, cmd::Command(CChartDrawCommands::MODE_OFF));

    // A chart script's message (modal) and output (modeless) windows, and the debugger that a
    // run in the debugging mode opens.
    const std::string strScript = m_home.File("layout.zbc");
    pFrame->m_fnChooseScript = [&strScript](wxWindow*) { return strScript; };
    const struct {
        const char* pszName;
        const char* pszScript;
        bool bDebug;
    } scripts[] = {
        {"ZBMsgBox", "ZBMsgBox \"message\"\r\n", false},
        {"ZBMsgBox2", "ZBMsgBox2 \"output\"\r\n", false},
        {"スクリプトデバッガ", "x = 1\r\n", true},
    };
    for (const auto& script : scripts) {
        std::ofstream(strScript, std::ios::binary) << script.pszScript;
        if (script.bDebug)
            Command(pFrame, cmd::ID_SCRIPT_DEBUG);
        CheckDialogOf(script.pszName, [&] { Command(pFrame, cmd::ID_SCRIPT_FILE); });
        if (script.bDebug)
            Command(pFrame, cmd::ID_SCRIPT_DEBUG);
    }

    // The page setup of the print preview's button.
    Command(pFrame, wxID_PREVIEW);
    Pump(200);
    CMyPreviewView2* pPreview = nullptr;
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (auto* p = dynamic_cast<CMyPreviewView2*>(pWindow))
            pPreview = p;
    ASSERT_NE(pPreview, nullptr);
    CheckDialogOf("ページ設定", Press(*pPreview, CMyPreviewView2::ID_SETTINGS));   // the preview closes after it
    Pump(200);

    // The company window of the chart's stock menu, with its memo and picture buttons; adding a
    // memo asks first and tells what became of it.
    CheckDialogOf("簡易企業情報", [&] { Command(pView, cmd::ID_CO_INFO); }, [](wxDialog& dlg) {
        CheckDialogsOf({{"メモ追加の確認", {}, wxID_OK}, {"メモ追加の結果", {}, wxID_OK}}, Press(dlg, CDlgCoInfo::IDC_MEMO_ADD));
    });
    delete pFrame;
    Pump(100);
}
