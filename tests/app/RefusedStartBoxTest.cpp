// The box that refuses the program's start on a folder whose file system keeps no locks, when the
// lock file names a copy on another machine of the longest host name a mark holds, as the
// program's own application object shows it: the box lies whole on the screen, as another
// program (a user's screenshot) sees it through a connection of its own to the X server.
#include "StartedTestApp.h"
#include "board/XDisplay.h"
#include "support/FlockFaults.h"
#include "support/OtherMachine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <cerrno>
#include <clocale>
#include <fstream>
#include <string>

namespace {

// The widest letters, as many as a host name has at most.
const std::string kHost(64, 'W');

wxRect g_boxRect;     // where the box lay on the screen while it was shown
wxSize g_screenSize;

} // namespace

wxIMPLEMENT_APP_NO_MAIN(zbtest::CStartedTestApp);

TEST(RefusedStartBox, TheBoxNamingAnotherMachineLiesOnTheScreen)
{
    EXPECT_FALSE(zbtest::g_bStarted);
    ASSERT_EQ(zbtest::g_shownTexts.size(), 1u);
    EXPECT_NE(zbtest::g_shownTexts[0].find("このフォルダを使用中のコンピュータ: " + kHost + "\n"), std::string::npos)
        << zbtest::g_shownTexts[0];
    ASSERT_FALSE(g_boxRect.IsEmpty());
    EXPECT_LE(g_boxRect.width, g_screenSize.x);
    EXPECT_TRUE(wxRect(g_screenSize).Contains(g_boxRect))
        << g_boxRect.x << "," << g_boxRect.y << " " << g_boxRect.width << "x" << g_boxRect.height << " on "
        << g_screenSize.x << "x" << g_screenSize.y;
}

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    zbtest::SetFlockError(ENOLCK);   // the program folder keeps no locks
    ::testing::InitGoogleTest(&argc, argv);
    zbtest::CTempDir home(true);
    std::ofstream(home.File("ZembraxJ.lock")) << "4242 17 " << kHost << " " << zbtest::kOtherBootId << " "
                                              << zbtest::kOtherMachineId << "\n";
    // The box is answered once the X server shows it: where it lies then is what the user sees.
    zbtest::g_answerWhen = [](CMessageDlg& dlg) {
        if (!IsMappedForOthers(&dlg))
            return false;
        g_boxRect = ServerRect(&dlg);
        g_screenSize = ServerScreenSize();
        return true;
    };
    wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(new zbtest::CStartedTestApp);
    wxDISABLE_DEBUG_SUPPORT();
    return wxEntry(argc, argv);
}
