// Editing the board on the screen with real input events: dragging selections, the hover tip,
// the stock and selection popups, the dialog bar's code search, a group from the menu and at
// start, and a dropped code list. Checked by pixel probes and the board's entries.
#include "board/BoardModelFixture.h"
#include "platform/ui/TipWindow.h"
#include "board/BordWindow.h"
#include "board/DlgGroup.h"
#include "board/DlgRegist.h"
#include "board/InModal.h"
#include "board/model/BordTipText.h"
#include "board/XDisplay.h"
#include "platform/jet/DaoDatabase.h"
#include "res/CommandIds.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace {

void Pump(int nMs = 60)
{
    for (int n = 0; n < nMs / 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
}

void XDo(const std::string& strArgs)
{
    ASSERT_EQ(std::system(("xdotool " + strArgs).c_str()), 0) << strArgs;
}

void RegisterGroup(CZembraxAppCore& core, int nGroup, const std::vector<std::string>& codes)
{
    CDaoDatabase db;
    db.Open(core.m_strMdbPath);
    for (size_t i = 0; i < codes.size(); ++i)
        db.Execute("INSERT INTO regist (code, notice, \"index\") VALUES (?, ?, ?)", {codes[i], nGroup, static_cast<int>(i)});
}

class BordEditViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_pHome = new zbtest::CTempDir(true); }
    static void TearDownTestSuite()
    {
        delete s_pHome;
        s_pHome = nullptr;
    }

    // The screen point of the middle of tile t.
    wxPoint TileCentre(zbtest::CBordWindow& board, int nTile) const
    {
        const SBordRect rc = CBordLayout::InnerRect(nTile);
        return board.m_pView->GetCanvas()->ClientToScreen(wxPoint(rc.left + rc.Width() / 2, rc.top + rc.Height() / 2));
    }
    void MoveTo(zbtest::CBordWindow& board, int nTile)
    {
        const wxPoint pt = TileCentre(board, nTile);
        XDo("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y));
        Pump();
    }
    // Presses on the first tile, moves over the others in turn and releases.
    void Drag(zbtest::CBordWindow& board, std::initializer_list<int> tiles, const std::string& strKeys = "")
    {
        const auto it = tiles.begin();
        MoveTo(board, *it);
        if (!strKeys.empty())
            XDo("keydown " + strKeys);
        XDo("mousedown 1");
        Pump();
        for (auto p = it + 1; p != tiles.end(); ++p)
            MoveTo(board, *p);
        XDo("mouseup 1");
        if (!strKeys.empty())
            XDo("keyup " + strKeys);
        Pump();
    }
    // Whether tile t shows inverted (selected): its background probe against the setting.
    bool ShowsSelected(zbtest::CBordWindow& board, const wxImage& img, int nTile) const
    {
        const SBordRect cell = CBordLayout::CellRect(nTile);
        const unsigned cr = board.m_pCore->m_settings.m_crBordBackCol;
        return img.GetRed(cell.left + 4, cell.top + 68) == 255 - static_cast<int>(cr & 0xFF);
    }
    // Right-clicks tile t and returns the ids of the popup that opened (closed again at once).
    std::vector<int> PopupAt(zbtest::CBordWindow& board, int nTile)
    {
        MoveTo(board, nTile);
        std::vector<int> ids;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            const wxMenu* pMenu = board.m_pView->GetOpenMenu();
            if (!pMenu || !ids.empty())
                return;
            for (const wxMenuItem* pItem : pMenu->GetMenuItems())
                ids.push_back(pItem->GetId());
            std::system("xdotool key Escape");
        });
        timer.Start(100);
        XDo("click 3");
        for (const auto tWait = std::chrono::steady_clock::now(); ((ids.empty() || board.m_pView->GetOpenMenu())) && zbtest::WithinStateWait(tWait);)
            Pump(20);
        timer.Stop();
        Pump();
        return ids;
    }

    static zbtest::CTempDir* s_pHome;
};

zbtest::CTempDir* BordEditViewTest::s_pHome = nullptr;

bool Holds(const std::vector<int>& ids, int nId)
{
    return std::find(ids.begin(), ids.end(), nId) != ids.end();
}

} // namespace

