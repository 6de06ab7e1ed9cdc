// An import or a historical add phase that touched several history files is one change of the
// history: a commit that fails on one file, or a kill between the files' commits, leaves every
// file as it was, and the final text says "unchanged" only when that is so.
#include "collect/CsvBarImport.h"
#include "collect/HistoricalRun.h"

#include "HistFixture.h"
#include "support/FailingFlush.h"
#include "support/FlushFaults.h"
#include "support/ReaderAtFailure.h"
#include "core/VornHttpSettings.h"
#include "tools/fakeweb/FakeWebServer.h"
#include "web/HistPages.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using zbtest::CHistFixture;

namespace {

CDateTime Day(int y, int m, int d) { return CDateTime(y, m, d, 0, 0, 0); }

// The connection through which the history object adds bars to file n.
sqlite3* Connection(CHistDB& hist, int n)
{
    EXPECT_TRUE(hist.OpenCheck(n, CDaoRecordset::dbOpenTable));
    return hist.GetRecordset(n)->GetDatabase()->Handle();
}

// Every later commit of file n fails, as a full disk makes it fail.
void FailCommitsOf(CHistDB& hist, int n)
{
    sqlite3_commit_hook(Connection(hist, n), [](void*) { return 1; }, nullptr);
}

// The process dies right after the first of these files has committed; the others never get
// their commit through.
std::atomic<int> g_commits{0};
void DieAfterFirstCommitOf(CHistDB& hist, std::initializer_list<int> files)
{
    for (int n : files) {
        sqlite3* db = Connection(hist, n);
        sqlite3_commit_hook(
            db,
            [](void*) {
                if (g_commits++ > 0)
                    for (;;) pause();
                return 0;
            },
            nullptr);
        sqlite3_wal_hook(
            db,
            [](void*, sqlite3*, const char*, int) {
                raise(SIGKILL);
                return SQLITE_OK;
            },
            nullptr);
    }
}

// Runs `body` in a child process; the signal that ended it (0 when it ended by itself).
int EndingSignal(const std::function<void()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

class CImportView : public ICsvImportView {
public:
    void ShowFile(int, int, const std::string&) override {}
    void ShowStock(const std::string& code, const std::string&) override
    {
        if (code == "9984" && onSecondFile) onSecondFile();
    }
    void ShowDate(const CDateTime&) override {}
    void ShowOutcome(const std::string&) override {}

    std::function<void()> onSecondFile;   // the import reaches history file 18
    std::atomic<bool> cancel{false};
};

class MultiFileImport : public CHistFixture {
protected:
    MultiFileImport()
    {
        AddStock("1301", "極洋");
        AddStock("9984", "ソフトバンクG");
        int mode = HIST_ADD_ASK;
        EXPECT_EQ(m_pHist->AddNew(&mode, "極洋", "1301", Day(2024, 1, 4), 5, 5, 5, 5, 5), HIST_ADD_ADDED);
        EXPECT_EQ(m_pHist->AddNew(&mode, "ソフトバンクG", "9984", Day(2024, 1, 4), 7, 7, 7, 7, 7), HIST_ADD_ADDED);
        EXPECT_TRUE(m_pHist->CloseDB());
        m_before1301 = Rows("1301");
        m_before9984 = Rows("9984");
        // Each file gets new days and an overwritten one, which its take-back must put back.
        SetAddWarningAsk([](CAddWarning& w) { w.m_nChoice = ADDWARN_OVERWRITE_ALL; });
        m_files = {WriteFile("1301.csv", "2024/01/04,1301,9,9,9,9,9\n2024/01/05,1301,100,110,95,105,1000\n"
                                         "2024/01/08,1301,101,111,96,106,1000\n"),
                   WriteFile("9984.csv", "2024/01/05,9984,200,210,195,205,2000\n2024/01/08,9984,201,211,196,206,9\n"
                                         "2024/01/04,9984,8,8,8,8,8\n")};
    }
    std::string Import()
    {
        CCsvBarImport import(*m_pHist, m_pCore->m_errReporter, m_pCore->m_strMdbPath);
        return import.Run(m_files, m_view, m_view.cancel);
    }
    // What the history holds after the program starts again.
    void Restart()
    {
        CHistDB restarted;
        EXPECT_TRUE(restarted.MakeHistDBJ());
    }

    CImportView m_view;
    std::vector<std::string> m_files;
    std::string m_before1301, m_before9984;
};

TEST_F(MultiFileImport, ACommitThatFailsOnTheSecondFileKeepsNeitherFile)
{
    m_view.onSecondFile = [this] { FailCommitsOf(*m_pHist, 18); };
    EXPECT_EQ(Import(), std::string(CCsvBarImport::kFailed) + CCsvBarImport::kUnchanged);
    EXPECT_EQ(Rows("1301"), m_before1301);
    EXPECT_EQ(Rows("9984"), m_before9984);
    // The files take the next import as usual.
    m_view.onSecondFile = nullptr;
    EXPECT_EQ(Import(), std::string(CCsvBarImport::kDone) + "（取込6行）");
    EXPECT_EQ(Bar("9984", Day(2024, 1, 4))->close, 8);
    EXPECT_EQ(Bar("1301", Day(2024, 1, 8))->close, 106);
    EXPECT_EQ(Bar("9984", Day(2024, 1, 8))->volume, 9);
}

// The user's stop in the second file keeps what was taken in both files, committed as one; a
// commit that then fails keeps neither.
TEST_F(MultiFileImport, AStopKeepsWhatWasTakenUnlessItsCommitFails)
{
    m_view.onSecondFile = [this] { m_view.cancel = true; };
    EXPECT_EQ(Import(), std::string(CCsvBarImport::kCancelled) + "（取込4行は残しました）");
    EXPECT_EQ(Bar("1301", Day(2024, 1, 8))->close, 106);
    EXPECT_EQ(Bar("9984", Day(2024, 1, 5))->close, 205);
    EXPECT_FALSE(Bar("9984", Day(2024, 1, 8)));

    ASSERT_TRUE(m_pHist->ExecuteForAll("DELETE FROM data", false, false, nullptr));
    int mode = HIST_ADD_ASK;
    ASSERT_EQ(m_pHist->AddNew(&mode, "極洋", "1301", Day(2024, 1, 4), 5, 5, 5, 5, 5), HIST_ADD_ADDED);
    ASSERT_EQ(m_pHist->AddNew(&mode, "ソフトバンクG", "9984", Day(2024, 1, 4), 7, 7, 7, 7, 7), HIST_ADD_ADDED);
    ASSERT_TRUE(m_pHist->CloseDB());
    m_view.cancel = false;
    m_view.onSecondFile = [this] {
        FailCommitsOf(*m_pHist, 18);
        m_view.cancel = true;
    };
    EXPECT_EQ(Import(), std::string(CCsvBarImport::kFailed) + CCsvBarImport::kUnchanged);
    EXPECT_EQ(Rows("1301"), m_before1301);
    EXPECT_EQ(Rows("9984"), m_before9984);
}

// A full disk below the files (every flush of a log fails with ENOSPC) fails each file's commit:
// one failure, so one box, while every file's report still goes into the report list (and so
// the report log).
TEST_F(MultiFileImport, AFullDiskShowsOneBoxForTheWholeImport)
{
    const size_t nBoxes = m_ui.Messages().size();
    const size_t nReports = m_pHist->m_arrReport.size();
    zbtest::CFlushFaults::Fail(".mdb-wal", ENOSPC, -1);
    const std::string text = Import();
    zbtest::CFlushFaults::Heal();
    EXPECT_EQ(text.rfind(CCsvBarImport::kFailed, 0), 0u) << text;
    EXPECT_EQ(m_ui.Messages().size(), nBoxes + 1) << ::testing::PrintToString(m_ui.Messages());
    EXPECT_GT(m_pHist->m_arrReport.size(), nReports + 1);
    EXPECT_EQ(Rows("1301"), m_before1301);
    EXPECT_EQ(Rows("9984"), m_before9984);
}

TEST_F(MultiFileImport, AKillBetweenTheCommitsKeepsNeitherFile)
{
    m_view.onSecondFile = [this] { DieAfterFirstCommitOf(*m_pHist, {1, 18}); };
    ASSERT_EQ(EndingSignal([this] { Import(); }), SIGKILL);
    Restart();
    EXPECT_EQ(Rows("1301"), m_before1301);
    EXPECT_EQ(Rows("9984"), m_before9984);
}

// A file whose commit failed at its log's flush, with the import then told as failed and the
// process killed: at the journal's removal (the failed file's connection still open), or after
// the import while another connection on that file stays open. The next start shows neither
// file with the import. When that connection, or another program, is reading the file while its
// log holds a commit, the log cannot be emptied but is cut back to that commit: the import is
// told as unchanged, and neither that reader nor the next add of a bar (which takes back what a
// kept journal names) lets the failed commit come back after a kill.
TEST_F(MultiFileImport, ACommitWhoseLogFlushFailedStaysOutAfterAKill)
{
    using zbtest::EReader;
    const struct {
        const char* what;
        const char* log;       // the file whose commit flush fails
        bool bAtRemoval;       // killed at the journal's removal, else after the import
        EReader reader;        // who reads the failed file, its log holding a commit
        bool bNextAdd;         // killed after the next bar is added, whatever the import said
        const char* outcome;   // what the import says, after kFailed (when it gets to say it)
    } cases[] = {
        {"first file, killed at the journal's removal", "01.mdb-wal", true, EReader::None, false, nullptr},
        {"second file, killed at the journal's removal", "18.mdb-wal", true, EReader::None, false, nullptr},
        {"first file, another connection killed", "01.mdb-wal", false, EReader::None, false, CCsvBarImport::kUnchanged},
        {"second file, another connection killed", "18.mdb-wal", false, EReader::None, false, CCsvBarImport::kUnchanged},
        {"second file, another connection reading", "18.mdb-wal", false, EReader::Here, false,
         CCsvBarImport::kUnchanged},
        {"second file, another connection reading at the next add", "18.mdb-wal", false, EReader::Here, true,
         nullptr},
        {"second file, another program reading at the next add", "18.mdb-wal", false, EReader::Elsewhere, true,
         nullptr},
    };
    const std::string folder = std::filesystem::canonical(m_pCore->m_strHistDir).string();
    const std::string journal = folder + "/~commit.journal";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_pCore->m_strHistDir + "/" + std::string(c.log, 6);
        // A change of the file's own in the log: the log cannot start over under the reader.
        const std::string change = "PRAGMA application_id = 1";
        zbtest::CReaderAtFailure reader(c.reader, path, change, "SELECT code FROM data");
        ASSERT_TRUE(reader.Start());
        const int status = EndingSignal([&] {
            CDaoDatabase other;
            other.Open(path);
            reader.Hold();
            bool bFailed = false;
            zbtest::CFlushFaults::SetChooser([&](const std::string& flushed, bool bBySqlite) {
                // The commit's own flush of the log, past the log's header.
                if (!bFailed && bBySqlite && flushed.size() > 10 &&
                    flushed.compare(flushed.size() - 10, 10, c.log) == 0 && std::filesystem::file_size(flushed) > 32) {
                    bFailed = true;
                    return EIO;
                }
                // The journal's removal flushes its folder.
                if (bFailed && c.bAtRemoval && flushed == folder && !std::filesystem::exists(journal))
                    raise(SIGKILL);
                return 0;
            });
            const std::string text = Import();
            if (c.bNextAdd) {
                int mode = HIST_ADD_ASK;
                m_pHist->AddNew(&mode, "極洋", "1301", Day(2024, 1, 9), 1, 1, 1, 1, 1);
                raise(SIGKILL);
            }
            if (c.outcome && text == std::string(CCsvBarImport::kFailed) + c.outcome)
                raise(SIGKILL);
        });
        reader.Stop();
        ASSERT_EQ(status, SIGKILL);
        Restart();
        EXPECT_EQ(Rows("1301"), m_before1301);
        EXPECT_EQ(Rows("9984"), m_before9984);
        EXPECT_FALSE(std::filesystem::exists(journal));
    }
}

// ---- the historical download's add phase ---------------------------------------------------

class CRunView : public IHistoricalRunView {
public:
    void ShowStatus(const std::string& text) override { statuses.push_back(text); }
    void ShowTitle(const std::string& text) override
    {
        if (text.rfind("更新中:9984", 0) == 0 && onSecondFile) onSecondFile();
    }
    void StockAdded(const std::string& code) override { added.push_back(code); }
    IHttpStatusWindow* StatusWindow() override { return nullptr; }

