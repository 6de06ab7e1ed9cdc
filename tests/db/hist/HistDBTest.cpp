// The history files: numbering, creation and repair, adding bars with the overwrite rules and
// the overwrite question, and the date bounds of the quote query.
#include "HistKill.h"
#include "HistTestFolder.h"
#include "support/AnotherUser.h"
#include "support/TempDir.h"

#include "db/hist/AddWarning.h"
#include "db/hist/HistDB.h"
#include "db/hist/HistGuard.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <limits>
#include <optional>

namespace {

// The field order is open, high, low, close, as in the SELECT of ReadBar. SBar below has low
// before high, the order AddNew takes, so a brace list for one type is wrong for the other.
struct SStored {
    double open, high, low, close;
    int64_t volume;
};

// Reads one bar over a connection of its own, so it sees committed rows only: a test must call
// CommitBars or CloseDB before it looks. A missing row gives nullopt, which callers use to check
// that nothing was stored.
std::optional<SStored> ReadBar(const std::string& path, const std::string& code, double date)
{
    CDaoDatabase db;
    db.Open(path, false, true);
    // The table's own column order has valend first. Here valstart comes first, so that columns 0
    // to 4 fill SStored as open, high, low, close and volume.
    CJetStatement st = db.Prepare("SELECT valstart, valhight, vallow, valend, sell FROM data WHERE code = ? AND \"date\" = ?");
    st.Bind(1, code);
    st.Bind(2, date);
    if (!st.Step())
        return std::nullopt;
    return SStored{st.GetDouble(0), st.GetDouble(1), st.GetDouble(2), st.GetDouble(3), st.GetInt64(4)};
}

// Counts committed rows over a second connection; rows still waiting in the transaction of m_db
// are not in the count. Tests rely on this to tell a pending bar from a stored one.
int64_t CountRows(const std::string& path)
{
    CDaoDatabase db;
    db.Open(path, false, true);
    return db.QueryValue("SELECT count(*) FROM data").AsInt64();
}

class HistDBTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<CHistDB>();
        ASSERT_TRUE(m_db->MakeHistDBJ());
    }
    void TearDown() override
    {
        // The asker is set through a free function and outlives a test, while the lambdas given to
        // it capture locals of the test by reference. Clearing it here keeps the next test from
        // calling into a dead frame.
        SetAddWarningAsk(nullptr);
        m_db.reset();
    }

    // Declared before m_db, so the folder is there before SetUp makes the files and goes only
    // after TearDown has destroyed the CHistDB that uses it.
    CHistTestFolder m_folder;
    CScriptedUserServices m_ui;
    std::unique_ptr<CHistDB> m_db;
};

} // namespace

TEST(HistDBNumbering, FileNumberOfEveryKindOfCode)
{
    // The leading integer decides: 1000 to 9999 go to (n - 1000) / 500 + 1, so 1499 gives 1, 1500
    // gives 2 and 9999 gives 18. Anything else goes to file 0, by value and not by digit count:
    // "0001301" is 1301, while "130A" reads as 130 and "123456789" is too large. Text after the
    // digits is ignored, as in "1301.T".
    const std::pair<const char*, int> cases[] = {
        {"", 0},      {"999", 0},       {"1000", 1},    {"1499", 1},     {"1500", 2},
        {"9500", 18}, {"9999", 18},     {"10000", 0},   {" 1301", 1},    {"1301.T", 1},
        {"130A", 0},  {"-1301", 0},     {"TOPIX", 0},   {"+1301", 1},    {"99999999999999", 0},
        {"-99999999999999", 0}, {"0001301", 1}, {"1301 ", 1}, {"123456789", 0}, {"000000001301", 1},
        {"1301999999", 0}, {"9999A", 18},
    };
    for (const auto& [code, file] : cases)
        EXPECT_EQ(CHistDB::GetHistDBNo(code), file) << '"' << code << '"';
    // Files 1 to 18 for the numbered codes plus file 0 for the rest.
    EXPECT_EQ(CHistDB::GetHistDBCount(), 19);
}

TEST(HistDBNumbering, PricesAreRoundedToFourDecimalsTowardZeroAfterAddingHalf)
{
    // Worked in units of 0.0001: 99.99995 becomes 999999.5 + 0.5 = 1000000, so 100. For -1.23456,
    // -12345.6 + 0.5 = -12345.1 is cut to -12345. A negative price that already has four decimals
    // must come back unchanged: plain adding and cutting would turn -1.2345 into -12344.5 and then
    // -1.2344.
    const std::pair<double, double> cases[] = {
        {123.456789, 123.4568}, {99.99994, 99.9999}, {99.99995, 100.0}, {-1.23456, -1.2345}, {0.0, 0.0},
        {-100.0, -100.0}, {-3.5, -3.5}, {-1.2345, -1.2345}, {-99.9999, -99.9999}, {-0.0001, -0.0001},
        {-99.99995, -99.9999}, {-0.00004, 0.0},
    };
    for (const auto& [in, out] : cases)
        EXPECT_DOUBLE_EQ(CHistDB::RoundPrice(in), out) << in;
}