TEST_F(BordEditViewTest, DraggingSelectsDeselectsAndFlipsTiles)
{
    zbtest::CBordWindow board(200);
    board.ShowStocks();
    GiveXFocus(board.m_pFrame);
    CZembraxDoc* pDoc = board.m_pDoc;

    Drag(board, {11, 12, 13});
    wxImage img = board.Screenshot();
    for (int t : {11, 12, 13})
        EXPECT_TRUE(ShowsSelected(board, img, t)) << t;
    EXPECT_FALSE(ShowsSelected(board, img, 14));
    EXPECT_TRUE(pDoc->m_BordData[12].m_bSelected);

    // A drag that starts on a selected tile deselects.
    Drag(board, {12, 13, 14});
    img = board.Screenshot();
    EXPECT_TRUE(ShowsSelected(board, img, 11));
    for (int t : {12, 13, 14})
        EXPECT_FALSE(ShowsSelected(board, img, t)) << t;

    // Shift+Ctrl flips every tile entered, and again when it is entered again.
    Drag(board, {10, 11, 21, 11}, "shift+ctrl");
    img = board.Screenshot();
    EXPECT_TRUE(ShowsSelected(board, img, 10));
    EXPECT_TRUE(ShowsSelected(board, img, 11));
    EXPECT_TRUE(ShowsSelected(board, img, 21));
    EXPECT_TRUE(pDoc->m_BordData[11].m_bSelected);
}

