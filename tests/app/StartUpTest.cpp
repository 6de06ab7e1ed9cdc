// The program's start-up on an empty program folder, run by the real application object:
// folders and databases are made, the first-start message is shown and answered, the help
// opens over the work area and the main window shows the board. A second process is refused
// while this one runs on the same folder.
#include "StartedTestApp.h"
#include "app/AboutDlg.h"
#include "app/DialogLayout.h"
#include "app/InstanceLock.h"
#include "app/MainFrame.h"
#include "app/ZembraxApp.h"
#include "app/ZembraxDoc.h"
#include "app/model/ZembraxAppCore.h"
#include "chart/ChartFrame2.h"
#include "collect/model/CollectMark.h"
#include "db/hist/HistDB.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoTableDef.h"
#include "platform/ui/MessageDlg.h"
#include "support/StateWait.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/html/helpfrm.h>
#include <wx/wx.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Names are relative to the program folder, with the side files SQLite keeps next to a database
// among them. main() writes a file under every name here before the start, and
// AKilledCompactionsCopiesAreGoneAfterTheStart looks for the same names afterwards, so a name
// added here is planted and checked without further change. A name in a subfolder other than
// HistDBJ needs that folder made in main() first.
const std::vector<std::string> kCompactionLeftovers = {
    "~ZembraxJ.tmp", "~ZembraxJ.tmp-journal", "HistDBJ/~HistDB.tmp", "HistDBJ/~HistDB.tmp-wal",
    "HistDBJ/~HistDB.tmp.packed", "HistDBJ/~HistDB.tmp.packed-journal"};

bool Exists(const std::string& strPath) { return std::filesystem::exists(strPath); }

} // namespace

using zbtest::g_bStarted;
using zbtest::g_nButton;
using zbtest::g_shownTexts;

// Defines what wxWidgets needs to know of the application class but no main(), because main()
// below has to fill the program folder before wxEntry starts the application.
wxIMPLEMENT_APP_NO_MAIN(zbtest::CStartedTestApp);

// The start has happened once, inside wxEntry, before this body runs. The tests of this suite
// share that one application, its databases and the recorded message texts, so what one test
// changes is there for those after it.
TEST(StartUp, EmptyProgramFolderIsPreparedAndTheBoardShown)
{
    // An assertion, not an expectation: after a failed start the pointers used below could not be
    // relied on.
    ASSERT_TRUE(g_bStarted);
    CZembraxApp* pApp = GetZembraxApp();
    ASSERT_NE(pApp, nullptr);
    const CZembraxAppCore& core = pApp->Core();
    EXPECT_TRUE(Exists(core.m_strMdbPath));
    EXPECT_TRUE(Exists(core.m_strHistDir));
    // Names are appended straight to m_strAppDir, which therefore has to end with a separator.
    EXPECT_TRUE(Exists(core.m_strAppDir + "chart/1000"));
    EXPECT_TRUE(Exists(core.m_strAppDir + "chart/9500"));
    EXPECT_TRUE(Exists(core.m_strAppDir + "chart/other"));
    ASSERT_NE(pApp->GetMainFrame(), nullptr);
    EXPECT_TRUE(pApp->GetMainFrame()->IsShown());
    EXPECT_EQ(pApp->GetMainFrame()->GetTitle().utf8_string(), "Zembrax 1.98y");
    EXPECT_EQ(pApp->GetMainFrame()->GetStatusTextUtf8(2), "[001/001]");
    ASSERT_NE(pApp->GetBordDoc(), nullptr);
    // The database has just been made, so the board has no names yet. A later test adds a stock to
    // the same database.
    EXPECT_EQ(pApp->GetBordDoc()->m_NameCount, 0);
    EXPECT_GT(pApp->m_nBarHeight, 0);
    EXPECT_GT(pApp->m_nStatusHeight, 0);
}

// The copies of a compaction killed on its way go at the next start, not only at the next
// compaction.
TEST(StartUp, AKilledCompactionsCopiesAreGoneAfterTheStart)
{
    const CZembraxAppCore& core = GetZembraxApp()->Core();
    for (const std::string& name : kCompactionLeftovers)
        EXPECT_FALSE(Exists(core.m_strAppDir + name)) << name;
}

