// Every writer that replaces a file by renaming a finished temporary over it: a link planted at
// a name its temporary might have is never written through. A file the user names (an export)
// that is a link is written through the link, which stays, and another user's link in a shared
// folder is refused; a file the program places in its own folder by itself is never written
// through a link at its name, which it replaces or refuses.
#include "app/model/ListExport.h"
#include "core/ErrorReporter.h"
#include "core/MsArchive.h"
#include "platform/ProfileStore.h"
#include "platform/ScriptedUserServices.h"
#include "series/HistQuotes2.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "web/ExtraDataBuf.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>

namespace fs = std::filesystem;

using zbtest::ReadAll;

namespace {

class COneCellList : public IListTextSource {
public:
    std::string GetHeading(int) const override { return "ｺｰﾄﾞ"; }
    std::string GetItemText(int, int) const override { return "7203"; }
};

// What a writer makes of a link at its target's name.
enum class ELinkAtName {
    Follows,  // a file the user names: the file the link names is written
    Replaces, // a file the program places: the link is replaced by the file
    Refuses,  // a file the program places and also reads: the write is refused
};

struct SWriter {
    const char* name;
    ELinkAtName link;
    std::function<bool(const std::string& target)> write;
};

const std::vector<SWriter>& Writers()
{
    static CErrorReporter reporter;
    static const std::vector<SWriter> writers = {
        {"list export", ELinkAtName::Follows, [](const std::string& target) {
             CListExport::OutputListCsv(target, COneCellList(), nullptr, 1, 1, {0});
             return true;
         }},
        {"series export", ELinkAtName::Follows, [](const std::string& target) {
             CHistQuotes2 bars;
             CQuoteRec rec;
             rec.date = CDateTime(2024, 3, 5);
             rec.open = rec.high = rec.low = rec.close = 100;
             rec.volume = 10;
             bars.AddDataDay(rec);
             int rows = 0;
             return bars.OutCsv(target, &rows, true, true);
         }},
        {"text table save", ELinkAtName::Replaces, [](const std::string& target) {
             CExtraDataBuf buf(2, 4, 4, &reporter);
             buf.AddData(0, "a");
             return buf.SaveFile(target, false, nullptr);
         }},
        {"broker file", ELinkAtName::Follows, [](const std::string& target) {
             return CMsArchive::WriteFileAtomic(target, "bytes", reporter, "test");
         }},
        {"profile", ELinkAtName::Refuses, [](const std::string& target) {
             CProfileStore profile(target);
             return profile.WriteString("Config", "Key", "value");
         }},
    };
    return writers;
}

} // namespace

TEST(ReplacingWriters, NoWriterFollowsAPlantedLinkAndOnlyAFileTheUserNamesIsWrittenThroughItsLink)
{
    for (const SWriter& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        zbtest::CTempDir dir, elsewhere;
        const std::string victim = elsewhere.Path() + "victim";
        const std::string real = elsewhere.Path() + "real.csv";
        std::ofstream(victim) << "victim";
        std::ofstream(real) << "old";
        const std::string target = dir.Path() + "list.csv";
        fs::create_symlink(real, target);
        for (const char* suffix : {".tmp", ".~tmp", ".part", ".bak"}) {
            fs::create_symlink(victim, target + suffix);
            fs::create_symlink(victim, real + suffix);
        }

        CScriptedUserServices ui;
        EXPECT_EQ(writer.write(target), writer.link != ELinkAtName::Refuses);
        EXPECT_EQ(ReadAll(victim), "victim");
        EXPECT_EQ(fs::is_symlink(target), writer.link != ELinkAtName::Replaces);
        const std::string written = ReadAll(writer.link == ELinkAtName::Follows ? real : target);
        if (writer.link == ELinkAtName::Refuses) {
            EXPECT_EQ(written, "old");
            continue;
        }
        EXPECT_NE(written, "old");
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(ReadAll(real), writer.link == ELinkAtName::Follows ? written : "old");
    }
}

TEST(ReplacingWriters, NoWriterWritesThroughALinkAnotherUserPlantedInASharedFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "planting a link as another user needs root (uid " << geteuid() << ")";
    for (const SWriter& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        zbtest::CTempDir dir, elsewhere;
        const std::string shared = dir.Path() + "shared";
        fs::create_directory(shared);
        chmod(dir.Path().c_str(), 0711);
        chmod(shared.c_str(), 01777);
        const std::string victim = elsewhere.Path() + "precious";
        std::ofstream(victim) << "precious";
        const std::string target = shared + "/list.csv";
        // The link as another user (nobody) would make it.
        fs::create_symlink(victim, target);
        ASSERT_EQ(lchown(target.c_str(), 65534, 65534), 0);

        CScriptedUserServices ui;
        bool written = false;
        try {
            written = writer.write(target);
        } catch (const std::system_error& e) {
            EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
        }
        EXPECT_EQ(written, writer.link == ELinkAtName::Replaces);
        EXPECT_EQ(ReadAll(victim), "precious");
        EXPECT_EQ(fs::is_symlink(target), writer.link != ELinkAtName::Replaces);
    }
}