TEST(HistDBQueryBounds, UpperDateFollowsThePeriodAndLowerDateOnlyDaily)
{
    // The weekday names matter for mode 1, whose upper bound is the Saturday that ends a week
    // starting on Sunday: Wednesday the 25th and Saturday the 28th both give the 28th, but Sunday
    // the 29th gives April 4.
    const CDateTime wed(2009, 3, 25), sat(2009, 3, 28), sun(2009, 3, 29), lower(2009, 1, 5);
    struct SCase {
        int mode;
        CDateTime upper, lower;
        CDateTime wantUpper;
        // A date of 0.0 means no bound. Mode 0 keeps the lower date and drops the time of day from
        // the upper one, mode 2 moves the upper date to the month's last day (February 29 in
        // 2008), and mode 3 has neither bound.
        CDateTime wantLower;
    } cases[] = {
        {0, CDateTime(2009, 3, 31, 15, 30), lower, CDateTime(2009, 3, 31), lower},
        {1, wed, lower, sat, CDateTime(0.0)},
        {1, sat, CDateTime(0.0), sat, CDateTime(0.0)},
        {1, sun, CDateTime(0.0), CDateTime(2009, 4, 4), CDateTime(0.0)},
        {2, CDateTime(2009, 12, 10), lower, CDateTime(2009, 12, 31), CDateTime(0.0)},
        {2, CDateTime(2008, 2, 3), CDateTime(0.0), CDateTime(2008, 2, 29), CDateTime(0.0)},
        {3, wed, lower, CDateTime(0.0), CDateTime(0.0)},
        {0, CDateTime(0.0), CDateTime(0.0), CDateTime(0.0), CDateTime(0.0)},
    };
    for (const SCase& c : cases) {
        const CHistDB::SDateBounds b = CHistDB::QuoteDateBounds(c.mode, c.upper, c.lower);
        EXPECT_EQ(b.m_dUpper, c.wantUpper.GetDate()) << c.mode << " " << c.upper.Format("%Y/%m/%d");
        EXPECT_EQ(b.m_dLower, c.wantLower.GetDate()) << c.mode << " " << c.upper.Format("%Y/%m/%d");
    }
}

TEST_F(HistDBTest, MakesNineteenFilesWithTheKeyedTable)
{
    for (int n = 0; n < 19; ++n)
        EXPECT_TRUE(std::filesystem::exists(m_folder.Hist(n))) << n;
    // The list holds bare names with two digits and no folder, so front and back also pin the
    // order of the files.
    EXPECT_EQ(m_db->m_strFileName.front(), "00.mdb");
    EXPECT_EQ(m_db->m_strFileName.back(), "18.mdb");
    CDaoDatabase db;
    db.Open(m_folder.Hist(7));
    const std::vector<CDaoFieldInfo> fields = db.GetFieldInfos("data");
    // The order is part of the check, since fields are compared by index. The closing price
    // precedes the opening one in the table, unlike in the structs of these tests.
    const char* names[] = {"code", "date", "valend", "valstart", "valhight", "vallow", "sell"};
    const JetType types[] = {JetType::Text, JetType::Date, JetType::Double, JetType::Double,
                             JetType::Double, JetType::Double, JetType::BigInt};
    ASSERT_EQ(fields.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(fields[i].m_strName, names[i]);
        EXPECT_EQ(fields[i].m_nType, types[i]) << names[i];
    }
    // A code may have at most 16 characters; AnEngineErrorIsReportedWithThePathAndWritesNothing
    // relies on this limit to make an insert fail.
    EXPECT_EQ(fields[0].m_lSize, 16);
    EXPECT_TRUE(fields[0].m_bRequired);
    EXPECT_TRUE(fields[1].m_bRequired);
    // The first insert stands outside the try block, so a failure there ends the test instead of
    // passing for the expected duplicate.
    db.Execute("INSERT INTO data(code, \"date\") VALUES('1301', 39000)");
    try {
        db.Execute("INSERT INTO data(code, \"date\") VALUES('1301', 39000)");
        ADD_FAILURE() << "a second row with the same key was accepted";
    } catch (const CDaoException& e) {
        // 3022 is the Jet error number for a duplicate value in a unique index, so another kind of
        // failure does not count as proof of the key.
        EXPECT_EQ(e.m_nErrorCode, 3022);
    }
}

TEST_F(HistDBTest, MakeRecreatesAMissingFileAndRepairsAHalfMadeOne)
{
    // Closes the files first, so that m_db holds no connection to a file that is deleted and
    // replaced below.
    m_db->CloseDB();
    std::filesystem::remove(m_folder.Hist(7));
    {
        // A file left without its table, and one whose table lost its key but holds rows.
        CDaoDatabase db;
        std::filesystem::remove(m_folder.Hist(3));
        db.Create(m_folder.Hist(3));
        db.Close();
        std::filesystem::remove(m_folder.Hist(4));
        db.Create(m_folder.Hist(4));
        // Without a primary key the table accepts the two rows for 2500 on day 39000 inserted
        // next; a repair that puts the key back has to drop one of them.
        db.Execute("CREATE TABLE data (code TEXT, \"date\" REAL, valend REAL, valstart REAL, valhight REAL,"
                   " vallow REAL, sell INTEGER)");
        db.Execute("INSERT INTO data VALUES('2500', 39000, 1, 2, 3, 4, 5), ('2500', 39000, 9, 9, 9, 9, 9),"
                   " ('2501', 39001, 1, 1, 1, 1, 1)");
        db.Close();
    }
    ASSERT_TRUE(m_db->MakeHistDBJ());
    EXPECT_EQ(CountRows(m_folder.Hist(7)), 0);
    EXPECT_EQ(CountRows(m_folder.Hist(3)), 0);
    // Three rows went in and two keys are left.
    EXPECT_EQ(CountRows(m_folder.Hist(4)), 2);
    // Shows which duplicate survived. The bar added equals the second row, all nines, so it is
    // skipped as the same. Had the first row been kept, the bar would differ, and with no asker
    // set the result would be HIST_ADD_ABORTED.
    int mode = HIST_ADD_ASK;
    EXPECT_EQ(m_db->AddNew(&mode, "", "2500", CDateTime(39000.0), 9, 9, 9, 9, 9), HIST_ADD_SKIPPED);
}

TEST_F(HistDBTest, MakeReportsAMissingFolder)
{
    std::filesystem::remove_all(m_folder.File("HistDBJ"));
    // The missing folder is not made anew, and it yields a single report, not one for each of the
    // nineteen files.
    EXPECT_FALSE(m_db->MakeHistDBJ());
    ASSERT_EQ(m_db->m_arrReport.size(), 1u);
    EXPECT_NE(m_db->m_arrReport[0].find("CHistDB::MakeHistDBJ"), std::string::npos);
}

