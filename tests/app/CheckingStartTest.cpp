// A start on a program folder whose main database is a heavy user's (20,000 trades and 5,000 long
// memos, some 13 MB), each start run by the program's own application object in a process of its
// own. The first start's check of the main database is held at its beginning until the test lets
// it go, so that it lasts as long as the test needs: meanwhile a window of its own names the file
// on the screen, and a second start is told that the first is still checking. Once the check has
// ended, that window is gone and the main window shows; a start then meets the text of a running
// copy. The window shows every word of a long folder's name inside the screen's work area, on
// the window's normal background, and its close box ends the start without a change.
#include "app/StartLog.h"
#include "app/MainFrame.h"
#include "app/StartCheckWindow.h"
#include "app/ZembraxApp.h"
#include "app/model/ZembraxAppCore.h"
#include "board/StockFixture.h"
#include "board/XDisplay.h"
#include "db/StartCheck.h"
#include "db/StartCheckMark.h"
#include "db/hist/HistStep.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"
#include "platform/ui/MessageDlg.h"
#include "platform/ui/ScreenMetrics.h"
#include "support/EnvScope.h"
#include "support/StateWait.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

constexpr int kTrades = 20000;
constexpr int kMemos = 5000;

using zbtest::g_strLog;
using zbtest::Log;
using zbtest::Logged;
using zbtest::ReadLog;
// The first start says through the first pipe that its check stands at its beginning, and goes
// on once the second one's writing end is closed; it ends once the third one's is.
int g_stopped[2] = {-1, -1}, g_goOn[2] = {-1, -1}, g_end[2] = {-1, -1};
bool g_bHeld = false;   // this process is the first start
bool g_bCloseCheck = false;   // the first start's user closes the checking window once it shows