// The start meets a chart window's first-use costs with a hidden one: nothing of it stays.
TEST(StartUp, TheChartWindowWarmUpLeavesNoWindowBehind)
{
    // wxTopLevelWindows lists hidden windows as well as shown ones, so a warm-up window that was
    // merely hidden again would be found here.
    for (wxWindow* pWindow : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<CChartFrame2*>(pWindow), nullptr);
    EXPECT_EQ(wxTheApp->GetTopWindow(), GetZembraxApp()->GetMainFrame());
}

// Reads the texts recorded during the start itself. It has to stay ahead of
// AnInterruptedCollectionIsToldWithItsDay, which clears them; GoogleTest runs the tests of a suite
// in the order they are defined unless told to shuffle.
TEST(StartUp, FirstStartShowsTheWelcomeAndTheHelp)
{
    ASSERT_FALSE(g_shownTexts.empty());
    // rfind with position 0 can match only at the beginning, so a result of 0 means "starts with".
    // The same form is used for the other prefix checks below.
    EXPECT_EQ(g_shownTexts.front().rfind("最初にデータの取込みが必要です。\n", 0), 0u);
    EXPECT_NE(g_shownTexts.front().find("[OK]ボタンを押すとヘルプが開きます。\n"), std::string::npos);
    bool bHelpShown = false;
    for (wxWindow* pWindow : wxTopLevelWindows) {
        if (auto* pHelp = dynamic_cast<wxHtmlHelpFrame*>(pWindow); pHelp && pHelp->IsShown()) {
            bHelpShown = true;
            // The window manager places it and tells the program after.
            for (const auto start = std::chrono::steady_clock::now();
                 pHelp->GetPosition() != wxPoint(0, 0) && zbtest::WithinStateWait(start);) {
                wxMilliSleep(10);
                // The new position arrives as an event, and no event loop runs while the test body
                // does. Without this yield the loop would wait out its time with the old position.
                wxYield();
            }
            // Checked again after the loop, since the loop also ends when the time is up.
            EXPECT_EQ(pHelp->GetPosition(), wxPoint(0, 0));
        }
    }
    EXPECT_TRUE(bHelpShown);
}

// A collection that was storing its day when the program ended leaves its mark: the start
// says so with the day while a listed stock lacks it.
TEST(StartUp, AnInterruptedCollectionIsToldWithItsDay)
{
    CZembraxAppCore& core = GetZembraxApp()->Core();
    {
        // The block closes this connection before the application looks at the same database.
        CDaoDatabase db;
        db.Open(core.m_strMdbPath);
        // The mark alone is not enough for the message: a listed stock must lack the day. This one
        // has no data at all, so it lacks 2024/12/13.
        db.Execute("INSERT INTO code (code, name, field, market) VALUES ('1301', '極洋', '水産・農林業', '東証P')");
        CCollectMark::Begin(db, CDateTime(2024, 12, 13));
    }
    // Drops the texts of the start, so that the count of one below covers this call only.
    g_shownTexts.clear();
    g_nButton = 1;  // いいえ: no download now
    GetZembraxApp()->ShowInterruptedCollection();
    // The answer is shared by the tests of this program, so it goes back to the value it is given
    // for the rest of them.
    g_nButton = 0;
    ASSERT_EQ(g_shownTexts.size(), 1u);
    EXPECT_EQ(g_shownTexts[0].rfind("前回のデータ収集は途中で終了しました（2024/12/13のデータ）。", 0), 0u) << g_shownTexts[0];
    {
        CDaoDatabase db;
        db.Open(core.m_strMdbPath);
        // Only the mark is taken away. Stock 1301 still lacks the day, so the silence that follows
        // comes from the missing mark and not from data that has arrived.
        CCollectMark::End(db, CDateTime(2024, 12, 13));
    }
    g_shownTexts.clear();
    GetZembraxApp()->ShowInterruptedCollection();
    EXPECT_TRUE(g_shownTexts.empty());
}

