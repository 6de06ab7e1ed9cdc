// The conversion of the old single-file layout: the bars of the main database's table `data`
// move into the history files, the old table goes, and neither a failed nor a killed run ever
// loses a bar or fails for good.
#include "HistKill.h"
#include "HistTestFolder.h"

#include "db/hist/DataTableConversion.h"
#include "db/hist/HistDB.h"
#include "db/hist/HistMover.h"
#include "db/hist/HistStep.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(HistMoveTexts, RemainingTimeProgressAndWaitingTexts)
{
    // Below some point between 119 and 150 seconds the text keeps its seconds; beyond it they are
    // dropped and the minutes are rounded up. 150 s is 2.5 minutes and reads 3分, 7330 s is 2 h 2
    // min 10 s and reads 2時間03分, and 3599 s rounds up to 60 minutes, which must carry into the
    // hour instead of showing 60分.
    const std::pair<long long, const char*> times[] = {
        {59, "59秒"}, {5, "05秒"}, {61, "1分01秒"}, {119, "1分59秒"}, {150, "3分"},
        {3599, "1時間00分"}, {7330, "2時間03分"}};
    for (const auto& [seconds, text] : times)
        EXPECT_EQ(CHistMover::RemainingTimeText(seconds), text) << seconds;

    // The finished share is cut to whole permille before it is taken from 1000, so the display
    // never runs ahead: 43 of 4000 is 10.75, cut to 10, leaving 990, while 44 is exactly 11 and
    // leaves 989.
    EXPECT_EQ(CHistMover::PermilleLeft(1, 4000), 1000);
    EXPECT_EQ(CHistMover::PermilleLeft(4, 4000), 999);
    EXPECT_EQ(CHistMover::PermilleLeft(43, 4000), 990);
    EXPECT_EQ(CHistMover::PermilleLeft(44, 4000), 989);
    // A remaining time of 0 leaves out the whole bracket with the estimate, and the permille value
    // is shown as a percentage with one decimal.
    EXPECT_EQ(CHistMover::ProgressText("1301", 1, 4000, 1000, 0), "code:1301を処理中[0001/4000]\n\n残り100.0%\n");
    EXPECT_EQ(CHistMover::ProgressText("1305", 44, 4000, 989, 150),
              "code:1305を処理中[0044/4000]\n\n残り98.9%　[予想残り時間：3分]\n");
    EXPECT_EQ(CHistMover::GroupingText(2500000), "コードのグループ化をしています......\nこのまま暫くお待ちください\n"
                                                 "(次のステップ開始まで2分以上掛かる可能性があります)");
    EXPECT_EQ(CHistMover::GroupingText(999999), "コードのグループ化をしています......\nこのまま暫くお待ちください\n"
                                                "(開始まで1分程度掛かる場合もあります)");

    // Each limit still belongs to the shorter duration: 100000 rows give 数十秒 and one row more
    // gives 数分. The pairs sit on both sides of the first and last limits.
    const std::pair<long long, const char*> durations[] = {
        {100000, "数十秒"}, {100001, "数分"}, {1000001, "10分以上"}, {3000001, "20分以上"},
        {6000001, "40分以上"}, {10000001, "1時間以上"}, {20000000, "1時間以上"}, {20000001, "数時間"}};
    for (const auto& [rows, text] : durations)
        EXPECT_EQ(CDataTableConversion::DurationText(rows), text) << rows;
    EXPECT_EQ(CDataTableConversion::RequiredSpace(1000000), 1100000u);
}

namespace {

// The codes cover different routes to a file: 1301 goes to file 01 and 7203 to file 13, while the
// non-numeric TOPIX and the low 0001 share file 00.
constexpr const char* kCodes[] = {"1301", "1332", "7203", "9999", "TOPIX", "0001"};

class HistMoveTest : public ::testing::Test {
protected:
    void SetUp() override { MakeOldLayout(); }