    std::vector<std::string> statuses, added;
    std::function<void()> onSecondFile;
};

class MultiFileAddPhase : public MultiFileImport {
protected:
    MultiFileAddPhase() : m_saved(CVornHttpSettings::Current()), m_run(*m_pCore, m_view)
    {
        CVornHttpSettings& s = CVornHttpSettings::Current();
        s.strPortalOrigin = m_web.Origin();
        s.strHistoryOrigin = m_web.Origin();
        s.strMakerOrigin = m_web.Origin();
        m_run.m_fnKeepAwake = [] { return std::shared_ptr<void>(); };
        for (const auto& [code, base] : {std::pair<std::string, int>{"1301", 1000}, {"9984", 2000}})
            m_web.Route("/quote/" + code + ".T/history", [this, base](const CFakeRequest&) {
                return CFakeResponse{200, "text/html; charset=utf-8",
                                     zbtest::NewerPage(zbtest::HistDays(2024, 3, 29, 2, base),
                                                       zbtest::EPager::ButtonNext, false, m_web.Origin()),
                                     {}};
            });
    }
    ~MultiFileAddPhase() override { CVornHttpSettings::Current() = m_saved; }
    void RunBoth()
    {
        m_run.Run({{"1301", "極洋", "水産・農林業", "東証P"}, {"9984", "ソフトバンクG", "情報・通信業", "東証P"}});
    }