TEST_F(BordEditViewTest, HoverShowsTheQuoteTipInAlignedColumns)
{
    zbtest::CBordWindow board(200);
    board.ShowStocks();
    GiveXFocus(board.m_pFrame);
    MoveTo(board, 7);
    const CTipWindow* pTip = board.m_pView->GetTip();
    ASSERT_TRUE(pTip->IsShown());
    const std::vector<std::string> lines = CBordTipText::MakeLines(board.m_pDoc->m_BordData[7], false);
    ASSERT_EQ(pTip->GetLines().size(), lines.size());
    EXPECT_EQ(pTip->GetLines()[2].utf8_string(), lines[2]);
    // In the tip's fixed-pitch font every value line ends at the same pixel column.
    wxClientDC dc(const_cast<CTipWindow*>(pTip));
    dc.SetFont(pTip->GetFont());
    const int nWidth = dc.GetTextExtent(pTip->GetLines()[1]).GetWidth();
    for (size_t i = 2; i < lines.size(); ++i)
        EXPECT_EQ(dc.GetTextExtent(pTip->GetLines()[i]).GetWidth(), nWidth) << lines[i];
    // The tip is on the screen: dark text pixels inside its rectangle, once the server has them.
    const auto darkInTip = [pTip] {
        const wxImage img = ScreenImage(pTip->GetScreenRect());
        int nDark = 0;
        for (int y = 0; y < img.GetHeight(); ++y)
            for (int x = 0; x < img.GetWidth(); ++x)
                nDark += img.GetRed(x, y) < 100;
        return nDark;
    };
    zbtest::CBordWindow::WaitUntil([&] { return darkInTip() > 50; });
    EXPECT_GT(darkInTip(), 50);

    const wxPoint pt = board.m_pView->GetCanvas()->ClientToScreen(wxPoint(CBordLayout::kGridWidth + 1, 10));
    XDo("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y));
    Pump();
    EXPECT_FALSE(pTip->IsShown());
}

// The board keeps to the screen's bottom right corner: the tip of a tile in its bottom row or
// right column, the pointer resting by the tile's outer corner, lies wholly on the screen and
// off the pointer, as the X server shows it through a connection of its own (below and right of
// the pointer it ran past the screen's edge).
TEST_F(BordEditViewTest, TheTipOfATileByTheScreensEdgeStaysOnTheScreen)
{
    constexpr int kLong = 180000;   // far above what a loaded machine takes
    zbtest::CBordWindow board(200);
    board.ShowStocks();
    GiveXFocus(board.m_pFrame);
    const wxSize screen = ServerScreenSize();
    CTipWindow* pTip = const_cast<CTipWindow*>(board.m_pView->GetTip());
    const wxWindow* pCanvas = board.m_pView->GetCanvas();
    const wxRect rcCanvas(pCanvas->GetScreenPosition(), pCanvas->GetClientSize());
    ASSERT_GT(rcCanvas.GetBottom(), screen.y - 120) << "the board is not by the screen's bottom edge";
    const struct {
        const char* where;
        int nTile;
    } kTiles[] = {
        {"the bottom right tile", CBordLayout::kTiles - 1},
        {"the bottom row", CBordLayout::kTiles - CBordLayout::kColumns / 2},
        {"the right column", CBordLayout::kColumns * 3 - 1},
        {"the bottom left tile", CBordLayout::kTiles - CBordLayout::kColumns},
    };
    for (const auto& c : kTiles) {
        SCOPED_TRACE(c.where);
        const SBordRect rc = CBordLayout::InnerRect(c.nTile);
        const wxPoint ptPointer = pCanvas->ClientToScreen(wxPoint(rc.right - 3, rc.bottom - 3));
        XDo("mousemove " + std::to_string(ptPointer.x) + " " + std::to_string(ptPointer.y));
        const std::vector<std::string> lines = CBordTipText::MakeLines(board.m_pDoc->m_BordData[c.nTile], false);
        wxRect rcTip;
        for (int n = 0; n < kLong / 10; ++n) {
            rcTip = ServerRect(pTip);
            if (pTip->IsShown() && pTip->GetLines().size() == lines.size() && pTip->GetLines()[0].utf8_string() == lines[0] &&
                IsMappedForOthers(pTip) && rcTip == pTip->GetScreenRect())
                break;
            Pump(10);
        }
        ASSERT_TRUE(pTip->IsShown() && IsMappedForOthers(pTip)) << "no tip";
        EXPECT_TRUE(wxRect(screen).Contains(rcTip)) << "the tip at (" << rcTip.x << ", " << rcTip.y << ") "
                                                    << rcTip.width << "x" << rcTip.height << " leaves the screen";
        EXPECT_FALSE(rcTip.Contains(ptPointer)) << "the tip covers the pointer";
    }
}

// The stock popup opened by a right click on the tile in the screen's bottom right corner: the
// toolkit keeps the menu on the screen (above and left of the pointer there), as the X server
// shows it through a connection of its own.
TEST_F(BordEditViewTest, TheStockPopupByTheScreensCornerStaysOnTheScreen)
{
    constexpr int kLong = 180000;   // far above what a loaded machine takes
    zbtest::CBordWindow board(200);
    board.ShowStocks();
    GiveXFocus(board.m_pFrame);
    const wxSize screen = ServerScreenSize();
    const SBordRect rc = CBordLayout::InnerRect(CBordLayout::kTiles - 1);
    const wxPoint ptPointer = board.m_pView->GetCanvas()->ClientToScreen(wxPoint(rc.right - 3, rc.bottom - 3));
    ASSERT_GT(ptPointer.y, screen.y - 120) << "the board is not by the screen's bottom edge";
    XDo("mousemove " + std::to_string(ptPointer.x) + " " + std::to_string(ptPointer.y));
    std::vector<wxRect> shown;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!board.m_pView->GetOpenMenu() || !shown.empty())
            return;
        shown = MappedPopupRects();
        if (!shown.empty())
            std::system("xdotool key Escape");
    });
    timer.Start(50);
    XDo("click 3");
    for (int n = 0; n < kLong / 20 && (shown.empty() || board.m_pView->GetOpenMenu()); ++n)
        Pump(20);
    timer.Stop();
    ASSERT_FALSE(shown.empty()) << "no menu on the screen";
    for (const wxRect& rcMenu : shown)
        EXPECT_TRUE(wxRect(screen).Contains(rcMenu)) << "the menu at (" << rcMenu.x << ", " << rcMenu.y << ") "
                                                     << rcMenu.width << "x" << rcMenu.height << " leaves the screen";
}

