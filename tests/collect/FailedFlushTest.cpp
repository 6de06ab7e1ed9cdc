// A flush that fails during an import over three history files: the import never says it is
// done while what it committed is not known to be on the disk. A failure at each flush in turn
// (the journal, the folder, each file's log, the files at their close) gives a message that
// says what became of the import, and the next start finds every file as that message says.
#include "collect/CsvBarImport.h"

#include "HistFixture.h"
#include "QuietImportView.h"
#include "support/FailingFlush.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <sys/stat.h>

using zbtest::CHistFixture;

namespace fs = std::filesystem;

namespace {

CDateTime Day(int y, int m, int d) { return CDateTime(y, m, d, 0, 0, 0); }

// Where the failed flush fell.
enum class EAt {
    JournalFile,   // the journal, before it is published
    InCommit,      // while the journal is published: the folder, a file's log
    Unseen,        // SQLite's own flush of the folder, whose result it keeps to itself
    AfterRemoval,  // the folder, once the journal is unlinked
    Elsewhere,     // after the commit
};

const char* Name(EAt at)
{
    switch (at) {
    case EAt::JournalFile: return "the journal file";
    case EAt::InCommit: return "a flush inside the commit";
    case EAt::Unseen: return "SQLite's flush of the folder";
    case EAt::AfterRemoval: return "the folder after the journal's removal";
    case EAt::Elsewhere: return "a flush after the commit";
    }
    return "";
}

// Stocks in three history files (01, 09 and 18); the import adds two days to each and
// overwrites the stored one.
const char* const kCodes[] = {"1301", "5001", "9984"};

class FailedFlushImport : public CHistFixture {
protected:
    FailedFlushImport()
    {
        int mode = HIST_ADD_ASK;
        for (const char* code : kCodes) {
            AddStock(code, code);
            EXPECT_EQ(m_pHist->AddNew(&mode, code, code, Day(2024, 1, 4), 5, 5, 5, 5, 5), HIST_ADD_ADDED);
            const std::string c = code;
            m_files.push_back(WriteFile(c + ".csv", "2024/01/04," + c + ",9,9,9,9,9\n2024/01/05," + c +
                                                        ",100,110,95,105,1000\n2024/01/08," + c +
                                                        ",101,111,96,106,1000\n"));
        }
        EXPECT_TRUE(m_pHist->CloseDB());
        SetAddWarningAsk([](CAddWarning& w) { w.m_nChoice = ADDWARN_OVERWRITE_ALL; });
        fs::copy(m_pCore->m_strHistDir, m_dir.File("saved"), fs::copy_options::recursive);
    }

    std::string Import()
    {
        CCsvBarImport import(*m_pHist, m_pCore->m_errReporter, m_pCore->m_strMdbPath);
        CQuietView view;
        std::atomic<bool> cancel{false};
        return import.Run(m_files, view, cancel);
    }
    // The program ends and starts again on the same files.
    void Restart()
    {
        m_pCore->m_pHistDB = nullptr;
        m_pHist.reset();
        m_pHist = std::make_unique<CHistDB>();
        EXPECT_TRUE(m_pHist->MakeHistDBJ());
        m_pCore->m_pHistDB = m_pHist.get();
    }
    // The history as it was before any import.
    void PutBack()
    {
        m_pHist->CloseDB();
        fs::remove_all(m_pCore->m_strHistDir);
        fs::copy(m_dir.File("saved"), m_pCore->m_strHistDir, fs::copy_options::recursive);
        Restart();
    }
    std::string Journal() const { return m_pCore->m_strHistDir + "/~commit.journal"; }
    bool JournalThere() const
    {
        struct stat st{};
        return ::lstat(Journal().c_str(), &st) == 0;
    }
    std::vector<std::string> AllRows()
    {
        std::vector<std::string> rows;
        for (const char* code : kCodes)
            rows.push_back(Rows(code));
        return rows;
    }
    EAt Classify(const CFailingFlush::SFlush& flush) const
    {
        const bool bFolder = fs::path(flush.m_strPath) == fs::path(m_pCore->m_strHistDir);
        if (flush.m_strPath == Journal() + ".new")
            return EAt::JournalFile;
        if (bFolder && flush.m_bBySqlite)
            return EAt::Unseen;
        if (JournalThere())
            return EAt::InCommit;
        return bFolder ? EAt::AfterRemoval : EAt::Elsewhere;
    }

    std::vector<std::string> m_files;
};

} // namespace

TEST_F(FailedFlushImport, AFailureAtEveryFlushIsToldAsItIsAndTheNextStartAgrees)
{
    const std::vector<std::string> before = AllRows();
    int flushes = 0;
    std::string done;
    {
        CFailingFlush counting(0);
        done = Import();
        flushes = CFailingFlush::Count();
    }
    ASSERT_EQ(done, std::string(CCsvBarImport::kDone) + "（取込9行）");
    const std::vector<std::string> after = AllRows();
    ASSERT_NE(after, before);
    const std::string unchanged = std::string(CCsvBarImport::kFailed) + CCsvBarImport::kUnchanged;
    const std::string atStart = std::string(CCsvBarImport::kFailed) + CCsvBarImport::kUndoneAtStart;
    const std::string kept = std::string(CCsvBarImport::kFailed) + CCsvBarImport::kKeptUnsure;

    std::set<EAt> seen;
    for (int n = 1; n <= flushes; ++n) {
        PutBack();
        EAt at = EAt::Elsewhere;
        std::string path, message;
        {
            CFailingFlush failing(n, [&](const CFailingFlush::SFlush& flush) {
                path = flush.m_strPath;
                at = Classify(flush);
            });
            message = Import();
        }
        seen.insert(at);
        const std::string where = "flush " + std::to_string(n) + " of " + path + ": " + Name(at) + ": " + message;
        switch (at) {
        case EAt::JournalFile:
            EXPECT_EQ(message, unchanged) << where;
            break;
        case EAt::InCommit:
            // Taken back at once, or by the journal at the next start.
            EXPECT_TRUE(message == unchanged || message == atStart) << where;
            break;
        case EAt::Unseen:
            break;
        case EAt::AfterRemoval:
            EXPECT_EQ(message, kept) << where;
            break;
        case EAt::Elsewhere:
            EXPECT_EQ(message, done) << where;
            break;
        }
        // The journal stays only to take the import back at the next start.
        EXPECT_EQ(JournalThere(), message == atStart) << where;
        if (message == unchanged) {
            EXPECT_EQ(AllRows(), before) << where;
            // Nothing is left in the way of the run's next commit.
            EXPECT_EQ(Import(), done) << where;
            EXPECT_EQ(AllRows(), after) << where;
            continue;
        }
        Restart();
        EXPECT_EQ(AllRows(), message == done || message == kept ? after : before) << where;
        EXPECT_FALSE(JournalThere()) << where;
    }
    for (EAt at : {EAt::JournalFile, EAt::InCommit, EAt::AfterRemoval})
        EXPECT_TRUE(seen.count(at)) << Name(at) << " never failed";
}
