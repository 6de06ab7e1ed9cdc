// The main frame: toolbar, dialog bar and status bar, the board-sized client area, the
// placement rules of the frame.
#include "app/MainFrame.h"
#include "app/ToolBarArt.h"
#include "app/model/ZembraxAppCore.h"
#include "board/XDisplay.h"
#include "platform/ProfileStore.h"
#include "support/TempDir.h"
#include "res/CommandIds.h"
#include "support/StateWait.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/wx.h>

#include <chrono>
#include <functional>
#include <set>

namespace {

// Gives each test a fresh, shown frame. The document manager is a member, so it exists before
// SetUp hands it to the frame and is destroyed after TearDown has let the frame go.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pFrame = new CMainFrame(&m_manager);
        m_pFrame->Show();
        wxYield();
    }
    void TearDown() override
    {
        m_pFrame->Destroy();
        // Destroy only queues a top-level window for deletion; handling events here lets that
        // happen while m_manager still exists.
        wxYield();
    }
    wxDocManager m_manager;
    CMainFrame* m_pFrame = nullptr;
};

} // namespace

TEST_F(MainFrameTest, ToolbarCarriesTheCommandsWithTheirTooltips)
{
    wxToolBar* pTool = m_pFrame->GetToolBar();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetToolsCount(), 24u);  // 19 buttons and 5 separators
    EXPECT_EQ(pTool->GetToolShortHelp(cmd::ID_DATA_COLLECT).utf8_string(), "データ収集");
    EXPECT_EQ(pTool->GetToolShortHelp(cmd::ID_SEARCH_RATE).utf8_string(), "ｽｸﾘｰﾆﾝｸﾞ(騰落率)");
    EXPECT_EQ(pTool->GetToolShortHelp(cmd::ID_PREV_PAGE).utf8_string(), "前ページ");
    EXPECT_EQ(pTool->GetToolShortHelp(cmd::ID_HELP).utf8_string(), "ヘルプ");
    // Positions count from 0 and include separators, so 23 of 24 puts the help button last.
    EXPECT_EQ(pTool->GetToolPos(cmd::ID_HELP), 23);

    // The script screening is reachable; paging and help work.
    m_pFrame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    // These states are read after the UpdateWindowUI pass above, because enabling is decided by
    // update handlers and would otherwise be whatever the last idle pass left.
    EXPECT_TRUE(pTool->GetToolEnabled(cmd::ID_SEARCH_SCRIPT));
    EXPECT_TRUE(pTool->GetToolEnabled(cmd::ID_HELP));
    EXPECT_TRUE(pTool->GetToolEnabled(cmd::ID_NEXT_PAGE));
    EXPECT_TRUE(m_pFrame->GetMenuBar()->IsEnabled(cmd::ID_TRADE_HISTORY));
    EXPECT_TRUE(m_pFrame->GetMenuBar()->IsEnabled(cmd::ID_CSV_CHART));
}

TEST_F(MainFrameTest, ToolbarPicturesAreVectorPicturesOfTheirOwn)
{
    wxToolBar* pTool = m_pFrame->GetToolBar();
    std::set<std::string> seen;
    for (size_t n = 0; n < pTool->GetToolsCount(); ++n) {
        const wxToolBarToolBase* pButton = pTool->GetToolByPos(static_cast<int>(n));
        // Separators carry no picture, and their shared id would also spoil the uniqueness check
        // below.
        if (pButton->IsSeparator())
            continue;
        const wxBitmapBundle& bundle = pButton->GetNormalBitmapBundle();
        ASSERT_TRUE(bundle.IsOk()) << pButton->GetId();
        // Drawn anew at every size: a doubled screen gets 32 x 32 pixels of its own.
        for (const int nSize : {16, 32}) {
            const wxImage img = bundle.GetBitmap(wxSize(nSize, nSize)).ConvertToImage();
            ASSERT_EQ(img.GetSize(), wxSize(nSize, nSize)) << pButton->GetId();
            // Collects the distinct colours of all pixels that are not fully transparent, packed
            // as 0xRRGGBB: red 255, green 128, blue 0 becomes 0xFF8000. Fewer than two means an
            // empty picture or one flat fill.
            std::set<unsigned long> colours;
            for (int y = 0; y < nSize; ++y)
                for (int x = 0; x < nSize; ++x)
                    if (!img.HasAlpha() || img.GetAlpha(x, y) > 0)
                        colours.insert((img.GetRed(x, y) << 16) | (img.GetGreen(x, y) << 8) | img.GetBlue(x, y));
            EXPECT_GE(colours.size(), 2u) << pButton->GetId() << " at " << nSize;
        }
        // insert reports false in second when the same SVG text is already in the set, so two
        // buttons sharing a picture fail here, at the later of the two.
        EXPECT_TRUE(seen.insert(CToolBarArt::PictureSvg(pButton->GetId())).second) << pButton->GetId();
    }
}