TEST_F(BordEditViewTest, RightClickOpensTheStockPopupOrWithASelectionTheSelectionPopup)
{
    zbtest::CBordWindow board(200);
    board.ShowStocks();
    GiveXFocus(board.m_pFrame);
    std::vector<int> ids = PopupAt(board, 4);
    EXPECT_TRUE(Holds(ids, cmd::ID_DAILY_CHART));
    EXPECT_TRUE(Holds(ids, cmd::ID_INSERT_PASTE));
    EXPECT_FALSE(Holds(ids, cmd::ID_SEL_BORD_MOVE));
    // Registering the stock the popup opened on, through the entry editor.
    board.m_pCore->m_settings.m_nGroupCheckNoDisp = 1;
    InModal<CDlgRegist>([](CDlgRegist& d) {
        EXPECT_EQ(d.m_strCode, "1004");
        d.OnAdd();
    });
    board.Command(cmd::kRegistToGroup[6]);
    EXPECT_EQ(board.m_pFrame->GetStatusTextUtf8(0).rfind("ｸﾞﾙｰﾌﾟ[6]に1004:", 0), 0u);
    EXPECT_EQ(board.m_pCore->m_nGroupCount[6], 1);
    // The board has the keyboard again once the editor is gone, as on a desktop: the window
    // manager hands it back when the editor's window is unmapped.
    for (const auto tWait = std::chrono::steady_clock::now(); !HoldsXFocus(board.m_pFrame) && zbtest::WithinStateWait(tWait);) {
        wxMilliSleep(10);
        wxYield();
    }
    EXPECT_TRUE(HoldsXFocus(board.m_pFrame));

    // What the registration left to run (the board's refresh) runs before the selection is made.
    Pump(200);
    board.m_pDoc->m_BordData[30].m_bSelected = true;
    ids = PopupAt(board, 4);
    EXPECT_TRUE(Holds(ids, cmd::ID_SEL_BORD_MOVE)) << ::testing::PrintToString(ids);
    EXPECT_TRUE(Holds(ids, cmd::ID_SEL_ALL_DEL)) << ::testing::PrintToString(ids);
    // The selection registered in bulk with the values of the editor's mode 2.
    InModal<CDlgRegist>([](CDlgRegist& d) {
        EXPECT_EQ(d.m_nMode, 2);
        d.OnAdd();
    });
    board.Command(cmd::kSelAllAdd[6]);
    EXPECT_EQ(board.m_pCore->m_nGroupCount[6], 2);
    EXPECT_EQ(board.m_ui.Messages().back(), "1件、追加しました。");

    // The move acts on the tile the popup opened on: entry 30 goes before entry 4.
    board.Command(cmd::ID_SEL_BORD_MOVE);
    EXPECT_EQ(board.m_pDoc->m_BordData[4].m_code, "1030");
    EXPECT_EQ(board.m_pDoc->m_BordData[5].m_code, "1004");
}

TEST_F(BordEditViewTest, CodeTypedInTheDialogBarAndEnterShowsThatStock)
{
    zbtest::CBordWindow board(200);
    board.ShowStocks();
    GiveXFocus(board.m_pFrame);
    auto* pEdit = static_cast<wxTextCtrl*>(board.m_pFrame->GetDialogBar()->FindWindow(cmd::IDC_CODE_EDIT));
    const wxRect rc = pEdit->GetScreenRect();
    XDo("mousemove " + std::to_string(rc.x + rc.width / 2) + " " + std::to_string(rc.y + rc.height / 2) +
        " click 1");
    Pump();
    XDo("type 1123");
    XDo("key Return");
    Pump(200);
    board.Settle();
    ASSERT_EQ(board.m_pDoc->m_NameCount, 1);
    EXPECT_EQ(board.m_pDoc->m_BordData[0].m_code, "1123");
    EXPECT_EQ(board.m_pFrame->GetStatusTextUtf8(1), "1件:検索しました");
}