namespace {

// The fields follow the argument order of AddNew: open, low, high, close, volume.
struct SBar {
    double open, low, high, close;
    int64_t volume;
};

// A scripted answer of the overwrite question.
struct SAnswer {
    int choice;
    const char* editedClose = nullptr; // typed into the new close before the button
    // Flips the check box value between 1 and 0, to prove that the answer travels back through the
    // reset pointer of AddNew.
    bool toggleReset = false;
};

// One row of the rule table: what is stored, what is added, how the question is answered, and then
// the result, the row in the file and both in-out arguments afterwards.
struct SAddCase {
    const char* name;
    std::optional<SBar> stored;
    SBar add;
    // Passed by pointer, so an answer that holds from now on can change it for the following bars;
    // modeAfter is the value expected back.
    int mode;
    std::optional<SAnswer> answer; // none: the question must not be asked
    int reset;
    // expected
    int result;
    // In the order of SStored, so high and low stand the other way round than in the bar that was
    // added.
    SStored after;
    int modeAfter;
    int resetAfter;
};

} // namespace

TEST_F(HistDBTest, AddNewFollowsTheOverwriteRules)
{
    const SBar old{100, 98, 104, 101, 12000};
    const SBar differs{101, 99.5, 103, 102, 13000};
    // The same bar as old with high and low exchanged for the SStored order; newStored relates to
    // differs in the same way.
    const SStored oldStored{100, 104, 98, 101, 12000};
    const SStored newStored{101, 103, 99.5, 102, 13000};
    // Equality is tested on rounded values and before the mode, so an equal bar is skipped even
    // when overwriting all. Mode 7 is no known mode: it asks like HIST_ADD_ASK and comes back as
    // that. A value typed into the question is stored as typed, 102.123456, without the rounding
    // to four decimals. The check box value is handed back even when the bar is skipped.
    const SAddCase cases[] = {
        {"new bar is added rounded", std::nullopt, {123.456789, 99.99994, 99.99995, 1.23456, 5000000000LL},
         HIST_ADD_ASK, std::nullopt, 1, HIST_ADD_ADDED, {123.4568, 100.0, 99.9999, 1.2346, 5000000000LL},
         HIST_ADD_ASK, 1},
        {"equal after rounding", old, {100.00001, 98, 104, 101, 12000}, HIST_ADD_ASK, std::nullopt, 0,
         HIST_ADD_SKIPPED, oldStored, HIST_ADD_ASK, 0},
        {"equal in overwrite-all mode", old, old, HIST_ADD_OVERWRITE_ALL, std::nullopt, 0, HIST_ADD_SKIPPED,
         oldStored, HIST_ADD_OVERWRITE_ALL, 0},
        {"skip-all mode", old, differs, HIST_ADD_SKIP_ALL, std::nullopt, 0, HIST_ADD_SKIPPED, oldStored,
         HIST_ADD_SKIP_ALL, 0},
        {"overwrite-all mode", old, differs, HIST_ADD_OVERWRITE_ALL, std::nullopt, 0, HIST_ADD_OVERWRITTEN,
         newStored, HIST_ADD_OVERWRITE_ALL, 0},
        {"volume alone differs: abort", old, {100, 98, 104, 101, 12001}, HIST_ADD_ASK, SAnswer{ADDWARN_ABORT},
         0, HIST_ADD_ABORTED, oldStored, HIST_ADD_ASK, 0},
        {"skip all from now on", old, differs, HIST_ADD_ASK, SAnswer{ADDWARN_SKIP_ALL}, 1, HIST_ADD_SKIPPED,
         oldStored, HIST_ADD_SKIP_ALL, 1},
        {"skip this one", old, differs, 7, SAnswer{ADDWARN_SKIP, nullptr, true}, 1, HIST_ADD_SKIPPED,
         oldStored, HIST_ADD_ASK, 0},
        {"overwrite all from now on", old, differs, HIST_ADD_ASK, SAnswer{ADDWARN_OVERWRITE_ALL}, 0,
         HIST_ADD_OVERWRITTEN, newStored, HIST_ADD_OVERWRITE_ALL, 0},
        {"overwrite with an edited value as typed", old, differs, HIST_ADD_ASK,
         SAnswer{ADDWARN_OVERWRITE, "102.123456", true}, 0, HIST_ADD_OVERWRITTEN,
         {101, 103, 99.5, 102.123456, 13000}, HIST_ADD_ASK, 1},
    };
    const CDateTime day(2009, 3, 31);
    int index = 0;
    for (const SAddCase& c : cases) {
        // Each case gets its own code, 1300 upward, all in file 1, so no case sees the row of
        // another. The stored bar must be new for the same reason: it is expected to be added
        // without a question.
        const std::string code = std::to_string(1300 + index++);
        if (c.stored) {
            int mode = HIST_ADD_OVERWRITE_ALL;
            ASSERT_EQ(m_db->AddNew(&mode, "", code, day, c.stored->open, c.stored->low, c.stored->high,
                                   c.stored->close, c.stored->volume),
                      HIST_ADD_ADDED);
        }
        int asked = 0;
        CAddWarning seen;
        SetAddWarningAsk([&](CAddWarning& w) {
            ++asked;
            // Copied before the answer is filled in, so the checks below see what the question
            // offered and not what was typed into it.
            seen = w;
            if (c.answer) {
                w.m_nChoice = c.answer->choice;
                if (c.answer->editedClose)
                    w.m_strNewClose = c.answer->editedClose;
                if (c.answer->toggleReset)
                    w.m_nReset = w.m_nReset == 1 ? 0 : 1;
            }
        });
        int mode = c.mode;
        int reset = c.reset;
        // This overload takes the reset pointer and so offers the check box; the one used to store
        // the old bar has no such argument.
        EXPECT_EQ(m_db->AddNew(&reset, &mode, "極洋", code, day, c.add.open, c.add.low, c.add.high, c.add.close,
                               c.add.volume),
                  c.result)
            << c.name;
        // Counts the calls, so a needless question fails as well as a missing one.
        EXPECT_EQ(asked, c.answer ? 1 : 0) << c.name;
        EXPECT_EQ(mode, c.modeAfter) << c.name;
        EXPECT_EQ(reset, c.resetAfter) << c.name;
        // ReadBar looks through another connection and would find no row, or the old one, before
        // this commit.
        m_db->CommitBars();
        const std::optional<SStored> after = ReadBar(m_folder.Hist(1), code, day.GetDate());
        ASSERT_TRUE(after) << c.name;
        EXPECT_DOUBLE_EQ(after->open, c.after.open) << c.name;
        EXPECT_DOUBLE_EQ(after->high, c.after.high) << c.name;
        EXPECT_DOUBLE_EQ(after->low, c.after.low) << c.name;
        EXPECT_DOUBLE_EQ(after->close, c.after.close) << c.name;
        EXPECT_EQ(after->volume, c.after.volume) << c.name;
        // The old values reach the question as text, whole numbers without decimals, and the check
        // box starts from the caller's reset value.
        if (asked) {
            EXPECT_EQ(seen.m_strCode, code);
            EXPECT_EQ(seen.m_strName, "極洋");
            EXPECT_EQ(seen.m_strDate, "2009/03/31");
            EXPECT_EQ(seen.m_strOldOpen, "100");
            EXPECT_EQ(seen.m_strOldVolume, "12000");
            EXPECT_EQ(seen.m_nReset, c.reset);
        }
    }
    // Skipping, overwriting and aborting are ordinary outcomes; none of them leaves a report.
    EXPECT_TRUE(m_db->m_arrReport.empty());
}