TEST(StartUp, SecondProcessOnTheSameFolderIsRefused)
{
    const CZembraxAppCore& core = GetZembraxApp()->Core();
    const std::string strName = CZembraxApp::MutexName(core);
    EXPECT_EQ(strName, "ZembraxJ");
    EXPECT_EQ(CZembraxApp::AlreadyRunningText(strName), "既にZembraxJが起動しています。\nは多重起動はできません。\n");
    // The application holds the lock of its folder since the start, so a forked child stands in
    // for the second process. It reports through its exit code: 0 when it got the lock, 1 when it
    // was refused.
    const pid_t child = fork();
    if (child == 0) {
        CInstanceLock lock;
        // _exit skips static destructors and exit handlers, so the child does not tear down its
        // copy of the application or write buffered test output a second time.
        _exit(lock.Acquire(strName, core.m_strAppDir) ? 0 : 1);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(child, &nStatus, 0), child);
    EXPECT_EQ(WEXITSTATUS(nStatus), 1);

    // Another folder is another program.
    zbtest::CTempDir other;
    const pid_t child2 = fork();
    if (child2 == 0) {
        CInstanceLock lock;
        // Same name, different folder: the lock is expected to be granted, which shows that the
        // name alone does not decide.
        _exit(lock.Acquire(strName, other.Path()) ? 0 : 1);
    }
    ASSERT_EQ(waitpid(child2, &nStatus, 0), child2);
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
}