TEST_F(BordEditViewTest, GroupChosenFromTheMenuFillsTheBoard)
{
    zbtest::CBordWindow board(200, [](CZembraxAppCore& core) { RegisterGroup(core, 2, {"1150", "1100", "1120"}); });
    board.ShowStocks();
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* pWindow : wxTopLevelWindows) {
            auto* pDlg = dynamic_cast<CDlgGroup*>(pWindow);
            if (pDlg && pDlg->IsModal()) {
                AnswerModal(*pDlg, [pDlg] {
                    pDlg->m_lstGroup->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                    pDlg->OnOK();
                });
            }
        }
    });
    timer.Start(100);
    board.Command(cmd::ID_GROUP_BORD);
    timer.Stop();
    EXPECT_EQ(board.m_pDoc->m_NameCount, 3);
    EXPECT_EQ(board.m_pDoc->m_BordData[0].m_code, "1150");
    EXPECT_TRUE(board.m_pDoc->m_bGroupBord);
    EXPECT_EQ(board.m_pDoc->m_nBordGroup, 2);
    EXPECT_EQ(board.m_pFrame->GetStatusTextUtf8(1).rfind("[ｸﾞﾙｰﾌﾟ:2] ", 0), 0u);
}

TEST_F(BordEditViewTest, StartGroupFillsTheBoardWhenItOpens)
{
    zbtest::CBordWindow board(200, [](CZembraxAppCore& core) {
        RegisterGroup(core, 4, {"1007", "1003"});
        core.m_settings.m_nFirstG = 5;
    });
    board.Settle();
    EXPECT_EQ(board.m_pDoc->m_NameCount, 2);
    EXPECT_EQ(board.m_pDoc->m_BordData[1].m_code, "1003");
    EXPECT_EQ(board.m_pDoc->m_nBordGroup, 4);
    EXPECT_EQ(board.m_pFrame->GetStatusTextUtf8(1).rfind("[ｸﾞﾙｰﾌﾟ:4] ", 0), 0u);
}

TEST_F(BordEditViewTest, DroppedTxtListIsRead)
{
    zbtest::CBordWindow board(200);
    const std::string strDir = board.m_pCore->m_strAppDir;
    std::ofstream(strDir + "a.csv") << "1001\r\n";
    std::ofstream(strDir + "codes.TXT", std::ios::binary) << "1044\r\n1042\r\n";
    const auto drop = [&] {
        // The event owns the file list.
        auto* pFiles = new wxString[2]{wxString::FromUTF8(strDir + "a.csv"), wxString::FromUTF8(strDir + "codes.TXT")};
        wxDropFilesEvent event(wxEVT_DROP_FILES, 2, pFiles);
        board.m_pView->GetCanvas()->GetEventHandler()->ProcessEvent(event);
        board.Settle();
    };
    drop();
    ASSERT_EQ(board.m_pDoc->m_NameCount, 2);
    EXPECT_EQ(board.m_pDoc->m_BordData[0].m_code, "1044");
    EXPECT_EQ(board.m_pDoc->m_BordData[1].m_code, "1042");

    // With stocks on the board the user chooses to keep them.
    board.m_ui.QueueAnswer(IDYES);
    std::ofstream(strDir + "codes.TXT", std::ios::binary) << "1005\n";
    drop();
    EXPECT_EQ(board.m_pDoc->m_NameCount, 3);
    EXPECT_EQ(board.m_ui.Messages().front(), "今表示されている銘柄を残してコードをボードへ追加しますか?");
}

