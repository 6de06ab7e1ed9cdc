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

#include <csignal>
#include <sys/resource.h>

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

    CHistTestFolder m_folder;
    CScriptedUserServices m_ui;
    std::unique_ptr<CHistDB> m_db;
};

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