TEST_F(HistDBTest, AVolumeBeyond32BitsRoundTripsAndIsEqualNextTime)
{
    int mode = HIST_ADD_ASK;
    const CDateTime day(2020, 1, 6);
    // 5000000000 is above 2^32; cut to 32 bits it would be 705032704. The second call then
    // compares against the row still waiting in the open transaction, and a shortened volume would
    // make the bars differ and abort for want of an asker.
    EXPECT_EQ(m_db->AddNew(&mode, "", "7203", day, 1, 1, 1, 1, 5000000000LL), HIST_ADD_ADDED);
    EXPECT_EQ(m_db->AddNew(&mode, "", "7203", day, 1, 1, 1, 1, 5000000000LL), HIST_ADD_SKIPPED);
    m_db->CloseDB();
    // Code 7203 belongs to file (7203 - 1000) / 500 + 1 = 13.
    EXPECT_EQ(ReadBar(m_folder.Hist(13), "7203", day.GetDate())->volume, 5000000000LL);
}

TEST_F(HistDBTest, TheCollectionFormHidesTheCheckBoxAndNoAskerMeansAbort)
{
    int mode = HIST_ADD_ASK;
    const CDateTime day(2020, 1, 6);
    ASSERT_EQ(m_db->AddNew(&mode, "", "TOPIX", day, 1, 1, 1, 1, 10), HIST_ADD_ADDED);
    // A start value that is none of -1, 0 and 1, so the check below shows that the callback ran.
    int seenReset = 99;
    SetAddWarningAsk([&](CAddWarning& w) {
        seenReset = w.m_nReset;
        w.m_nChoice = ADDWARN_SKIP;
    });
    // ADDWARN_SKIP covers this bar only and leaves mode at asking. The last call depends on that:
    // it has to reach the question again, this time with nobody to answer.
    EXPECT_EQ(m_db->AddNew(&mode, "", "TOPIX", day, 2, 2, 2, 2, 10), HIST_ADD_SKIPPED);
    EXPECT_EQ(seenReset, -1);
    SetAddWarningAsk(nullptr);
    EXPECT_EQ(m_db->AddNew(&mode, "", "TOPIX", day, 2, 2, 2, 2, 10), HIST_ADD_ABORTED);
}

TEST_F(HistDBTest, BarsWaitInOneTransactionPerFileUntilTheRunCommits)
{
    int mode = HIST_ADD_ASK;
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(m_db->AddNew(&mode, "", "1301", CDateTime(40000.0 + i), 1, 1, 1, 1, i), HIST_ADD_ADDED);
    EXPECT_EQ(CountRows(m_folder.Hist(1)), 0); // another connection sees nothing yet
    // CloseDB also commits what is waiting, so no CommitBars is needed before it.
    ASSERT_TRUE(m_db->CloseDB());
    EXPECT_EQ(CountRows(m_folder.Hist(1)), 50);
}

// A run whose pages outgrow the connection's page cache writes them to the log early, still
// inside its one transaction: nobody sees them before the commit, and a crash loses the whole run.
TEST_F(HistDBTest, ARunLargerThanThePageCacheStaysOneTransaction)
{
    // Returns a bool instead of asserting, because it also runs inside the callback that is
    // killed, where only the way the process ends reaches the test.
    const auto addRun = [](CHistDB& db) {
        int mode = HIST_ADD_ASK;
        for (int i = 0; i < 20000; ++i)
            if (db.AddNew(&mode, "", "1301", CDateTime(30000.0 + i), 1, 1, 1, 1, i) != HIST_ADD_ADDED)
                return false;
        return true;
    };
    // The signal is raised only after the whole run was added. SIGKILL cannot be caught, so the
    // destructor of db does not run and nothing gets the chance to commit or close.
    ASSERT_TRUE(RunKilledAt("", [&] {
        CHistDB db;
        if (addRun(db))
            ::raise(SIGKILL);
    }));
    EXPECT_EQ(CountRows(m_folder.Hist(1)), 0);

    // The same bars are added again, and each must count as new. A row left over from the killed
    // run would be equal and come back as HIST_ADD_SKIPPED, making addRun fail.
    ASSERT_TRUE(addRun(*m_db));
    EXPECT_GT(std::filesystem::file_size(m_folder.Hist(1) + "-wal"), 10u * 4096u); // pages left the cache
    // The log has grown past 40960 bytes, yet a reader still finds no row: pages in the log count
    // only once their transaction has committed.
    EXPECT_EQ(CountRows(m_folder.Hist(1)), 0);
    ASSERT_TRUE(m_db->CloseDB());
    EXPECT_FALSE(std::filesystem::exists(m_folder.Hist(1) + "-wal")); // folded into the file at the close
    EXPECT_EQ(CountRows(m_folder.Hist(1)), 20000);
    EXPECT_TRUE(m_db->m_arrReport.empty());
}