TEST_F(MainFrameTest, TheProgramIconComesInTheSizesTheDesktopPicksFrom)
{
    const wxIconBundle& icons = m_pFrame->GetIcons();
    EXPECT_EQ(icons.GetIconCount(), 3u);
    for (const int nSize : {16, 32, 48})
        EXPECT_TRUE(icons.GetIcon(nSize, wxIconBundle::FALLBACK_NONE).IsOk()) << nSize;
}

TEST_F(MainFrameTest, MenuItemsAndToolbarButtonsShowTheirPromptsInTheStatusBar)
{
    wxMenuBar* pMenu = m_pFrame->GetMenuBar();
    EXPECT_EQ(pMenu->FindItem(cmd::ID_SEARCH_RATE)->GetHelp().utf8_string(), "期間指定した騰落率を検索します。");
    EXPECT_EQ(pMenu->FindItem(cmd::ID_RSS)->GetHelp().utf8_string(), "楽天証券のRSSよりリアルタイムデータを取得します");
    EXPECT_EQ(m_pFrame->GetToolBar()->GetToolLongHelp(cmd::ID_SELECT_INVERT).utf8_string(),
              "ボード上の選択状態を反転します");
    // Every command of the menus and the toolbar has a prompt.
    std::function<void(wxMenu*)> check = [&](wxMenu* pSub) {
        for (wxMenuItem* pItem : pSub->GetMenuItems()) {
            // A submenu is walked into rather than checked itself, so only the commands inside it
            // need a prompt. The recursion works because the lambda captures the std::function
            // that holds it by reference.
            if (pItem->IsSubMenu()) {
                check(pItem->GetSubMenu());
            } else if (!pItem->IsSeparator()) {
                EXPECT_FALSE(pItem->GetHelp().empty()) << pItem->GetItemLabelText().utf8_string();
            }
        }
    };
    for (size_t n = 0; n < pMenu->GetMenuCount(); ++n)
        check(pMenu->GetMenu(n));
    wxToolBar* pTool = m_pFrame->GetToolBar();
    for (size_t n = 0; n < pTool->GetToolsCount(); ++n) {
        const wxToolBarToolBase* pButton = pTool->GetToolByPos(static_cast<int>(n));
        if (!pButton->IsSeparator()) {
            EXPECT_FALSE(pButton->GetLongHelp().empty()) << pButton->GetId();
        }
    }

    // Resting on an item puts its prompt into the first pane.
    wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, cmd::ID_SEARCH_TREND);
    highlight.SetEventObject(m_pFrame);
    // The highlight event is made by hand, so no menu has to open. ProcessEvent handles it before
    // returning, which is why the pane can be read on the next line without a yield.
    m_pFrame->GetEventHandler()->ProcessEvent(highlight);
    EXPECT_EQ(m_pFrame->GetStatusTextUtf8(0), "ﾄﾚﾝﾄﾞを計算して検索します。");
}

TEST_F(MainFrameTest, WaitingSubmenusAreDisabledAndTheFrameKeysAreThere)
{
    wxMenuBar* pMenu = m_pFrame->GetMenuBar();
    wxMenu* pFile = pMenu->GetMenu(0);
    // Searches the direct items of the File menu only. GetItemLabelText drops mnemonics, so labels
    // are given here without "&"; a missing submenu yields null, hence the ASSERT before each
    // first use.
    const auto submenu = [&](const char* pszLabel) -> wxMenuItem* {
        for (wxMenuItem* pItem : pFile->GetMenuItems()) {
            if (pItem->IsSubMenu() && pItem->GetItemLabelText().utf8_string() == pszLabel)
                return pItem;
        }
        return nullptr;
    };
    ASSERT_NE(submenu("時系列データのインポート"), nullptr);
    EXPECT_TRUE(submenu("時系列データのインポート")->IsEnabled());  // its CSV import works
    // Both ways of bringing in price histories sit in that submenu, none directly in File.
    wxMenu* pImport = submenu("時系列データのインポート")->GetSubMenu();
    for (const int id : {cmd::ID_CSV_IMPORT, cmd::ID_HISTORICAL}) {
        // FindChildItem does not descend into submenus, so a null from pFile shows that the
        // command is not directly in File even though it exists one level down.
        EXPECT_NE(pImport->FindChildItem(id), nullptr) << id;
        EXPECT_EQ(pFile->FindChildItem(id), nullptr) << id;
    }
    // GetItemLabel, unlike GetItemLabelText, keeps the mnemonic, so the access key Y is checked
    // too.
    EXPECT_EQ(pImport->FindChildItem(cmd::ID_HISTORICAL)->GetItemLabel().utf8_string(), "Yahoo時系列データ(&Y)");
    ASSERT_NE(submenu("日中モード"), nullptr);
    EXPECT_TRUE(submenu("日中モード")->IsEnabled());  // its RSS item works
    m_pFrame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_NE(pMenu->FindItem(cmd::ID_HEADLINE_WINDOW), nullptr);  // the headline window's opener

    bool bOpen = false;
    bool bDell = false;
    for (const CMainFrame::SAccelerator& accel : CMainFrame::FrameAccelerators()) {
        // Flags are compared for equality, not tested as bits: an entry for Ctrl+Shift+O would not
        // count as the open key. The order of the table does not matter.
        bOpen = bOpen || (accel.nId == wxID_OPEN && accel.nKey == 'O' && accel.nFlags == wxACCEL_CTRL);
        bDell = bDell || (accel.nId == cmd::ID_DB_DELL && accel.nKey == WXK_F1 &&
                          accel.nFlags == (wxACCEL_CTRL | wxACCEL_SHIFT));
    }
    EXPECT_TRUE(bOpen);
    EXPECT_TRUE(bDell);
}

