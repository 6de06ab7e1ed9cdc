// A history commit of one file is on the disk when it is reported done: its whole log is
// flushed by the commit, also while another connection keeps the file open (no close folds the log back).
#include "HistTestFolder.h"
#include "support/FlushFaults.h"

#include "db/hist/HistDB.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>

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