// The files close side by side; a file whose commit fails (here: the process may not grow a file)
// is reported with its path, in file order, and keeps nothing of the run.
TEST_F(HistDBTest, FailingClosesAreReportedInFileOrder)
{
    int mode = HIST_ADD_ASK;
    // Added in the reverse of file order: 5001 belongs to file 9 and 1301 to file 1. Reports in
    // the order of adding would therefore fail the checks below.
    for (const char* code : {"5001", "1301"})
        ASSERT_EQ(m_db->AddNew(&mode, "", code, CDateTime(40000.0), 1, 1, 1, 1, 1), HIST_ADD_ADDED);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write beyond the
    // limit fails with an error that CloseDB can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Room for the commit's journal of two bars, none for the files' logs.
    rlimit tiny = old;
    // Only the soft limit is lowered; the hard limit stays as it was, so the old value can be set
    // again without privileges.
    tiny.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    // The result is kept and checked later. An ASSERT that returned here would leave the tiny
    // limit and the ignored signal in force for the tests that follow.
    const bool bClosed = m_db->CloseDB();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(bClosed);
    ASSERT_EQ(m_db->m_arrReport.size(), 2u);
    EXPECT_NE(m_db->m_arrReport[0].find("CHistDB::CloseDB"), std::string::npos);
    EXPECT_NE(m_db->m_arrReport[0].find("01.mdb"), std::string::npos);
    EXPECT_NE(m_db->m_arrReport[1].find("09.mdb"), std::string::npos);
    EXPECT_EQ(CountRows(m_folder.Hist(1)), 0);
    EXPECT_EQ(CountRows(m_folder.Hist(9)), 0);
    // After a failed close the same object must work again. HIST_ADD_ADDED also shows that the
    // first attempt left no row, since an equal stored bar would be skipped.
    EXPECT_EQ(m_db->AddNew(&mode, "", "1301", CDateTime(40000.0), 1, 1, 1, 1, 1), HIST_ADD_ADDED);
    EXPECT_TRUE(m_db->CloseDB());
    EXPECT_EQ(CountRows(m_folder.Hist(1)), 1);
}

// A journal of an earlier version, not written whole, is never applied: the start keeps it
// aside, says so and changes nothing.
TEST_F(HistDBTest, AnUnreadableJournalIsKeptAsideAtStart)
{
    int mode = HIST_ADD_ASK;
    ASSERT_EQ(m_db->AddNew(&mode, "", "1301", CDateTime(40000.0), 1, 1, 1, 1, 1), HIST_ADD_ADDED);
    ASSERT_TRUE(m_db->CloseDB());
    const std::string journal = m_db->GetHistDir() + "/~commit.journal";
    // The explicit length 8 keeps the NUL bytes of the heading, which a plain C string would lose.
    // The stream is a temporary, so the file is flushed and closed before the next statement looks
    // at it.
    std::ofstream(journal, std::ios::binary) << std::string("ZBHJ1\0\0\0", 8) << "\x01\x00";
    // A new object stands for a new program start and begins with an empty report list, so the
    // single report checked below comes from this start.
    m_db = std::make_unique<CHistDB>();
    // The journal is reported but does not make the start fail.
    ASSERT_TRUE(m_db->MakeHistDBJ());
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_TRUE(std::filesystem::exists(journal + ".damaged"));
    ASSERT_EQ(m_db->m_arrReport.size(), 1u);
    EXPECT_NE(m_db->m_arrReport[0].find("取込が途中で終わった可能性があります"), std::string::npos);
    EXPECT_EQ(CountRows(m_folder.Hist(1)), 1);
}

TEST_F(HistDBTest, AnEngineErrorIsReportedWithThePathAndWritesNothing)
{
    int mode = HIST_ADD_ASK;
    // The leading digits send this code to file 1, but it is longer than the 16 characters the
    // column holds. The error thus comes from the engine when the row is written and not from the
    // choice of file.
    EXPECT_EQ(m_db->AddNew(&mode, "", "1301 a code longer than sixteen", CDateTime(40000.0), 1, 1, 1, 1, 1),
              HIST_ADD_FAILED);
    ASSERT_EQ(m_db->m_arrReport.size(), 1u);
    EXPECT_NE(m_db->m_arrReport[0].find("CHistDB::AddNew"), std::string::npos);
    EXPECT_NE(m_db->m_arrReport[0].find("01.mdb"), std::string::npos);
    // Uses the same file after the error: the failed insert must not spoil the transaction for
    // later bars, and the final count of 1 shows that only this bar was written.
    EXPECT_EQ(m_db->AddNew(&mode, "", "1301", CDateTime(40000.0), 1, 1, 1, 1, 1), HIST_ADD_ADDED);
    m_db->CloseDB();
    EXPECT_EQ(CountRows(m_folder.Hist(1)), 1);
}

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

