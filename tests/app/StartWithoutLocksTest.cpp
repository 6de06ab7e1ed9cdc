// The program's start on a file system that keeps no locks (an NFS home without its lock
// service), run by the real application object: flock fails there with ENOLCK, EOPNOTSUPP or
// ENOSYS, which says nothing about another copy of the program, so the start goes on and the
// report log says once that the folder has no locks. A lock that is truly held still refuses.
#include "StartedTestApp.h"
#include "app/InstanceLock.h"
#include "app/model/ZembraxAppCore.h"
#include "support/FlockFaults.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <cerrno>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(zbtest::CStartedTestApp);

TEST(StartWithoutLocks, TheProgramStartsAndTheReportLogSaysWhy)
{
    ASSERT_TRUE(zbtest::g_bStarted);
    CZembraxApp* pApp = GetZembraxApp();
    ASSERT_NE(pApp->GetMainFrame(), nullptr);
    EXPECT_TRUE(pApp->GetMainFrame()->IsShown());
    for (const std::string& text : zbtest::g_shownTexts)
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
        zbtest::SetFlockError(c.nError);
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
    zbtest::SetFlockError(0);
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
    zbtest::SetFlockError(ENOLCK);   // the program folder keeps no locks
    ::testing::InitGoogleTest(&argc, argv);
    zbtest::CTempDir home(true);
    std::filesystem::copy(ZB_SOURCE_DIR "/res/help", home.File("help"));
    wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(new zbtest::CStartedTestApp);
    wxDISABLE_DEBUG_SUPPORT();
    return wxEntry(argc, argv);
}
