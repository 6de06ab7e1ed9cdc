// The program folder at start: one clear message when no file can be made there.
#include "app/ZembraxApp.h"
#include "app/model/ZembraxAppCore.h"
#include "platform/ProgramPaths.h"
#include "platform/ScriptedUserServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(ProgramFolder, ReadOnlyFolderGivesOneMessageThatNamesIt)
{
    zbtest::CTempDir writable(true);
    {
        const CZembraxAppCore core;
        CScriptedUserServices services;
        EXPECT_TRUE(CZembraxApp::CheckProgramFolder(core));
        EXPECT_TRUE(services.Messages().empty());
    }
    // A folder where nobody, the superuser included, can make a file.
    setenv("ZEMBRAX_HOME", "/proc/self", 1);
    const CZembraxAppCore core;
    ASSERT_EQ(core.m_strAppDir, "/proc/self/");
    EXPECT_FALSE(IsWritableFolder(core.m_strAppDir));
    CScriptedUserServices services;
    EXPECT_FALSE(CZembraxApp::CheckProgramFolder(core));
    ASSERT_EQ(services.Messages().size(), 1u);
    EXPECT_NE(services.Messages()[0].find("/proc/self/"), std::string::npos);
    EXPECT_NE(services.Messages()[0].find("書き込"), std::string::npos);
}