// Texts that are no numbers a history file can hold are refused, never read as a part or 0.
TEST(HistGuard, NumberTexts)
{
    // The literal is split because \03 would be read as one octal escape. The length 4 keeps the
    // text behind the NUL, so a parser that stops there would wrongly accept 12.
    const std::string nulInside("12\0" "3", 4);
    // An empty optional means refusal. Spaces around a number and a missing digit on one side of
    // the point are accepted; a thousands separator, hexadecimal, trailing letters and numbers too
    // large for a double, such as 1e309, are not.
    const std::pair<std::string, std::optional<double>> cases[] = {
        {"1050", 1050.0},  {" 12.5 ", 12.5},  {"+3", 3.0},   {".5", 0.5},      {"5.", 5.0},
        {"1e5", 1e5},      {"-1", -1.0},      {"0", 0.0},    {"NaN", {}},      {"nan", {}},
        {"inf", {}},       {"-inf", {}},      {"1e309", {}}, {"abc", {}},      {"", {}},
        {"  ", {}},        {nulInside, {}},   {"1,000", {}}, {"12abc", {}},    {"1e", {}},
        {"0x10", {}},      {"--1", {}},       {".", {}},     {std::string(400, '9'), {}},
    };
    for (const auto& [text, want] : cases) {
        double value = -7;
        EXPECT_EQ(CHistGuard::ParseNumber(text, value), want.has_value()) << '"' << text << '"';
        if (want) {
            EXPECT_EQ(value, *want) << text;
        }
    }
    // A huge field is refused by its length, without being read (a megabyte stands for the
    // 256 MB field of a hostile file: the check does not depend on the size).
    double value = 0;
    EXPECT_FALSE(CHistGuard::ParseNumber(std::string(1u << 20, '7'), value));
}

TEST(HistGuard, FieldRanges)
{
    // BadField takes high before low, unlike AddNew. It returns the name of the offending field,
    // or nullptr when the bar can be stored.
    struct SCase {
        // Volume is a double here, so values beyond int64 can be tried: 9007199254740992 (2^53) is
        // still accepted, 9223372036854775808 (2^63) is not. Prices may be negative but volumes
        // may not. Times 10000, a price of 9.3e14 is 9.3e18, above the int64 maximum of about
        // 9.22e18, and it is refused with either sign.
        double open, high, low, close, volume;
        const char* field;
    } cases[] = {
        {100, 110, 90, 105, 1000, nullptr},
        {0, 0, 0, 0, 0, nullptr},
        {CHistGuard::kMaxPrice, 1, 1, 1, 9007199254740992.0, nullptr},
        {kNaN, 1, 1, 1, 1, "始値"},
        {1, kInf, 1, 1, 1, "高値"},
        {1, 1, -1, 1, 1, nullptr},
        {1, 1, 1, -1050, 1, nullptr},
        {1, 1, -CHistGuard::kMaxPrice, 1, 1, nullptr},
        {1, 1, -9.3e14, 1, 1, "安値"},
        {1, 1, 1, 9.3e14, 1, "終値"},
        {1, 1, 1, 1, 9223372036854775808.0, "出来高"},
        {1, 1, 1, 1, -1, "出来高"},
        {1, 1, 1, 1, kNaN, "出来高"},
    };
    for (const SCase& c : cases) {
        const char* field = CHistGuard::BadField(c.open, c.high, c.low, c.close, c.volume);
        EXPECT_STREQ(field, c.field) << c.open << " " << c.high << " " << c.low << " " << c.close << " " << c.volume;
    }
}

// A price is stored rounded to four decimals toward zero after adding half a unit, negative
// ones (an index below zero, a spread) included; what the rounding cannot hold is refused.
TEST_F(HistDBTest, AddNewStoresNegativePricesAndRefusesWhatNoFileHolds)
{
    const CDateTime day(2024, 12, 13);
    const struct {
        const char* what;
        double price;
        int result;
        // Looked at only for bars that were added; the 0 in the refused cases is a filler.
        double stored;
    } cases[] = {
        {"negative", -1.23456, HIST_ADD_ADDED, -1.2345},
        {"just below zero rounds to zero", -0.00004, HIST_ADD_ADDED, 0.0},
        {"lowest the rounding holds", -CHistGuard::kMaxPrice, HIST_ADD_ADDED, -CHistGuard::kMaxPrice},
        {"below the rounding", -9.3e14, HIST_ADD_REFUSED, 0},
        {"NaN", kNaN, HIST_ADD_REFUSED, 0},
        {"1e300", 1e300, HIST_ADD_REFUSED, 0},
        {"-1e300", -1e300, HIST_ADD_REFUSED, 0},
        {"-inf", -kInf, HIST_ADD_REFUSED, 0},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string code = std::to_string(1300 + index++);
        int mode = HIST_ADD_ASK;
        EXPECT_EQ(m_db->AddNew(&mode, "", code, day, c.price, c.price, c.price, c.price, 100), c.result) << c.what;
    }
    ASSERT_TRUE(m_db->CloseDB());
    // Starts again so that the codes built here match those of the first loop; the cases have to
    // be walked in the same order.
    index = 0;
    for (const auto& c : cases) {
        const std::optional<SStored> bar = ReadBar(m_folder.Hist(1), std::to_string(1300 + index++), day.GetDate());
        // Works in both directions: an added bar must be found, and a refused one must have left
        // no row.
        ASSERT_EQ(bar.has_value(), c.result == HIST_ADD_ADDED) << c.what;
        if (!bar)
            continue;
        for (double price : {bar->open, bar->high, bar->low, bar->close})
            EXPECT_DOUBLE_EQ(price, c.stored) << c.what;
    }
}