    CVornHttpSettings m_saved;
    CFakeWebServer m_web;
    CRunView m_view;
    CHistoricalRun m_run;
};

TEST_F(MultiFileAddPhase, ACommitThatFailsOnTheSecondFileKeepsNeitherFile)
{
    m_view.onSecondFile = [this] { FailCommitsOf(*m_pHist, 18); };
    RunBoth();
    EXPECT_EQ(Rows("1301"), m_before1301);
    EXPECT_EQ(Rows("9984"), m_before9984);
    EXPECT_TRUE(m_view.added.empty()) << "no list row loses its selection";
    EXPECT_EQ(m_view.statuses.back(), "データの書き込みに失敗しました。履歴は元のままです。");
}

// The journal is unlinked but its folder's flush fails: the bars stay in both files, not known
// to be on the disk, and the status says so (not that the next start takes them back).
TEST_F(MultiFileAddPhase, AJournalRemovalNotFlushedKeepsTheBarsAndSaysSo)
{
    const std::string folder = m_pCore->m_strHistDir;
    {
        CFailingFlush failing([&](const CFailingFlush::SFlush& flush) {
            struct stat st{};
            return !flush.m_bBySqlite && std::filesystem::path(flush.m_strPath) == std::filesystem::path(folder) &&
                   ::lstat((folder + "/~commit.journal").c_str(), &st) != 0;
        });
        RunBoth();
    }
    EXPECT_EQ(m_view.statuses.back(),
              "データの書き込みに失敗しました。追加したデータは残りましたが、ディスクに書き込めたか確かめられません。");
    Restart();
    EXPECT_NE(Rows("1301"), m_before1301);
    EXPECT_NE(Rows("9984"), m_before9984);
}

// Both files failing their commit is one failure: one box for it, not one per file.
TEST_F(MultiFileAddPhase, ACommitThatFailsOnEveryFileShowsOneBox)
{
    m_view.onSecondFile = [this] {
        FailCommitsOf(*m_pHist, 1);
        FailCommitsOf(*m_pHist, 18);
    };
    const size_t nBoxes = m_ui.Messages().size();
    RunBoth();
    EXPECT_EQ(m_view.statuses.back(), "データの書き込みに失敗しました。履歴は元のままです。");
    EXPECT_EQ(m_ui.Messages().size(), nBoxes + 1) << ::testing::PrintToString(m_ui.Messages());
    EXPECT_EQ(Rows("1301"), m_before1301);
    EXPECT_EQ(Rows("9984"), m_before9984);
}

TEST_F(MultiFileAddPhase, AKillBetweenTheCommitsKeepsNeitherFile)
{
    m_view.onSecondFile = [this] { DieAfterFirstCommitOf(*m_pHist, {1, 18}); };
    ASSERT_EQ(EndingSignal([this] { RunBoth(); }), SIGKILL);
    Restart();
    EXPECT_EQ(Rows("1301"), m_before1301);
    EXPECT_EQ(Rows("9984"), m_before9984);
}

} // namespace
