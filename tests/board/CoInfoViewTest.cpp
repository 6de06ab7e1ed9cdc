// The company window opened from the board's stock popup: the stock's fundamentals and splits,
// the memo scenarios, the chart images in both layouts with deleting, the composition pie,
// and the popup's own link items, on the screen with real popups.
#include "app/model/WebLinkSettings.h"
#include "app/model/ZembraxAppCore.h"
#include "board/BoardModelFixture.h"
#include "board/BordWindow.h"
#include "board/CompositionPie.h"
#include "board/DlgCoInfo.h"
#include "board/DlgYes.h"
#include "board/InModal.h"
#include "board/XDisplay.h"
#include "platform/ProfileStore.h"
#include "platform/jet/DaoDatabase.h"
#include "res/CommandIds.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

void Pump(int nMs = 60)
{
    for (int n = 0; n < nMs / 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
}

void Exec(CDaoDatabase& db, const std::string& sql, const std::vector<CJetValue>& params = {})
{
    db.Execute(sql, params);
}

// Answers the message dialogs that open while it lives, in turn (OK or Cancel), and keeps
// their texts. It looks for them from a timer, which runs inside each dialog's modal loop.
class CAnswerer {
public:
    explicit CAnswerer(std::vector<int> answers) : m_answers(std::move(answers))
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
        m_timer.Start(20);
    }
    std::vector<std::string> m_texts;

private:
    void Look()
    {
        for (wxWindow* pWindow : wxTopLevelWindows) {
            auto* pDlg = dynamic_cast<CDlgYes*>(pWindow);
            // An answered dialog is no longer modal (the next one may take its place in memory).
            if (!pDlg || !pDlg->IsModal() || m_texts.size() >= m_answers.size())
                continue;
            AnswerModal(*pDlg, [&] {
                m_texts.push_back(pDlg->m_strText);
                pDlg->EndModal(m_answers[m_texts.size() - 1]);
            });
            return;
        }
    }
    std::vector<int> m_answers;
    wxTimer m_timer;
};

class CoInfoViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_pHome = new zbtest::CTempDir(true); }
    static void TearDownTestSuite()
    {
        delete s_pHome;
        s_pHome = nullptr;
    }

    // Right-clicks tile t; `action` runs on the open popup, which is then closed. Two presses of
    // a button close together in time and place are a double click to the toolkit: each popup
    // is asked for 8 pixels beside the last one's place.
    void Popup(zbtest::CBordWindow& board, int nTile, const std::function<void(wxMenu&)>& action)
    {
        const SBordRect rc = CBordLayout::InnerRect(nTile);
        const wxPoint pt = board.m_pView->GetCanvas()->ClientToScreen(
            wxPoint(rc.left + rc.Width() / 2 + (m_nPopups++ % 2) * 8, rc.top + rc.Height() / 2));
        ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y)).c_str()), 0);
        Pump();
        // A click that a busy machine lets pass without a popup is given again.
        EXPECT_TRUE(ClickForPopup(board, action, 3));
        Pump();
    }

    // Right-clicks where the pointer is, up to `nTries` times until a popup opens; `action` runs
    // on it, which is then closed. Whether it opened.
    static bool ClickForPopup(zbtest::CBordWindow& board, const std::function<void(wxMenu&)>& action, int nTries)
    {
        bool bDone = false;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            auto* pMenu = const_cast<wxMenu*>(board.m_pView->GetOpenMenu());
            if (!pMenu || bDone)
                return;
            bDone = true;
            action(*pMenu);
            std::system("xdotool key Escape");
        });
        timer.Start(100);
        for (int nTry = 0; nTry < nTries && !bDone; ++nTry) {
            if (std::system("xdotool click 3") != 0)
                return false;
            for (const auto tWait = std::chrono::steady_clock::now(); ((!bDone || board.m_pView->GetOpenMenu())) && zbtest::WithinStateWait(tWait);)
                Pump(20);
        }
        return bDone;
    }

    // Opens the company window on tile t through the popup's "簡易企業情報".
    CDlgCoInfo* OpenCoInfo(zbtest::CBordWindow& board, int nTile)
    {
        Popup(board, nTile, [](wxMenu& menu) {
            ASSERT_TRUE(menu.IsEnabled(cmd::ID_CO_INFO));
            menu.SendEvent(cmd::ID_CO_INFO);
        });
        Pump(100);
        return board.m_pView->GetCoInfo();
    }

    static std::string Text(CDlgCoInfo& dlg, int nId)
    {
        wxWindow* pWindow = dlg.FindWindow(nId);
        if (auto* pEdit = dynamic_cast<wxTextCtrl*>(pWindow))
            return pEdit->GetValue().utf8_string();
        return pWindow ? pWindow->GetLabel().utf8_string() : std::string("?");
    }
    static bool On(CDlgCoInfo& dlg, int nId) { return dlg.FindWindow(nId)->IsEnabled(); }
    static void Type(CDlgCoInfo& dlg, int nId, const std::string& strText)
    {
        static_cast<wxTextCtrl*>(dlg.FindWindow(nId))->ChangeValue(wxString::FromUTF8(strText));
    }
    // Runs a command answering its question with OK; the texts of both dialogs.
    static std::vector<std::string> Confirm(const std::function<void()>& command)
    {
        CAnswerer answerer({wxID_OK, wxID_OK});
        command();
        return answerer.m_texts;
    }

    static zbtest::CTempDir* s_pHome;
    int m_nPopups = 0;
};

