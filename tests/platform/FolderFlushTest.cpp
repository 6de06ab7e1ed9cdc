#include "platform/FolderFlush.h"

#include "support/FlushFaults.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every flush of a folder under `base` answers `error`; files flush as they do.
void FailFoldersUnder(const std::string& base, int error)
{
    zbtest::CFlushFaults::SetChooser([=](const std::string& path, bool) {
        std::error_code ec;
        return path.rfind(base, 0) == 0 && fs::is_directory(path, ec) ? error : 0;
    });
}

// The lines the flush writes to the report log while it lives.
class CNotes {
public:
    CNotes()
    {
        CFolderFlush::SetNoteWriter([this](const std::string& line) { m_lines.push_back(line); });
    }
    ~CNotes()
    {
        CFolderFlush::SetNoteWriter(nullptr);
        zbtest::CFlushFaults::SetChooser(nullptr);
    }
    std::vector<std::string> m_lines;
};

} // namespace

// A file system without a flush for folders answers EINVAL (Linux) or EBADF / EISDIR (other
// systems): the folder's entries are as flushed as they will ever be there, and the report log
// says so once per folder and run, however often and however spelt the folder is flushed.
// Every other answer is a failure, kept in errno or in the thrown error.
TEST(FolderFlush, AFolderWithoutAFlushCountsAsFlushedAndIsToldOnceAndEveryOtherAnswerFails)
{
    const struct {
        int nError;
        bool bDone;
    } cases[] = {{EINVAL, true}, {EBADF, true}, {EISDIR, true}, {EIO, false}, {ENOSPC, false}, {EDQUOT, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.nError));
        zbtest::CTempDir base;
        const std::string one = base.Path() + "one", two = base.Path() + "two";
        fs::create_directory(one);
        fs::create_directory(two);
        CNotes notes;
        FailFoldersUnder(base.Path(), c.nError);
        const int flushesBefore = zbtest::CFlushFaults::Count("/one");
        for (const std::string& folder : {one, one + "/", one + "/../one", two}) {
            errno = 0;
            EXPECT_EQ(CFolderFlush::Flush(folder), c.bDone) << folder;
            EXPECT_EQ(errno, c.bDone ? 0 : c.nError) << folder;
        }
        EXPECT_EQ(CFolderFlush::FlushFolderOf(two + "/Zembrax.ini"), c.bDone);
        EXPECT_EQ(zbtest::CFlushFaults::Count("/one"), flushesBefore + 3) << "every call flushes";
        try {
            CFolderFlush::FlushOrThrow(one);
            EXPECT_TRUE(c.bDone);
        } catch (const fs::filesystem_error& e) {
            EXPECT_FALSE(c.bDone);
            EXPECT_EQ(e.code().value(), c.nError);
            EXPECT_EQ(e.path1(), one);
        }
        if (!c.bDone) {
            EXPECT_TRUE(notes.m_lines.empty());
            continue;
        }
        ASSERT_EQ(notes.m_lines.size(), 2u);
        EXPECT_EQ(notes.m_lines[0], CFolderFlush::UnflushableText(one, c.nError));
        EXPECT_EQ(notes.m_lines[1], CFolderFlush::UnflushableText(two, c.nError));
        EXPECT_NE(notes.m_lines[0].find(one), std::string::npos);
    }
}

// A folder that flushes, and one that cannot be opened, are no news for the report log; the
// latter fails with its reason.
TEST(FolderFlush, AFlushedFolderIsNotToldAndAMissingOneFails)
{
    zbtest::CTempDir base;
    CNotes notes;
    EXPECT_TRUE(CFolderFlush::Flush(base.Path()));
    EXPECT_TRUE(CFolderFlush::FlushFolderOf(base.File("new.ini")));
    errno = 0;
    EXPECT_FALSE(CFolderFlush::Flush(base.File("gone")));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_THROW(CFolderFlush::FlushOrThrow(base.File("gone")), fs::filesystem_error);
    EXPECT_TRUE(notes.m_lines.empty());
}
