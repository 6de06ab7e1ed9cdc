// The program folder may be a group's, where others may put a symbolic link at any name. Each
// file the program places there by itself, with a link planted at its name that points at a
// file of the user's elsewhere (or at a name where no file is yet): the write replaces the link
// itself or is refused with a report that names the file; the file the link points at stays as
// it was, byte for byte, and no file appears where a link names none.
#include "app/InstanceLock.h"
#include "core/ErrorReporter.h"
#include "core/ReportLog.h"
#include "db/StartCheckMark.h"
#include "platform/BootRecord.h"
#include "platform/DbException.h"
#include "platform/ProcessMark.h"
#include "platform/ProfileStore.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "support/EnvScope.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

using zbtest::ReadAll;

namespace {

bool IsPlainFile(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// What a write left at the file's name: a plain file of its own (seen while the program keeps
// it), or the words of its refusal.
struct SOutcome {
    bool plainFile = false;
    std::string refusal;
};

struct SFile {
    const char* name; // the file's name in the program folder
    std::function<SOutcome(const std::string& folder, const std::string& path)> write;
};

const std::vector<SFile>& Files()
{
    static const std::vector<SFile> files = {
        {"ZembraxJ.lock", [](const std::string& folder, const std::string& path) {
             CInstanceLock lock;
             if (!lock.Acquire("ZembraxJ", folder))
                 return SOutcome{false, lock.Problem()};
             return SOutcome{IsPlainFile(path), {}};
         }},
        {"ZembraxJ.checking", [](const std::string& folder, const std::string& path) {
             std::ofstream(folder + "ZembraxJ.lock") << CProcessMark::Own();
             const CStartCheckMark mark(folder, "ZembraxJ", folder + "ZembraxJ.mdb");
             return SOutcome{IsPlainFile(path), {}};
         }},
        {"Zembrax.ini", [](const std::string&, const std::string& path) {
             CScriptedUserServices ui;
             CProfileStore store(path);
             if (!store.WriteString("Config", "Key", "value"))
                 return SOutcome{false, Joined(ui.Messages())};
             return SOutcome{IsPlainFile(path), {}};
         }},
        {"report.log", [](const std::string&, const std::string& path) {
             CScriptedUserServices ui;
             CErrorReporter reporter;
             CReportLog::Start(path, reporter);
             reporter.Report(ZB_HERE, "CPlanted::Links", "a report", false);
             CReportLog::Open("");
             if (!ui.Messages().empty())
                 return SOutcome{false, Joined(ui.Messages())};
             return SOutcome{IsPlainFile(path), {}};
         }},
        // The log grown to its bound becomes report.log.1.
        {"report.log.1", [](const std::string& folder, const std::string& path) {
             const std::string log = folder + "report.log";
             std::ofstream(log) << std::string(100, 'x') << "\n";
             CReportLog::Open(log, 120);
             CErrorReporter reporter;
             reporter.Report(ZB_HERE, "CPlanted::Links", "a report that rotates the log", false);
             CReportLog::Open("");
             return SOutcome{IsPlainFile(path), {}};
         }},
        {"boots", [](const std::string&, const std::string& path) {
             const zbtest::CEnvScope record("ZEMBRAX_BOOT_RECORD", path.c_str());
             CBootRecord::Note("0b7e5c1a-2d4f-4e8b-9a6c-3f1d2e4b5a69");
             return SOutcome{IsPlainFile(path), {}};
         }},
        // A new database under a name of its own, as a new main database or history file is
        // first made.
        {"~ZembraxJ.mdb.new", [](const std::string&, const std::string& path) {
             try {
                 CDaoDatabase db;
                 db.Create(path);
                 db.Execute("CREATE TABLE code (code VARCHAR(16))");
             } catch (const CDaoException& e) {
                 return SOutcome{false, e.m_strDescription};
             }
             return SOutcome{IsPlainFile(path), {}};
         }},
        // The packed copy a compaction makes beside the file.
        {"~HistDBJ01.mdb.packed", [](const std::string& folder, const std::string& path) {
             try {
                 CDaoDatabase db;
                 db.Create(folder + "HistDBJ01.mdb");
                 db.Execute("CREATE TABLE data (code VARCHAR(16))");
                 db.VacuumInto(path);
             } catch (const CDaoException& e) {
                 return SOutcome{false, e.m_strDescription};
             }
             return SOutcome{IsPlainFile(path), {}};
         }},
    };
    return files;
}

} // namespace

TEST(PlantedLinks, NoFileTheProgramPlacesInItsFolderIsWrittenThroughALinkAtItsName)
{
    zbtest::CTempDir records;
    const zbtest::CEnvScope record("ZEMBRAX_BOOT_RECORD", (records.Path() + "boots").c_str());
    for (const SFile& file : Files()) {
        for (const bool bTargetExists : {true, false}) {
            SCOPED_TRACE(std::string(file.name) + (bTargetExists ? ", link to a file" : ", link to no file"));
            zbtest::CTempDir folder, elsewhere;
            const std::string precious = elsewhere.Path() + ".bashrc";
            const std::string original = "export PATH=$HOME/bin:$PATH\n";
            if (bTargetExists)
                std::ofstream(precious, std::ios::binary) << original;
            const std::string path = folder.Path() + file.name;
            fs::create_symlink(precious, path);

            const SOutcome outcome = file.write(folder.Path(), path);

            if (bTargetExists)
                EXPECT_EQ(ReadAll(precious), original);
            else
                EXPECT_FALSE(fs::exists(fs::symlink_status(precious)));
            if (outcome.refusal.empty())
                EXPECT_TRUE(outcome.plainFile) << "the link was neither replaced nor refused";
            else
                EXPECT_NE(outcome.refusal.find(path), std::string::npos) << outcome.refusal;
        }
    }
}