// A negative price with at most four decimals is stored as given, so the stored bar added again
// is the same bar: it neither moves nearer zero nor asks to be overwritten.
TEST_F(HistDBTest, ANegativePriceIsStoredAsGivenAndTheStoredBarAddedAgainIsTheSame)
{
    const CDateTime day(2024, 12, 13);
    const struct {
        double price;
        double stored;
    } cases[] = {{-100.0, -100.0}, {-3.5, -3.5}, {-1.2345, -1.2345}, {-1.23456, -1.2345}};
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        const std::string code = std::to_string(1400 + index++);
        int mode = HIST_ADD_ASK;
        ASSERT_EQ(m_db->AddNew(&mode, "", code, day, c.price, c.price, c.price, c.price, 100), HIST_ADD_ADDED);
        // The file is closed before each reading so that ReadBar sees the bar; the next AddNew
        // opens it again.
        ASSERT_TRUE(m_db->CloseDB());
        // Two rounds, because a rounding that moves the price a little with every pass would show
        // up here. No asker is set, so a bar that no longer equals the stored one would give
        // HIST_ADD_ABORTED instead of being skipped.
        for (int round = 0; round < 2; ++round) {
            const std::optional<SStored> bar = ReadBar(m_folder.Hist(1), code, day.GetDate());
            ASSERT_TRUE(bar.has_value());
            // Compared exactly, without the tolerance of EXPECT_DOUBLE_EQ: the stored price must
            // be the very double that the literal gives.
            for (double price : {bar->open, bar->high, bar->low, bar->close})
                EXPECT_EQ(price, c.stored) << "round " << round;
            EXPECT_EQ(m_db->AddNew(&mode, "", code, day, bar->open, bar->low, bar->high, bar->close, 100),
                      HIST_ADD_SKIPPED)
                << "round " << round;
            ASSERT_TRUE(m_db->CloseDB());
        }
    }
}

// Every bar that reaches AddNew passes the guard: refused bars are reported with code, date
// and field, and nothing is written, not even over a stored bar.
TEST_F(HistDBTest, AddNewRefusesNumbersAFileCannotHold)
{
    const CDateTime day(2024, 12, 13);
    // The mode that overwrites without asking, so only the guard stands between a refused bar and
    // the stored one.
    int mode = HIST_ADD_OVERWRITE_ALL;
    ASSERT_EQ(m_db->AddNew(&mode, "", "1301", day, 100, 90, 110, 105, 1000), HIST_ADD_ADDED);
    struct SCase {
        double open, low, high, close;
        // Being an int64_t, the volume cannot be out of that type's range, yet its maximum is
        // refused: the guard's limit lies below it.
        int64_t volume;
        const char* field;
    } cases[] = {
        {kNaN, 1, 1, 1, 1, "始値"},
        {1, 1, kInf, 1, 1, "高値"},
        {1, 1, 1, 1e309, 1, "終値"},
        {1, -9.3e14, 1, 1, 1, "安値"},
        {1, 1, 1, 9.3e14, 1, "終値"},
        {1, 1, 1, 1, std::numeric_limits<int64_t>::max(), "出来高"},
        {1, 1, 1, 1, -5, "出来高"},
    };
    for (const SCase& c : cases) {
        m_db->m_arrReport.clear();
        // 1301 has a stored bar in file 1, TOPIX has none in file 0. The refusal must be the same
        // for an overwrite and for a new bar.
        for (const char* code : {"1301", "TOPIX"}) {
            EXPECT_EQ(m_db->AddNew(&mode, "", code, day, c.open, c.low, c.high, c.close, c.volume), HIST_ADD_REFUSED)
                << code << " " << c.field;
        }
        ASSERT_EQ(m_db->m_arrReport.size(), 2u) << c.field;
        for (const char* code : {"1301", "TOPIX"}) {
            // Reports are appended in the order of the calls, so index 0 belongs to 1301 and index
            // 1 to TOPIX.
            const std::string& report = m_db->m_arrReport[std::string(code) == "1301" ? 0 : 1];
            EXPECT_NE(report.find(std::string("code:") + code), std::string::npos) << report;
            EXPECT_NE(report.find("2024/12/13"), std::string::npos) << report;
            EXPECT_NE(report.find(std::string("項目:") + c.field), std::string::npos) << report;
        }
    }
    ASSERT_TRUE(m_db->CloseDB());
    EXPECT_EQ(CountRows(m_folder.Hist(1)), 1);
    // File 0 was only ever offered refused bars.
    EXPECT_EQ(CountRows(m_folder.Hist(0)), 0);
    EXPECT_DOUBLE_EQ(ReadBar(m_folder.Hist(1), "1301", day.GetDate())->close, 105);
}

// What is typed into the overwrite question passes the same guard before it is written.
TEST_F(HistDBTest, EditedOverwriteValuesPassTheGuard)
{
    const CDateTime day(2024, 12, 13);
    int mode = HIST_ADD_ASK;
    ASSERT_EQ(m_db->AddNew(&mode, "", "1301", day, 100, 90, 110, 105, 1000), HIST_ADD_ADDED);
    // The texts are kept as std::string because one holds a NUL: "10", NUL, "0" must not be read
    // as 10. Its literal is split so that the last 0 is not taken into the octal escape.
    const std::pair<const char*, std::string> typed[] = {
        {"終値", "nan"}, {"終値", "inf"}, {"終値", "-1e15"}, {"終値", "1e999"}, {"出来高", "9223372036854775808"},
        {"出来高", std::string("10\0" "0", 4)}, {"終値", std::string(400, '1')},
    };
    for (const auto& [field, text] : typed) {
        // field and text are copied through init captures, since a structured binding cannot be
        // captured directly in C++17.
        SetAddWarningAsk([&, field = std::string(field), text = text](CAddWarning& w) {
            (field == "終値" ? w.m_strNewClose : w.m_strNewVolume) = text;
            w.m_nChoice = ADDWARN_OVERWRITE;
        });
        m_db->m_arrReport.clear();
        mode = HIST_ADD_ASK;
        // The bar itself is acceptable and differs from the stored one, so the question is asked
        // and the refusal can only come from the text typed into it.
        EXPECT_EQ(m_db->AddNew(&mode, "", "1301", day, 101, 91, 111, 106, 1001), HIST_ADD_REFUSED) << field;
        ASSERT_EQ(m_db->m_arrReport.size(), 1u) << field;
        EXPECT_NE(m_db->m_arrReport[0].find(std::string("項目:") + field), std::string::npos) << m_db->m_arrReport[0];
    }
    ASSERT_TRUE(m_db->CloseDB());
    const std::optional<SStored> after = ReadBar(m_folder.Hist(1), "1301", day.GetDate());
    // After seven refused overwrites the first bar must still be there, in close and in volume.
    EXPECT_DOUBLE_EQ(after->close, 105);
    EXPECT_EQ(after->volume, 1000);
}

