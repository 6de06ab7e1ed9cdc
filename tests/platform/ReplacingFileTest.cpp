#include "platform/ReplacingFile.h"

#include "support/AnotherUser.h"
#include "support/FileText.h"
#include "support/FlockFaults.h"
#include "support/FlushFaults.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

using zbtest::ReadAll;

namespace {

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

// A write is done only when it is on the disk: a flush of the new file or of its folder (after
// the rename) that fails is a failed write, reported with the flush's error. A folder on a file
// system without a flush for folders (EINVAL, EBADF) is as flushed as it gets: the write is
// done. The new file's own flush has no such excuse.
TEST(ReplacingFile, AFailedFlushOfTheFileOrItsFolderFailsTheWrite)
{
    const struct {
        const char* flushed;   // the path part of the flush that fails
        int nError;
        const char* after;     // what the target then holds
        bool bWritten;
    } cases[] = {{".zbtmp", EIO, "old", false},   {"/dir", EIO, "new", false},  {".zbtmp", EINVAL, "old", false},
                 {"/dir", EINVAL, "new", true},   {"/dir", EBADF, "new", true}, {"/dir", ENOSPC, "new", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flushed) + " " + std::strerror(c.nError));
        zbtest::CTempDir base;
        fs::create_directory(base.Path() + "dir");
        const std::string target = base.Path() + "dir/Zembrax.ini";
        WriteText(target, "old");
        zbtest::CFlushFaults::FailNext(c.flushed, c.nError);
        errno = 0;
        const bool bWritten = CReplacingFile::WriteWhole(target, "new");
        const int nError = errno;
        zbtest::CFlushFaults::Heal();
        EXPECT_EQ(bWritten, c.bWritten);
        if (!c.bWritten) {
            EXPECT_EQ(nError, c.nError) << std::strerror(nError);
        }
        EXPECT_EQ(ReadAll(target), c.after);
        EXPECT_EQ(std::distance(fs::directory_iterator(base.Path() + "dir"), fs::directory_iterator()), 1);
    }
}

