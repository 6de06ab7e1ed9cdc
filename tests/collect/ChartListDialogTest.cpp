// The collect list and chart image maintenance through command 32822 on the main window: the
// three listings, adding and updating sites, the site set in the list only, image deletion up to
// a day (never outside the chart folders), removal with images, and a run stopped by Escape.
#include "board/BordWindow.h"
#include "board/InModal.h"
#include "collect/ChartListMaint.h"
#include "collect/maint/DlgChartList.h"
#include "platform/jet/DaoDatabase.h"
#include "res/CommandIds.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/datectrl.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>

#include <filesystem>
#include <fstream>

namespace {

// Scripted answers whose event pump runs a test's hook, standing in for a click during a run.
class CPumpHook : public CScriptedUserServices {
public:
    // Runs the scripted pump first, then passes the hook the pump count as it stands after it.
    // Code inside a long run can thus be reached at a chosen pump without a second thread.
    void PumpEvents() override
    {
        CScriptedUserServices::PumpEvents();
        if (m_fnHook)
            m_fnHook(PumpCount());
    }
    // Empty means no hook. A function that refers to a dialog has to be cleared before that dialog
    // goes away.
    std::function<void(int)> m_fnHook;
};

// Joins the first three columns, code, name and site, into one string such as "1001|株1|q". A stock
// without a site ends in a bare bar, and the text is UTF-8 to match the literals in the tests.
std::vector<std::string> Rows(CDlgChartList& d)
{
    auto* pList = static_cast<wxListCtrl*>(d.FindWindow(CDlgChartList::IDC_LIST));
    std::vector<std::string> rows;
    for (long n = 0; n < pList->GetItemCount(); ++n)
        rows.push_back((pList->GetItemText(n, 0) + "|" + pList->GetItemText(n, 1) + "|" + pList->GetItemText(n, 2))
                           .utf8_string());
    return rows;
}

void Select(CDlgChartList& d, std::initializer_list<long> rows)
{
    auto* pList = static_cast<wxListCtrl*>(d.FindWindow(CDlgChartList::IDC_LIST));
    // Clears all rows first so that the selection ends up as exactly the rows given. The mask
    // limits the change to the selected bit and leaves the focus alone.
    for (long n = 0; n < pList->GetItemCount(); ++n)
        pList->SetItemState(n, 0, wxLIST_STATE_SELECTED);
    for (long n : rows)
        pList->SetItemState(n, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// The month is fixed to December 2026, the same as in AddImage, so tests compare plain day
// numbers. nDay must be from 1 to 31.
void SetDay(CDlgChartList& d, int nDay)
{
    static_cast<wxDatePickerCtrlBase*>(d.FindWindow(CDlgChartList::IDC_DATE))
        ->SetValue(wxDateTime(nDay, wxDateTime::Dec, 2026));
}

// Sets up three overlapping sets: the stocks of the program, the board with 1000 and 1001, and the
// collect table with 1001 and 9999. The tests therefore meet a board stock without a site, one
// with a site, and a collected code that is no known stock.
class ChartListDialogTest : public ::testing::Test {
protected:
    ChartListDialogTest() : m_home(true), m_board(5)
    {
        m_board.ShowStocks();
        for (int n = 2; n < 5000; ++n)
            m_board.m_pDoc->m_BordData[n] = CDownData();   // the board holds 1000 and 1001
        // Must agree with the loop above, which blanks the entries from index 2 on.
        m_board.m_pDoc->m_NameCount = 2;
        Db().Execute("INSERT INTO CollectChart (code, site, type) VALUES ('1001', 'q', 'd'), ('9999', 'y', 'd')");
        // Lies in the application directory but outside the chart folders; image deletion has to
        // leave it alone.
        std::ofstream(AppDir() + "victim.txt") << "keep";
    }
    std::string AppDir() const { return m_board.m_pCore->m_strAppDir; }
    // Opens the test's own connection on first use and keeps it. It needs the path from m_board,
    // so it can't be called before that member is built.
    CDaoDatabase& Db()
    {
        if (!m_db.IsOpen())
            m_db.Open(m_board.m_pCore->m_strMdbPath);
        return m_db;
    }
    // A registered image of `code` on day d of December 2026; its file exists when bFile.
    void AddImage(const std::string& filename, const std::string& code, int d, bool bFile = true)
    {
        // The name is stored as given, even one that ResolveImagePath refuses, which lets a test
        // register an image outside the chart folders.
        Db().Execute("INSERT INTO ChartList (filename, code, \"date\", site, type, status) VALUES (?, ?, ?, 'y', 'd', 0)",
                     {filename, code, CJetValue::Date(CDateTime(2026, 12, d).GetDate())});
        std::string path;
        // A refused name gets its row but no file, so this helper writes nothing outside the chart
        // folders. The folders are made first because ofstream does not create them.
        if (bFile && CChartListMaint::ResolveImagePath(AppDir(), filename, path)) {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::ofstream(path) << "png";
        }
    }
    // Takes the path with forward slashes, unlike the registered names. AppDir() has to end in a
    // separator, since the two are simply joined.
    bool FileExists(const std::string& relative) const { return std::filesystem::exists(AppDir() + relative); }
    std::vector<std::string> Registered()
    {
        std::vector<std::string> names;
        CJetStatement st = Db().Prepare("SELECT filename FROM ChartList ORDER BY filename");
        while (st.Step())
            names.push_back(st.GetText(0));
        return names;
    }
    // Puts the table into one line ordered by code, such as "1000:yd 1001:qd 9999:yd ", where y or
    // q is the site and d the type. The trailing space is part of the expected strings.
    std::string CollectSites()
    {
        std::string text;
        CJetStatement st = Db().Prepare("SELECT code, site, type FROM CollectChart ORDER BY code");
        while (st.Step())
            text += st.GetText(0) + ":" + st.GetText(1) + st.GetText(2) + " ";
        return text;
    }
    // Opens a new dialog for each call and closes it with cancel after the action, so whatever is
    // found afterwards was stored by the handlers themselves. The action is copied because it runs
    // later, inside Command.
    void Run(std::function<void(CDlgChartList&)> action)
    {
        InModal<CDlgChartList>([action](CDlgChartList& d) {
            action(d);
            d.EndModal(wxID_CANCEL);
        });
        m_board.Command(cmd::ID_COLLECT_CHARTS);
    }

    zbtest::CTempDir m_home;
    zbtest::CBordWindow m_board;
    // Declared last and so destroyed first, before the board whose database file it has open.
    CDaoDatabase m_db;
};

} // namespace

// An accepted name starts with chart, has something after it, and comes out with forward slashes.
// A check of the start alone would not do: "chart\\..\\ZembraxJ.mdb" begins correctly and still
// leads out of the folder, and an empty part between two separators is refused too.
TEST(ChartImagePaths, OnlyNamesInsideTheChartFoldersResolve)
{
    const struct {
        const char* pszName;
        const char* pszPath;   // nullptr: refused
    } cases[] = {
        {"chart\\1000\\1301_20261201.png", "/p/chart/1000/1301_20261201.png"},
        {"chart/other/X.png", "/p/chart/other/X.png"},
        {"..\\x.png", nullptr},
        {"chart\\..\\ZembraxJ.mdb", nullptr},
        {"/etc/passwd", nullptr},
        {"C:\\chart\\1000\\a.png", nullptr},
        {"HistDBJ\\01.mdb", nullptr},
        {"chart", nullptr},
        {"chart\\\\a.png", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        std::string path;
        EXPECT_EQ(CChartListMaint::ResolveImagePath("/p/", c.pszName, path), c.pszPath != nullptr) << c.pszName;
        if (c.pszPath) {
            EXPECT_EQ(path, c.pszPath);
        }
    }
}

TEST_F(ChartListDialogTest, ListsAddAndSetSites)
{
    Run([this](CDlgChartList& d) {
        EXPECT_TRUE(d.FindWindow(CDlgChartList::IDC_FROM_BORD)->IsEnabled());
        EXPECT_FALSE(d.FindWindow(CDlgChartList::IDC_STOP)->IsEnabled());
        EXPECT_FALSE(d.FindWindow(CDlgChartList::kSiteIds[0])->IsEnabled());
        EXPECT_TRUE(d.FindWindow(CDlgChartList::kSiteIds[1])->IsEnabled());

        d.OnListCollect();
        // 9999 is in the collect table but not among the stocks, so its name is replaced by the
        // text for a delisted or unknown stock and the row is still listed.
        EXPECT_EQ(Rows(d), (std::vector<std::string>{"1001|株1|q", "9999|廃止/不明銘柄|y"}));
        EXPECT_EQ(d.m_strStatus, "終了:2件抽出しました。");
        d.OnListAll();
        EXPECT_EQ(Rows(d).size(), 5u);
        EXPECT_EQ(Rows(d)[2], "1002|株2|");
        d.OnListBord();
        EXPECT_EQ(Rows(d), (std::vector<std::string>{"1000|トヨタ自動車0|", "1001|株1|q"}));

        // Nothing is selected after a new listing, so adding must report that and leave the table
        // as it is.
        d.OnAdd();
        EXPECT_EQ(d.m_strStatus, "選択されているデータはありません");
        Select(d, {0, 1});
        d.OnAdd();
        EXPECT_EQ(d.m_strStatus, "リストの追加は終了しました。");
        // 1000 had no site and gets y, while 1001 keeps its q although it was added again; 9999
        // was not selected and is untouched.
        EXPECT_EQ(CollectSites(), "1000:yd 1001:qd 9999:yd ");

        // The site is set in the list; the table follows when the rows are added.
        auto* pQuick = static_cast<wxRadioButton*>(d.FindWindow(CDlgChartList::kSiteIds[1]));
        pQuick->SetValue(true);
        // Sent by hand because SetValue raises no event, and the dialog learns of the chosen site
        // from it.
        wxCommandEvent select(wxEVT_RADIOBUTTON, pQuick->GetId());
        select.SetEventObject(pQuick);
        pQuick->GetEventHandler()->ProcessEvent(select);
        Select(d, {0});
        d.OnSetSite();
        EXPECT_EQ(Rows(d)[0], "1000|トヨタ自動車0|q");
        EXPECT_EQ(CollectSites(), "1000:yd 1001:qd 9999:yd ");
        d.OnAdd();
        EXPECT_EQ(CollectSites(), "1000:qd 1001:qd 9999:yd ");

        d.SelectRows(-1);
        EXPECT_EQ(static_cast<wxListCtrl*>(d.FindWindow(CDlgChartList::IDC_LIST))->GetSelectedItemCount(), 1);

        // A write error ends the adding with its message.
        Db().Execute("CREATE TRIGGER no_add BEFORE INSERT ON CollectChart BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        d.OnListAll();
        Select(d, {2, 3});
        d.OnAdd();
        EXPECT_EQ(d.m_strStatus, "データのUpdateに失敗しました。");
        const std::string shown = m_board.m_ui.Messages().back();
        EXPECT_EQ(shown.rfind("データのUpdateに失敗しました。\n", 0), 0u);
        EXPECT_NE(shown.find("(disk full)"), std::string::npos);
        EXPECT_NE(shown.find("\nERROR CODE:"), std::string::npos);
        // Neither of the two selected stocks got in, and the rows from before the error are
        // unchanged.
        EXPECT_EQ(CollectSites(), "1000:qd 1001:qd 9999:yd ");
    });
    // No query is left behind.
    EXPECT_TRUE(Db().GetViewNames().empty());
}

TEST_F(ChartListDialogTest, ImagesAreDeletedUpToADayAndWithTheirStock)
{
    // The days are 1, 5, 2 and 3, and deletion up to day 3 includes that day, so the image of day
    // 5 alone stays registered.
    AddImage("chart\\1000\\1001_1.png", "1001", 1);
    AddImage("chart\\1000\\1001_5.png", "1001", 5);
    AddImage("..\\victim.txt", "1002", 2, false);
    AddImage("chart\\1000\\1000_3.png", "1000", 3);
    Run([](CDlgChartList& d) {
        SetDay(d, 3);
        d.OnDeleteAllImages();
        EXPECT_EQ(d.m_strStatus, "画像を削除しました。");
    });
    EXPECT_EQ(Registered(), (std::vector<std::string>{"chart\\1000\\1001_5.png"}));
    EXPECT_FALSE(FileExists("chart/1000/1001_1.png"));
    EXPECT_FALSE(FileExists("chart/1000/1000_3.png"));
    // The row pointing outside the chart folders lost its registration like the others, but no
    // file was deleted for it.
    EXPECT_TRUE(FileExists("victim.txt"));

    // Without the option the stock leaves the list and keeps its images; with it, both go.
    Run([](CDlgChartList& d) {
        d.OnListCollect();
        Select(d, {0});
        d.OnRemove();
        EXPECT_EQ(d.m_strStatus, "データを削除しました。");
        EXPECT_EQ(Rows(d), (std::vector<std::string>{"9999|廃止/不明銘柄|y"}));
    });
    EXPECT_EQ(Registered().size(), 1u);
    // The run before took 1001 out of the table, so it is put back to be removed again, this time
    // with its images.
    Db().Execute("INSERT INTO CollectChart (code, site, type) VALUES ('1001', 'q', 'd')");
    Run([](CDlgChartList& d) {
        static_cast<wxCheckBox*>(d.FindWindow(CDlgChartList::IDC_WITH_IMAGES))->SetValue(true);
        // SetValue on the check box sends no event, so the dialog's member is set along with it.
        d.m_bWithImages = true;
        d.OnListCollect();
        Select(d, {0});
        d.OnRemove();
    });
    EXPECT_TRUE(Registered().empty());
    EXPECT_FALSE(FileExists("chart/1000/1001_5.png"));
    EXPECT_EQ(CollectSites(), "9999:yd ");
}

TEST_F(ChartListDialogTest, EscapeAndTheCloseBoxStopARunAfterTheCurrentRow)
{
    for (int d = 1; d <= 4; ++d)
        AddImage("chart\\1000\\1001_" + std::to_string(d) + ".png", "1001", d);
    // Lives outside the action so that it is there for the whole run; the action fills in the
    // function once it has the dialog.
    CPumpHook hook;
    Run([&hook](CDlgChartList& d) {
        hook.m_fnHook = [&d](int nPump) {
            // Acts at the second pump and does nothing at later ones. Escape and the close box
            // both arrive while the deletion is still running.
            if (nPump == 2) {
                wxKeyEvent escape(wxEVT_CHAR_HOOK);
                escape.m_keyCode = WXK_ESCAPE;
                escape.SetEventObject(&d);
                d.GetEventHandler()->ProcessEvent(escape);
                // By default wxWidgets closes a dialog on Escape. During a run the key may only
                // ask for a stop, because the loop still uses the dialog.
                EXPECT_TRUE(d.IsModal());
                wxCloseEvent close(wxEVT_CLOSE_WINDOW, d.GetId());
                close.SetEventObject(&d);
                // The dialog can refuse the close only if the event allows a veto.
                close.SetCanVeto(true);
                d.GetEventHandler()->ProcessEvent(close);
                EXPECT_TRUE(close.GetVeto());
            }
        };
        // Day 31 covers all four images, so those that remain were saved by the stop and not by
        // their date.
        SetDay(d, 31);
        d.OnDeleteAllImages();
        // The function holds a reference to this dialog, and a pump after it has closed would call
        // into a dead object.
        hook.m_fnHook = nullptr;
        EXPECT_EQ(d.m_strStatus, "処理を中断しました。");
        // The flag has to be down again after the stop, or the next run would end at once.
        EXPECT_FALSE(d.m_bStop);
        EXPECT_TRUE(d.FindWindow(CDlgChartList::IDC_ALL)->IsEnabled());
    });
    // One of the four is gone, row and file together, so the stop came between two images and left
    // none half deleted.
    EXPECT_EQ(Registered().size(), 3u);
    EXPECT_FALSE(FileExists("chart/1000/1001_1.png"));
    EXPECT_TRUE(FileExists("chart/1000/1001_2.png"));
}
