// The program's start on a file system that keeps no locks (an NFS home without its lock
// service), run by the real application object: flock fails there with ENOLCK, EOPNOTSUPP or
// ENOSYS, which says nothing about another copy of the program, so the start goes on and the
// report log says once that the folder has no locks. A lock that is truly held still refuses.
#include "app/InstanceLock.h"
#include "app/MainFrame.h"
#include "app/ZembraxApp.h"
#include "app/model/ZembraxAppCore.h"
#include "platform/ui/MessageDlg.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <dlfcn.h>
#include <sys/file.h>

#include <cerrno>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

int g_nFlockError = ENOLCK;   // what every flock of this program fails with; 0: the real flock

std::vector<std::string> g_shownTexts;   // message boxes of the start, answered with OK
bool g_bStarted = false;

void AnswerBoxes()
{
    for (wxWindow* pWindow : wxTopLevelWindows) {
        if (auto* pDlg = dynamic_cast<CMessageDlg*>(pWindow); pDlg && pDlg->IsModal()) {
            g_shownTexts.push_back(pDlg->GetText());
            pDlg->EndModal(0);
        }
    }
}

class CNoLocksTestApp : public CZembraxApp {
public:
    bool OnInit() override
    {
        wxTimer* pTimer = new wxTimer(this);
        Bind(wxEVT_TIMER, [](wxTimerEvent&) { AnswerBoxes(); });
        pTimer->Start(50);
        g_bStarted = CZembraxApp::OnInit();
        CallAfter([this, pTimer] {
            m_nResult = RUN_ALL_TESTS();
            pTimer->Stop();
            if (GetMainFrame())
                GetMainFrame()->Close(true);
            else
                ExitMainLoop();
        });
        return true;   // the tests run even when the start failed
    }
    int OnRun() override
    {
        wxApp::OnRun();
        return m_nResult;
    }
    int m_nResult = 1;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Stands in for the C library's flock in this test program, so the file system can keep no locks.
extern "C" int flock(int fd, int operation)
{
    if (g_nFlockError != 0) {
        errno = g_nFlockError;
        return -1;
    }
    using Flock = int (*)(int, int);
    static const auto real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    return real(fd, operation);
}

wxIMPLEMENT_APP_NO_MAIN(CNoLocksTestApp);

TEST(StartWithoutLocks, TheProgramStartsAndTheReportLogSaysWhy)
{
    ASSERT_TRUE(g_bStarted);
    CZembraxApp* pApp = GetZembraxApp();
    ASSERT_NE(pApp->GetMainFrame(), nullptr);
    EXPECT_TRUE(pApp->GetMainFrame()->IsShown());
    for (const std::string& text : g_shownTexts)
        EXPECT_EQ(text.find("既に"), std::string::npos) << text;
    const std::string& folder = pApp->Core().m_strAppDir;
    const std::string log = ReadFile(folder + "report.log");
    EXPECT_NE(log.find(CZembraxApp::NoLocksText(folder)), std::string::npos) << log;
    EXPECT_NE(log.find("ロックを使えません"), std::string::npos) << log;
}

TEST(StartWithoutLocks, OnlyAFileSystemWithoutLocksLetsTheStartGoOn)
{
    const struct {
        int nError;
        bool bStarts;
    } cases[] = {{ENOLCK, true}, {EOPNOTSUPP, true}, {ENOSYS, true}, {EWOULDBLOCK, false}, {EIO, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nError);
        zbtest::CTempDir folder;
        g_nFlockError = c.nError;
        CInstanceLock lock;
        EXPECT_EQ(lock.Acquire("ZembraxJ", folder.Path()), c.bStarts);
        EXPECT_EQ(lock.WithoutLock(), c.bStarts);
        if (c.nError == EWOULDBLOCK) {
            EXPECT_TRUE(lock.HeldElsewhere());
            EXPECT_EQ(CZembraxApp::InstanceLockText("ZembraxJ", lock).rfind(CZembraxApp::AlreadyRunningText("ZembraxJ"), 0),
                      0u);
        }
    }
    // With locks, a lock truly held keeps every other start out.
    g_nFlockError = 0;
    zbtest::CTempDir folder;
    CInstanceLock first, second;
    ASSERT_TRUE(first.Acquire("ZembraxJ", folder.Path()));
    EXPECT_FALSE(first.WithoutLock());
    EXPECT_FALSE(second.Acquire("ZembraxJ", folder.Path()));
    EXPECT_TRUE(second.HeldElsewhere());
}

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    ::testing::InitGoogleTest(&argc, argv);
    zbtest::CTempDir home(true);
    std::filesystem::copy(ZB_SOURCE_DIR "/res/help", home.File("help"));
    wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(new CNoLocksTestApp);
    wxDISABLE_DEBUG_SUPPORT();
    return wxEntry(argc, argv);
}
