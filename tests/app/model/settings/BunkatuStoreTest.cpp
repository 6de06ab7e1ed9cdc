// Storing the split list into table bunkatu.
#include "SettingsFixture.h"

#include "app/model/BunkatuStore.h"
#include "app/model/ZembraxAppCore.h"
#include "core/ParamHttp.h"
#include "core/VornHttpSettings.h"
#include "platform/Text.h"
#include "tools/fakeweb/FakeWebServer.h"
#include "platform/DateTime.h"
#include "web/ExtraDataBuf.h"

#include <gtest/gtest.h>

namespace {

using zbtest::CSettingsFixture;

// One line of the list as a test writes it. The four texts go into columns 0 to 3 unparsed, so a
// test can hand over "garbage" as a date.
struct SLine { const char* code; const char* date; const char* r1; const char* r2; };

// With no lines the loop sets no cell, and the buffer comes back as constructed; that is how the
// tests make an empty download.
std::unique_ptr<CExtraDataBuf> Buffer(std::initializer_list<SLine> lines, CErrorReporter& rep)
{
    auto buf = std::make_unique<CExtraDataBuf>(4, 6000, 100, &rep);
    uint32_t row = 0;
    for (const SLine& l : lines) {
        buf->SetData(0, row, l.code);
        buf->SetData(1, row, l.date);
        buf->SetData(2, row, l.r1);
        buf->SetData(3, row, l.r2);
        ++row;
    }
    return buf;
}

// Reads the table back over a connection of its own, so the result is what the database file
// holds, whatever the store object remembers. Ratios are cut to three characters: 1.5 becomes
// "1.500000" and then "1.5". Test ratios should therefore stay below 10, since 10 would read as
// "10.".
std::vector<std::string> Rows(CSettingsFixture& f)
{
    CDaoDatabase db;
    db.Open(f.m_strMdb);
    CJetStatement st = db.Prepare("SELECT code, \"date\", ratio1, ratio2 FROM bunkatu ORDER BY code, \"date\"");
    std::vector<std::string> rows;
    while (st.Step())
        rows.push_back(st.GetText(0) + " " + CDateTime(st.GetDouble(1)).Format("%Y/%m/%d") + " "
                       + std::to_string(st.GetDouble(2)).substr(0, 3) + ":" + std::to_string(st.GetDouble(3)).substr(0, 3));
    return rows;
}

// Five lines shrink to three rows: the second 7203 line is the same day once parsed, although its
// text differs, and the line without a date falls out. Rows() sorts by code, so 6758 comes first
// here although the buffer starts with 7203.
TEST(BunkatuStore, ReplacesTheTableWithDistinctParsableRows)
{
    CSettingsFixture f;
    f.MakeDb("1.98y");
    {
        // The inner block destroys this connection before the store starts its work on the same
        // file.
        CDaoDatabase db;
        db.Open(f.m_strMdb);
        // A row from an earlier list. It must be gone afterwards, which shows that the store
        // replaces the table and does not merge into it.
        db.Execute("INSERT INTO bunkatu VALUES ('9999', 40000, 1, 3)");
    }
    auto buf = Buffer({{"7203", "2024/1/5", "1", "5"},
                       {"7203", "2024/01/05", "1", "9"},    // the same pair again: the first wins
                       {"6758", "2023-10-01", "1", "2"},
                       {"6758", "not a date", "1", "2"},
                       {"8306", "2021/4/1", "1.0", "1.5"}},
                      f.m_reporter);
    std::vector<std::string> progress;
    CBunkatuStore store(f.m_strMdb, f.m_reporter);
    EXPECT_TRUE(store.StoreBunkatu(*buf, [&](const std::string& s) { progress.push_back(s); }));
    using V = std::vector<std::string>;
    EXPECT_EQ(Rows(f), (V{"6758 2023/10/01 1.0:2.0", "7203 2024/01/05 1.0:5.0", "8306 2021/04/01 1.0:1.5"}));
    // One text for each stored row in the order of the buffer, none for the two dropped lines,
    // then an empty text that clears the display.
    EXPECT_EQ(progress, (V{"分割データ保存中:7203", "分割データ保存中:6758", "分割データ保存中:8306", ""}));
    // Four is the number of progress texts: three codes and the closing empty one.
    EXPECT_GE(f.m_user.PumpCount(), 4);
    // Duplicates and unparsable dates are dropped without a report, unlike lines without a code.
    EXPECT_TRUE(f.m_reporter.m_arrReport.empty());
}

TEST(BunkatuStore, EmptyListLeavesTheTableAndAShortOneIsStoredWhenTheUserSaysSo)
{
    CSettingsFixture f;
    f.MakeDb("1.98y");
    CBunkatuStore store(f.m_strMdb, f.m_reporter);
    auto full = Buffer({{"1001", "2020/1/1", "1", "2"}, {"1002", "2020/1/1", "1", "2"},
                        {"1003", "2020/1/1", "1", "2"}, {"1004", "2020/1/1", "1", "2"},
                        {"1005", "2020/1/1", "1", "2"}},
                       f.m_reporter);
    // The progress callback may be null.
    ASSERT_TRUE(store.StoreBunkatu(*full, nullptr));
    const auto before = Rows(f);
    ASSERT_EQ(before.size(), 5u);

    auto empty = Buffer({}, f.m_reporter);
    // A list counts as empty in two ways: it has no lines at all, or none of its lines can be
    // parsed, as with the next buffer.
    EXPECT_FALSE(store.StoreBunkatu(*empty, nullptr));
    auto garbage = Buffer({{"1001", "garbage", "1", "2"}}, f.m_reporter);
    EXPECT_FALSE(store.StoreBunkatu(*garbage, nullptr));
    EXPECT_EQ(f.m_reporter.m_arrReport.size(), 2u);
    EXPECT_EQ(f.m_user.Messages().size(), 2u);  // each failed download reported in a box
    // Empties the recorded boxes, so the message counts below start at zero. The report list is
    // not cleared and keeps its two entries.
    f.m_user.Clear();

    // Fewer than half the stored rows: asked every time, and No keeps the table.
    auto shortList = Buffer({{"1001", "2020/1/1", "1", "2"}, {"1002", "2020/1/1", "1", "2"}}, f.m_reporter);
    // The answer has to be queued before the call that asks. Two new rows against five stored is
    // less than half, so the question comes.
    f.m_user.QueueAnswer(IDNO);
    EXPECT_FALSE(store.StoreBunkatu(*shortList, nullptr));
    EXPECT_EQ(Rows(f), before);
    ASSERT_EQ(f.m_user.Messages().size(), 1u);
    EXPECT_EQ(f.m_user.Messages()[0], CBunkatuStore::ShortListQuestion(2, 5));
    EXPECT_EQ(f.m_user.Entries()[0].style & MB_DEFBUTTON2, MB_DEFBUTTON2);  // Enter keeps the table
    f.m_user.QueueAnswer(IDYES);
    // The same list again: the earlier No is not remembered, and Yes lets the two rows replace the
    // five.
    EXPECT_TRUE(store.StoreBunkatu(*shortList, nullptr));
    EXPECT_EQ(Rows(f).size(), 2u);
    EXPECT_EQ(f.m_reporter.m_arrReport.size(), 2u);

    // One row against two stored is exactly half, not fewer, so it is stored without a question.
    // The two messages counted below are the ones for the short list.
    auto halfList = Buffer({{"2001", "2020/1/1", "1", "2"}}, f.m_reporter);
    EXPECT_TRUE(store.StoreBunkatu(*halfList, nullptr));
    EXPECT_EQ(Rows(f).size(), 1u);
    EXPECT_EQ(f.m_user.Messages().size(), 2u);  // not asked again
}

// Unattended runs: every refusal goes to the report list, none to a box, nothing is asked, and
// a short list (which the menu path asks about) keeps the table; a DAO failure is quiet too.
TEST(BunkatuStore, QuietModeNeverShowsABox)
{
    CSettingsFixture f;
    f.MakeDb("1.98y");
    CBunkatuStore store(f.m_strMdb, f.m_reporter);
    auto full = Buffer({{"1001", "2020/1/1", "1", "2"}, {"1002", "2020/1/1", "1", "2"}, {"1003", "2020/1/1", "1", "2"}},
                       f.m_reporter);
    ASSERT_TRUE(store.StoreBunkatu(*full, nullptr, true));
    const auto before = Rows(f);
    auto empty = Buffer({}, f.m_reporter);
    // One row against three stored is below half.
    auto shortList = Buffer({{"2001", "2020/1/1", "1", "2"}}, f.m_reporter);
    EXPECT_FALSE(store.StoreBunkatu(*empty, nullptr, true));
    EXPECT_FALSE(store.StoreBunkatu(*shortList, nullptr, true));
    {
        CDaoDatabase db;
        db.Open(f.m_strMdb);
        // The trigger makes the database refuse code 9999, so the failure arises in the middle of
        // the store's own inserts.
        db.Execute("CREATE TRIGGER no_9999 BEFORE INSERT ON bunkatu WHEN NEW.code = '9999'"
                   " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    // Two rows against three stored is more than half, so the list passes the length check and
    // gets as far as the insert.
    auto refused = Buffer({{"9999", "2024/2/1", "1", "3"}, {"7203", "2024/2/1", "1", "3"}}, f.m_reporter);
    EXPECT_FALSE(store.StoreBunkatu(*refused, nullptr, true));
    EXPECT_EQ(Rows(f), before);
    EXPECT_TRUE(f.m_user.Messages().empty());
    // One report per refusal, in the order of the calls: empty list, short list, refused insert.
    ASSERT_EQ(f.m_reporter.m_arrReport.size(), 3u);
    EXPECT_NE(f.m_reporter.m_arrReport[0].find("分割データがありません"), std::string::npos);
    EXPECT_NE(f.m_reporter.m_arrReport[1].find(CBunkatuStore::ShortListRefusal(1, 3)), std::string::npos);
    EXPECT_NE(f.m_reporter.m_arrReport[2].find("9999:2024/2/1"), std::string::npos);
}

// Both lines without a code are counted into a single report, and the remaining line is still
// stored.
TEST(BunkatuStore, RowsWithoutACodeAreReported)
{
    CSettingsFixture f;
    f.MakeDb("1.98y");
    CBunkatuStore store(f.m_strMdb, f.m_reporter);
    auto buf = Buffer({{"", "2020/1/1", "1", "2"}, {"7203", "2020/1/1", "1", "2"}, {"", "2021/1/1", "1", "2"}},
                      f.m_reporter);
    EXPECT_TRUE(store.StoreBunkatu(*buf, nullptr));
    EXPECT_EQ(Rows(f).size(), 1u);
    ASSERT_EQ(f.m_reporter.m_arrReport.size(), 1u);
    EXPECT_NE(f.m_reporter.m_arrReport[0].find("コードのない分割データ2件を読み飛ばしました。"), std::string::npos);
}

// The good 7203 line stands before the refused one. Finding just the old 1001 row afterwards shows
// that the removal of the old rows and the new insert were both undone.
TEST(BunkatuStore, FailingRowRollsEverythingBack)
{
    CSettingsFixture f;
    f.MakeDb("1.98y");
    CBunkatuStore store(f.m_strMdb, f.m_reporter);
    auto first = Buffer({{"1001", "2020/1/1", "1", "2"}}, f.m_reporter);
    ASSERT_TRUE(store.StoreBunkatu(*first, nullptr));
    {
        CDaoDatabase db;
        db.Open(f.m_strMdb);
        db.Execute("CREATE TRIGGER no_9999 BEFORE INSERT ON bunkatu WHEN NEW.code = '9999'"
                   " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    auto buf = Buffer({{"7203", "2024/1/5", "1", "5"}, {"9999", "2024/2/1", "1", "3"}}, f.m_reporter);
    // Starts as "x" so that an empty text at the end proves the callback was called to clear the
    // display after the failure too.
    std::string last = "x";
    EXPECT_FALSE(store.StoreBunkatu(*buf, [&](const std::string& s) { last = s; }));
    EXPECT_EQ(last, "");
    using V = std::vector<std::string>;
    EXPECT_EQ(Rows(f), (V{"1001 2020/01/01 1.0:2.0"}));
    ASSERT_EQ(f.m_reporter.m_arrReport.size(), 1u);
    EXPECT_NE(f.m_reporter.m_arrReport[0].find("CZembraxApp::DwownLoadBunkatuCsv"), std::string::npos);
    // The report quotes the failing line as the list spelled it, 2024/2/1 and not 2024/02/01, so
    // it can be found in the download.
    EXPECT_NE(f.m_reporter.m_arrReport[0].find("9999:2024/2/1 1,3"), std::string::npos);
}

// The list fetched from the maker's service lands in the table; a list cut short keeps it.
TEST(BunkatuStore, DownloadFromTheMakersService)
{
    CSettingsFixture f;
    f.MakeDb("1.98y");
    CFakeWebServer web;
    // Current() gives access to shared settings, so the old ones are copied here and put back at
    // the end; otherwise later tests would still point at this test's server.
    const CVornHttpSettings saved = CVornHttpSettings::Current();
    CVornHttpSettings::Current().strMakerOrigin = web.Origin();
    CZembraxAppCore core;
    // The core has to work on the file the fixture made, because Rows(f) reads that one.
    core.m_strMdbPath = f.m_strMdb;
    core.m_settings.m_Import.m_nWait = 15;
    core.m_settings.m_Import.m_nBuff = 2048;
    struct CStatus : IHttpStatusWindow {
        void SetWindowText(const std::string& text) override { texts.push_back(text); }
        std::vector<std::string> texts;
    } status;

    web.AddPage("/split.csv", zb::Utf8ToCp932("7203,2024/1/5,1,5,\r\n6758,2023/10/1,1,2,\r\n"), "text/plain");
    ASSERT_TRUE(core.DwownLoadBunkatuCsv(web.Url("/split.csv"), &status))
        << (core.m_errReporter.m_arrReport.empty() ? "" : core.m_errReporter.m_arrReport.back());
    using V = std::vector<std::string>;
    const V stored{"6758 2023/10/01 1.0:2.0", "7203 2024/01/05 1.0:5.0"};
    EXPECT_EQ(Rows(f), stored);
    EXPECT_EQ(status.texts.front(), "分割データ取得中");
    EXPECT_EQ(status.texts.back(), "");
    // rfind with position 0 can match at the start alone, so 0 means the header begins with this
    // text.
    EXPECT_EQ(web.RequestsTo("/split.csv")[0].Header("User-Agent").rfind("ZembraxJ ", 0), 0u);

    // The second line breaks off inside its date. The whole list is refused although its first
    // line is complete.
    web.AddPage("/split.csv", "7203,2024/1/5,1,5,\n6758,2023/1", "text/plain");
    EXPECT_FALSE(core.DwownLoadBunkatuCsv(web.Url("/split.csv"), nullptr));
    web.AddPage("/split.csv", "", "text/plain");
    EXPECT_FALSE(core.DwownLoadBunkatuCsv(web.Url("/split.csv"), nullptr));
    EXPECT_EQ(Rows(f), stored);
    std::string reports;
    for (const std::string& report : core.m_errReporter.m_arrReport) reports += report + "\n";
    EXPECT_NE(reports.find("errline(1):6758,2023/1"), std::string::npos) << reports;
    EXPECT_NE(reports.find("分割データがありません"), std::string::npos) << reports;
    CVornHttpSettings::Current() = saved;
}

} // namespace
