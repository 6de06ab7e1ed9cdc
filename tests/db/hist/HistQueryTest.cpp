// Queries on the history files: one stock's bars through the shared recordset, the two bulk
// statements with their progress texts, the recordset kinds of Open0/OpenCheck, and the reader
// on its own connections (CHistDB_S).
#include "HistKill.h"
#include "HistTestFolder.h"
#include "RecordedText.h"

#include "db/hist/HistDB.h"
#include "db/hist/HistDB_S.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The take-back journal's writes fail with ENOSPC from the nth on (0: none fails), or the
// process is killed there.
int g_nJournalWriteFails = 0;
bool g_bKillAtJournalWrite = false;
int g_nJournalWrites = 0;

bool IsJournal(int fd)
{
    char path[4096];
    const ssize_t len = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    return len > 0 && std::string(path, size_t(len)).find("~commit.journal") != std::string::npos;
}

} // namespace

// Stands in for the C library's write in this test program, so a test can fill the disk under
// the journal alone.
extern "C" ssize_t write(int fd, const void* buf, size_t count)
{
    if (g_nJournalWriteFails > 0 && IsJournal(fd) && ++g_nJournalWrites >= g_nJournalWriteFails) {
        if (g_bKillAtJournalWrite)
            ::raise(SIGKILL);
        errno = ENOSPC;
        return -1;
    }
    using Write = ssize_t (*)(int, const void*, size_t);
    static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    return real(fd, buf, count);
}

namespace {

std::vector<double> Dates(CDaoRecordset* rs)
{
    std::vector<double> dates;
    for (; rs && !rs->IsEOF(); rs->MoveNext())
        dates.push_back(rs->GetFieldValue("date").AsDouble());
    return dates;
}

class HistQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<CHistDB>();
        ASSERT_TRUE(m_db->MakeHistDBJ());
        int mode = HIST_ADD_ASK;
        // 1301 (file 01): every day of March and April 2009; 7203 (file 13) and TOPIX (file 00): one day.
        for (CDateTime d(2009, 3, 1); d <= CDateTime(2009, 4, 30); d += 1)
            ASSERT_EQ(m_db->AddNew(&mode, "", "1301", d, 1, 1, 1, 1, 1), HIST_ADD_ADDED);
        ASSERT_EQ(m_db->AddNew(&mode, "", "7203", CDateTime(2009, 3, 2), 1, 1, 1, 1, 1), HIST_ADD_ADDED);
        ASSERT_EQ(m_db->AddNew(&mode, "", "TOPIX", CDateTime(2009, 3, 2), 1, 1, 1, 1, 1), HIST_ADD_ADDED);
        ASSERT_TRUE(m_db->CloseDB());
    }
    void MakeBoard(const std::vector<std::string>& codes)
    {
        CDaoDatabase mdb;
        mdb.Create(m_folder.File("ZembraxJ.mdb"));
        mdb.Execute("CREATE TABLE bord (code VARCHAR(16) NOT NULL PRIMARY KEY)");
        for (const std::string& code : codes)
            mdb.Execute("INSERT INTO bord(code) VALUES(?)", {CJetValue(code)});
    }
    long Count(int n, const char* code)
    {
        CDaoDatabase db;
        db.Open(m_folder.Hist(n), false, true);
        return static_cast<long>(db.QueryValue("SELECT count(*) FROM data WHERE code = ?", {CJetValue(code)}).AsInt64());
    }

    // Each file's rows as a text: their number, the Null volumes and sums of every value.
    std::vector<std::string> Contents() const
    {
        std::vector<std::string> contents;
        for (int n = 0; n < 19; ++n) {
            CDaoDatabase db;
            db.Open(m_folder.Hist(n), false, true);
            CJetStatement st = db.Prepare("SELECT count(*), count(sell), total(valend), total(valstart),"
                                          " total(valhight), total(vallow), total(sell) FROM data");
            st.Step();
            std::string text;
            for (int col = 0; col < 7; ++col)
                text += st.GetText(col) + " ";
            contents.push_back(text);
        }
        return contents;
    }

    CHistTestFolder m_folder;
    CScriptedUserServices m_ui;
    std::unique_ptr<CHistDB> m_db;
};

