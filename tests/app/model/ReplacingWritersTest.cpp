// Every writer that replaces a file by renaming a finished temporary over it: a link planted at
// a name its temporary might have is never written through, and a target that is a link is
// written through the link, which stays.
#include "app/model/ListExport.h"
#include "core/ErrorReporter.h"
#include "core/MsArchive.h"
#include "platform/ProfileStore.h"
#include "series/HistQuotes2.h"
#include "support/TempDir.h"
#include "web/ExtraDataBuf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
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

class COneCellList : public IListTextSource {
public:
    std::string GetHeading(int) const override { return "ｺｰﾄﾞ"; }
    std::string GetItemText(int, int) const override { return "7203"; }
};

struct SWriter {
    const char* name;
    std::function<bool(const std::string& target)> write;
};

const std::vector<SWriter>& Writers()
{
    static CErrorReporter reporter;
    static const std::vector<SWriter> writers = {
        {"list export", [](const std::string& target) {
             CListExport::OutputListCsv(target, COneCellList(), nullptr, 1, 1, {0});
             return true;
         }},
        {"series export", [](const std::string& target) {
             CHistQuotes2 bars;
             CQuoteRec rec;
             rec.date = CDateTime(2024, 3, 5);
             rec.open = rec.high = rec.low = rec.close = 100;
             rec.volume = 10;
             bars.AddDataDay(rec);
             int rows = 0;
             return bars.OutCsv(target, &rows, true, true);
         }},
        {"text table save", [](const std::string& target) {
             CExtraDataBuf buf(2, 4, 4, &reporter);
             buf.AddData(0, "a");
             return buf.SaveFile(target, false, nullptr);
         }},
        {"broker file", [](const std::string& target) {
             return CMsArchive::WriteFileAtomic(target, "bytes", reporter, "test");
         }},
        {"profile", [](const std::string& target) {
             CProfileStore profile(target);
             return profile.WriteString("Config", "Key", "value");
         }},
    };
    return writers;
}

} // namespace

TEST(ReplacingWriters, NoWriterFollowsAPlantedLinkAndALinkedTargetIsWrittenThroughItsLink)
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

        ASSERT_TRUE(writer.write(target));
        EXPECT_EQ(ReadAll(victim), "victim");
        EXPECT_TRUE(fs::is_symlink(target));
        const std::string written = ReadAll(real);
        EXPECT_NE(written, "old");
        EXPECT_FALSE(written.empty());
    }
}