TEST_F(MainFrameTest, DialogBarFieldsShareOneHeight)
{
    wxPanel* pBar = m_pFrame->GetDialogBar();
    const int nHeight = pBar->FindWindow(cmd::IDC_CHANGE_BASIS)->GetSize().GetHeight();
    for (int nId : {cmd::IDC_CODE_EDIT, cmd::IDC_CODE_SEARCH, cmd::IDC_NAME_EDIT, cmd::IDC_NAME_SEARCH})
        EXPECT_EQ(pBar->FindWindow(nId)->GetSize().GetHeight(), nHeight) << nId;
    // The label stands clear of the bar's edge and of its drop-down.
    wxWindow* pLabel = wxWindow::FindWindowByLabel(wxString::FromUTF8("騰落基準"), pBar);
    ASSERT_NE(pLabel, nullptr);
    EXPECT_GE(pLabel->GetPosition().x, 4);
    // GetRight is the label's last column, not the one after it. A label at x 4 and 50 wide ends
    // at 53, so a drop-down at 57 just passes, with three free columns between them.
    EXPECT_GE(pBar->FindWindow(cmd::IDC_CHANGE_BASIS)->GetPosition().x - pLabel->GetRect().GetRight(), 4);
}

TEST_F(MainFrameTest, DialogBarAndClientAreaFitTheBoard)
{
    wxPanel* pBar = m_pFrame->GetDialogBar();
    for (int nId : {cmd::IDC_CHANGE_BASIS, cmd::IDC_CODE_EDIT, cmd::IDC_CODE_SEARCH, cmd::IDC_NAME_EDIT,
                    cmd::IDC_NAME_SEARCH, cmd::IDC_ADD_PASTE})
        EXPECT_NE(pBar->FindWindow(nId), nullptr) << nId;
    EXPECT_EQ(pBar->FindWindow(cmd::IDC_NAME_SEARCH)->GetLabel().utf8_string(), "銘柄名検索");

    const wxSize client = m_pFrame->GetClientSize();
    EXPECT_EQ(client.GetWidth(), 653);
    // The bar's height is measured rather than fixed, as it can vary with the font; only the 363
    // pixels beyond it are pinned.
    EXPECT_EQ(client.GetHeight(), pBar->GetSize().GetHeight() + 363);
    EXPECT_FALSE(m_pFrame->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(m_pFrame->HasFlag(wxMAXIMIZE_BOX));
}

TEST_F(MainFrameTest, TitlePaneKeepsItsSampleWidthAndWidensForLongerTitles)
{
    wxStatusBar* pStatus = m_pFrame->GetStatusBar();
    ASSERT_EQ(pStatus->GetFieldsCount(), 3);
    // Taken before any title is set, as the base for both comparisons: a short title must leave
    // this width alone, a long one must exceed it.
    const int nSample = pStatus->GetStatusWidth(1);
    m_pFrame->SetStatusText(1, "検索データ");
    EXPECT_EQ(pStatus->GetStatusWidth(1), nSample);
    EXPECT_EQ(m_pFrame->GetStatusTextUtf8(1), "検索データ");
    m_pFrame->SetStatusText(1, "売買管理:3 とても長い表示内容のボードタイトルです");
    EXPECT_GT(pStatus->GetStatusWidth(1), nSample);
    m_pFrame->SetStatusText(2, "[001/077]");
    EXPECT_EQ(m_pFrame->GetStatusTextUtf8(2), "[001/077]");
}

TEST(MainFramePlacement, CentredUnlessTheBoardKeepsItsPlace)
{
    CMainFrame::SPlacement place;
    // Centring uses this work area: x is (1600 - 660) / 2 = 470 and y is (1170 - 480) / 2 = 345.
    // The virtual screen's height of 1200 would give 360 instead.
    place.rcWork = wxRect(0, 0, 1600, 1170);
    place.szVirtual = wxSize(1600, 1200);
    // The pulled-back case expects 46, twice this height, to remain: 1600 - 46 = 1554 across and
    // 1200 - 46 = 1154 down, measured from the virtual screen and not from the work area.
    place.nCaption = 23;
    place.szFrame = wxSize(660, 480);
    struct Case { int opt, x, y; wxPoint expected; };
    const Case cases[] = {
        {0, 100, 100, {470, 345}},        // bit 0 clear: centred, stored values ignored
        {1, -1, -1, {470, 345}},          // absent: centred
        {1, 100, 200, {100, 200}},
        {1, 5000, 5000, {1600 - 46, 1200 - 46}},  // pulled back inside the virtual screen
        {1, -300, -20, {0, 0}},           // raised to the work area
    };
    for (const Case& c : cases) {
        place.nOpt = c.opt;
        place.nStoredX = c.x;
        place.nStoredY = c.y;
        EXPECT_EQ(CMainFrame::InitialPosition(place), c.expected) << c.opt << " " << c.x << "," << c.y;
    }
    // A work area that starts right of the origin raises a position left of it.
    place.rcWork = wxRect(100, 30, 1500, 1140);
    // nOpt is still 1 from the last case, so these stored values count; each axis is raised by
    // itself, 20 to 100 and 10 to 30.
    place.nStoredX = 20;
    place.nStoredY = 10;
    EXPECT_EQ(CMainFrame::InitialPosition(place), wxPoint(100, 30));
}

TEST(MainFramePlacement, ClosingSavesTheCornerOnlyWhenTheBoardKeepsItsPlace)
{
    zbtest::CTempDir home(true);
    CZembraxAppCore core;
    // The frame reaches the settings through this global pointer. It refers to a local object, so
    // it is cleared at the end of the test.
    SetAppCore(&core);
    struct Case { int opt; bool saved; };
    // Shift is not held here: bit 31 ("SHIFT保存") then keeps the place unsaved.
    const Case cases[] = {{0, false}, {1, true}, {static_cast<int>(0x80000001u), false}};
    for (const Case& c : cases) {
        CProfileStore store;
        // Both values are removed before each case, or the corner saved by the second case would
        // still be there in the third, which expects none.
        store.DeleteValue("WPos", "Bx");
        store.DeleteValue("WPos", "By");
        // Set before the frame is made, since the option bears on where it opens as well as on
        // what closing saves.
        core.m_settings.m_nWPosOpt = c.opt;
        wxDocManager manager;
        auto* pFrame = new CMainFrame(&manager);
        pFrame->Show();
        // The window manager places a new frame itself, then carries out the move and tells
        // the program after.
        for (const auto tWait = std::chrono::steady_clock::now(); !IsMappedOnScreen(pFrame) && zbtest::WithinStateWait(tWait);) {
            // Sleeping and yielding in turn lets the window system's events arrive. The time limit
            // makes a frame that never appears end in a failed expectation instead of a hang.
            wxMilliSleep(10);
            wxYield();
        }
        // Moved only once the frame is on screen; an earlier move could be overridden by the
        // window manager's own placement.
        pFrame->Move(-40, 130);
        for (const auto tWait = std::chrono::steady_clock::now(); (pFrame->GetPosition() != wxPoint(-40, 130)) && zbtest::WithinStateWait(tWait);) {
            wxMilliSleep(10);
            wxYield();
        }
        // The true argument means the close cannot be vetoed. The yield after it lets the queued
        // deletion run before manager goes out of scope at the end of the pass.
        pFrame->Close(true);
        wxYield();
        EXPECT_EQ(store.HasValue("WPos", "Bx"), c.saved) << c.opt;
        if (c.saved) {
            EXPECT_EQ(store.GetInt("WPos", "Bx", -1), 0);  // a negative corner is stored as 0
            // The presence check covers Bx alone; a missing By shows up here as the default -1.
            EXPECT_EQ(store.GetInt("WPos", "By", -1), 130);
        }
    }
    // The stored corner is where the next frame opens.
    core.m_settings.m_nWPosOpt = 1;
    CProfileStore store;
    // Written before the frame is constructed, because its position is read straight after
    // construction. It is never shown, so no window manager can shift it from (70, 90).
    store.WriteInt("WPos", "Bx", 70);
    store.WriteInt("WPos", "By", 90);
    wxDocManager manager;
    auto* pFrame = new CMainFrame(&manager);
    EXPECT_EQ(pFrame->GetPosition(), wxPoint(70, 90));
    pFrame->Destroy();
    wxYield();
    SetAppCore(nullptr);
}
