/*
 * Checks which folder the program takes as its own and where its profile file lies, as
 * ZEMBRAX_HOME, the XDG variables and a marker file change. The tests build the expected paths
 * from temporary folders, so nothing depends on the machine's real home. The environment belongs
 * to the whole process: a variable has to be set before the path function is called and put back
 * before the next test runs.
 */
#include "platform/ProgramPaths.h"

#include "support/EnvScope.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(ProgramPaths, ExecutablePathIsThisTest)
{
    const std::string exe = ExecutablePath();
    EXPECT_EQ(std::filesystem::path(exe).filename(), "test_platform");
}

TEST(ProgramPaths, ZembraxHomeWinsAndEndsWithASlash)
{
    zbtest::CTempDir dir(true);
    EXPECT_EQ(ProgramFolder(), dir.Path());
    EXPECT_EQ(ProfilePath(), dir.Path() + "Zembrax.ini");
}

using zbtest::CEnvScope;

TEST(ProgramPaths, WithoutZembraxHomeTheDataFolderNotTheWritableExecutableFolder)
{
    zbtest::CTempDir data;
    zbtest::CTempDir exeDir;
    CEnvScope home("ZEMBRAX_HOME", nullptr);
    CEnvScope xdg("XDG_DATA_HOME", data.Path().c_str());
    EXPECT_EQ(ProgramFolderBeside(exeDir.Path()), data.Path() + "zembrax/");
    EXPECT_TRUE(std::filesystem::is_directory(data.Path() + "zembrax"));
    EXPECT_EQ(ProgramFolder(), data.Path() + "zembrax/");  // the test's own build folder is no home
}

TEST(ProgramPaths, PortableMarkerMakesTheExecutableFolderTheProgramFolder)
{
    zbtest::CTempDir data;
    zbtest::CTempDir exeDir;
    CEnvScope home("ZEMBRAX_HOME", nullptr);
    CEnvScope xdg("XDG_DATA_HOME", data.Path().c_str());
    { std::ofstream marker(exeDir.File(kPortableMarker)); }
    // The folder goes in without its final slash and comes back with one, so "/x/y" would give
    // "/x/y/".
    EXPECT_EQ(ProgramFolderBeside(exeDir.Path().substr(0, exeDir.Path().size() - 1)), exeDir.Path());
}

TEST(ProgramPaths, MissingZembraxHomeIsCreated)
{
    zbtest::CTempDir dir;
    // Two levels are missing here, "new" and "home" inside it, so creating just the last one would
    // not be enough.
    const std::string strHome = dir.Path() + "new/home";
    CEnvScope home("ZEMBRAX_HOME", strHome.c_str());
    EXPECT_EQ(ProgramFolder(), strHome + "/");
    EXPECT_TRUE(std::filesystem::is_directory(strHome));
}

TEST(ProgramPaths, ProfileInTheConfigFolderWithoutZembraxHome)
{
    zbtest::CTempDir dir(true);
    unsetenv("ZEMBRAX_HOME");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The text is copied before setenv runs, because changing the variable may invalidate the
    // pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    EXPECT_EQ(ProfilePath(), dir.Path() + "zembrax/Zembrax.ini");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "zembrax"));
    // A null pointer means the variable was not set at all, which differs from set but empty, so
    // it is removed again.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