constexpr rlim_t kMemoryLimit = rlim_t(64) << 20;

// Runs `work` with the process's data limited to kMemoryLimit; false when it fails or throws
// (as on memory running out). Never returns into the test from a child.
bool LimitMemoryAndRun(const std::function<bool()>& work)
{
    const rlimit limit{kMemoryLimit, kMemoryLimit};
    ::setrlimit(RLIMIT_DATA, &limit);
    try {
        return work();
    } catch (...) {
        ::_exit(2);
    }
}

// Runs `work` in a child process with limited memory; true when it returned true.
bool RunInLimitedMemory(const std::function<bool()>& work)
{
    const pid_t child = fork();
    if (child == 0)
        ::_exit(LimitMemoryAndRun(work) ? 0 : 1);
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Stocks in every file with `days` bars each from day 30000 on, written raw (one transaction a
// file); every seventh volume is Null. Returns the number of rows.
int64_t FillMarket(const CHistTestFolder& folder, int stocks, int days)
{
    std::vector<std::vector<std::string>> codes(19);
    for (int k = 0; k < stocks; ++k) {
        const std::string code = std::to_string(1000 + k * 8);
        codes[size_t(CHistDB::GetHistDBNo(code))].push_back(code);
    }
    int64_t rows = 0;
    for (int n = 0; n < 19; ++n) {
        CDaoDatabase db;
        db.Open(folder.Hist(n));
        db.Execute("BEGIN");
        CJetStatement st = db.Prepare("INSERT INTO data(code, \"date\", valend, valstart, valhight, vallow, sell)"
                                      " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        for (const std::string& code : codes[size_t(n)]) {
            for (int d = 0; d < days; ++d, ++rows) {
                const double price = std::stoi(code) + d * 0.25;
                st.Reset();
                st.Bind(1, code);
                st.Bind(2, CJetValue::Date(30000.0 + d));
                st.Bind(3, price);
                st.Bind(4, price - 1);
                st.Bind(5, price + 2);
                st.Bind(6, price - 3);
                if (rows % 7 == 0)
                    st.BindNull(7);
                else
                    st.Bind(7, int64_t(rows) * 1000);
                st.Execute();
            }
        }
        db.Execute("COMMIT");
    }
    return rows;
}

} // namespace

TEST_F(HistQueryTest, QuotesComeInDateOrderWithinTheirBounds)
{
    CDaoRecordset* rs = m_db->DBHistQuotesOpen("1301", 0, CDateTime(0.0), CDateTime(0.0));
    ASSERT_NE(rs, nullptr);
    std::vector<double> all = Dates(rs);
    ASSERT_EQ(all.size(), 61u);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_EQ(rs->GetFieldName(0), "code");
    EXPECT_EQ(rs->GetFieldName(6), "sell");

    EXPECT_EQ(Dates(m_db->DBHistQuotesOpen("1301", 0, CDateTime(2009, 3, 31, 12, 0), CDateTime(2009, 3, 5))).size(), 27u);
    // Weekly: up to Saturday 28 March, from the first bar; monthly: up to 30 April.
    std::vector<double> weekly = Dates(m_db->DBHistQuotesOpen("1301", 1, CDateTime(2009, 3, 25), CDateTime(2009, 3, 5)));
    ASSERT_FALSE(weekly.empty());
    EXPECT_EQ(weekly.front(), CDateTime(2009, 3, 1).GetDate());
    EXPECT_EQ(weekly.back(), CDateTime(2009, 3, 28).GetDate());
    EXPECT_EQ(Dates(m_db->DBHistQuotesOpen("1301", 2, CDateTime(2009, 4, 2), CDateTime(0.0))).size(), 61u);
    EXPECT_EQ(Dates(m_db->DBHistQuotesOpen("1301", 3, CDateTime(2009, 3, 2), CDateTime(2009, 3, 2))).size(), 61u);

    CDaoRecordset* unknown = m_db->DBHistQuotesOpen("1302", 0, CDateTime(0.0), CDateTime(0.0));
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->IsEOF());
    EXPECT_EQ(unknown, rs); // the one shared recordset of file 01
    EXPECT_TRUE(m_db->m_arrReport.empty()); // timing never piles up in the report list
}