zbtest::CTempDir* CoInfoViewTest::s_pHome = nullptr;

// The colour of a pixel of an image.
wxColour At(const wxImage& img, int x, int y)
{
    return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
}

// The point at a share of the circle (percent, clockwise from twelve) and a radius.
wxPoint OnCircle(wxPoint centre, double dPercent, double dRadius)
{
    const double a = dPercent * 3.6 * M_PI / 180;
    return wxPoint(centre.x + static_cast<int>(std::lround(std::sin(a) * dRadius)),
                   centre.y - static_cast<int>(std::lround(std::cos(a) * dRadius)));
}

void SavePng(const std::string& strPath, const wxColour& colour)
{
    std::filesystem::create_directories(std::filesystem::path(strPath).parent_path());
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    wxImage img(40, 30);
    img.SetRGB(wxRect(0, 0, 40, 30), colour.Red(), colour.Green(), colour.Blue());
    ASSERT_TRUE(img.SaveFile(wxString::FromUTF8(strPath), wxBITMAP_TYPE_PNG));
}

} // namespace

TEST_F(CoInfoViewTest, PopupOpensTheWindowWithTheStocksFundamentals)
{
    zbtest::CBordWindow board(30, [](CZembraxAppCore& core) {
        core.m_settings.m_nWPosOpt = 1 << 7;
        CDaoDatabase db;
        db.Open(core.m_strMdbPath);
        Exec(db, "UPDATE code SET dividend = 25, per = 12.346, pbr = 1.5, roe = 80, roa = 900, unit = 1000,"
                 " ratingY = 3, ratingL = 4, composition = '自動車90、金融10' WHERE code = '1002'");
        Exec(db, "UPDATE code SET dividend = 10, valend = 0 WHERE code = '1003'");
        Exec(db, "INSERT INTO bunkatu (code, \"date\", ratio1, ratio2) VALUES ('1003', ?, 1, 2), ('1003', ?, 1, 1.5)",
             {CJetValue::Date(CDateTime(2020, 4, 1).GetDate()), CJetValue::Date(CDateTime(2023, 10, 1).GetDate())});
    });
    board.ShowStocks();
    CDlgCoInfo* pDlg = OpenCoInfo(board, 2);
    ASSERT_NE(pDlg, nullptr);
    EXPECT_TRUE(pDlg->IsShown());
    EXPECT_EQ(pDlg->GetTitle().utf8_string(), "1002:株2");
    wxListCtrl* pList = pDlg->GetInfoList();
    const auto cell = [pList](long nRow, int nCol) { return pList->GetItemText(nRow, nCol).utf8_string(); };
    ASSERT_EQ(pList->GetItemCount(), 12);
    const std::pair<const char*, const char*> rows[] = {
        {"市場", "東証P"}, {"業種", "輸送用機器"}, {"配当金", "25.00円"}, {"配当利回り", "2.45%"},
        {"株価収益率(PER)", "12.35倍"}, {"純資産倍率(PBR)", "1.50倍"}, {"1株利益(EPS)", "80.00"},
        {"1株株主資本(BPS)", "900.00"}, {"単元株数", "1,000株"}, {"レーティング(MSN)", "3.00"},
        {"レーティング(楽天)", "4.00"}, {"株式分割", "なし"}};
    for (long n = 0; n < 12; ++n) {
        EXPECT_EQ(cell(n, 0), rows[n].first) << n;
        EXPECT_EQ(cell(n, 1), rows[n].second) << n;
    }
    EXPECT_EQ(Text(*pDlg, CDlgCoInfo::IDC_COMPOSITION), "自動車90、金融10");
    // A second company window is not offered while one is open. The company window opens over
    // the whole work area and the window manager keeps it above the board: the user moves it
    // aside to reach the board.
    pDlg->SetSize(70, 80, pDlg->GetMinSize().x + 40, pDlg->GetMinSize().y + 30);
    Pump();
    Popup(board, 4, [](wxMenu& menu) { EXPECT_FALSE(menu.IsEnabled(cmd::ID_CO_INFO)); });

    // "→" steps to the next stock: no close, so no yield; splits newest first.
    pDlg->OnStockStep(1);
    EXPECT_EQ(pDlg->GetTitle().utf8_string(), "1003:トヨタ自動車3");
    ASSERT_EQ(pList->GetItemCount(), 15);
    EXPECT_EQ(cell(3, 1), "-");
    EXPECT_EQ(cell(12, 0), "[株式分割日]");
    EXPECT_EQ(cell(13, 0), "2023/10/01");
    EXPECT_EQ(cell(13, 1), "1:1.5");
    EXPECT_EQ(cell(14, 0), "2020/04/01");
    // "←" from the first stock wraps to the last.
    for (int n = 0; n < 4; ++n)
        pDlg->OnStockStep(-1);
    EXPECT_EQ(pDlg->GetTitle().utf8_string(), "1029:株29");

    // "戻る" closes it; the board destroys it and its place is kept.
    const wxRect rcLast = pDlg->GetRect();
    wxCommandEvent back(wxEVT_BUTTON, wxID_OK);
    pDlg->ProcessWindowEvent(back);
    Pump(100);
    EXPECT_EQ(board.m_pView->GetCoInfo(), nullptr);
    CProfileStore store;
    EXPECT_EQ(store.GetInt("WPos", "Infox", -1), rcLast.x);
    EXPECT_EQ(store.GetInt("WPos", "Infocx", -1), rcLast.width);
    // Opened again, it comes back there.
    pDlg = OpenCoInfo(board, 2);
    ASSERT_NE(pDlg, nullptr);
    EXPECT_EQ(pDlg->GetRect(), rcLast);
    pDlg->Close();
    Pump(100);
    EXPECT_EQ(board.m_pView->GetCoInfo(), nullptr);
}