    // A main database of the old layout: every bar in its table data, 30 days per code.
    void MakeOldLayout()
    {
        // The kill test calls this again for every step, so whatever the previous round left is
        // removed first. Neither removal minds a missing path.
        fs::remove_all(m_folder.File("HistDBJ"));
        fs::create_directory(m_folder.File("HistDBJ"));
        fs::remove(m_folder.File("ZembraxJ.mdb"));
        CDaoDatabase mdb;
        mdb.Create(m_folder.File("ZembraxJ.mdb"));
        mdb.Execute("CREATE TABLE data (code VARCHAR(16) NOT NULL, \"date\" DATETIME NOT NULL, valend DOUBLE,"
                    " valstart DOUBLE, valhight DOUBLE, vallow DOUBLE, sell INT)");
        mdb.Execute("CREATE TABLE code (code VARCHAR(16))");
        // Dates run from 39000 to 39029 and valend from 100 to 129, 180 rows in all. Other tests
        // rely on these numbers, for example day 39005 with valend 105.
        for (const char* code : kCodes)
            for (int day = 0; day < 30; ++day)
                mdb.Execute("INSERT INTO data VALUES(?, ?, ?, 1, 1, 1, ?)",
                            {CJetValue(code), CJetValue(39000.0 + day), CJetValue(100.0 + day), CJetValue(day)});
        mdb.Close();
        CHistDB db;
        ASSERT_TRUE(db.MakeHistDBJ());
    }
    // With the default date of 0 the first half of the OR is true for every row, so all bars of
    // the code are counted; this is why the date is bound twice.
    long HistRows(const char* code, double date = 0)
    {
        CHistDB db;
        CDaoDatabase h;
        h.Open(db.GetHistDBPath(code), false, true);
        return static_cast<long>(
            h.QueryValue("SELECT count(*) FROM data WHERE code = ? AND (? = 0 OR \"date\" = ?)",
                         {CJetValue(code), CJetValue(date), CJetValue(date)})
                .AsInt64());
    }
    bool OldTableLeft()
    {
        CDaoDatabase mdb;
        mdb.Open(m_folder.File("ZembraxJ.mdb"), false, true);
        return mdb.TableExists("data");
    }
    // Despite its name, IsDataTableinZembraxJ runs the conversion. It returns true when the bars
    // are moved or there was nothing to move, and false when the user declines or a step fails.
    // The queued yes is there in case the question comes.
    bool Convert()
    {
        CHistDB db;
        CErrorReporter reporter;
        m_ui.QueueAnswer(IDYES);
        CDataTableConversion conversion(db, reporter);
        const bool bOk = conversion.IsDataTableinZembraxJ();
        m_reports = reporter.m_arrReport;
        return bOk;
    }
    void ExpectEveryBarMoved()
    {
        for (const char* code : kCodes)
            EXPECT_EQ(HistRows(code), 30) << code;
        EXPECT_FALSE(OldTableLeft());
    }

    CHistTestFolder m_folder;
    CScriptedUserServices m_ui;
    // Holds the reports of the latest Convert() in this process; a run in a killed child leaves no
    // trace here.
    std::vector<std::string> m_reports;
};

} // namespace

TEST_F(HistMoveTest, MovesEveryBarIntoItsFileAndDropsTheOldTable)
{
    ASSERT_TRUE(Convert());
    ExpectEveryBarMoved();
    EXPECT_TRUE(m_reports.empty());
    const std::vector<std::string> messages = m_ui.Messages();
    ASSERT_EQ(messages.size(), 2u);
    // The 180 rows are below the 100000 limit, hence the shortest duration text.
    EXPECT_NE(messages[0].find("このデータ変換処理には 数十秒 掛かる可能性があります。"), std::string::npos);
    EXPECT_EQ(messages[1], "変換は終了しました");
    EXPECT_EQ(HistRows("0001"), 30); // below 1000: file 00
    EXPECT_FALSE(fs::exists(m_folder.File("~ZembraxJ.tmp")));
    // A second start finds nothing to convert and asks nothing.
    m_ui.Clear();
    EXPECT_TRUE(Convert());
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(HistMoveTest, AFailedCompactionIsReportedAndNotCalledFinished)
{
    // The step name ends in the database's path, so only its beginning is compared. The exception
    // plays a full disk at a point where the bars are already moved and the old table is dropped.
    SetHistStepHook([](const std::string& step) {
        if (step.rfind("compact:copied:", 0) == 0)
            throw fs::filesystem_error("copy", std::make_error_code(std::errc::no_space_on_device));
    });
    const bool bOk = Convert();
    // Taken off before the first assertion, so that an early return can't leave the throwing hook
    // to later runs.
    SetHistStepHook(nullptr);
    EXPECT_FALSE(bOk);
    ExpectEveryBarMoved();
    EXPECT_EQ(m_reports.size(), 1u);
    // The question and the error's report; never "変換は終了しました".
    const std::vector<std::string> messages = m_ui.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].find("No space left on device"), std::string::npos) << messages[1];
    EXPECT_FALSE(fs::exists(m_folder.File("~ZembraxJ.tmp")));
    // The next start has nothing left to convert.
    m_ui.Clear();
    EXPECT_TRUE(Convert());
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(HistMoveTest, ATableNamedOtherwiseIsNotTheOldOne)
{
    {
        CDaoDatabase mdb;
        mdb.Open(m_folder.File("ZembraxJ.mdb"));
        // SQLite ignores case in table names, so the old table must go before "Data" can be
        // created. The conversion's own check has to tell the two apart.
        mdb.Execute("DROP TABLE data");
        mdb.Execute("CREATE TABLE \"Data\" (code VARCHAR(16))");
    }
    EXPECT_TRUE(Convert());
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_EQ(HistRows("1301"), 0);
}