TEST_F(HistQueryTest, AddingAfterAQueryReopensTheFileForWriting)
{
    ASSERT_NE(m_db->DBHistQuotesOpen("1301", 0, CDateTime(0.0), CDateTime(0.0)), nullptr);
    int mode = HIST_ADD_ASK;
    EXPECT_EQ(m_db->AddNew(&mode, "", "1301", CDateTime(2009, 5, 1), 1, 1, 1, 1, 1), HIST_ADD_ADDED);
    EXPECT_EQ(Dates(m_db->DBHistQuotesOpen("1301", 0, CDateTime(0.0), CDateTime(0.0))).size(), 62u);
}

TEST_F(HistQueryTest, OpenKindsFollowTheirTypeAndOptions)
{
    ASSERT_TRUE(m_db->Open0(1, CDaoRecordset::dbOpenSnapshot,
                            "SELECT \"date\" FROM data GROUP BY \"date\" HAVING \"date\" > 0 ORDER BY \"date\"",
                            CDaoRecordset::dbReadOnly));
    EXPECT_EQ(m_db->GetRecordset(1)->GetRecordCount(), 61);
    ASSERT_TRUE(m_db->OpenHistDBAll(CDaoRecordset::dbOpenTable, CDaoRecordset::dbAppendOnly));
    ASSERT_TRUE(m_db->OpenCheck(13, CDaoRecordset::dbOpenDynaset));
    CDaoRecordset* rs = m_db->GetRecordset(13);
    ASSERT_TRUE(rs->IsOpen());
    EXPECT_EQ(rs->GetRecordCount(), 1);
    ASSERT_TRUE(m_db->OpenCheck(1, CDaoRecordset::dbOpenTable));
    CDaoRecordset* table = m_db->GetRecordset(1);
    ASSERT_TRUE(table->IsOpen());
    EXPECT_TRUE(table->Seek("=", {CJetValue("1301"), CJetValue::Date(CDateTime(2009, 3, 2).GetDate())}));
    EXPECT_TRUE(m_db->m_arrReport.empty());
}

TEST_F(HistQueryTest, ExecuteForAllRunsOnEveryFileAndShowsItsProgress)
{
    CRecordedText progress;
    ASSERT_TRUE(m_db->ExecuteForAll("DELETE FROM data WHERE \"date\" >= ? AND \"date\" <= ?", false, false, &progress,
                                    {CJetValue::Date(CDateTime(2009, 3, 2).GetDate()),
                                     CJetValue::Date(CDateTime(2009, 3, 31).GetDate())}));
    const char* percents[] = {"5", "10", "15", "21", "26", "31", "36", "42", "47", "52",
                              "57", "63", "68", "73", "78", "84", "89", "94", "100"};
    ASSERT_EQ(progress.m_texts.size(), 19u);
    for (size_t i = 0; i < 19; ++i)
        EXPECT_EQ(progress.m_texts[i], std::string("処理中...(") + percents[i] + "％)");
    EXPECT_EQ(Count(1, "1301"), 31);
    EXPECT_EQ(Count(13, "7203"), 0);
    EXPECT_EQ(Count(0, "TOPIX"), 0);
}

TEST_F(HistQueryTest, ExecuteForAllStopsAtTheFirstFailingFileAndKeepsEveryFileAsItWas)
{
    {
        CDaoDatabase db;
        db.Open(m_folder.Hist(5));
        db.Execute("CREATE TABLE guard (x)");
        db.Execute("CREATE TRIGGER no_delete BEFORE DELETE ON data BEGIN SELECT RAISE(ABORT, 'refused'); END");
        db.Execute("INSERT INTO data(code, \"date\") VALUES('3500', 1)");
    }
    int mode = HIST_ADD_ASK;
    ASSERT_EQ(m_db->AddNew(&mode, "", "3000", CDateTime(2009, 3, 2), 1, 1, 1, 1, 1), HIST_ADD_ADDED); // file 05
    ASSERT_EQ(m_db->AddNew(&mode, "", "4000", CDateTime(2009, 3, 2), 1, 1, 1, 1, 1), HIST_ADD_ADDED); // file 07
    EXPECT_FALSE(m_db->ExecuteForAll("DELETE FROM data", false, false, nullptr));
    ASSERT_EQ(m_db->m_arrReport.size(), 1u);
    EXPECT_NE(m_db->m_arrReport[0].find("db:" + m_folder.Hist(5)), std::string::npos);
    EXPECT_EQ(Count(1, "1301"), 61);
    EXPECT_EQ(Count(5, "3000"), 1);
    EXPECT_EQ(Count(7, "4000"), 1);
}