// Waits until the log holds the text; false when it does not within the tests' wait for a state.
bool WaitForLog(const std::string& strText)
{
    for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
        if (Logged(strText))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void CloseEnd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The labels of a window, one after the other.
std::string Labels(wxWindow* pWindow)
{
    std::string text;
    for (wxWindow* pChild : pWindow->GetChildren()) {
        if (auto* pLabel = dynamic_cast<wxStaticText*>(pChild))
            text += pLabel->GetLabel().utf8_string();
        text += Labels(pChild);
    }
    return text;
}

// The share of a window's body that is near black, as another program reads the screen.
double DarkShare(wxWindow* pWindow)
{
    const wxImage image = ServerImage(wxRect(pWindow->ClientToScreen(wxPoint(0, 0)), pWindow->GetClientSize()));
    if (!image.IsOk() || image.GetWidth() * image.GetHeight() == 0)
        return 1;
    const unsigned char* pRgb = image.GetData();
    const long nPixels = long(image.GetWidth()) * image.GetHeight();
    long nDark = 0;
    for (long n = 0; n < nPixels; ++n, pRgb += 3)
        nDark += pRgb[0] + pRgb[1] + pRgb[2] < 3 * 48;
    return double(nDark) / double(nPixels);
}

// The program as the user starts it. It answers every box with its first button and logs what
// it sees: the boxes, the check's window once it is on the screen (its text, and once they hold,
// that it lies inside the work area and that its body is painted), and the main window once it is.
class CCheckApp : public CZembraxApp {
public:
    bool OnInit() override
    {
        auto* pTimer = new wxTimer(this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
        pTimer->Start(50);
        if (g_bHeld)
            SetHistStepHook([](const std::string& step) {
                if (step != CStartCheck::kStep)
                    return;
                (void)!::write(g_stopped[1], "x", 1);
                char c = 0;
                (void)!::read(g_goOn[0], &c, 1);
            });
        if (!CZembraxApp::OnInit()) {
            Log("refused");
            return false;
        }
        Log("started");
        m_bStarted = true;
        if (!g_bHeld)
            CallAfter([this] { GetMainFrame()->Close(true); });
        return true;
    }

private:
    void Look()
    {
        for (wxWindow* pWindow : wxTopLevelWindows) {
            auto* pDlg = dynamic_cast<CMessageDlg*>(pWindow);
            if (pDlg && pDlg->IsModal()) {
                Log("box " + pDlg->GetText());
                pDlg->EndModal(0);
            }
            if (pWindow->GetName() == CStartCheckWindow::kWindowName && IsMappedForOthers(pWindow))
                LookAtCheck(static_cast<wxTopLevelWindow*>(pWindow));
        }
        if (!m_bStarted || !g_bHeld)
            return;
        if (!m_bMainSeen && IsMappedForOthers(GetMainFrame())) {
            m_bMainSeen = true;
            for (wxWindow* pWindow : wxTopLevelWindows)
                if (pWindow->GetName() == CStartCheckWindow::kWindowName)
                    Log("checking window left");
            Log("main window shown");
        }
        pollfd end{g_end[0], POLLIN, 0};
        if (m_bMainSeen && ::poll(&end, 1, 0) == 1) {
            g_bHeld = false;
            GetMainFrame()->Close(true);
        }
    }

    void LookAtCheck(wxTopLevelWindow* pWindow)
    {
        if (!m_bCheckSeen) {
            m_bCheckSeen = true;
            Log("checking window: " + Labels(pWindow));
        }
        if (!m_bInsideSeen && CScreenMetrics::WorkArea().Contains(ServerRect(pWindow))) {
            m_bInsideSeen = true;
            Log("checking window inside the work area");
        }
        if (!m_bPaintSeen && DarkShare(pWindow) < 0.5) {
            m_bPaintSeen = true;
            Log("checking window painted");
        }
        if (g_bCloseCheck && !m_bCloseSent) {
            m_bCloseSent = true;
            SendCloseRequest(pWindow);
        }
    }

    bool m_bStarted = false;
    bool m_bCheckSeen = false;
    bool m_bInsideSeen = false;
    bool m_bPaintSeen = false;
    bool m_bCloseSent = false;
    bool m_bMainSeen = false;
};

// A program start in a process of its own (bHeld: the first start, whose check waits for the
// test), killed and reaped at the end of the scope if it still runs.
class CStart {
public:
    explicit CStart(bool bHeld, bool bCloseCheck = false)
    {
        if (bHeld && (::pipe(g_stopped) != 0 || ::pipe(g_goOn) != 0 || ::pipe(g_end) != 0))
            return;
        std::fflush(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            g_bHeld = bHeld;
            g_bCloseCheck = bCloseCheck;
            // Only the first start holds these ends: the others keep nothing of the test's pipes.
            for (int* fd : {&g_stopped[0], &g_goOn[1], &g_end[1]})
                CloseEnd(*fd);
            if (!bHeld)
                for (int* fd : {&g_stopped[1], &g_goOn[0], &g_end[0]})
                    CloseEnd(*fd);
            wxApp::SetInstance(new CCheckApp);
            int argc = 1;
            char name[] = "zembrax";
            char* argv[] = {name, nullptr};
            _exit(wxEntry(argc, argv));
        }
        if (bHeld)
            for (int* fd : {&g_stopped[1], &g_goOn[0], &g_end[0]})
                CloseEnd(*fd);
    }
    ~CStart()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    CStart(const CStart&) = delete;
    CStart& operator=(const CStart&) = delete;

    pid_t Pid() const { return m_pid; }
    // Waits until the check stands at its beginning: false when the start ended or did not get
    // there within the tests' wait for a state.
    static bool WaitForCheck()
    {
        pollfd fd{g_stopped[0], POLLIN, 0};
        char c = 0;
        return ::poll(&fd, 1, zbtest::kStateWaitMs) == 1 && ::read(g_stopped[0], &c, 1) == 1;
    }
    static void LetCheckGoOn() { CloseEnd(g_goOn[1]); }
    static void LetEnd() { CloseEnd(g_end[1]); }
    // Waits until the process ends: true when it returned from its main.
    bool WaitForEnd()
    {
        for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    pid_t m_pid = -1;
};

// The databases and the settings of an earlier start.
void PrepareFolder(CZembraxAppCore& core)
{
    SetAppCore(&core);
    const int nStatus = zbtest::StartDatabases(core);
    SetAppCore(nullptr);
    ASSERT_GE(nStatus, 0);
}

std::string FileText(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A main database of a heavy user, and the settings of an earlier start.
void Prepare()
{
    CZembraxAppCore core;
    ASSERT_NO_FATAL_FAILURE(PrepareFolder(core));
    CDaoDatabase db;
    db.Open(core.m_strMdbPath);
    CJetTransaction tr(db);
    const std::string memo(2400, 'x');
    for (int n = 0; n < kTrades; ++n) {
        const std::string code = std::to_string(1300 + n % 3000);
        db.Execute("INSERT INTO history (date, code, price, unit, kind) VALUES (?, ?, 250, 100, '買')",
                   {CJetValue::Date(40000 + n % 5000), CJetValue(code)});
        if (n < kMemos)
            db.Execute("INSERT INTO memo (code, date, memo) VALUES (?, 43000, ?)",
                       {CJetValue(code), CJetValue("決算メモ " + memo)});
    }
    tr.Commit();
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CCheckApp);

TEST(CheckingStart, ALongCheckShowsItsWindowAndASecondStartIsToldThatTheFirstStillChecks)
{
    zbtest::CTempDir home(true);
    g_strLog = home.File("start.log");
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const std::string mdb = home.File("ZembraxJ.mdb");
    ASSERT_GT(std::filesystem::file_size(mdb), 10u << 20);

    CStart first(true);
    ASSERT_TRUE(CStart::WaitForCheck()) << ReadLog();
    // The window names the file while the check runs, before any other window of the program.
    ASSERT_TRUE(WaitForLog("checking window: ")) << ReadLog();
    EXPECT_TRUE(Logged("checking window: " + CStartCheckWindow::Text(mdb) + "\n")) << ReadLog();
    EXPECT_FALSE(Logged("started")) << ReadLog();

    {
        CStart second(false);
        EXPECT_TRUE(second.WaitForEnd());
    }
    EXPECT_TRUE(Logged("refused")) << ReadLog();
    EXPECT_TRUE(Logged("box " + CZembraxApp::StillCheckingText("ZembraxJ", mdb) + "ロックファイル: " +
                       home.File("ZembraxJ.lock") + "\nこのフォルダを使用中のプロセス: " + std::to_string(first.Pid())))
        << ReadLog();

    CStart::LetCheckGoOn();
    ASSERT_TRUE(WaitForLog("main window shown")) << ReadLog();
    EXPECT_FALSE(Logged("checking window left")) << ReadLog();
    EXPECT_FALSE(std::filesystem::exists(CStartCheckMark::PathOf(home.Path(), "ZembraxJ")));
    // The sound file asked nothing.
    EXPECT_FALSE(Logged("box データベース")) << ReadLog();

    // Once the check is over, a start meets the text of a running copy.
    std::filesystem::remove(g_strLog);
    {
        CStart third(false);
        EXPECT_TRUE(third.WaitForEnd());
    }
    EXPECT_TRUE(Logged("box " + CZembraxApp::AlreadyRunningText("ZembraxJ") + "ロックファイル: ")) << ReadLog();
    EXPECT_FALSE(Logged("検査")) << ReadLog();

    CStart::LetEnd();
    EXPECT_TRUE(first.WaitForEnd());
}

// A data folder whose path is 118 characters long, on a laptop's screen too: the window's text
// wraps to the work area and keeps every word, and the window's body is painted.
TEST(CheckingStart, ALongFolderIsShownWholeInsideTheWorkAreaOnAPaintedBody)
{
    zbtest::CTempDir base;
    const std::string folder = base.Path() + std::string(117 - base.Path().size(), 'z');
    ASSERT_EQ(folder.size(), 117u);
    std::filesystem::create_directories(folder);
    const zbtest::CEnvScope home("ZEMBRAX_HOME", folder.c_str());
    g_strLog = base.File("start.log");
    CZembraxAppCore core;
    ASSERT_NO_FATAL_FAILURE(PrepareFolder(core));
    const std::string mdb = folder + "/ZembraxJ.mdb";

    CStart first(true);
    ASSERT_TRUE(CStart::WaitForCheck()) << ReadLog();
    ASSERT_TRUE(WaitForLog("checking window: ")) << ReadLog();
    ASSERT_TRUE(WaitForLog("checking window inside the work area")) << ReadLog();
    EXPECT_TRUE(WaitForLog("checking window painted")) << ReadLog();
    // Every word, wherever the lines break.
    const auto words = [](std::string text) {
        std::erase_if(text, [](char c) { return c == '\n' || c == ' '; });
        return text;
    };
    const std::string log = ReadLog();
    const size_t at = log.find("checking window: ") + std::string("checking window: ").size();
    const std::string expected = words(CStartCheckWindow::Text(mdb));
    EXPECT_EQ(words(log.substr(at, log.find("checking window inside") - at)), expected) << log;
}

// The user closes the checking window: the start ends at once, though the check still runs,
// says so, and leaves the folder as it was.
TEST(CheckingStart, ClosingTheCheckingWindowEndsTheStartWithoutAChange)
{
    zbtest::CTempDir home(true);
    g_strLog = home.File("start.log");
    CZembraxAppCore core;
    ASSERT_NO_FATAL_FAILURE(PrepareFolder(core));
    const std::string mdb = home.File("ZembraxJ.mdb");
    const std::string before = FileText(mdb);

    CStart first(true, true);
    ASSERT_TRUE(CStart::WaitForCheck()) << ReadLog();
    // The check stays held at its beginning: only the stop can end the start.
    ASSERT_TRUE(WaitForLog("refused")) << ReadLog();
    EXPECT_TRUE(first.WaitForEnd());
    EXPECT_TRUE(Logged(std::string("box ") + CStartCheck::kStoppedText + "\n")) << ReadLog();
    EXPECT_FALSE(Logged("started")) << ReadLog();
    EXPECT_EQ(FileText(mdb), before);
    EXPECT_FALSE(std::filesystem::exists(CStartCheckMark::PathOf(home.Path(), "ZembraxJ")));
    EXPECT_FALSE(std::filesystem::exists(mdb + "-wal"));
}

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
