#include "platform/ReplacingFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(ReplacingFile, LinksPlantedAtGuessableNamesAreNeverFollowed)
{
    zbtest::CTempDir dir, elsewhere;
    const std::string target = dir.Path() + "list.csv";
    const std::string victim = elsewhere.Path() + "victim";
    WriteText(victim, "victim");
    for (const char* suffix : {".tmp", ".~tmp", ".part", ".bak", ".new"})
        fs::create_symlink(victim, target + suffix);

    ASSERT_TRUE(CReplacingFile::WriteWhole(target, "new text"));
    EXPECT_EQ(ReadAll(victim), "victim");
    EXPECT_EQ(ReadAll(target), "new text");
    EXPECT_FALSE(fs::is_symlink(target));
}

TEST(ReplacingFile, ATargetThatIsALinkStaysALinkAndItsFileIsReplaced)
{
    zbtest::CTempDir dir, elsewhere;
    const std::string real = elsewhere.Path() + "real.csv";
    const std::string target = dir.Path() + "list.csv";
    WriteText(real, "old");
    chmod(real.c_str(), 0640);
    fs::create_symlink(real, target);

    CReplacingFile file(target);
    EXPECT_EQ(file.Target(), real);
    ASSERT_TRUE(file.Write("new ") && file.Write("text"));
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_EQ(ReadAll(real), "new text");
    struct stat st {};
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);   // the replaced file keeps its permissions
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.Path()), fs::directory_iterator()), 1);
}

TEST(ReplacingFile, AnUncommittedOrFailedWriteLeavesTheTargetAndNoTemporary)
{
    zbtest::CTempDir dir;
    const std::string target = dir.Path() + "data.csv";
    WriteText(target, "good");
    {
        CReplacingFile file(target);
        ASSERT_TRUE(file.Write("half"));
    }
    EXPECT_EQ(ReadAll(target), "good");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    // A folder that does not exist: nothing can be made, and the error says why.
    CReplacingFile nowhere(dir.Path() + "missing/data.csv");
    EXPECT_FALSE(nowhere.IsOpen());
    EXPECT_FALSE(nowhere.Write("x"));
    EXPECT_FALSE(nowhere.Commit());
    EXPECT_EQ(nowhere.Error(), ENOENT);
}

TEST(ReplacingFile, ANewFileGetsThePermissionsTheUserAsksFor)
{
    zbtest::CTempDir dir;
    const mode_t old = umask(027);
    const bool ok = CReplacingFile::WriteWhole(dir.Path() + "new.csv", "x");
    umask(old);
    ASSERT_TRUE(ok);
    struct stat st {};
    ASSERT_EQ(stat((dir.Path() + "new.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