// A deletion by period over the board's stocks in several files is one change: killed at any
// of its commits it is taken back whole at the next start; on a full disk every file keeps
// the period and the call fails.
TEST_F(HistQueryTest, ADeletionOverSeveralFilesIsWholeWhenKilledOrOnAFullDisk)
{
    MakeBoard({"1301", "7203", "TOPIX"});
    const std::vector<CJetValue> march{CJetValue::Date(CDateTime(2009, 3, 1).GetDate()),
                                       CJetValue::Date(CDateTime(2009, 3, 31).GetDate())};
    const auto remove = [&] {
        CHistDB db;
        return db.ExecuteForBord("DELETE FROM data WHERE (\"date\" >= ? AND \"date\" <= ?)", false, false, nullptr,
                                 march);
    };
    for (const char* step : {"commit:journal", "commit:00.mdb", "commit:01.mdb", "commit:13.mdb"}) {
        ASSERT_TRUE(RunKilledAt(step, [&] { remove(); })) << step;
        ASSERT_TRUE(CHistDB().MakeHistDBJ());
        EXPECT_EQ(Count(1, "1301"), 61) << step;
        EXPECT_EQ(Count(13, "7203"), 1) << step;
        EXPECT_EQ(Count(0, "TOPIX"), 1) << step;
    }

    // File 13 takes far more pages than file 01: a limit between the two lets the first
    // file's commit through and not the second's.
    {
        CHistDB db;
        int mode = HIST_ADD_ASK;
        for (int k = 0; k < 3000; ++k)
            ASSERT_EQ(db.AddNew(&mode, "", "7203", CDateTime(CDateTime(2009, 3, 1).GetDate() - k), 1, 1, 1, 1, 1),
                      HIST_ADD_ADDED);
        ASSERT_TRUE(db.CloseDB());
    }
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    tight.rlim_cur = 48 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &tight);
    CHistDB db;
    const bool bDeleted = db.ExecuteForBord("DELETE FROM data WHERE (\"date\" <= ?)", false, false, nullptr,
                                            {march[1]});
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(bDeleted);
    EXPECT_FALSE(db.m_arrReport.empty());
    ASSERT_TRUE(CHistDB().MakeHistDBJ());
    EXPECT_EQ(Count(1, "1301"), 61);
    EXPECT_EQ(Count(13, "7203"), 3001);
    EXPECT_EQ(Count(0, "TOPIX"), 1);
}

// A deletion by period over the whole market keeps what it needs to take itself back on the
// disk, not in memory: two million rows go under a 64 MB data limit (what twenty million may
// take), and killed at a file's commit every row is back after the next start, which runs
// under the same limit.
TEST_F(HistQueryTest, ADeletionOfTwoMillionRowsRunsInBoundedMemoryAndIsTakenBackWholeAfterAKill)
{
    ASSERT_EQ(FillMarket(m_folder, 1000, 2000), 2000000);
    const std::vector<std::string> before = Contents();
    const auto remove = [] {
        CHistDB db;
        return db.ExecuteForAll("DELETE FROM data WHERE \"date\" >= ? AND \"date\" <= ?", false, false, nullptr,
                                {CJetValue::Date(30000.0), CJetValue::Date(31999.0)});
    };
    // The start's one line names what it took back.
    const auto start = [] {
        CHistDB db;
        return db.MakeHistDBJ() && db.m_arrReport.size() == 1 &&
               db.m_arrReport[0].find("途中で終わった削除を取り消しました") != std::string::npos;
    };
    ASSERT_TRUE(RunKilledAt("commit:09.mdb", [&] { LimitMemoryAndRun(remove); }));
    ASSERT_TRUE(std::filesystem::exists(m_folder.File("HistDBJ/~commit.journal")));
    EXPECT_TRUE(RunInLimitedMemory(start));
    EXPECT_EQ(Contents(), before);
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("HistDBJ/~commit.journal")));

    EXPECT_TRUE(RunInLimitedMemory(remove));
    EXPECT_EQ(Count(1, "1301"), 61);
    for (int n = 0; n < 19; ++n) {
        CDaoDatabase db;
        db.Open(m_folder.Hist(n), false, true);
        EXPECT_EQ(db.QueryValue("SELECT count(*) FROM data WHERE \"date\" <= 31999").AsInt64(), 0) << n;
    }
}