TEST_F(CoInfoViewTest, PopupLinksActAfterThePopupHasClosed)
{
    zbtest::CBordWindow board(30);
    board.ShowStocks();
    zbtest::CFakeClipboard clip;
    SetClipboard(&clip);
    CPopMenu& pop = board.m_pView->GetPopMenu();
    std::vector<std::string> opened;
    pop.m_fnOpenLink = [&](const std::string& strAddress) {
        opened.push_back(strAddress);
        return true;
    };
    const auto choose = [&](int nTile, int nId) {
        const size_t nBefore = opened.size();
        Popup(board, nTile, [&](wxMenu& menu) {
            ASSERT_NE(menu.FindItem(nId), nullptr) << nId;
            EXPECT_TRUE(menu.IsEnabled(nId)) << nId;
            EXPECT_EQ(menu.GetLabelText(cmd::kFavorite[1]).utf8_string(), "(名称未登録)");
            menu.SendEvent(nId);
            EXPECT_EQ(opened.size(), nBefore);   // carried out once the popup has gone
        });
    };
    choose(2, cmd::ID_LINK_QUOTE_PORTAL);
    EXPECT_EQ(opened, std::vector<std::string>{CWebLinkSettings::Current().strPortalQuote + "/quote/1002.T"});
    choose(3, cmd::ID_COPY_NAME);
    EXPECT_EQ(clip.m_strText, "トヨタ自動車3");
    const bool bNewWindow = board.m_pCore->m_bOldIE;
    choose(3, cmd::ID_NEW_BROWSER);
    EXPECT_NE(board.m_pCore->m_bOldIE, bNewWindow);
    Popup(board, 3, [&](wxMenu& menu) { EXPECT_EQ(menu.IsChecked(cmd::ID_NEW_BROWSER), !bNewWindow); });
    // Past the last stock the popup's stock items are off, the option stays.
    Popup(board, 45, [&](wxMenu& menu) {
        EXPECT_FALSE(menu.IsEnabled(cmd::ID_LINK_QUOTE_PORTAL));
        EXPECT_FALSE(menu.IsEnabled(cmd::ID_CO_INFO));
        EXPECT_TRUE(menu.IsEnabled(cmd::ID_NEW_BROWSER));
    });
    SetClipboard(nullptr);
}