// The program folder in a sticky folder everybody may write: another account plants links at
// the main database's and the history folder's names. Neither is followed; the refusal names
// the link, and the files they point at stay untouched.
TEST(HistDBLinks, DatabaseLinksPlantedByAnotherAccountAreRefusedAndNamed)
{
    CHistTestFolder folder;
    zbtest::CTempDir victim;
    const std::string precious = victim.Path() + "precious.mdb";
    const std::string elsewhere = victim.Path() + "elsewhere";
    std::filesystem::create_directory(elsewhere);
    {
        CDaoDatabase db;
        db.Create(precious);
        db.Execute("CREATE TABLE code (code VARCHAR(16) PRIMARY KEY)");
    }
    const std::string mainLink = folder.File("ZembraxJ.mdb");
    const std::string histLink = folder.File("HistDBJ");
    // Frees the name for the link. std::filesystem::remove deletes a directory only when it is
    // empty and throws otherwise, so this has to come before files are made in it.
    std::filesystem::remove(histLink);
    ::chmod(folder.File("").c_str(), 01777);
    // The links have to belong to another account, as ownership is what the expected message is
    // about. The callback ends with _exit, so it runs no destructors of the test's objects, and
    // gives 0 only when both links were made; otherwise the test is skipped.
    if (!zbtest::RunAsAnotherUser([&] {
            _exit(::symlink(precious.c_str(), mainLink.c_str()) == 0 && ::symlink(elsewhere.c_str(), histLink.c_str()) == 0
                      ? 0
                      : 3);
        }))
        GTEST_SKIP() << "planting a link as another user needs root (uid " << geteuid() << ")";

    CHistDB hist;
    EXPECT_FALSE(hist.MakeHistDBJ());
    ASSERT_FALSE(hist.m_arrReport.empty());
    // Each refusal names the link and says why.
    const char* why = "ほかのアカウントが作ったリンクです";
    EXPECT_NE(hist.m_arrReport.front().find(histLink), std::string::npos) << hist.m_arrReport.front();
    EXPECT_NE(hist.m_arrReport.front().find(why), std::string::npos) << hist.m_arrReport.front();
    // An empty target shows that no history file was made through the link before the refusal.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));

    CDaoDatabase mdb;
    try {
        mdb.Open(mainLink);
        ADD_FAILURE() << "the planted link was followed";
    } catch (const CDaoException& e) {
        EXPECT_NE(e.m_strDescription.find(mainLink), std::string::npos) << e.m_strDescription;
        EXPECT_NE(e.m_strDescription.find(why), std::string::npos) << e.m_strDescription;
    }
    CDaoDatabase victimDb;
    // Opened by its real path, the file is accepted and still has its one table, so the refusal
    // above was about the link and not about the file.
    victimDb.Open(precious);
    EXPECT_EQ(victimDb.GetTableNames(), std::vector<std::string>{"code"});
}

// Another name of a history file (a hard link planted at the file's or its log's name, to a file
// elsewhere) is reported by that name, and nothing is written through it: neither by the start's
// check of the files nor by the bars a collection adds.
TEST(HistDBLinks, AHardLinkAtAHistoryFileOrItsLogIsReportedAndNeverWrittenThrough)
{
    // The empty suffix plants the link at the history file itself, "-wal" at its log beside an
    // intact file.
    for (const char* suffix : {"", "-wal"}) {
        CHistTestFolder folder;
        const int n = CHistDB::GetHistDBNo("7203");
        const std::string precious = folder.File("elsewhere.mdb"); // a hard link stays on its device
        {
            // This block ends before the link is made, so the first CHistDB is closed and the copy
            // is a complete history file. The later refusal therefore cannot be due to bad
            // content.
            CHistDB hist;
            ASSERT_TRUE(hist.MakeHistDBJ());
            int mode = HIST_ADD_ASK;
            ASSERT_EQ(hist.AddNew(&mode, "", "7203", CDateTime(45000.0), 1, 2, 0.5, 1.5, 100), HIST_ADD_ADDED);
            ASSERT_TRUE(hist.CloseDB());
            std::filesystem::copy_file(folder.Hist(n), precious);
        }
        const std::string planted = folder.Hist(n) + suffix;
        // The log may be gone already after the close; remove then returns false and does not
        // throw.
        std::filesystem::remove(planted);
        std::filesystem::create_hard_link(precious, planted);
        // Reads the whole file each time it is called, so a change of a single byte between the
        // two calls is found.
        const auto bytes = [&] {
            std::ifstream in(precious, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const std::string before = bytes();

        CHistDB hist;
        EXPECT_FALSE(hist.MakeHistDBJ()) << suffix;
        ASSERT_EQ(hist.m_arrReport.size(), 1u) << suffix;
        EXPECT_NE(hist.m_arrReport[0].find(planted + " を使えません（ほかのファイルへのハードリンクです）"),
                  std::string::npos)
            << hist.m_arrReport[0];
        int mode = HIST_ADD_ASK;
        // The result is not checked here. What counts is that a further report is made and that
        // the bytes stay the same, even though MakeHistDBJ has failed and the caller goes on.
        hist.AddNew(&mode, "", "7203", CDateTime(45001.0), 1, 2, 0.5, 1.5, 100);
        hist.CloseDB();
        ASSERT_GE(hist.m_arrReport.size(), 2u) << suffix << ": the bar was added";
        EXPECT_NE(hist.m_arrReport.back().find(planted), std::string::npos) << hist.m_arrReport.back();
        EXPECT_EQ(bytes(), before) << suffix;
        // Still two names for the file: the planted link was neither deleted nor replaced by a new
        // file.
        EXPECT_EQ(std::filesystem::hard_link_count(precious), 2u) << suffix;
    }
}