// The disk fills under the journal of a deletion by period, while the deletion writes its rows
// (the first write) or at its commit (the last): the deletion fails with the journal's name,
// every file keeps every row, no journal is left and the next deletion goes through.
TEST_F(HistQueryTest, ADeletionWhoseJournalMeetsAFullDiskKeepsEveryRow)
{
    FillMarket(m_folder, 20, 1500);
    const std::vector<std::string> before = Contents();
    const std::vector<CJetValue> period{CJetValue::Date(30000.0), CJetValue::Date(31499.0)};
    for (int failing : {1, 2}) {
        g_nJournalWrites = 0;
        g_nJournalWriteFails = failing;
        CHistDB db;
        const bool bDeleted =
            db.ExecuteForAll("DELETE FROM data WHERE \"date\" >= ? AND \"date\" <= ?", false, false, nullptr, period);
        g_nJournalWriteFails = 0;
        EXPECT_FALSE(bDeleted) << failing;
        EXPECT_EQ(g_nJournalWrites, failing);
        ASSERT_FALSE(db.m_arrReport.empty()) << failing;
        EXPECT_NE(db.m_arrReport[0].find("~commit.journal"), std::string::npos) << db.m_arrReport[0];
        EXPECT_EQ(Contents(), before) << failing;
        EXPECT_FALSE(std::filesystem::exists(m_folder.File("HistDBJ/~commit.journal"))) << failing;
        EXPECT_FALSE(std::filesystem::exists(m_folder.File("HistDBJ/~commit.journal.new"))) << failing;
    }
    EXPECT_TRUE(m_db->ExecuteForAll("DELETE FROM data WHERE \"date\" >= ? AND \"date\" <= ?", false, false, nullptr,
                                    period));
    EXPECT_EQ(Contents()[1], "61 61 61.0 61.0 61.0 61.0 61.0 ");
}

// Killed while a deletion writes the rows it takes out, before any file commits: every row
// stays and the next start removes the unfinished journal.
TEST_F(HistQueryTest, ADeletionKilledWhileWritingItsJournalLeavesNothingBehind)
{
    FillMarket(m_folder, 20, 1500);
    const std::vector<std::string> before = Contents();
    const pid_t child = fork();
    if (child == 0) {
        g_nJournalWriteFails = 1;
        g_bKillAtJournalWrite = true;
        CHistDB().ExecuteForAll("DELETE FROM data WHERE \"date\" >= ? AND \"date\" <= ?", false, false, nullptr,
                                {CJetValue::Date(30000.0), CJetValue::Date(31499.0)});
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(std::filesystem::exists(m_folder.File("HistDBJ/~commit.journal.new")));
    CHistDB db;
    ASSERT_TRUE(db.MakeHistDBJ());
    EXPECT_TRUE(db.m_arrReport.empty());
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("HistDBJ/~commit.journal.new")));
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("HistDBJ/~commit.journal")));
    EXPECT_EQ(Contents(), before);
}