// A right click on a tile soon after its popup was closed, where the first click was: the toolkit
// makes the two a double click, and the popup opens again all the same.
TEST_F(CoInfoViewTest, ARightClickSoonAfterThePopupClosedOpensItAgain)
{
    zbtest::CBordWindow board(30);
    board.ShowStocks();
    // So long that the second click comes within it on any machine.
    const int nBefore = SetDoubleClickTime(3600 * 1000);
    Popup(board, 2, [](wxMenu&) {});
    EXPECT_TRUE(ClickForPopup(board, [](wxMenu&) {}, 1));
    SetDoubleClickTime(nBefore);
}

TEST_F(CoInfoViewTest, MemoScenarios)
{
    zbtest::CBordWindow board(5);
    board.ShowStocks();
    CDlgCoInfo* pDlg = OpenCoInfo(board, 1);
    ASSERT_NE(pDlg, nullptr);
    CDlgCoInfo& d = *pDlg;
    using I = CDlgCoInfo;
    EXPECT_EQ(Text(d, I::IDC_MEMO_PAGE), "000/000");
    EXPECT_EQ(Text(d, I::IDC_MEMO), "メモはありません");
    EXPECT_EQ(Text(d, I::IDC_MEMO_DATE), CDateTime::Today().Format("%y/%m/%d"));
    EXPECT_FALSE(On(d, I::IDC_MEMO_OVERWRITE));
    EXPECT_FALSE(On(d, I::IDC_MEMO_DELETE));
    EXPECT_FALSE(On(d, I::IDC_MEMO_OLDER));

    // Add: asked, stored, told; shown as 001/001.
    Type(d, I::IDC_MEMO_DATE, "24/03/05");
    Type(d, I::IDC_MEMO, "決算\n増益");
    EXPECT_EQ(Confirm([&] { d.OnMemoAdd(); }), (std::vector<std::string>{"このメモを追加します", "追加しました"}));
    EXPECT_EQ(Text(d, I::IDC_MEMO_PAGE), "001/001");
    EXPECT_EQ(Text(d, I::IDC_MEMO), "決算\n増益");
    EXPECT_EQ(Text(d, I::IDC_MEMO_WEEKDAY), "(火)");
    EXPECT_TRUE(On(d, I::IDC_MEMO_OVERWRITE));
    EXPECT_TRUE(On(d, I::IDC_MEMO_DELETE));

    // An older one, then a newer one: each is shown where it stands.
    Type(d, I::IDC_MEMO_DATE, "2023/01/10");
    Type(d, I::IDC_MEMO, "old");
    Confirm([&] { d.OnMemoAdd(); });
    EXPECT_EQ(Text(d, I::IDC_MEMO_PAGE), "001/002");
    Type(d, I::IDC_MEMO_DATE, "25/06/30");
    Type(d, I::IDC_MEMO, "new");
    Confirm([&] { d.OnMemoAdd(); });
    EXPECT_EQ(Text(d, I::IDC_MEMO_PAGE), "003/003");
    EXPECT_FALSE(On(d, I::IDC_MEMO_NEWER));
    d.OnMemoMove(CCoInfoMemos::kOldest);
    EXPECT_EQ(Text(d, I::IDC_MEMO), "old");
    EXPECT_FALSE(On(d, I::IDC_MEMO_OLDER));
    d.OnMemoMove(CCoInfoMemos::kNewest);

    // Deleting the newest of three shows the next older.
    EXPECT_EQ(Confirm([&] { d.OnMemoDelete(); }), (std::vector<std::string>{"このメモを削除します", "削除しました"}));
    EXPECT_EQ(Text(d, I::IDC_MEMO), "決算\n増益");
    EXPECT_EQ(Text(d, I::IDC_MEMO_PAGE), "002/002");
    // Cancel changes nothing.
    {
        CAnswerer answerer({wxID_CANCEL});
        d.OnMemoDelete();
        EXPECT_EQ(answerer.m_texts.size(), 1u);
        EXPECT_EQ(d.GetMemos().GetCount(), 2);
    }

    // 64,000 CP932 bytes are taken, one more is refused; so is a date that is none.
    std::string strMemo;
    for (int n = 0; n < 32000; ++n)
        strMemo += "あ";
    Type(d, I::IDC_MEMO, strMemo);
    EXPECT_EQ(Confirm([&] { d.OnMemoOverwrite(); }).back(), "上書きしました");
    EXPECT_EQ(Text(d, I::IDC_MEMO).size(), strMemo.size());
    Type(d, I::IDC_MEMO, strMemo + "x");
    EXPECT_EQ(Confirm([&] { d.OnMemoOverwrite(); }).back(), "メモが長すぎます");
    // A character CP932 cannot hold counts with its UTF-8 bytes, not as one.
    std::string strEmoji;
    for (int n = 0; n < 16001; ++n)
        strEmoji += "😀";
    Type(d, I::IDC_MEMO, strEmoji);
    EXPECT_EQ(Confirm([&] { d.OnMemoAdd(); }).back(), "メモが長すぎます");
    Type(d, I::IDC_MEMO, "x");
    for (const char* pszDate : {"24/02/30", "2024-03-05", "abc", "", "1/2"}) {
        Type(d, I::IDC_MEMO_DATE, pszDate);
        EXPECT_EQ(Confirm([&] { d.OnMemoAdd(); }).back(), "日付が正しくありません") << pszDate;
    }
    EXPECT_EQ(d.GetMemos().GetCount(), 2);
    EXPECT_EQ(d.GetMemos().Current().m_memo.size(), strMemo.size());

    // Deleting the older, then the only one, returns to the empty display.
    d.OnMemoMove(CCoInfoMemos::kOldest);
    Confirm([&] { d.OnMemoDelete(); });
    EXPECT_EQ(Text(d, I::IDC_MEMO_PAGE), "001/001");
    Confirm([&] { d.OnMemoDelete(); });
    EXPECT_EQ(Text(d, I::IDC_MEMO_PAGE), "000/000");
    EXPECT_EQ(Text(d, I::IDC_MEMO), "メモはありません");
    EXPECT_FALSE(On(d, I::IDC_MEMO_DELETE));
    d.Close();
    Pump(100);
}