TEST_F(BordEditViewTest, InsertPasteAndSelectionCopyFromThePopups)
{
    zbtest::CBordWindow board(200);
    zbtest::CFakeClipboard clip;
    SetClipboard(&clip);
    board.ShowStocks();
    for (int n = 100; n < 200; ++n)
        board.m_pDoc->m_BordData[n] = CDownData();
    board.m_pDoc->m_NameCount = 100;
    GiveXFocus(board.m_pFrame);
    clip.m_strText = "1150\r\n1003\r\n";
    const std::vector<int> ids = PopupAt(board, 3);
    ASSERT_TRUE(Holds(ids, cmd::ID_INSERT_PASTE));
    board.Command(cmd::ID_INSERT_PASTE);
    EXPECT_EQ(board.m_pDoc->m_BordData[3].m_code, "1150");
    EXPECT_EQ(board.m_pDoc->m_BordData[4].m_code, "1003"); // 1003 was already shown: refused
    EXPECT_EQ(board.m_pDoc->m_NameCount, 101);

    board.Command(cmd::ID_SELECT_ALL);
    board.Command(cmd::ID_SEL_COPY);
    EXPECT_EQ(board.m_pFrame->GetStatusTextUtf8(0), "選択している銘柄(101件)をクリップボードへコピーしました。");
    EXPECT_EQ(clip.m_strText.substr(0, 12), "1000\r\n1001\r\n");

    // Exit stays disabled while the board or the application is busy.
    EXPECT_EQ(board.m_pFrame->GetMenuBar()->GetLabel(wxID_EXIT).utf8_string(), "Zembraxの終了(&X)");
    const auto exitEnabled = [&board] {
        wxUpdateUIEvent exitState(wxID_EXIT);
        board.m_pFrame->ProcessWindowEvent(exitState);
        return exitState.GetEnabled();
    };
    EXPECT_TRUE(exitEnabled());
    board.m_pDoc->m_bBusy = true;
    EXPECT_FALSE(exitEnabled());
    board.m_pDoc->m_bBusy = false;
    wxBeginBusyCursor();
    EXPECT_FALSE(exitEnabled());
    wxEndBusyCursor();
    EXPECT_TRUE(exitEnabled());
    SetClipboard(nullptr);
}

// The pointer rests on a tile with its quote tip shown; the user opens the edit menu by its key,
// chooses the split search and searches: the tip goes when the menu opens, stays away while the
// dialog shows, and after the board is filled anew.
TEST_F(BordEditViewTest, TheQuoteTipGoesWhenAMenuADialogOrARefillComes)
{
    zbtest::CBordWindow board(20);
    {
        CDaoDatabase db;
        db.Open(board.m_pCore->m_strMdbPath);
        db.Execute("INSERT INTO bunkatu (code, date, ratio1, ratio2) VALUES ('1003', ?, 1, 2), ('1005', ?, 1, 2)",
                   {CJetValue::Date(CDateTime(2010, 4, 1, 0, 0, 0).GetDate()),
                    CJetValue::Date(CDateTime(2012, 4, 1, 0, 0, 0).GetDate())});
    }
    board.ShowStocks();
    const CTipWindow* pTip = board.m_pView->GetTip();
    const auto tipShows = [pTip] {
        SyncServer();
        return IsMappedForOthers(const_cast<CTipWindow*>(pTip));
    };
    for (const auto tWait = std::chrono::steady_clock::now(); !IsActiveWindow(board.m_pFrame) && zbtest::WithinStateWait(tWait);)
        Pump(10);
    MoveTo(board, 7);
    for (const auto tWait = std::chrono::steady_clock::now(); !tipShows() && zbtest::WithinStateWait(tWait);)
        Pump(10);
    ASSERT_TRUE(tipShows()) << "no tip over the tile";

    // Inside the dialog: the tip is away; Return presses its 検索.
    bool bInDialog = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* pWindow : wxTopLevelWindows) {
            auto* pDlg = dynamic_cast<wxDialog*>(pWindow);
            if (bInDialog || !pDlg || !pDlg->IsModal() || !IsActiveWindow(pDlg))
                continue;
            bInDialog = true;
            timer.Stop();
            EXPECT_FALSE(tipShows()) << "the tip stays over the dialog";
            XDo("key Return");
        }
    });
    XDo("key alt+e");
    bool bMenu = false;
    for (const auto tWait = std::chrono::steady_clock::now(); !bMenu && zbtest::WithinStateWait(tWait);) {
        Pump(10);
        bMenu = MappedPopupCount() > (tipShows() ? 1 : 0);
    }
    ASSERT_TRUE(bMenu) << "no menu";
    EXPECT_FALSE(tipShows()) << "the tip stays over the menu";
    timer.Start(50);
    XDo("key k");
    for (const auto tWait = std::chrono::steady_clock::now(); board.m_pDoc->m_NameCount != 2 && zbtest::WithinStateWait(tWait);)
        Pump(10);
    timer.Stop();
    EXPECT_TRUE(bInDialog);
    ASSERT_EQ(board.m_pDoc->m_NameCount, 2) << "no search";
    Pump(200);
    EXPECT_FALSE(tipShows()) << "the tip stays over the board filled anew";
}