TEST_F(HistQueryTest, ExecuteForBordNarrowsTheStatementToEachBoardStock)
{
    MakeBoard({"1301", "7203", "TOPIX", "9999"});
    CRecordedText progress;
    ASSERT_TRUE(m_db->ExecuteForBord("DELETE FROM data WHERE (\"date\" = ?)", false, false, &progress,
                                     {CJetValue::Date(CDateTime(2009, 3, 2).GetDate())}));
    EXPECT_EQ(progress.m_texts, (std::vector<std::string>{"処理中...(25％)", "処理中...(50％)", "処理中...(75％)",
                                                         "処理中...(100％)"}));
    EXPECT_EQ(Count(1, "1301"), 60);
    EXPECT_EQ(Count(13, "7203"), 0);
    EXPECT_EQ(Count(0, "TOPIX"), 0);
}

TEST_F(HistQueryTest, ExecuteForBordWithAnEmptyBoardOnlySaysSo)
{
    MakeBoard({});
    CRecordedText progress;
    EXPECT_TRUE(m_db->ExecuteForBord("DELETE FROM data WHERE (1 = 1)", false, false, &progress));
    EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{"ボードには銘柄はありません。"});
    EXPECT_TRUE(progress.m_texts.empty());
    EXPECT_EQ(Count(1, "1301"), 61);
}

TEST(HistDB_S, DateConditionEndsTheDayWeekOrMonth)
{
    EXPECT_EQ(CHistDB_S::MakeDateCondition(CDateTime(2009, 3, 25), 0), " ( date <= #2009/03/25# ) ");
    EXPECT_EQ(CHistDB_S::MakeDateCondition(CDateTime(2009, 3, 28), 1), " ( date <= #2009/03/28# ) ");
    EXPECT_EQ(CHistDB_S::MakeDateCondition(CDateTime(2009, 3, 29), 1), " ( date <= #2009/04/04# ) ");
    EXPECT_EQ(CHistDB_S::MakeDateCondition(CDateTime(2009, 12, 3), 2), " ( date <= #2009/12/31# ) ");
    EXPECT_EQ(CHistDB_S::MakeDateCondition(CDateTime(2009, 12, 3), 5), "");
    EXPECT_EQ(CHistDB_S::MakeDateCondition(CDateTime(0.0), 0), "");
    EXPECT_EQ(CHistDB_S::GetHistDBCount(), 19);
    EXPECT_EQ(CHistDB_S::GetHistDBNo("130A"), 0);
}

TEST_F(HistQueryTest, TheReaderReusesItsRecordsetAndRecoversAfterAFailedQuery)
{
    CHistDB_S reader;
    CAdoRecordset* first = reader.DBHistQuotesSQL("1301", CHistDB_S::MakeDateCondition(CDateTime(2009, 3, 10), 0));
    ASSERT_NE(first, nullptr);
    std::vector<double> dates = Dates(first);
    ASSERT_EQ(dates.size(), 10u);
    EXPECT_EQ(dates.front(), CDateTime(2009, 3, 10).GetDate()); // newest first
    CAdoRecordset* second = reader.DBHistQuotesSQL("7203", "");
    EXPECT_EQ(second, first);
    EXPECT_EQ(Dates(second).size(), 1u);

    EXPECT_EQ(reader.DBHistQuotesSQL("1301", "date <= ; DROP TABLE data"), nullptr);
    ASSERT_EQ(reader.m_arrReport.size(), 1u);
    EXPECT_EQ(reader.DBHistQuotesOpenRset(1, "SELECT * FROM no_such_table", {}, 0, 1, adModeRead), nullptr);
    EXPECT_EQ(reader.m_arrReport.size(), 2u);
    // The reading connection runs users' conditions: it reads the bars only, and only what the
    // translator lets through reaches it.
    EXPECT_EQ(reader.DBHistQuotesOpenRset(1, "SELECT * FROM sqlite_master", {}, 0, 1, adModeRead), nullptr);
    EXPECT_EQ(reader.DBHistQuotesSQL("1301", "Len([randomblob](9)) = 9"), nullptr);
    EXPECT_EQ(reader.DBHistQuotesSQL("1301", "code IN [data]"), nullptr);
    EXPECT_EQ(reader.m_arrReport.size(), 5u);
    CAdoRecordset* again = reader.DBHistQuotesSQL("1301", "");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Dates(again).size(), 61u);
    EXPECT_EQ(Count(1, "1301"), 61);
}