TEST(CoInfoMemos, PageLabelsAndDates)
{
    struct {
        long count, pos;
        const char* label;
    } labels[] = {{0, -1, "000/000"}, {1, 0, "001/001"}, {12, 0, "012/012"}, {12, 11, "001/012"},
                  {999, 0, "999/999"}, {1000, 0, "/"}, {1000, 1, "999/"}, {1500, 100, "/"}};
    for (const auto& c : labels)
        EXPECT_EQ(CCoInfoMemos::PageLabel(c.count, c.pos), c.label) << c.count << " " << c.pos;
    EXPECT_EQ(CCoInfoMemos::ParseDate("24/03/05"), CDateTime(2024, 3, 5));
    EXPECT_EQ(CCoInfoMemos::ParseDate("1999/12/31"), CDateTime(1999, 12, 31));
    EXPECT_EQ(CCoInfoMemos::ParseDate(" 07/1/9 "), CDateTime(2007, 1, 9));
    for (const char* pszBad : {"24/13/01", "024/03/05", "-1/03/05", "24/3", "24/03/05x", "令和6/3/5"})
        EXPECT_FALSE(CCoInfoMemos::ParseDate(pszBad).IsValid()) << pszBad;
    EXPECT_EQ(CCoInfoMemos::WeekdayText(CDateTime(2024, 3, 10)), "(日)");
    EXPECT_EQ(CCoInfoMemos::WeekdayText(CDateTime::Invalid()), "");
    EXPECT_EQ(CCoInfoMemos::MemoBytes("aあ😀"), 1u + 2u + 4u);
}