TEST_F(HistMoveTest, AnEmptyOldTableIsDroppedWithoutAQuestion)
{
    {
        CDaoDatabase mdb;
        mdb.Open(m_folder.File("ZembraxJ.mdb"));
        mdb.Execute("DELETE FROM data");
    }
    EXPECT_TRUE(Convert());
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_FALSE(OldTableLeft());
    EXPECT_TRUE(fs::exists(m_folder.Hist(0)));
}

TEST_F(HistMoveTest, DecliningRemovesTheHistoryFolderAndKeepsTheMainDatabase)
{
    CHistDB db;
    CErrorReporter reporter;
    // Convert() would queue a yes, so this test builds the conversion itself.
    m_ui.QueueAnswer(IDNO);
    CDataTableConversion conversion(db, reporter);
    EXPECT_FALSE(conversion.IsDataTableinZembraxJ());
    EXPECT_FALSE(fs::exists(m_folder.File("HistDBJ")));
    EXPECT_TRUE(OldTableLeft());
}

TEST_F(HistMoveTest, BarsAlreadyInTheHistoryFilesAreKeptAndTheMoveDoesNotFail)
{
    {
        CHistDB db;
        int mode = HIST_ADD_ASK;
        // A bar of a day the old table also holds, with other values, and a newer bar.
        ASSERT_EQ(db.AddNew(&mode, "", "1301", CDateTime(39005.0), 7, 7, 7, 7, 7), HIST_ADD_ADDED);
        ASSERT_EQ(db.AddNew(&mode, "", "1301", CDateTime(39100.0), 8, 8, 8, 8, 8), HIST_ADD_ADDED);
    }
    ASSERT_TRUE(Convert());
    // 30 old days plus the new day 39100; day 39005 is in both places and counts once. Its valend
    // stays 7, not the old table's 105.
    EXPECT_EQ(HistRows("1301"), 31);
    CHistDB db;
    CDaoRecordset* rs = db.DBHistQuotesOpen("1301", 0, CDateTime(39005.0), CDateTime(39005.0));
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->GetFieldValue("valend").AsDouble(), 7.0);
}

TEST_F(HistMoveTest, AProcessKilledAtAnyStepLosesNoBarAndTheNextStartFinishes)
{
    const std::string mdb = m_folder.File("ZembraxJ.mdb");
    // In the order a run reaches them: during the move, after it, after the old table is dropped,
    // then through the compaction, whose step names carry the database's path.
    const std::string steps[] = {"move:1301", "move:9999", "move:TOPIX", "convert:moved", "convert:dropped",
                                 "compact:opened:" + mdb, "compact:copied:" + mdb, "compact:replaced:" + mdb,
                                 "compact:folded:" + mdb};
    for (const std::string& step : steps) {
        MakeOldLayout();
        // A step that is never reached makes this false, so a misspelt name can't pass unnoticed.
        // The child works on a copy of the fixture, and only its changes on disk reach the run
        // below.
        ASSERT_TRUE(RunKilledAt(step, [this] { Convert(); })) << step;
        // The next start: the history files are made again where missing, and the conversion
        // runs again when the old table is still there.
        CHistDB db;
        ASSERT_TRUE(db.MakeHistDBJ()) << step;
        EXPECT_TRUE(Convert()) << step;
        ExpectEveryBarMoved();
        EXPECT_TRUE(m_reports.empty()) << step;
    }
}
