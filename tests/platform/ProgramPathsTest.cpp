#include "platform/ProgramPaths.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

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

TEST(ProgramPaths, WithoutZembraxHomeTheWritableExecutableFolder)
{
    zbtest::CTempDir dir(true);
    unsetenv("ZEMBRAX_HOME");
    const std::string expected = std::filesystem::path(ExecutablePath()).parent_path().string() + "/";
    EXPECT_EQ(ProgramFolder(), expected);
}

TEST(ProgramPaths, ProfileInTheConfigFolderWithoutZembraxHome)
{
    zbtest::CTempDir dir(true);
    unsetenv("ZEMBRAX_HOME");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    EXPECT_EQ(ProfilePath(), dir.Path() + "zembrax/Zembrax.ini");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "zembrax"));
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
