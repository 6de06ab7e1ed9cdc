// A history commit of one file is on the disk when it is reported done: its whole log is
// flushed by the commit, also while another connection keeps the file open (no close folds the log back).
#include "HistTestFolder.h"
#include "support/FlushFaults.h"
#include "support/ReadingProcess.h"

#include "db/hist/HistDB.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetStatement.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

TEST(HistCommitFlush, AOneFileCommitFlushesItsLogBeforeItIsDone)
{
    CHistTestFolder folder;
    CScriptedUserServices ui;
    CHistDB hist;
    ASSERT_TRUE(hist.MakeHistDBJ());
    CDaoDatabase reader;
    reader.Open(folder.Hist(1), false, true);
    int mode = HIST_ADD_ASK;
    ASSERT_EQ(hist.AddNew(&mode, "", "1301", CDateTime(45000.0), 1, 1, 1, 1, 10), HIST_ADD_ADDED);
    ASSERT_TRUE(hist.CommitBars());
    const std::string log = std::filesystem::canonical(folder.Hist(1) + "-wal");
    EXPECT_EQ(zbtest::CFlushFaults::FlushedSize(log), static_cast<long long>(std::filesystem::file_size(log)));
    EXPECT_EQ(reader.QueryValue("SELECT count(*) FROM data").AsInt64(), 1);
}

// A day's bars committed file by file, as the day's collection stores them: when the commit of a
// file fails at its log's flush while another connection (of the program, or of another program)
// reads that file and its log holds a commit, and the program is then killed, the next start
// finds the file without the day and with the bars committed before.
TEST(HistCommitFlush, ADayWhoseCommitFlushFailedStaysOutAfterAKill)
{
    enum class EReader { Here, Elsewhere };
    const struct {
        const char* what;
        EReader reader;
        int nError;
    } cases[] = {
        {"a reader in the program, failing disk", EReader::Here, EIO},
        {"a reader in the program, full disk", EReader::Here, ENOSPC},
        {"a reader in another program, failing disk", EReader::Elsewhere, EIO},
    };
    const CDateTime before(45000.0), day(45001.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHistTestFolder folder;
        CScriptedUserServices ui;
        const std::string path = folder.Hist(1);
        {
            CHistDB hist;
            ASSERT_TRUE(hist.MakeHistDBJ());
            int mode = HIST_ADD_ASK;
            ASSERT_EQ(hist.AddNew(&mode, "", "1301", before, 1, 1, 1, 1, 10), HIST_ADD_ADDED);
            ASSERT_TRUE(hist.CommitBars());
            ASSERT_TRUE(hist.CloseDB());
        }
        // The commit in the log when the day fails: the day before's volume, corrected.
        const std::string correct = "UPDATE data SET sell = 11";
        std::unique_ptr<zbtest::CReadingProcess> elsewhere;
        if (c.reader == EReader::Elsewhere) {
            elsewhere = std::make_unique<zbtest::CReadingProcess>(path, correct, "SELECT code FROM data");
            ASSERT_TRUE(elsewhere->Ready());
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            CDaoDatabase other;
            CJetStatement reading;
            if (c.reader == EReader::Here) {
                other.Open(path);
                other.Execute(correct);
                reading = other.Prepare("SELECT code FROM data", true);
                reading.Step();
            }
            CHistDB hist;
            int mode = HIST_ADD_ASK;
            const bool bAdded = hist.MakeHistDBJ() && hist.AddNew(&mode, "", "1301", day, 2, 2, 2, 2, 20) == HIST_ADD_ADDED &&
                          hist.AddNew(&mode, "", "1332", day, 3, 3, 3, 3, 30) == HIST_ADD_ADDED;
            zbtest::CFlushFaults::FailNextCommitFlush("01.mdb-wal", c.nError);
            _exit(bAdded && !hist.CommitBars() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        elsewhere.reset();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the day's commit did not fail";
        CHistDB hist;
        ASSERT_TRUE(hist.MakeHistDBJ());
        ASSERT_TRUE(hist.CloseDB());
        CDaoDatabase db;
        db.Open(path, false, true);
        EXPECT_EQ(db.QueryValue("SELECT group_concat(code || ':' || sell) FROM data").AsString(), "1301:11");
        EXPECT_EQ(db.QueryValue("PRAGMA integrity_check").AsString(), "ok");
    }
}