TEST_F(CoInfoViewTest, ImagesInBothLayoutsAndDeleting)
{
    zbtest::CBordWindow board(5, [](CZembraxAppCore& core) {
        const std::string strDir = core.m_strAppDir + "chart/1000/";
        SavePng(strDir + "a.png", *wxRED);
        SavePng(strDir + "b.png", *wxBLUE);
        SavePng(strDir + "c.png", *wxGREEN);
        // A file cut short, and one outside the chart folders.
        std::ifstream in(strDir + "a.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(strDir + "cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        SavePng(core.m_strAppDir + "keep.png", *wxRED);
        CDaoDatabase db;
        db.Open(core.m_strMdbPath);
        int nDay = 10;
        for (const char* pszFile : {"chart/1000/a.png", "chart/1000/b.png", "chart/1000/c.png", "chart/1000/cut.png",
                                    "chart/1000/failed.png", "chart/../keep.png"}) {
            const bool bFailed = std::string(pszFile) == "chart/1000/failed.png";
            Exec(db, "INSERT INTO ChartList (filename, code, \"date\", site, type, status, strstatus)"
                     " VALUES (?, '1001', ?, '0', '0', ?, ?)",
                 {pszFile, CJetValue::Date(CDateTime(2024, 5, nDay--).GetDate()), bFailed ? 5 : 0,
                  bFailed ? "取得失敗" : ""});
        }
    });
    board.ShowStocks();
    CDlgCoInfo* pDlg = OpenCoInfo(board, 1);
    ASSERT_NE(pDlg, nullptr);
    CDlgCoInfo& d = *pDlg;
    using I = CDlgCoInfo;
    EXPECT_EQ(Text(d, I::IDC_IMAGE_PAGE), "006/006");
    EXPECT_EQ(Text(d, I::IDC_IMAGE_DATE), "24/05/10");
    EXPECT_FALSE(On(d, I::IDC_IMAGE_NEWEST));
    EXPECT_TRUE(On(d, I::IDC_IMAGE_DELETE));

    const wxRect rc(0, 0, 201, 101);
    const auto paint = [&] {
        wxBitmap bmp(rc.width, rc.height, 24);
        wxMemoryDC dc(bmp);
        d.PaintImages(dc, rc);
        dc.SelectObject(wxNullBitmap);
        return bmp.ConvertToImage();
    };
    const wxColour back = d.GetBackgroundColour();
    // One image fills the area.
    EXPECT_EQ(At(paint(), 150, 70), *wxRED);
    // Four images from the newest: top right, top left, bottom right; the cut file leaves the
    // bottom left empty. Painting keeps the current record.
    d.OnImageLayout();
    EXPECT_EQ(Text(d, I::IDC_IMAGE_LAYOUT), "1画面");
    EXPECT_FALSE(On(d, I::IDC_IMAGE_DELETE));
    wxImage img = paint();
    EXPECT_EQ(At(img, 170, 40), *wxRED);
    EXPECT_EQ(At(img, 70, 40), *wxBLUE);
    EXPECT_EQ(At(img, 170, 90), *wxGREEN);
    EXPECT_EQ(At(img, 50, 90), back);
    EXPECT_EQ(d.GetImages().GetPosition(), 0);
    // Paging moves by one record: from the second newest the cut file stands bottom right and
    // the failed record bottom left, neither with a picture.
    d.OnImageMove(CCoInfoImages::kOlder);
    img = paint();
    EXPECT_EQ(At(img, 170, 40), *wxBLUE);
    EXPECT_EQ(At(img, 70, 40), *wxGREEN);
    EXPECT_EQ(At(img, 170, 90), back);
    EXPECT_EQ(At(img, 50, 90), back);
    d.OnImageMove(CCoInfoImages::kNewest);
    d.OnImageLayout();

    // The failed record shows its text, not an image; the record outside the chart folders
    // draws nothing.
    d.OnImageMove(CCoInfoImages::kOldest);
    EXPECT_EQ(At(paint(), 150, 70), back);
    d.OnImageMove(CCoInfoImages::kNewer);
    EXPECT_EQ(d.GetImages().Current().strStatus, "取得失敗");

    // Deleting: the newest gives the next older and removes its file; the outside one keeps
    // its file and says so.
    const std::string strAppDir = board.m_pCore->m_strAppDir;
    d.OnImageMove(CCoInfoImages::kNewest);
    EXPECT_EQ(Confirm([&] { d.OnImageDelete(); }), (std::vector<std::string>{"画像を削除します。", "削除しました。"}));
    EXPECT_FALSE(std::filesystem::exists(strAppDir + "chart/1000/a.png"));
    EXPECT_EQ(Text(d, I::IDC_IMAGE_PAGE), "005/005");
    EXPECT_EQ(Text(d, I::IDC_IMAGE_DATE), "24/05/09");
    d.OnImageMove(CCoInfoImages::kOldest);
    Confirm([&] { d.OnImageDelete(); });
    EXPECT_TRUE(std::filesystem::exists(strAppDir + "keep.png"));
    EXPECT_NE(board.m_pCore->m_errReporter.m_arrReport.back().find("chart/../keep.png"), std::string::npos);
    EXPECT_EQ(Text(d, I::IDC_IMAGE_PAGE), "001/004");
    CDaoDatabase db;
    db.Open(board.m_pCore->m_strMdbPath);
    EXPECT_EQ(db.QueryValue("SELECT COUNT(*) FROM ChartList").AsInt64(), 4);
    d.Close();
    Pump(100);
}

TEST(CompositionPie, SlicesClockwiseFromTwelve)
{
    const wxSize size(211, 211);
    const auto draw = [&](const std::string& strComposition) {
        wxBitmap bmp(size.x, size.y, 24);
        wxMemoryDC dc(bmp);
        CCompositionPie::Draw(dc, wxRect(size), strComposition);
        dc.SelectObject(wxNullBitmap);
        return bmp.ConvertToImage();
    };
    const wxPoint centre(105, 105);
    const double dRadius = 100.0 * 500 / 1050 * 211 / 100;  // 500 of 1050 units
    const double r = dRadius * 0.85;                         // clear of the names
    wxImage img = draw("自動車30、金融20");
    // Red over the first 108 degrees, green over the next 72, the other half white.
    for (double p : {2.0, 15.0, 28.0})
        EXPECT_EQ(At(img, OnCircle(centre, p, r).x, OnCircle(centre, p, r).y), *wxRED) << p;
    for (double p : {32.0, 40.0, 48.0})
        EXPECT_EQ(At(img, OnCircle(centre, p, r).x, OnCircle(centre, p, r).y), *wxGREEN) << p;
    for (double p : {52.0, 75.0, 98.0})
        EXPECT_EQ(At(img, OnCircle(centre, p, r).x, OnCircle(centre, p, r).y), *wxWHITE) << p;
    EXPECT_EQ(At(img, 2, 2), *wxWHITE);

    // A share of 0 takes no colour; the ninth share is red again.
    img = draw("a10、b0、c10、d10、e10、f10、g10、h10、i10、j10");
    EXPECT_EQ(At(img, OnCircle(centre, 15, r).x, OnCircle(centre, 15, r).y), *wxGREEN);
    EXPECT_EQ(At(img, OnCircle(centre, 85, r).x, OnCircle(centre, 85, r).y), *wxRED);
    EXPECT_EQ(CCompositionPie::SliceColour(7), wxColour(128, 128, 255));
    // Without items only the white rectangle.
    img = draw("");
    EXPECT_EQ(At(img, centre.x, centre.y), *wxWHITE);
}