TEST(StartUp, TheLockFileAsItIsFoundDecidesTheStart)
{
    struct SCase {
        const char* name;
        // Puts something at the lock file's path before the start. The second path lies in another
        // temporary folder and is used by the link cases for the file they point to.
        std::function<void(const std::string& path, const std::string& elsewhere)> prepare;
        bool starts;
        const char* cause = "";   // a file that cannot be used: the cause the message names
    };
    const std::vector<SCase> cases = {
        {"no file", [](const std::string&, const std::string&) {}, true},
        {"stale number of a live foreign process",
         [](const std::string& path, const std::string&) { std::ofstream(path) << getppid() << "\n"; }, true},
        {"empty file", [](const std::string& path, const std::string&) { std::ofstream{path}; }, true},
        {"garbage", [](const std::string& path, const std::string&) { std::ofstream(path) << "\x01zz\xff"; }, true},
        {"mode 0644",
         [](const std::string& path, const std::string&) {
             // The content is a process number, and process 1 is running. As in the foreign
             // process case, a number in the file must not refuse the start when nobody holds the
             // lock.
             std::ofstream(path) << "1";
             chmod(path.c_str(), 0644);
         },
         true},
        {"directory", [](const std::string& path, const std::string&) { std::filesystem::create_directory(path); },
         false, "フォルダです"},
        {"link elsewhere",
         [](const std::string& path, const std::string& elsewhere) {
             std::ofstream(elsewhere) << "theirs";
             std::filesystem::create_symlink(elsewhere, path);
         },
         false, "シンボリックリンクです"},
        {"hard link of another file",
         [](const std::string& path, const std::string& elsewhere) {
             std::ofstream(elsewhere) << "theirs";
             // A hard link cannot cross file systems, so both temporary folders have to be on the
             // same one; otherwise this call throws.
             std::filesystem::create_hard_link(elsewhere, path);
         },
         false, "ハードリンクです"},
        {"fifo", [](const std::string& path, const std::string&) { mkfifo(path.c_str(), 0600); }, false,
         "名前付きパイプ（FIFO）です"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh folders for every case, declared before the locks so that they are destroyed after
        // them.
        zbtest::CTempDir folder, other;
        const std::string path = folder.Path() + "ZembraxJ.lock";
        c.prepare(path, other.Path() + "theirs");
        CInstanceLock lock;
        EXPECT_EQ(lock.Acquire("ZembraxJ", folder.Path()), c.starts);
        if (c.starts) {
            EXPECT_TRUE(lock.Problem().empty());
            std::ifstream in(path);
            int nPid = 0;
            in >> nPid;
            // Whatever was in the file before must have been replaced: a leftover number or
            // garbage read here would differ from this process's number, and so would the 0 that
            // stands when nothing can be read.
            EXPECT_EQ(nPid, getpid());
            // While it is held, every other start is refused, naming the file and its holder.
            CInstanceLock second;
            // The second lock object is in the same process, so the refusal does not depend on the
            // holder being a different process.
            EXPECT_FALSE(second.Acquire("ZembraxJ", folder.Path()));
            EXPECT_NE(second.Problem().find(path), std::string::npos) << second.Problem();
            EXPECT_NE(second.Problem().find(std::to_string(getpid())), std::string::npos) << second.Problem();
            lock.Release();
            // The object that was just refused is used again, so a failed Acquire must leave it
            // able to try once more.
            EXPECT_TRUE(second.Acquire("ZembraxJ", folder.Path()));
        } else {
            EXPECT_NE(lock.Problem().find(path), std::string::npos) << lock.Problem();
            // Told in its own words: not as a second start, not in the system's English.
            const std::string text = CZembraxApp::InstanceLockText("ZembraxJ", lock);
            EXPECT_EQ(text.find("既に"), std::string::npos) << text;
            EXPECT_NE(text.find(path), std::string::npos) << text;
            EXPECT_NE(text.find(c.cause), std::string::npos) << text;
            // These are the errors that opening a directory, a symbolic link or a FIFO can give.
            // Their system texts must not reach the user.
            for (const int nError : {EISDIR, ELOOP, ENXIO})
                EXPECT_EQ(text.find(std::strerror(nError)), std::string::npos) << text;
        }
        // The file exists in the two link cases only. Reading it back as one word shows writes
        // through the link: a number appended to it would give "theirs4242", and a truncated file
        // would give nothing.
        if (std::filesystem::exists(other.Path() + "theirs")) {
            std::ifstream theirs(other.Path() + "theirs");
            std::string text;
            theirs >> text;
            EXPECT_EQ(text, "theirs");   // a linked file is neither locked nor written
        }
    }
}

TEST(StartUp, OfTwoStartsThatRaceOneWins)
{
    zbtest::CTempDir folder;
    // Children report through results, one character each. The release pipe carries no data: its
    // end of file is the signal that they may exit.
    int results[2], release[2];
    ASSERT_EQ(pipe(results), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        if (child == 0) {
            close(results[0]);
            // A child that kept its own copy of this write end would never see the end of file it
            // waits for below.
            close(release[1]);
            CInstanceLock lock;
            // The lock object lives until _exit. If the winner left at once, the other child could
            // take the freed lock and both would report '1'.
            const char won = lock.Acquire("ZembraxJ", folder.Path()) ? '1' : '0';
            (void)!write(results[1], &won, 1);
            char c;
            (void)!read(release[0], &c, 1);   // hold the lock until both have tried
            _exit(0);
        }
    }
    // With the parent's write end closed, the reads below can meet an end of file once no child
    // holds the pipe any more.
    close(results[1]);
    close(release[0]);
    char outcome[2] = {};
    ASSERT_EQ(read(results[0], &outcome[0], 1), 1);
    ASSERT_EQ(read(results[0], &outcome[1], 1), 1);
    // Closes the last write end, so both children's reads return and they exit. It must come after
    // both outcomes have been read.
    close(release[1]);
    for (pid_t child : children)
        waitpid(child, nullptr, 0);
    close(results[0]);
    // Arrival order is open, so winners are counted: "10" and "01" both give 1, while "11" gives 2
    // and "00" gives 0, which fail.
    EXPECT_EQ((outcome[0] == '1') + (outcome[1] == '1'), 1) << outcome[0] << outcome[1];
}

TEST(StartUp, AboutBoxShowsTheFactsOfThisMachine)
{
    CZembraxAppCore& core = GetZembraxApp()->Core();
    const CAboutDlg::SFacts facts = CAboutDlg::GatherFacts(core);
    const std::string strInfo = CAboutDlg::BuildInfo(facts);
    EXPECT_EQ(strInfo.rfind("Path：" + core.m_strAppDir + "\r\nDBFile ver：SQLite 3.", 0), 0u) << strInfo;
    for (const char* pszLine : {"\r\nFileSize：", "KB\r\n全容量：", "\r\n空容量：", "\r\nOS : ", "\r\nOS ver：",
                                "\r\nCPU：", "\r\n物理メモリ：", "\r\nSQLite ver：3.", "\r\nプライマリ画面サイズ：",
                                "\r\n仮想画面サイズ：", "\r\n現在の日時："})
        EXPECT_NE(strInfo.find(pszLine), std::string::npos) << pszLine;
    // Nothing collected yet: neither date is told.
    EXPECT_EQ(strInfo.find("直近データの日付"), std::string::npos);
    EXPECT_EQ(strInfo.find("直近データ収集日"), std::string::npos);
    // A collection leaves an index bar and makes the keyword table anew.
    {
        CDaoDatabase file;
        file.Open(core.m_pHistDB->GetHistDBPath(core.m_strIndexCode2));
        // The bar's date is what the text must later tell as the date of the latest data,
        // 2024/03/05.
        file.Execute("INSERT INTO data (code, date, valend) VALUES (?, ?, 1)",
                     {core.m_strIndexCode2, CJetValue::Date(CDateTime(2024, 3, 5).GetDate())});
        CDaoDatabase mdb;
        mdb.Open(core.m_strMdbPath);
        CDaoTableDef td(&mdb);
        ASSERT_TRUE(core.AddMdbTableComposeWord(mdb, td, true));
    }
    const std::string strToday = CDateTime::Now().Format("%Y/%m/%d");
    const std::string strCollected = CAboutDlg::BuildInfo(CAboutDlg::GatherFacts(core));
    // Only today's date is compared for the collection; the blank after it separates the time,
    // which the test cannot know.
    EXPECT_NE(strCollected.find("\r\n直近データの日付：2024/03/05\r\n直近データ収集日：" + strToday + " "),
              std::string::npos)
        << strCollected;

    // The dialog opens modally with its title and text, and its copy button fills the clipboard.
    CAboutDlg dlg(GetZembraxApp()->GetMainFrame());
    dlg.m_strTitle = "Zembrax Version " + core.m_strVersion;
    std::string strTitle;
    std::string strShown;
    // ShowModal blocks until the dialog ends, so this must be queued before it. It then runs in
    // the dialog's own event loop, reads the labels while the window exists and closes it. The
    // captured locals are still alive, as ShowModal returns only after that.
    GetZembraxApp()->CallAfter([&] {
        strTitle = dlg.FindWindow(2602)->GetLabel().utf8_string();
        strShown = dlg.FindWindow(2152)->GetLabel().utf8_string();
        dlg.OnCopyInfo();
        dlg.EndModal(wxID_OK);
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_EQ(strTitle, "Zembrax Version 1.98y");
    EXPECT_NE(strShown.find("Path："), std::string::npos);
    EXPECT_EQ(dlg.CopyText().rfind("Zembrax ver:1.98y\r\nPath：", 0), 0u);
    EXPECT_EQ(dlg.GetTitle().utf8_string(), "Zembraxのﾊﾞｰｼﾞｮﾝ情報");
}

// The About box of the help menu fits its texts like every other dialog.
TEST(StartUp, AboutBoxOfTheHelpMenuFitsItsTexts)
{
    wxFrame* pMain = GetZembraxApp()->GetMainFrame();
    zbtest::CheckDialogOf("バージョン情報", [pMain] {
        wxCommandEvent about(wxEVT_MENU, wxID_ABOUT);
        about.SetEventObject(pMain);
        // Sends the command as a choice in the menu would. ProcessEvent runs the handler at once
        // and returns when the handler is done.
        pMain->GetEventHandler()->ProcessEvent(about);
    });
}

// Works on fixed facts instead of those of the machine, so the whole text can be compared, with
// its line order and number formats.
TEST(AboutBox, InformationTextLayout)
{
    CAboutDlg::SFacts f;
    f.strAppDir = "/home/u/zembrax/";
    f.strDbVersion = "SQLite 3.40.1";
    // Sizes are cut, not rounded: 1500000 / 1024 is 1464.8 and shows as 1,464KB.
    f.nDbFileSize = 1500000;
    // ULL keeps the product out of int, which 10737418240 would overflow. Shown in MB it is
    // 10,240.
    f.nDiskTotal = 10ULL * 1024 * 1024 * 1024;
    f.nDiskFree = 1536ULL * 1024 * 1024;
    f.strBrowserVersion = "2.42.5";
    f.strOsName = "Debian GNU/Linux 12 (bookworm) 64-bit";
    f.strOsVersion = "6.1.0";
    // Two equal entries give two CPU lines; duplicates are not merged.
    f.cpus = {"Intel(R) Xeon(R)", "Intel(R) Xeon(R)"};
    f.nMemory = 8ULL * 1024 * 1024 * 1024;
    f.strDataAccessVersion = "3.40.1";
    f.szPrimary = wxSize(1600, 1200);
    f.szVirtual = wxSize(3200, 1200);
    f.dtLastAccess = CDateTime(2024, 3, 5);
    // The minutes and hours are padded, so 9:05 must appear as 09:05. dtLastUpdate is still unset
    // here, and its line is left out of the text below.
    f.dtNow = CDateTime(2024, 3, 6, 9, 5);
    EXPECT_EQ(CAboutDlg::BuildInfo(f),
              "Path：/home/u/zembrax/\r\nDBFile ver：SQLite 3.40.1\r\nFileSize：1,464KB\r\n全容量：10,240MB"
              "\r\n空容量：1,536MB\r\nWebView Ver：2.42.5\r\nOS : Debian GNU/Linux 12 (bookworm) 64-bit"
              "\r\nOS ver：6.1.0\r\nCPU：Intel(R) Xeon(R)\r\nCPU：Intel(R) Xeon(R)\r\n物理メモリ：8,192MB"
              "\r\nSQLite ver：3.40.1\r\nプライマリ画面サイズ：1600 x 1200\r\n仮想画面サイズ：3200 x 1200"
              "\r\n直近データの日付：2024/03/05\r\n現在の日時：2024/03/06 09:05");
    // Once set, the collection date gets its own line between the date of the latest data and the
    // current time.
    f.dtLastUpdate = CDateTime(2024, 3, 6, 8, 30);
    EXPECT_NE(CAboutDlg::BuildInfo(f).find("\r\n直近データの日付：2024/03/05\r\n直近データ収集日：2024/03/06 08:30\r\n現在の日時："),
              std::string::npos);
    f.strBrowserLabel = "Edge";
    // A label replaces "WebView", and the part of the version up to the slash is dropped:
    // "Edg/120.0" shows as 120.0, while "2.42.5" above, which has no slash, shows whole.
    f.strBrowserVersion = "Edg/120.0";
    EXPECT_NE(CAboutDlg::BuildInfo(f).find("\r\nEdge Ver：120.0\r\n"), std::string::npos);
    // A database that is not there gives no version instead of an exception.
    EXPECT_EQ(CAboutDlg::ReadDbVersion("/nonexistent/ZembraxJ.mdb"), std::nullopt);
}

// The order matters: GoogleTest takes its own flags out of argv before wxWidgets reads the rest,
// and the folder is filled before wxEntry starts the application. The folder object is a local of
// main(), so it outlives the whole run.
int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    ::testing::InitGoogleTest(&argc, argv);
    zbtest::CTempDir home(true);
    // The help pages as the program folder would hold them.
    std::filesystem::copy(ZB_SOURCE_DIR "/res/help", home.File("help"));
    // What a compaction killed on its way leaves in the folder.
    std::filesystem::create_directory(home.File("HistDBJ"));
    for (const std::string& name : kCompactionLeftovers)
        std::ofstream(home.File(name)) << "partial copy";
    // Log messages go to stderr; the usual target of a GUI application would show them in a dialog
    // that waits for a user.
    wxLog::SetActiveTarget(new wxLogStderr);
    // wxEntry uses the instance set here instead of creating one, so this has to come before it.
    wxApp::SetInstance(new zbtest::CStartedTestApp);
    wxDISABLE_DEBUG_SUPPORT();
    return wxEntry(argc, argv);
}