// Without locks the writer cannot mark its temporary as live; it writes as before. A lock that
// fails for another reason fails the write with that reason. Either way no temporary stays.
TEST(ReplacingFile, WithoutFileLocksAWriteReplacesItsTargetAndLeavesNoTemporary)
{
    const struct {
        int nLockError;
        bool bWritten;
    } cases[] = {{ENOLCK, true}, {EIO, false}};
    for (const auto& c : cases) {
        zbtest::CTempDir dir;
        const std::string target = dir.Path() + "Zembrax.ini";
        WriteText(target, "old");
        zbtest::SetFlockError(c.nLockError);
        const bool bWritten = CReplacingFile::WriteWhole(target, "new");
        const int nError = errno;
        zbtest::SetFlockError(0);
        EXPECT_EQ(bWritten, c.bWritten) << std::strerror(c.nLockError);
        EXPECT_EQ(ReadAll(target), c.bWritten ? "new" : "old");
        if (!c.bWritten) {
            EXPECT_EQ(nError, c.nLockError) << std::strerror(nError);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
            << std::strerror(c.nLockError);
    }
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

namespace {

size_t CountFiles(const std::string& folder)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

TEST(ReplacingFile, ALinkIsFollowedOnlyWhereTheKernelWouldFollowIt)
{
    const uid_t me = 1000, other = 1001, owner = 1002;
    struct SCase {
        const char* name;
        uid_t linkOwner, folderOwner;
        mode_t folderMode;
        bool follows;
    };
    const SCase cases[] = {
        {"own link in /tmp", me, 0, 01777, true},
        {"another user's link in /tmp", other, 0, 01777, false},
        {"the folder owner's link in a shared folder", owner, owner, 01777, true},
        {"another user's link in a shared folder of a third", other, owner, 01777, false},
        {"another user's link in a world-writable folder without the sticky bit", other, owner, 0777, true},
        {"another user's link in a sticky folder only the group may write", other, owner, 01775, true},
        {"another user's link in the user's own folder", other, me, 0755, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CReplacingFile::MayFollowLink(c.linkOwner, c.folderOwner, c.folderMode, me), c.follows);
    }
}

TEST(ReplacingFile, ALinkPlantedByAnotherUserInASharedFolderIsRefusedAndOwnLinksAreWrittenThrough)
{
    zbtest::CTempDir dir, elsewhere;
    const std::string shared = dir.Path() + "shared";
    fs::create_directory(shared);
    chmod(dir.Path().c_str(), 0711);
    chmod(shared.c_str(), 01777);
    const std::string victim = elsewhere.Path() + "precious";
    WriteText(victim, "precious");
    const std::string planted = shared + "/list.csv";
    if (!zbtest::RunAsAnotherUser([&] { _exit(symlink(victim.c_str(), planted.c_str()) == 0 ? 0 : 3); }))
        GTEST_SKIP() << "planting a link as another user needs root (uid " << geteuid() << ")";
    struct stat st {};
    ASSERT_EQ(lstat(planted.c_str(), &st), 0);
    ASSERT_NE(st.st_uid, geteuid());

    for (const char* how : {"whole", "in steps"}) {
        SCOPED_TRACE(how);
        errno = 0;
        if (std::string(how) == "whole") {
            EXPECT_FALSE(CReplacingFile::WriteWhole(planted, "attack"));
            EXPECT_EQ(errno, EACCES);
        } else {
            CReplacingFile file(planted);
            EXPECT_FALSE(file.IsOpen());
            EXPECT_EQ(file.Error(), EACCES);
            EXPECT_EQ(file.Target(), planted);   // what a report names
            EXPECT_FALSE(file.Write("attack") || file.Commit());
        }
        EXPECT_EQ(ReadAll(victim), "precious");
        EXPECT_TRUE(fs::is_symlink(planted));
        EXPECT_EQ(CountFiles(shared), 1u);
    }

    // The user's own link in the same folder is still written through.
    const std::string mine = elsewhere.Path() + "mine.csv";
    WriteText(mine, "old");
    fs::create_symlink(mine, shared + "/own.csv");
    ASSERT_TRUE(CReplacingFile::WriteWhole(shared + "/own.csv", "new"));
    EXPECT_EQ(ReadAll(mine), "new");
    EXPECT_TRUE(fs::is_symlink(shared + "/own.csv"));
}

// A database is opened in place: every link on its way is checked, however the path reaches it
// (through the user's own links, relative targets, "..", a relative path), and the refusal
// names the planted link where the walk meets it.
TEST(ReplacingFile, EveryLinkOnTheWayToAFileOpenedInPlaceIsChecked)
{
    zbtest::CTempDir dir, elsewhere;
    const std::string root = fs::canonical(dir.Path()).string() + "/";
    const std::string shared = root + "shared";
    fs::create_directory(shared);
    chmod(root.c_str(), 0711);
    chmod(shared.c_str(), 01777);
    const std::string planted = shared + "/planted";
    if (!zbtest::RunAsAnotherUser([&] { _exit(symlink(elsewhere.Path().c_str(), planted.c_str()) == 0 ? 0 : 3); }))
        GTEST_SKIP() << "planting a link as another user needs root (uid " << geteuid() << ")";
    fs::create_directory_symlink("shared", root + "own");
    fs::create_directory(root + "sub");
    fs::create_directory_symlink("../shared", root + "sub/up");
    fs::create_symlink(planted + "/db", root + "abs");
    fs::create_directory_symlink(elsewhere.Path(), shared + "/mine");
    fs::create_symlink("loop", root + "loop");

    struct SCase {
        std::string path;
        const char* refused; // the link named, or nullptr when every link may be followed
    };
    const SCase cases[] = {
        {planted + "/db", planted.c_str()},
        {root + "own/planted/db", planted.c_str()},
        {root + "own/../own/./planted/db", planted.c_str()},
        {root + "sub/up/planted/db", planted.c_str()},
        {root + "abs", planted.c_str()},
        {"own/planted/db", planted.c_str()},
        {root + "own/mine/db", nullptr},
        {root + "own/planted/../mine/db", planted.c_str()},
        {root + "loop/db", nullptr},
        {root + "new/db", nullptr},
    };
    const fs::path was = fs::current_path();
    fs::current_path(root);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        std::string link;
        EXPECT_EQ(CReplacingFile::MayFollowEveryLink(c.path, link), c.refused == nullptr);
        if (c.refused) {
            EXPECT_EQ(link, c.refused);
        }
    }
    fs::current_path(was);
}

TEST(ReplacingFile, AKilledWritersTemporaryIsGoneAfterTheNextWrite)
{
    zbtest::CTempDir dir;
    const std::string target = dir.Path() + "list.csv";
    WriteText(target, "old");
    // Names like a temporary's that are not one of this target: they stay.
    const std::vector<std::string> foreign = {"list.csv.0123456789abcdef.zbtmp.bak", "list.csv.0123456789ABCDEF.zbtmp",
                                              "list.csv.0123456789abcde.zbtmp", "list.csv.0123456789abcdef",
                                              "other.csv.0123456789abcdef.zbtmp", "list.csv.0123456789abcdefg.zbtmp"};
    for (const std::string& name : foreign)
        WriteText(dir.Path() + name, "theirs");

    for (int kill = 0; kill < 3; ++kill) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            CReplacingFile file(target);
            (void)!file.Write(std::string(100000, 'x'));
            (void)!write(ready[1], "1", 1);
            pause();
            _exit(0);
        }
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        ::kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(ready[0]);
        close(ready[1]);
    }
    // Each writer removed the temporary of the one killed before it: the last one is left.
    ASSERT_EQ(CountFiles(dir.Path()), foreign.size() + 2);

    // A writer that is still at work keeps its temporary through another write of the target.
    CReplacingFile live(target);
    ASSERT_TRUE(live.Write("live"));
    ASSERT_TRUE(CReplacingFile::WriteWhole(target, "new"));
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(CountFiles(dir.Path()), foreign.size() + 2);
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(ReadAll(target), "live");
    EXPECT_EQ(CountFiles(dir.Path()), foreign.size() + 1);
    for (const std::string& name : foreign)
        EXPECT_EQ(ReadAll(dir.Path() + name), "theirs") << name;
}

TEST(ReplacingFile, AStartRemovesEveryStaleTemporaryOfAFolderButNoLiveOne)
{
    zbtest::CTempDir dir;
    const std::string a = dir.Path() + "a.ini", b = dir.Path() + "b.dat";
    WriteText(a + ".00000000000000ff.zbtmp", "left by a crash");
    WriteText(b + ".0123456789abcdef.zbtmp", "left by a crash");
    WriteText(dir.Path() + "b.dat.0123456789abcdef.tmp", "not ours");
    CReplacingFile live(dir.Path() + "c.ini");
    ASSERT_TRUE(live.IsOpen());
    EXPECT_EQ(CReplacingFile::RemoveStale(dir.Path()), 2);
    EXPECT_EQ(CountFiles(dir.Path()), 2u);   // the live temporary and the foreign file
    ASSERT_TRUE(live.Commit());
    EXPECT_TRUE(fs::exists(dir.Path() + "c.ini"));
    EXPECT_EQ(CountFiles(dir.Path()), 2u);
}
