// The chart window's commands on the screen: keys and the wheel step through the chart list,
// the export through its menu command, copying the chart list onto the board, the save
// question before the split view and a removal, the broadcast past a closed chart, the company
// window from the stock menu, the menu's update rules, and the script text windows.
#include "board/BordWindow.h"
#include "board/DlgRegist.h"
#include "board/DlgCoInfo.h"
#include "board/XDisplay.h"
#include "chart/ChartFixture.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartView2.h"
#include "chart/MySplitterWnd.h"
#include "platform/ScriptedUserServices.h"
#include "res/ChartCommandIds.h"
#include "script/ui/DlgVBSEditCut.h"
#include "script/ui/DlgVBSOutput2.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace cmd;

namespace {

// Runs the event loop in turns of about 10 ms, so the default 60 gives six turns. The count is nMs
// / 10 rounded down: anything below 10 handles no events at all, which is why WaitFor asks for
// exactly 10.
void Pump(int nMs = 60)
{
    for (int n = 0; n < nMs / 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
}

// Hands real input to the X server through the shell. The check is fatal only to this helper: when
// xdotool reports an error the failure is recorded and XDo returns, but the calling test goes on.
void XDo(const std::string& strArgs)
{
    ASSERT_EQ(std::system(("xdotool " + strArgs).c_str()), 0) << strArgs;
}

// Pumps events until the predicate holds or the time is up. The predicate runs on each turn and
// once more for the result, so it must have no side effects; the last call also catches a change
// made by the final pump.
template <class Pred>
bool WaitFor(Pred pred, int nMs = zbtest::kStateWaitMs)
{
    const auto start = std::chrono::steady_clock::now();
    while (!pred() && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(nMs))
        Pump(10);
    return pred();
}

// Binary mode keeps CR LF as it stands, so a comparison sees the line ends too. A file that cannot
// be opened reads as an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ChartCommandsWindowTest : public ::testing::Test {
protected:
    // Four stocks are on the board but bars are added for 1000, 1001 and 1002 alone. Tests rely on
    // 1003 being listed without bars, to see the chart list pass over it.
    ChartCommandsWindowTest()
        : m_home(true), m_board(4, [this](CZembraxAppCore& core) {
              std::filesystem::create_directories(core.m_strHistDir);
              m_pHist = std::make_unique<CHistDB>();
              m_pHist->MakeHistDBJ();
              core.m_pHistDB = m_pHist.get();
              for (const char* code : {"1000", "1001"})
                  zbtest::AddHistBars(*m_pHist, code, 200, [](int i) {
                      // Closes rise by one per bar, from 1000 at i = 0 to 1199 at i = 199, with
                      // the high and low 10 either side. The volume uses i + 1 so that the first
                      // bar has 1000 and not zero.
                      const double c = 1000.0 + i;
                      return zbtest::SFixtureBar{c, c + 10, c - 10, c, 1000LL * (i + 1)};
                  });
              // Three bars as the export's golden file has them.
              zbtest::AddHistBars(*m_pHist, "1002", 3, [](int i) {
                  const double c = 1000.0 + i;
                  return zbtest::SFixtureBar{c, c + 10, c - 10, c, 1000LL * (i + 1)};
              });
          })
    {
        m_board.ShowStocks();
    }
    ~ChartCommandsWindowTest() override
    {
        // Charts a test left open are deleted here, while the board whose slots list them still
        // exists. An empty slot gives null and is passed over, so a test may close its charts in
        // any order.
        for (int n = 0; n < CChartSlots::kSlotCount; ++n)
            if (CChartDocData* pDoc = Slots().GetDoc(n))
                if (auto* pFrame = dynamic_cast<CChartFrame2*>(pDoc->m_pFrame))
                    delete pFrame;
        // The core has only a raw pointer to the history that m_pHist owns, so it is taken back
        // before the members are destroyed.
        m_board.m_pCore->m_pHistDB = nullptr;
    }

    CChartSlots& Slots() { return m_board.m_pView->ChartSlots(); }
    // Opens a chart through the board's view, without the mouse, and gives null when the view
    // returns a negative slot. Each slot's window is placed 40 pixels further right and down, so
    // slot 2 lies at (80, 80), and the pump lets it be laid out before a test measures or clicks
    // it.
    CChartFrame2* Open(const std::string& code)
    {
        const int nSlot = m_board.m_pView->OpenChart(0, 0, code, false);
        if (nSlot < 0)
            return nullptr;
        auto* pFrame = dynamic_cast<CChartFrame2*>(Slots().GetDoc(nSlot)->m_pFrame);
        pFrame->SetSize(nSlot * 40, nSlot * 40, 640, 420);
        Pump(100);
        return pFrame;
    }
    // A key pressed on a chart's first view, as the user types it.
    void Key(CChartFrame2* pFrame, const std::string& strKey)
    {
        // Two focuses are needed: the X server sends keys to the window that holds its focus, and
        // the toolkit then passes them to the focused child. The first pump lets both settle
        // before the key is sent, the second lets the key be handled before the caller checks the
        // result.
        GiveXFocus(pFrame);
        pFrame->GetView(0)->SetFocus();
        Pump(60);
        XDo("key " + strKey);
        Pump(120);
    }
    // Sends a menu command straight to the target's handler. ProcessEvent is synchronous, so the
    // effects of the handler itself can be checked on return. A command event the target does not
    // handle goes on to its parent windows.
    static void Command(wxWindow* pTarget, int nId)
    {
        wxCommandEvent event(wxEVT_MENU, nId);
        event.SetEventObject(pTarget);
        pTarget->GetEventHandler()->ProcessEvent(event);
    }
    static CChartDocData& Doc(CChartFrame2* pFrame) { return pFrame->GetView(0)->Doc(); }

    zbtest::CTempDir m_home;
    // Declared before m_board because the lambda given to the board's constructor fills it.
    // Members are destroyed in reverse order, so the history also outlives the board.
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_board;
};

TEST_F(ChartCommandsWindowTest, KeysOfTheView)
{
    using K = CChartView2::SKeyAction;
    // Plain, Shift and Ctrl forms of a key are separate cases. Shift turns a key into an
    // ALL_CHARTS action whose value is the number of the broadcast; Ctrl makes Left scroll by 1,
    // while Ctrl with M does nothing.
    struct {
        int nKey;
        bool bShift, bCtrl;
        K::EKind kind;
        int nValue;
    } const kCases[] = {
        {WXK_LEFT, false, false, K::SCROLL_BACK, 7},   {WXK_LEFT, true, false, K::ALL_CHARTS, 6},
        {WXK_LEFT, false, true, K::SCROLL_BACK, 1},    {WXK_LEFT, true, true, K::ALL_CHARTS, 8},
        {WXK_RIGHT, false, false, K::SCROLL_FORWARD, 7}, {WXK_RIGHT, true, true, K::ALL_CHARTS, 9},
        {WXK_HOME, false, true, K::SCROLL_NEWEST, 0},  {WXK_HOME, true, false, K::ALL_CHARTS, 14},
        {WXK_END, false, false, K::SCROLL_OLDEST, 0},  {WXK_END, true, true, K::ALL_CHARTS, 15},
        {WXK_PAGEDOWN, false, false, K::PAGE_OLDER, 0}, {WXK_PAGEDOWN, true, false, K::ALL_CHARTS, 10},
        {WXK_PAGEUP, false, false, K::PAGE_NEWER, 0},  {WXK_PAGEUP, true, false, K::ALL_CHARTS, 11},
        {WXK_INSERT, false, false, K::SPLIT, 0},       {WXK_INSERT, true, false, K::ALL_CHARTS, 16},
        {WXK_SPACE, false, false, K::COMMAND, ID_CHART_NEXT}, {WXK_SPACE, true, false, K::ALL_CHARTS, 1},
        {WXK_BACK, false, false, K::COMMAND, ID_CHART_PREV},  {WXK_BACK, true, false, K::ALL_CHARTS, 2},
        {'D', false, false, K::COMMAND, ID_CHART_DAY}, {'D', true, false, K::ALL_CHARTS, 3},
        {'W', true, false, K::ALL_CHARTS, 4},          {'M', false, false, K::COMMAND, ID_CHART_MONTH},
        {'M', true, false, K::ALL_CHARTS, 5},          {'M', false, true, K::NONE, 0},
        {WXK_UP, false, false, K::COMMAND, ID_SCALE_UP}, {WXK_DOWN, false, false, K::COMMAND, ID_SCALE_DOWN},
        {WXK_TAB, false, false, K::FOCUS_BAR, 0},      {'X', false, false, K::NONE, 0},
    };
    for (const auto& c : kCases) {
        // The 7 passed last is the scroll amount of a plain arrow and comes back as nValue for
        // Left and Right. The mapping is a static function, so no chart has to be open.
        const K action = CChartView2::KeyAction(c.nKey, c.bShift, c.bCtrl, 7);
        EXPECT_EQ(action.kind, c.kind) << c.nKey << " shift " << c.bShift << " ctrl " << c.bCtrl;
        EXPECT_EQ(action.nValue, c.nValue) << c.nKey << " shift " << c.bShift << " ctrl " << c.bCtrl;
    }
}

TEST_F(ChartCommandsWindowTest, SpaceBackspaceAndTheWheelStepTheChartList)
{
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    CChartDocData& doc = Doc(pFrame);
    // The count includes 1003: a stock without bars stays in the list and is passed over when
    // stepping.
    ASSERT_EQ(doc.GetListCount(), 4);
    Key(pFrame, "space");
    EXPECT_EQ(doc.m_strCode, "1001");
    Key(pFrame, "BackSpace");
    EXPECT_EQ(doc.m_strCode, "1000");
    Key(pFrame, "BackSpace");   // wraps, passing over 1003 without bars
    EXPECT_EQ(doc.m_strCode, "1002");

    CChartView2* pView = pFrame->GetView(0);
    // The middle of the view keeps the pointer away from the scroll bar at the bottom, where the
    // wheel scrolls instead of changing the chart.
    const wxPoint centre = pView->ClientToScreen(wxPoint(pView->GetClientSize().x / 2, pView->GetClientSize().y / 2));
    XDo("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y));
    Pump(100);
    XDo("click 4");   // one notch up: the next chart
    // A click arrives through the X server at a time of its own, so the result is waited for
    // rather than read at once.
    EXPECT_TRUE(WaitFor([&] { return doc.m_strCode == "1000"; })) << doc.m_strCode;
    XDo("click 5");   // one notch down: the previous chart
    EXPECT_TRUE(WaitFor([&] { return doc.m_strCode == "1002"; })) << doc.m_strCode;

    // A touchpad's small steps add up to one notch.
    for (int n = 0; n < 9; ++n)
        EXPECT_FALSE(pView->WheelStep(12, 120));
    // Nine steps of 12 make 108, short of a notch of 120, and report false; the tenth reaches 120
    // and steps once. From 1002 that passes over 1003 and wraps to 1000.
    EXPECT_TRUE(pView->WheelStep(12, 120));
    EXPECT_EQ(doc.m_strCode, "1000");
    // A list of one stock: the wheel does nothing.
    while (doc.GetListCount() > 1) {
        // Codes and names are matched by index, so both lists are shortened together.
        doc.m_listCodes.pop_back();
        doc.m_listNames.pop_back();
    }
    EXPECT_FALSE(pView->WheelStep(120, 120));
}

// Over the chart's scroll bar a notch of the wheel scrolls one line, up towards older bars and
// down towards newer ones, and leaves the chart list where it is.
TEST_F(ChartCommandsWindowTest, WheelOverTheScrollBarScrollsALine)
{
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    CChartDocData& doc = Doc(pFrame);
    ASSERT_GT(doc.GetListCount(), 1);
    CChartView2* pView = pFrame->GetView(0);
    // Starts at the newest end, where the position is highest: older bars lie at lower positions.
    pView->ScrollToLatest();
    const long long newest = pView->GetScrollPos();
    const int line = pView->Data().CandleWidth();
    // There must be room for two lines towards the older bars, or the second notch would be
    // stopped by the end of the range and the expected position would be wrong.
    ASSERT_GT(newest, 2 * line);
    // The bar lies along the bottom of the view (over the chart while the pointer is near it).
    const wxRect window = pView->GetScreenRect();
    XDo("mousemove " + std::to_string(window.x + window.width / 2) + " " + std::to_string(window.GetBottom() - 3));
    Pump(100);
    struct Notch {
        int nButton;
        long long nPos;
    } const kNotches[] = {{4, newest - line}, {4, newest - 2 * line}, {5, newest - line}};
    // Each notch is waited for before the next, so every position is seen on its own. With newest
    // at 900 and a candle 8 wide, the positions are 892, 884 and back to 892.
    for (const Notch& n : kNotches) {
        XDo("click " + std::to_string(n.nButton));
        EXPECT_TRUE(WaitFor([&] { return pView->GetScrollPos() == n.nPos; })) << n.nButton << ": " << pView->GetScrollPos();
    }
    EXPECT_EQ(doc.m_strCode, "1000");
}

TEST_F(ChartCommandsWindowTest, ExportCommandWritesTheGoldenCsv)
{
    CScriptedUserServices ui;
    CChartFrame2* pFrame = Open("1002");
    ASSERT_NE(pFrame, nullptr);
    std::string strOffered;
    const std::string path = m_home.File("1002.csv");
    // Takes the place of the file dialog: it records the name offered, which is the bare stock
    // code, and answers with a path in the test's own directory.
    pFrame->m_fnChooseExportPath = [&](const std::string& strName) {
        strOffered = strName;
        return path;
    };
    Command(pFrame, ID_EXPORT_SERIES);
    EXPECT_EQ(strOffered, "1002");
    // Compared byte for byte, so the three fixture bars of 1002, with closes 1000, 1001 and 1002,
    // must stay as the golden file has them.
    EXPECT_EQ(ReadBytes(path), ReadBytes(std::string(ZB_SOURCE_DIR) + "/tests/chart/fixtures/export-1301.csv"));
    ASSERT_FALSE(ui.Messages().empty());
    // rfind with position 0 tests for a prefix: the message must begin with the bar count and file
    // name, and what follows is left open.
    EXPECT_EQ(ui.Messages().back().rfind("保存しました。(データ数:3)\nファイル名: 1002.csv", 0), 0u);
}

TEST_F(ChartCommandsWindowTest, CopyToBoardReplacesAndAppends)
{
    CScriptedUserServices ui;
    CChartFrame2* pFrame = Open("1001");
    ASSERT_NE(pFrame, nullptr);
    CChartDocData& doc = Doc(pFrame);
    // The list is given codes the board already shows, in an order unlike the board's. Appending
    // then leaves the board's four as they were, while replacing leaves just these two in the
    // list's order.
    doc.m_listCodes.assign({"1002", "1000"});
    doc.m_listNames.assign({"", ""});
    CZembraxDoc& board = *m_board.m_pDoc;
    // Reads the board anew on each call, up to m_NameCount; entries of m_BordData past that count
    // are not part of what is shown.
    auto codes = [&board] {
        std::vector<std::string> shown;
        for (int n = 0; n < board.m_NameCount; ++n)
            shown.push_back(board.m_BordData[n].m_code);
        return shown;
    };
    m_board.m_pView->SetPage(0);
    // The items of the stock menu reach the frame from the view.
    Command(pFrame->GetView(0), ID_COPY_LIST_APPEND);
    EXPECT_EQ(codes(), (std::vector<std::string>{"1000", "1001", "1002", "1003"}));   // repeats written once
    EXPECT_EQ(board.m_strBordTitle, "チャートリスト");
    Command(pFrame->GetView(0), ID_COPY_LIST_REPLACE);
    EXPECT_EQ(codes(), (std::vector<std::string>{"1002", "1000"}));
    EXPECT_EQ(board.m_nPage, 0);
}

TEST_F(ChartCommandsWindowTest, SplitAndRemovalAskAboutUnsavedDrawingsFirst)
{
    CScriptedUserServices ui;
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    CChartDocData& doc = Doc(pFrame);
    doc.m_lines.emplace_back();
    doc.m_bDrawModified = true;
    const std::string question = "図形データが変更されていますが、保存されていません。\n保存しますか？\n";

    // The answer is queued before the key, because the question is asked while the key is being
    // handled.
    ui.QueueAnswer(IDCANCEL);
    Key(pFrame, "Insert");
    EXPECT_EQ(ui.Messages().back(), question);
    // The split may come some time after the key, as the WaitFor below allows for. To show that it
    // does not come, the test has to give it that time first.
    Pump(200);
    EXPECT_FALSE(pFrame->GetSplitter()->IsSplit());
    ui.QueueAnswer(IDNO);
    Key(pFrame, "Insert");
    EXPECT_TRUE(WaitFor([&] { return pFrame->GetSplitter()->IsSplit(); }));

    // Marks the drawings as changed again, so that the removal has something to ask about whatever
    // the No above did to the flag.
    doc.m_bDrawModified = true;
    // Drops the earlier questions so that the exact comparison below proves the removal asked
    // once.
    ui.Clear();
    ui.QueueAnswer(IDCANCEL);
    Command(pFrame->GetView(0), ID_LIST_REMOVE);
    EXPECT_EQ(ui.Messages(), (std::vector<std::string>{question}));
    EXPECT_EQ(doc.GetListCount(), 4);
    ui.QueueAnswer(IDNO);
    Command(pFrame->GetView(0), ID_LIST_REMOVE);
    // No means go on without saving: the entry leaves the list, four become three, and the chart
    // moves to the next stock.
    EXPECT_EQ(doc.GetListCount(), 3);
    EXPECT_EQ(doc.m_strCode, "1001");
    EXPECT_EQ(pFrame->GetTitle().utf8_string().rfind("1001 ", 0), 0u);
}

TEST_F(ChartCommandsWindowTest, BroadcastReachesChartsAfterTheFirstClosed)
{
    CChartFrame2* pFirst = Open("1000");
    CChartFrame2* pSecond = Open("1000");
    CChartFrame2* pThird = Open("1001");
    ASSERT_TRUE(pFirst && pSecond && pThird);
    pFirst->Close(true);
    // The slot is emptied some time after Close, so this waits until slot 0 is a real gap with
    // charts behind it. A broadcast that stopped at the first empty slot would reach neither of
    // the other two.
    ASSERT_TRUE(WaitFor([&] { return Slots().GetDoc(0) == nullptr; }));
    // Each chart steps from its own place in the list: the second goes from 1000 to 1001 and the
    // third from 1001 to 1002. The later keys are sent from the third chart, so the sender's
    // position does not matter either.
    Key(pSecond, "shift+space");
    EXPECT_EQ(Doc(pSecond).m_strCode, "1001");
    EXPECT_EQ(Doc(pThird).m_strCode, "1002");
    Key(pThird, "shift+w");
    EXPECT_EQ(Doc(pSecond).m_param.GetPeriod(), CChartParam::PERIOD_WEEK);
    EXPECT_EQ(Doc(pThird).m_param.GetPeriod(), CChartParam::PERIOD_WEEK);
    Key(pThird, "shift+Insert");
    EXPECT_TRUE(WaitFor([&] { return pSecond->GetSplitter()->IsSplit() && pThird->GetSplitter()->IsSplit(); }));
}

TEST_F(ChartCommandsWindowTest, MenuFollowsTheChart)
{
    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    wxMenuBar* pBar = pFrame->GetMenuBar();
    // Runs the update handlers now instead of waiting for idle time, so it has to be repeated
    // after each change before the menu is read.
    pFrame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    Pump(60);
    EXPECT_TRUE(pBar->IsChecked(ID_CHART_DAY));
    // The period being shown is checked and also disabled, as choosing it again would change
    // nothing.
    EXPECT_FALSE(pBar->IsEnabled(ID_CHART_DAY));
    EXPECT_TRUE(pBar->IsEnabled(ID_CHART_NEXT));
    EXPECT_TRUE(pBar->IsEnabled(ID_SCRIPT_WIZARD));
    Command(pFrame, ID_SHOW_CANDLES);
    pFrame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(pBar->IsChecked(ID_SHOW_CANDLES));
    EXPECT_FALSE(pFrame->GetToolBar()->GetToolState(ID_SHOW_CANDLES));
    Key(pFrame, "w");
    pFrame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(pBar->IsChecked(ID_CHART_WEEK));
    EXPECT_TRUE(pBar->IsChecked(ID_SHOW_CANDLES));   // the weekly chart's own switch
}

TEST_F(ChartCommandsWindowTest, ContextMenusFollowTheChart)
{
    CChartFrame2* pFrame = Open("1001");
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    CChartDocData& doc = Doc(pFrame);
    m_board.m_pCore->m_strGroupName[3] = "株&債券";
    doc.m_listNames[1] = "A&B[東証P(輸送用機器)]";
    // Loads the entry again so that the document takes over the name just put in the list; the
    // remove item's label is checked against it below.
    ASSERT_TRUE(doc.LoadListEntry(1));
    doc.m_nRegistGroup = 3;

    wxMenu* pMenu = pView->MakeStockMenu();
    ASSERT_NE(pMenu, nullptr);
    // Positions count from 0 and include separators and submenus, so an item added higher up
    // shifts all the checks that follow.
    EXPECT_EQ(pMenu->FindItemByPosition(0)->GetId(), ID_COMPARE_CHART);
    EXPECT_TRUE(pMenu->FindItemByPosition(16)->IsSeparator());
    EXPECT_EQ(pMenu->FindItemByPosition(17)->GetId(), ID_LIST_REMOVE);
    EXPECT_TRUE(pMenu->FindItemByPosition(18)->IsSubMenu());
    EXPECT_EQ(pMenu->FindItemByPosition(19)->GetId(), ID_GROUP_DEL_UPDATE);
    // "&" stays a character, not a mnemonic.
    EXPECT_EQ(pMenu->FindItem(ID_LIST_REMOVE)->GetItemLabelText().utf8_string(), "[1001 A&B[東証P(輸送用機器)]]をチャートリストから削除");
    EXPECT_EQ(pMenu->FindItem(kRegistToGroup[3])->GetItemLabelText().utf8_string(), "株&債券");
    EXPECT_FALSE(pMenu->IsEnabled(kRegistToGroup[3]));   // the stock's own group
    EXPECT_TRUE(pMenu->IsEnabled(kRegistToGroup[4]));
    EXPECT_TRUE(pMenu->IsEnabled(ID_GROUP_DEL_UPDATE));
    EXPECT_TRUE(pMenu->IsEnabled(ID_LIST_REMOVE));
    // Without a group there is nothing to leave, and a list of one entry cannot lose it. The menu
    // takes its state when it is made, so it is made again after the change.
    doc.m_nRegistGroup = -1;
    doc.m_listCodes.resize(1);
    doc.m_listNames.resize(1);
    pMenu = pView->MakeStockMenu();
    EXPECT_FALSE(pMenu->IsEnabled(ID_GROUP_DEL_UPDATE));
    EXPECT_FALSE(pMenu->IsEnabled(ID_LIST_REMOVE));

    // Drawing mode: what can be deleted.
    doc.m_lines.emplace_back();
    doc.m_nHitKind = 2;
    // The draw and boundary menus belong to the caller, hence the unique_ptr. With one line and no
    // text in the document, deleting lines is offered and deleting texts is not.
    std::unique_ptr<wxMenu> pDraw(pView->MakeDrawMenu());
    EXPECT_TRUE(pDraw->IsEnabled(ID_DRAW_DELETE_SELECTED));
    EXPECT_TRUE(pDraw->IsEnabled(ID_DRAW_DELETE_ALL));
    EXPECT_TRUE(pDraw->IsEnabled(ID_DRAW_DELETE_LINES));
    EXPECT_FALSE(pDraw->IsEnabled(ID_DRAW_DELETE_TEXTS));
    // While the mouse button is down the selected figure cannot be deleted, even though the hit is
    // still set.
    doc.m_bMouseDown = true;
    pDraw.reset(pView->MakeDrawMenu());
    EXPECT_FALSE(pDraw->IsEnabled(ID_DRAW_DELETE_SELECTED));
    doc.m_bMouseDown = false;
    std::unique_ptr<wxMenu> pBoundary(pView->MakeBoundaryMenu());
    EXPECT_EQ(pBoundary->FindItemByPosition(0)->GetId(), ID_SAVE_AREA_SETTINGS);
    EXPECT_EQ(pBoundary->FindItemByPosition(1)->GetId(), ID_AREA_DEFAULT);

    // The boundary menu's reset goes to the document.
    doc.m_param.SetAreaRatio(30.0, 0);
    // The ratio is first set to 30 so that the reset shows; the check asks only that 30 is gone,
    // not which default replaced it.
    Command(pView, ID_AREA_DEFAULT);
    EXPECT_NE(doc.m_param.GetAreaRatio(0), 30.0);
}

// Presses a button of the registration dialog once it is shown.
void AnswerRegistDialog(void (CDlgRegist::*pButton)())
{
    // The call is queued and runs from the event loop of the modal dialog, so this must be called
    // before the command that opens the dialog. If the loop gets to it with no dialog shown, the
    // test fails.
    wxTheApp->CallAfter([pButton] {
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (auto* pDlg = dynamic_cast<CDlgRegist*>(pWindow)) {
                (pDlg->*pButton)();
                // Stops at once, since the button may close the dialog and so change the window
                // list being walked.
                return;
            }
        ADD_FAILURE() << "no registration dialog";
    });
}

// Counts a stock's rows in a group through a connection of its own, so it sees what reached the
// database and not what the program holds in memory.
int RegistRows(const std::string& strMdb, const std::string& code, int nGroup)
{
    CDaoDatabase db;
    db.Open(strMdb);
    return static_cast<int>(
        db.QueryValue("SELECT count(*) FROM regist WHERE code = ? AND notice = ?", {code, nGroup}).AsInt64());
}

TEST_F(ChartCommandsWindowTest, GroupRegistrationFromTheStockMenu)
{
    CScriptedUserServices ui;
    CChartFrame2* pFrame = Open("1001");
    ASSERT_NE(pFrame, nullptr);
    CChartDocData& doc = Doc(pFrame);
    const std::string strMdb = m_board.m_pCore->m_strMdbPath;
    AnswerRegistDialog(&CDlgRegist::OnAdd);
    Command(pFrame->GetView(0), kRegistToGroup[2]);
    EXPECT_EQ(RegistRows(strMdb, "1001", 2), 1);
    EXPECT_FALSE(pFrame->GetStatusBar()->GetStatusText(0).empty());

    // Removed from the group, the stock leaves the chart list too, after the save question; the
    // chart then shows the group's next stock.
    {
        CDaoDatabase db;
        db.Open(strMdb);
        // Gives group 2 a second stock, so that the chart has one to move to when 1001 leaves.
        db.Execute("INSERT INTO regist (code, notice) VALUES ('1002', 2)");
    }
    doc.m_nRegistGroup = 2;
    doc.m_lines.emplace_back();
    doc.m_bDrawModified = true;
    // No button press is queued here: the cancel has to end the command before the dialog opens,
    // as nothing would answer it.
    ui.QueueAnswer(IDCANCEL);
    Command(pFrame->GetView(0), ID_GROUP_DEL_UPDATE);
    EXPECT_EQ(RegistRows(strMdb, "1001", 2), 1);   // cancelled before the dialog
    ui.QueueAnswer(IDNO);
    // Both answers are prepared ahead: No for the save question, then the delete button for the
    // dialog that follows it.
    AnswerRegistDialog(&CDlgRegist::OnDel);
    Command(pFrame->GetView(0), ID_GROUP_DEL_UPDATE);
    EXPECT_EQ(RegistRows(strMdb, "1001", 2), 0);
    EXPECT_EQ(doc.GetListCount(), 3);
    EXPECT_EQ(doc.m_strCode, "1002");
}

TEST_F(ChartCommandsWindowTest, CompanyWindowFromTheStockMenu)
{
    CChartFrame2* pFrame = Open("1001");
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    Command(pView, ID_CO_INFO);
    ASSERT_NE(pView->GetCoInfo(), nullptr);
    EXPECT_EQ(pView->GetCoInfo()->m_nSourceKind, 1);
    EXPECT_EQ(pView->GetCoInfo()->m_strCode, "1001");
    pView->GetCoInfo()->Close();
    // The view lets go of the window some time after Close, so the pointer is waited for.
    EXPECT_TRUE(WaitFor([&] { return pView->GetCoInfo() == nullptr; }));
}

TEST_F(ChartCommandsWindowTest, ScriptOutputWidensPostsAndStaysUntilTheViewDestroysIt)
{
    // The widest of the first hundred lines, plus 4.
    const auto length = [](const std::string& line) { return static_cast<int>(line.size()); };
    std::string hundred;
    for (int n = 0; n < 100; ++n)
        hundred += "ab\r\n";
    struct {
        std::string text;
        int nWidest;
    } const kCases[] = {{"", 4}, {"abc", 7}, {"a\r\nabcdef\r\nab", 10}, {hundred + "abcdefgh", 6}, {hundred, 6}};
    for (const auto& c : kCases)
        EXPECT_EQ(CDlgVBSOutput::WidestLine(c.text, length), c.nWidest) << c.text.size();

    CChartFrame2* pFrame = Open("1000");
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    pView->OnShowScriptOutput("short\r\nlines");
    CDlgVBSOutput2* pShort = pView->GetScriptOutput();
    ASSERT_NE(pShort, nullptr);
    // The width for short text is the base for the two checks below, and it is read before the
    // next output is shown, after which pShort is not used again.
    const int nTemplate = pShort->GetSize().x;
    pView->OnShowScriptOutput(std::string(300, 'W'));
    CDlgVBSOutput2* pWide = pView->GetScriptOutput();
    ASSERT_NE(pWide, nullptr);
    EXPECT_GT(pWide->GetSize().x, nTemplate);
    // A line of 300 characters widens the window, but by no more than the width of the chart
    // frame.
    EXPECT_LE(pWide->GetSize().x, nTemplate + pFrame->GetSize().x);
    Pump(100);

    // Resizing keeps the box's distances to the right and bottom edges.
    const wxRect box = pWide->GetTextBox()->GetRect();
    const wxSize before = pWide->GetSize();
    pWide->SetSize(before.x + 50, before.y + 30);
    Pump(100);
    EXPECT_EQ(pWide->GetTextBox()->GetSize(), wxSize(box.width + 50, box.height + 30));

    std::vector<int> posted;
    // Replaces the callback that tells the view, so the window's reports can be collected without
    // the view destroying it. The OK button reports 1 and closing the window reports 2.
    pWide->m_fnClosed = [&posted](int nHow) { posted.push_back(nHow); };
    wxButton* pClose = dynamic_cast<wxButton*>(pWide->FindWindow(wxID_OK));
    ASSERT_NE(pClose, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(pClose);
    pClose->GetEventHandler()->ProcessEvent(click);
    pWide->Close();
    Pump(100);
    EXPECT_EQ(posted, (std::vector<int>{1, 2}));
    EXPECT_TRUE(pWide->IsShown());   // it never closes itself
    // Puts the view back as the receiver. This also drops the lambda that refers to the local
    // vector before that vector goes out of scope.
    pWide->m_fnClosed = [pView](int nHow) { pView->OnScriptOutputClosed(nHow); };
    pWide->Close();
    EXPECT_TRUE(WaitFor([&] { return pView->GetScriptOutput() == nullptr; }));
}

TEST_F(ChartCommandsWindowTest, RoutineEditorGivesItsBodyWithCrLf)
{
    CDlgVBSEditCut dlg(m_board.m_pFrame);
    dlg.m_strHead = "Function LossCut(i)\r\n'";
    dlg.m_strFoot = "End Function";
    dlg.m_strBody = "a = 1\r\nb = 2";
    // Queued before ShowModal, which does not return until the dialog ends, and run from its event
    // loop. The box shows the body with bare LF, and on OK each LF, the appended one included,
    // comes back as CR LF.
    dlg.CallAfter([&dlg] {
        EXPECT_EQ(dlg.GetBodyBox()->GetValue().utf8_string(), "a = 1\nb = 2");
        dlg.GetBodyBox()->AppendText("\nLossCut = a");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dlg.GetEventHandler()->ProcessEvent(ok);
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_EQ(dlg.m_strBody, "a = 1\r\nb = 2\r\nLossCut = a");

    CDlgVBSEditCut cancelled(m_board.m_pFrame);
    cancelled.m_strBody = "x";
    cancelled.CallAfter([&cancelled] {
        cancelled.GetBodyBox()->ChangeValue("changed");
        // Ends the dialog without the OK handler, so the edited text stays in the box and
        // m_strBody is left as it was.
        cancelled.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(cancelled.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(cancelled.m_strBody, "x");
}

} // namespace
