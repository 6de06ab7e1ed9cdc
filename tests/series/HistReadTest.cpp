// Reading a series from a history file, with and without split adjustment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>

#include "app/model/ZembraxAppCore.h"
#include "db/hist/HistDB.h"
#include "platform/ScriptedUserServices.h"
#include "platform/Text.h"
#include "platform/jet/AdoRecordset.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"
#include "series/HistBarStream.h"
#include "series/HistQuotes2_S.h"
#include "series/HistRowsReader.h"
#include "series/SplitFactor.h"
#include "series/SeriesFixtures.h"
#include "support/TempDir.h"

using namespace zb::series::test;

namespace {

struct Row {
    const char* code;
    int y, m, d;
    double open, high, low, close;
    int64_t volume;
};

class HistRead : public ::testing::Test {
protected:
    void SetUp() override {
        previous = GetAppCore();
        SetAppCore(&core);
        core.m_pHistDB = &histDb;
        std::filesystem::create_directory(core.m_strHistDir);
        CreateHistFile(index, "/00.mdb");  // codes outside 1000-9999
        CreateHistFile(hist, "/01.mdb");   // 1000-1499
        CDaoDatabase main;
        main.Create(core.m_strMdbPath);
        main.Execute(
            "CREATE TABLE bunkatu (code VARCHAR(16) COLLATE NOCASE NOT NULL, \"date\" DATETIME "
            "NOT NULL, ratio1 DOUBLE NOT NULL, ratio2 DOUBLE NOT NULL, PRIMARY KEY(code, \"date\"))");
    }
    void TearDown() override {
        core.m_pHistDB = nullptr;
        SetAppCore(previous);
    }

    void CreateHistFile(CDaoDatabase& db, const char* name) {
        db.Create(core.m_strHistDir + name);
        db.Execute(
            "CREATE TABLE data (code VARCHAR(16) COLLATE NOCASE NOT NULL, \"date\" DATETIME NOT NULL, "
            "valend DOUBLE, valstart DOUBLE, valhight DOUBLE, vallow DOUBLE, sell BIGINT, "
            "PRIMARY KEY(code, \"date\")) WITHOUT ROWID");
    }
    void Add(const Row& r) {
        (std::isdigit(static_cast<unsigned char>(r.code[0])) ? hist : index).Execute("INSERT INTO data VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {r.code, CJetValue::Date(CDateTime(r.y, r.m, r.d).GetDate()), r.close, r.open,
                      r.high, r.low, (long long)r.volume});
    }
    // Ten trading days from 2020/05/25 (a Monday) to 2020/06/05, prices rising by 10.
    void AddTenDays(const char* code) {
        const int days[10][2] = {{5, 25}, {5, 26}, {5, 27}, {5, 28}, {5, 29},
                                 {6, 1},  {6, 2},  {6, 3},  {6, 4},  {6, 5}};
        for (int k = 0; k < 10; ++k)
            Add({code, 2020, days[k][0], days[k][1], 100.0 + 10 * k, 105.0 + 10 * k,
                 95.0 + 10 * k, 101.0 + 10 * k, 1000 + k});
    }
    void AddSplit(const char* code, const CDateTime& date, double ratio1, double ratio2) {
        CDaoDatabase main;
        main.Open(core.m_strMdbPath);
        main.Execute("INSERT INTO bunkatu VALUES (?, ?, ?, ?)",
                     {code, CJetValue::Date(date.GetDate()), ratio1, ratio2});
    }
    // One stock's rows in date order, as the history object hands them out.
    CDaoRecordset& Rows(const char* code) {
        rs = std::make_unique<CDaoRecordset>(std::isdigit(static_cast<unsigned char>(code[0])) ? &hist : &index);
        rs->Open(CDaoRecordset::dbOpenSnapshot,
                 "SELECT * FROM data WHERE code = ? ORDER BY \"date\"", 0, {code});
        return *rs;
    }
    CAdoRecordset& AdoRows(const char* code, const char* order) {
        ado = std::make_unique<CAdoRecordset>(std::isdigit(static_cast<unsigned char>(code[0])) ? &hist : &index);
        ado->Open(std::string("SELECT * FROM data WHERE code = ? ORDER BY \"date\" ") + order, {code});
        return *ado;
    }

    zbtest::CTempDir dir{true};
    CZembraxAppCore core;
    CHistDB histDb;  // the file of a code: HistDBJ/NN.mdb in the program folder
    CZembraxAppCore* previous = nullptr;
    CScriptedUserServices ui;
    CDaoDatabase hist, index;
    std::unique_ptr<CDaoRecordset> rs;
    std::unique_ptr<CAdoRecordset> ado;
};

std::string Closes(const CQuoteBars& bars) {
    std::string out;
    for (const CQuoteRec& q : bars) out += zb::Sprintf("%g ", q.close);
    return out;
}

// Every field of every bar the two series hold, the chart's read beside the streamed one.
void ExpectSameBars(const CHistQuotes2& chart, const CHistQuotes2& streamed) {
    ASSERT_EQ(streamed.m_dqQuote.size(), chart.m_dqQuote.size());
    for (size_t i = 0; i < chart.m_dqQuote.size(); ++i) {
        const CQuoteRec &a = chart.m_dqQuote[i], &b = streamed.m_dqQuote[i];
        SCOPED_TRACE(zb::Sprintf("bar %zu", i));
        EXPECT_EQ(a.date, b.date);
        EXPECT_EQ(a.code, b.code);
        EXPECT_EQ(a.close, b.close);
        EXPECT_EQ(a.open, b.open);
        EXPECT_EQ(a.high, b.high);
        EXPECT_EQ(a.low, b.low);
        EXPECT_EQ(a.volume, b.volume);
        EXPECT_EQ(a.value, b.value);
    }
}

}  // namespace

TEST_F(HistRead, EmptyAndMissingRecordsets) {
    CHistQuotes2 series;
    FillRandom(series, 3, 1);
    EXPECT_EQ(series.ReadMdb(nullptr, false, 0, 0), -1);
    EXPECT_EQ(series.ReadMdb(&Rows("1301"), false, 0, 0), 0);
    EXPECT_EQ(series.m_dqQuote.size(), 3u);  // unchanged
    CQuoteRec live = Bar(2020, 6, 8, 1, 1, 1, 1, 1);
    EXPECT_EQ(series.ReadMdbEx(&Rows("1301"), false, 0, 0, live), 0);
    EXPECT_EQ(series.m_dqQuote.size(), 3u);
}

TEST_F(HistRead, UnadjustedDailyAndWeeklyWithLimits) {
    AddTenDays("1301");
    CHistQuotes2 series;
    series.m_strCode = "1301";
    EXPECT_EQ(series.ReadMdb(&Rows("1301"), false, 0, 0), 10);
    EXPECT_EQ(series.m_dqQuote.front().date.Format("%Y/%m/%d"), "2020/05/25");
    EXPECT_TRUE(series.m_dqQuote.front().code.empty());
    EXPECT_DOUBLE_EQ(series.m_dqQuote.back().value, 1009 * 191.0 / 1000);  // not rounded
    EXPECT_EQ(series.ReadMdb(&Rows("1301"), false, 3, 7), 3);
    EXPECT_EQ(Closes(series.m_dqQuote), "171 181 191 ");
    // Weekly with a limit of 1: the newest week, complete.
    EXPECT_EQ(series.ReadMdb(&Rows("1301"), false, 1, 1), 1);
    ASSERT_EQ(series.m_dqQuote.size(), 1u);
    const CQuoteRec& week = series.m_dqQuote[0];
    EXPECT_EQ(week.date.Format("%Y/%m/%d"), "2020/06/05");
    EXPECT_EQ(week.open, 150);
    EXPECT_EQ(week.high, 195);
    EXPECT_EQ(week.low, 145);
    EXPECT_EQ(week.volume, 1005 + 1006 + 1007 + 1008 + 1009);
    EXPECT_EQ(series.ReadMdb(&Rows("1301"), false, 0, 2), 2);  // May and June
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(HistRead, SplitAdjustment) {
    AddTenDays("1301");
    AddSplit("1301", CDateTime(2020, 6, 1), 1, 2);                  // on a trading day
    AddSplit("1301", CDateTime(2020, 5, 27), 2, 3);                 // an older one
    AddSplit("1301", CDateTime::Today() + 10.0, 1, 10);             // after today: ignored
    CHistQuotes2 series;
    series.m_strCode = "1301";
    ASSERT_EQ(series.ReadMdb(&Rows("1301"), true, 0, 0), 10);
    const auto& q = series.m_dqQuote;
    EXPECT_EQ(q[5].close, 151);     // the bar of the split's day is not divided
    EXPECT_EQ(q[5].volume, 1005);
    EXPECT_EQ(q[4].close, 70.5);    // 141 / 2
    EXPECT_EQ(q[4].volume, 2008);
    EXPECT_EQ(q[2].close, 60.5);    // 121 / 2
    EXPECT_EQ(q[1].close, 37);      // 111 / 3: both splits
    EXPECT_EQ(q[1].volume, 3003);
    EXPECT_EQ(q[0].open, 33.3);     // 100 / 3 = 33.33.. + 0.05, truncated to one decimal
    EXPECT_EQ(q[4].value, 141.0);   // trunc(2008 * 70.5 / 1000) = trunc(141.564)
    EXPECT_TRUE(series.m_errReporter.m_arrReport.empty());
}

// Splits are answered from a copy of the table kept while the main file is unchanged: every
// write shows in the next read, whether the writer stays open or closes.
TEST_F(HistRead, SplitsFollowEveryWriteToTheMainDatabase) {
    // Files last written a while ago, so that the copy of the table is kept.
    auto age = [&] {
        const timespec past[2] = {{time(nullptr) - 10, 0}, {time(nullptr) - 10, 0}};
        for (const std::string& path : {core.m_strMdbPath, core.m_strMdbPath + "-wal"})
            utimensat(AT_FDCWD, path.c_str(), past, 0);
    };
    auto olderClose = [&] {
        CHistQuotes2 series;
        series.m_strCode = "1301";
        EXPECT_EQ(series.ReadMdb(&Rows("1301"), true, 0, 0), 10);
        return series.m_dqQuote[0].close;  // 101 divided by the splits after 2020/05/25
    };
    AddTenDays("1301");
    AddSplit("1301", CDateTime(2020, 6, 1), 1, 2);
    age();
    EXPECT_EQ(olderClose(), 50.5);
    EXPECT_EQ(olderClose(), 50.5);
    AddSplit("1301", CDateTime(2020, 5, 27), 1, 2);  // the writer closes: folded into the file
    EXPECT_EQ(olderClose(), 25.3);
    age();
    EXPECT_EQ(olderClose(), 25.3);
    {
        CDaoDatabase writer;  // stays open: the change lives in the write-ahead log
        writer.Open(core.m_strMdbPath);
        EXPECT_EQ(olderClose(), 25.3);
        writer.Execute("DELETE FROM bunkatu WHERE \"date\" < ?",
                       {CJetValue::Date(CDateTime(2020, 5, 30).GetDate())});
        EXPECT_EQ(olderClose(), 50.5);
        age();
        EXPECT_EQ(olderClose(), 50.5);
        writer.Execute("UPDATE bunkatu SET ratio2 = 4");
        EXPECT_EQ(olderClose(), 25.3);
    }

    // Codes compare as the code column does (without regard to case).
    AddSplit("AB12", CDateTime(2020, 6, 1), 1, 2);
    age();
    CSplitFactor splits;
    splits.Load(core.m_strMdbPath, "ab12", CDateTime::Today());
    EXPECT_EQ(splits.Count(), 1u);
    splits.Load(core.m_strMdbPath, "AB12", CDateTime(2020, 5, 31));  // dated after that day
    EXPECT_EQ(splits.Count(), 0u);
}

// The per-stock read straight from the history object's statement gives exactly the bars of
// DBHistQuotesOpen + ReadMdb over the same rows: every period, limit, bound, adjustment, and an
// index code that is never adjusted.
TEST_F(HistRead, StatementReadEqualsRecordsetRead) {
    AddTenDays("1301");
    AddTenDays("NIKKEI_AVE");
    Add({"1301", 2020, 6, 8, 0, 0, 0, 0, 0});  // a bar without trades
    AddSplit("1301", CDateTime(2020, 6, 1), 1, 2);
    AddSplit("1301", CDateTime(2020, 5, 27), 2, 3);
    AddSplit("NIKKEI_AVE", CDateTime(2020, 6, 1), 1, 2);
    const auto fields = [](const CHistQuotes2& s) {
        std::string out = s.m_strCode + ":";
        for (const CQuoteRec& q : s.m_dqQuote)
            out += zb::Sprintf("%s|%.17g|%.17g|%.17g|%.17g|%.17g|%lld|%.17g;", q.code.c_str(), q.date.GetDate(),
                               q.open, q.high, q.low, q.close, (long long)q.volume, q.value);
        return out;
    };
    const struct {
        int mode;
        CDateTime upper, lower;
    } bounds[] = {{0, CDateTime(0.0), CDateTime(0.0)},
                  {0, CDateTime(2020, 6, 3, 15, 0, 0), CDateTime(2020, 5, 27)},
                  {1, CDateTime(2020, 6, 2), CDateTime(2020, 5, 28)},
                  {2, CDateTime(2020, 5, 10), CDateTime(0.0)}};
    int compared = 0;
    for (const char* code : {"1301", "NIKKEI_AVE"})
        for (const auto& b : bounds)
            for (bool adjust : {true, false})
                for (int limit : {0, 3})
                    for (int period : {0, 1, 2}) {
                        CHistQuotes2 viaRecordset, viaStatement;
                        viaRecordset.m_strCode = viaStatement.m_strCode = code;
                        const int n = viaRecordset.ReadMdb(histDb.DBHistQuotesOpen(code, b.mode, b.upper, b.lower),
                                                           adjust, limit, period);
                        CJetStatement rows = histDb.DBHistQuotesStatement(code, b.mode, b.upper, b.lower);
                        const std::string what = zb::Sprintf("%s mode %d adjust %d limit %d period %d", code,
                                                             b.mode, adjust, limit, period);
                        EXPECT_EQ(viaStatement.ReadRows(&rows, adjust, limit, period), n) << what;
                        EXPECT_EQ(fields(viaStatement), fields(viaRecordset)) << what;
                        compared += n;
                    }
    EXPECT_GT(compared, 100);

    // Bars read into a series that held bars with codes carry no code.
    CHistQuotes2 reused;
    reused.m_strCode = "1301";
    CQuoteRec coded;
    coded.code = "9999";
    for (int i = 0; i < 40; ++i) reused.m_dqQuote.push_front(coded);
    CJetStatement again = histDb.DBHistQuotesStatement("1301", 0, CDateTime(0.0), CDateTime(0.0));
    ASSERT_GT(reused.ReadRows(&again, true, 0, 0), 5);
    for (const CQuoteRec& q : reused.m_dqQuote) EXPECT_EQ(q.code, "");

    CHistQuotes2 series;
    EXPECT_EQ(series.ReadRows(nullptr, true, 0, 0), -1);
    CJetStatement none = histDb.DBHistQuotesStatement("1401", 0, CDateTime(0.0), CDateTime(0.0));
    EXPECT_EQ(series.ReadRows(&none, true, 0, 0), 0);
    EXPECT_TRUE(series.m_errReporter.m_arrReport.empty());
}

// Cells that hold no double (whole numbers, text that is no number, bytes, empty cells) come out of
// the streamed read exactly as out of the recordset, adjusted or not, across a split.
TEST_F(HistRead, StreamReadsCellsWithoutDoublesAsTheRecordset) {
    AddTenDays("1301");
    const struct {
        int day;
        CJetValue close, open, high, low, volume;
    } odd[] = {
        {8, CJetValue(int64_t(250)), CJetValue(int64_t(240)), CJetValue(int64_t(260)), CJetValue(int64_t(230)),
         CJetValue(int64_t(4000))},
        {9, CJetValue("1,234.5"), CJetValue(), CJetValue("abc"), CJetValue(""), CJetValue("12abc")},
        {10, CJetValue(251.37), CJetValue(250.0), CJetValue(" 252.5"), CJetValue(249.95), CJetValue(2.5)},
        {11, CJetValue(), CJetValue(), CJetValue(), CJetValue(), CJetValue()},
        // Where C's number reading and SQLite's part: hexadecimal, infinity, bytes, an exponent
        // in a whole number, a real beyond the 64-bit range.
        {12, CJetValue("0x10"), CJetValue("inf"), CJetValue::Blob("12.5"), CJetValue(" 1e2x"), CJetValue("1e3x")},
        {15, CJetValue(251.0), CJetValue("-infinity"), CJetValue(252.0), CJetValue(250.0), CJetValue(1e19)},
    };
    for (const auto& r : odd)
        hist.Execute("INSERT INTO data VALUES ('1301', ?, ?, ?, ?, ?, ?)",
                     {CJetValue(int64_t(CDateTime(2020, 6, r.day).GetDate())), r.close, r.open, r.high, r.low,
                      r.volume});
    AddSplit("1301", CDateTime(2020, 6, 10), 1, 2);
    const CDateTime none(0.0);
    CHistBarStream stream;
    for (const bool adjust : {false, true}) {
        SCOPED_TRACE(zb::Sprintf("adjust %d", adjust));
        CHistQuotes2 chart, streamed;
        chart.m_strCode = "1301";
        const int n = chart.ReadMdb(histDb.DBHistQuotesOpen("1301", 0, none, none), adjust, 0, 0);
        ASSERT_EQ(n, 16);
        ASSERT_EQ(stream.Read(streamed, "1301", 0, none, none, adjust, 0), n);
        ExpectSameBars(chart, streamed);
        EXPECT_TRUE(streamed.m_errReporter.m_arrReport.empty());
    }
}

TEST_F(HistRead, RoundingSixtyFourBitsAndIndexCodes) {
    Add({"1301", 2020, 6, 1, 123.45, 123.44, 99.99, 123.45, 3000000000LL});
    Add({"1302", 2020, 6, 1, 123.45, 123.44, 99.99, 123.45, 3000000000LL});
    Add({"NIKKEI_AVE", 2020, 6, 1, 123.45, 123.44, 99.99, 123.45, 3000000000LL});
    AddSplit("1301", CDateTime(2020, 6, 2), 1, 2);
    AddSplit("NIKKEI_AVE", CDateTime(2020, 6, 2), 1, 2);
    CHistQuotes2 series;
    series.m_strCode = "1302";  // no split: still rounded to one decimal
    ASSERT_EQ(series.ReadMdb(&Rows("1302"), true, 0, 0), 1);
    EXPECT_EQ(series.m_dqQuote[0].open, 123.5);
    EXPECT_EQ(series.m_dqQuote[0].high, 123.4);
    EXPECT_EQ(series.m_dqQuote[0].low, 100.0);
    EXPECT_EQ(series.m_dqQuote[0].value, 370500000.0);

    series.m_strCode = "1301";
    ASSERT_EQ(series.ReadMdb(&Rows("1301"), true, 0, 0), 1);
    EXPECT_EQ(series.m_dqQuote[0].close, 61.7);
    EXPECT_EQ(series.m_dqQuote[0].volume, 6000000000LL);  // beyond 32 bits
    EXPECT_EQ(series.m_dqQuote[0].value, 370200000.0);

    series.m_strCode = "NIKKEI_AVE";
    ASSERT_EQ(series.ReadMdb(&Rows("NIKKEI_AVE"), true, 0, 0), 1);
    EXPECT_EQ(series.m_dqQuote[0].close, 123.45);  // never adjusted, never rounded
    EXPECT_EQ(series.m_dqQuote[0].volume, 3000000000LL);
}

TEST_F(HistRead, LiveBarInFront) {
    AddTenDays("1301");
    CHistQuotes2 series;
    series.m_strCode = "1301";
    CQuoteRec live = Bar(2020, 6, 5, 200, 210, 190, 205, 7);
    EXPECT_EQ(series.ReadMdbEx(&Rows("1301"), false, 0, 0, live), 10);  // same day: replaces
    EXPECT_EQ(series.m_dqQuote.back().close, 205);
    live.date = CDateTime(2020, 6, 8);
    EXPECT_EQ(series.ReadMdbEx(&Rows("1301"), true, 3, 0, live), 3);   // newer: in front
    EXPECT_EQ(Closes(series.m_dqQuote), "181 191 205 ");
    live.date = CDateTime(2020, 6, 3);
    EXPECT_EQ(series.ReadMdbEx(&Rows("1301"), false, 0, 0, live), 10);  // older: left out
    EXPECT_EQ(series.m_dqQuote.back().close, 191);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(HistRead, AdoReaders) {
    AddTenDays("1301");
    AddSplit("1301", CDateTime(2020, 6, 1), 1, 2);
    CHistQuotes2 series;
    ASSERT_EQ(series.ReadAdo0(&AdoRows("1301", "ASC")), 1);
    ASSERT_EQ(series.m_dqQuote.size(), 10u);
    EXPECT_EQ(series.m_dqQuote[0].code, "1301");
    EXPECT_EQ(series.m_dqQuote[9].value, 192.0);  // trunc(1009 * 191 / 1000)
    series.m_dqQuote.clear();
    ASSERT_EQ(series.ReadAdo1(&AdoRows("1301", "ASC"), "1301"), 1);
    EXPECT_EQ(series.m_dqQuote[4].close, 70.5);
    EXPECT_EQ(series.m_dqQuote[5].close, 151);

    CAdoRecordset& rows = AdoRows("1301", "ASC");
    rows.MoveLast();
    series.m_dqQuote.clear();
    ASSERT_EQ(series.ReadRosokuAdo1("1301", &rows, 1), 1);  // weekly candles, adjusted
    ASSERT_EQ(series.m_dqQuote.size(), 2u);
    EXPECT_EQ(series.m_dqQuote[0].close, 70.5);
    EXPECT_EQ(series.m_dqQuote[0].open, 50);
    EXPECT_EQ(series.m_dqQuote[1].open, 150);

    CHistQuotes2_S script;
    CAdoRecordset* newest = &AdoRows("1301", "DESC");
    EXPECT_EQ(script.ReadMdbAdo(newest, "1301", true, 4, 0), 4);
    EXPECT_EQ(script.m_strCode, "1301");
    EXPECT_EQ(script.m_dqQuote[0].close, 161);
    newest = &AdoRows("1301", "DESC");
    EXPECT_EQ(script.ReadMdbAdo(newest, "1301", true, 0, 2), 2);
    EXPECT_EQ(script.m_dqQuote[0].close, 70.5);  // May, adjusted
    CAdoRecordset* none = nullptr;
    EXPECT_EQ(script.ReadMdbAdo(none, "1301", true, 0, 0), -1);

    // Rows without the volume column: the read stops at once with the missing-field report.
    ado = std::make_unique<CAdoRecordset>(&hist);
    ado->Open("SELECT code, \"date\", valend, valstart, valhight, vallow FROM data "
              "ORDER BY \"date\" DESC");
    CAdoRecordset* narrow = ado.get();
    CHistQuotes2_S cut;
    EXPECT_EQ(cut.ReadMdbAdo(narrow, "1301", false, 0, 0), 0);
    EXPECT_TRUE(cut.m_dqQuote.empty());
    ASSERT_EQ(cut.m_errReporter.m_arrReport.size(), 1u);
    EXPECT_NE(cut.m_errReporter.m_arrReport[0].find("3265"), std::string::npos)
        << cut.m_errReporter.m_arrReport[0];
}

TEST_F(HistRead, MissingMainDatabaseIsReported) {
    AddTenDays("1301");
    core.m_strMdbPath = dir.Path() + "missing.mdb";
    CHistQuotes2 series;
    series.m_strCode = "1301";
    EXPECT_EQ(series.ReadMdb(&Rows("1301"), true, 0, 0), 0);
    ASSERT_EQ(series.m_errReporter.m_arrReport.size(), 1u);
    EXPECT_NE(series.m_errReporter.m_arrReport[0].find("CHistQuotes2::ReadMdb1"), std::string::npos);
}

TEST_F(HistRead, ScriptConditionReads) {
    AddTenDays("1301");
    AddSplit("1301", CDateTime(2020, 6, 3), 1, 2);
    CHistQuotes2 series;
    ASSERT_EQ(series.ReadAdo("Code = \"1301\" AND [date] >= #2020/6/1# ORDER BY date DESC", true), 1);
    ASSERT_EQ(series.m_dqQuote.size(), 5u);
    EXPECT_EQ(series.m_dqQuote[0].date.Format("%m/%d"), "06/05");  // the condition's order
    EXPECT_EQ(series.m_dqQuote[0].code, "1301");
    EXPECT_EQ(series.m_dqQuote[4].close, 75.5);                    // 151 / 2
    EXPECT_EQ(series.m_dqQuote[2].close, 171);                     // the split's own day

    ASSERT_EQ(series.ReadAdo("code = \"1301\" AND date > #2021/1/1#", true), 1);
    EXPECT_TRUE(series.m_dqQuote.empty());
    EXPECT_TRUE(ui.Messages().empty());

    Add({"NIKKEI_AVE", 2020, 6, 1, 27000.55, 27100, 26900, 27050.55, 1});
    AddSplit("NIKKEI_AVE", CDateTime(2020, 6, 2), 1, 2);
    ASSERT_EQ(series.ReadAdo("code = \"nikkei_ave\"", true), 1);  // an index, in any case
    ASSERT_EQ(series.m_dqQuote.size(), 1u);
    EXPECT_EQ(series.m_dqQuote[0].close, 27050.55);
}

TEST_F(HistRead, ScriptConditionRefusals) {
    AddTenDays("1301");
    CHistQuotes2 series;
    FillRandom(series, 2, 3);
    const std::string none = "codeを指定した式が見つかりませんでした。\nsql文にはcodeを指定した式を必ず含めてください。";
    const struct {
        const char* condition;
        std::string message;
    } cases[] = {
        {"date > #2020/1/1#", none + "[1]\n"},
        {"code = '1301'", none + "[2]\n"},
        {"code = \"1301", none + "[3]\n"},
        {"code = \"1301\" OR CODE = \"1302\"",
         "codeを指定した式が複数見つかりました。\nsql文にはcodeを指定した式は一つしか指定できません。\n"},
    };
    for (const auto& c : cases) {
        ui.Clear();
        EXPECT_EQ(series.ReadAdo(c.condition, false), 0) << c.condition;
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{c.message}) << c.condition;
        EXPECT_EQ(series.m_dqQuote.size(), 2u);
    }
    // What the translator refuses never reaches the database.
    ui.Clear();
    EXPECT_EQ(series.ReadAdo("code = \"1301\"; DELETE FROM data", false), 0);
    EXPECT_EQ(series.m_errReporter.m_arrReport.size(), 1u);
    // Neither another table nor a function of SQLite's own.
    EXPECT_EQ(series.ReadAdo("code = \"1301\" AND Len([randomblob](9)) = 9", false), 0);
    EXPECT_EQ(series.ReadAdo("code = \"1301\" AND open IN [data]", false), 0);
    EXPECT_EQ(series.m_errReporter.m_arrReport.size(), 3u);
    EXPECT_EQ(series.m_dqQuote.size(), 2u);
    EXPECT_EQ(hist.QueryValue("SELECT count(*) FROM data").AsInt64(), 10);
}

TEST_F(HistRead, ScriptConditionRowLimit) {
    {
        CJetTransaction tr(hist);
        for (int k = 0; k < 10001; ++k)
            hist.Execute("INSERT INTO data VALUES ('1302', ?, 100, 100, 100, 100, 1)",
                         {CJetValue::Date(30000.0 + k)});
        tr.Commit();
    }
    CHistQuotes2 series;
    EXPECT_EQ(series.ReadAdo("code = \"1302\"", false), 0);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"抽出件数(10001)が10000件を超えました。(1)"});
    EXPECT_TRUE(series.m_dqQuote.empty());
    EXPECT_EQ(series.ReadAdo("code = \"1302\" AND date > 30000 ORDER BY date", false), 1);
    EXPECT_EQ(series.m_dqQuote.size(), 10000u);
}

TEST_F(HistRead, CandlesOfACode) {
    AddTenDays("1301");
    AddSplit("1301", CDateTime(2020, 6, 1), 1, 2);
    CHistQuotes2 series;
    ASSERT_EQ(series.ReadRosokuAdo("1301", 1, true), 1);
    ASSERT_EQ(series.m_dqQuote.size(), 2u);
    EXPECT_EQ(series.m_dqQuote[0].close, 70.5);
    EXPECT_EQ(series.m_dqQuote[1].date.Format("%Y/%m/%d"), "2020/06/05");
    ASSERT_EQ(series.ReadRosokuAdo("1301", 7, false), 1);  // any other type is daily
    EXPECT_EQ(series.m_dqQuote.size(), 10u);
    EXPECT_EQ(series.m_dqQuote[0].close, 101);

    EXPECT_EQ(series.ReadRosokuAdo("1399", 0, true), 0);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"1399:データがありません。"});
    EXPECT_EQ(series.m_dqQuote.size(), 10u);  // kept

    core.m_pHistDB = nullptr;  // no history database object
    EXPECT_EQ(series.ReadRosokuAdo("1301", 0, false), 0);
    ASSERT_EQ(series.m_errReporter.m_arrReport.size(), 1u);
    EXPECT_NE(series.m_errReporter.m_arrReport[0].find("CHistQuotes2::ReadRosokuAdo"), std::string::npos);
}

// The screens' reader gives the bars of the chart's read (DBHistQuotesOpen, then ReadMdb) for
// every bound, period, limit and split setting, index codes included.
TEST_F(HistRead, StreamGivesTheChartReadsBars) {
    for (const char* code : {"1301", "1302", "NIKKEI_AVE"}) {
        CDateTime day(2020, 3, 30);
        for (int k = 0; k < 70; ++k, day += 1.0) {
            if (day.GetDayOfWeek() == 1 || day.GetDayOfWeek() == 7) continue;
            const double p = 100.37 + k * 1.13;
            Add({code, day.GetYear(), day.GetMonth(), day.GetDay(), p - 1, p + 2.26, p - 2.05, p,
                 k % 9 == 0 ? 0 : 3000000000LL + k});
        }
    }
    AddSplit("1301", CDateTime(2020, 5, 15), 1, 2);
    AddSplit("NIKKEI_AVE", CDateTime(2020, 5, 15), 1, 2);
    struct Case {
        int period;
        CDateTime upper, lower;
        int limit;
    };
    const CDateTime none(0.0);
    const Case cases[] = {
        {0, none, none, 0},
        {0, CDateTime(2020, 5, 20, 15, 0), CDateTime(2020, 4, 10, 9, 0), 0},  // whole days
        {0, CDateTime(2020, 5, 20), none, 7},
        {1, CDateTime(2020, 5, 13), none, 0},  // up to Saturday 05/16
        {1, CDateTime(2020, 5, 13), CDateTime(2020, 5, 1), 3},  // no lower bound for weeks
        {2, CDateTime(2020, 4, 2), none, 0},   // up to 04/30
        {2, none, none, 2},
    };
    CHistBarStream stream;
    for (const char* code : {"1301", "1302", "NIKKEI_AVE"}) {
        for (const bool adjust : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(zb::Sprintf("%s adjust %d period %d limit %d upper %s", code, adjust, c.period,
                                         c.limit, c.upper.Format("%Y/%m/%d").c_str()));
                CHistQuotes2 chart, streamed;
                chart.m_strCode = code;
                const int n = chart.ReadMdb(histDb.DBHistQuotesOpen(code, c.period, c.upper, c.lower), adjust,
                                            c.limit, c.period);
                ASSERT_EQ(stream.Read(streamed, code, c.period, c.upper, c.lower, adjust, c.limit), n);
                ASSERT_EQ(streamed.m_dqQuote.size(), chart.m_dqQuote.size());
                ExpectSameBars(chart, streamed);
            }
        }
    }
    EXPECT_EQ(stream.OpenFiles(), 2u);  // one connection per file for the whole pass
    // A stock without rows in its file gives an empty series; a missing file throws.
    CHistQuotes2 series;
    EXPECT_EQ(stream.Read(series, "1499", 0, none, none, true, 0), 0);
    EXPECT_TRUE(series.m_dqQuote.empty());
    EXPECT_THROW(stream.Read(series, "5000", 0, none, none, true, 0), CDaoException);
}

// A code asked in another case than its rows spell it: the bars leave the code out, so the
// adjusted read takes the newest row's spelling within the bounds apart, as the chart's read
// takes it from its first row.
TEST_F(HistRead, StreamTakesTheRowsSpellingOfTheCode) {
    CDateTime day(2020, 3, 30);
    for (int k = 0; k < 30; ++k, day += 1.0) {
        if (day.GetDayOfWeek() == 1 || day.GetDayOfWeek() == 7) continue;
        const double p = 200.5 + k;
        Add({k < 20 ? "8ok1" : "8OK1", day.GetYear(), day.GetMonth(), day.GetDay(), p - 1, p + 2, p - 2, p, 1000 + k});
    }
    AddSplit("8OK1", CDateTime(2020, 4, 8), 1, 2);
    CHistBarStream stream;
    const CDateTime none(0.0);
    for (const CDateTime upper : {none, CDateTime(2020, 4, 15)}) {
        for (const bool adjust : {false, true}) {
            SCOPED_TRACE(zb::Sprintf("adjust %d upper %s", adjust, upper.Format("%Y/%m/%d").c_str()));
            CHistQuotes2 chart, streamed;
            chart.m_strCode = "8Ok1";
            const int n = chart.ReadMdb(histDb.DBHistQuotesOpen("8Ok1", 0, upper, none), adjust, 0, 0);
            ASSERT_EQ(stream.Read(streamed, "8Ok1", 0, upper, none, adjust, 0), n);
            EXPECT_EQ(streamed.m_strCode, chart.m_strCode);
            ExpectSameBars(chart, streamed);
        }
    }
}

// Every price of an adjusted bar is divided by the factor and rounded to one decimal (0.05
// added, then truncated), bit for bit, whatever its size or sign; volume and traded value follow.
TEST(SplitAdjust, RoundsEveryPriceByTheFormula) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    const double prices[] = {0,     123.45, 99.95, 0.04,  0.05, 1234.56789, 214748364.7, 214748364.8,
                             3e9,   1e300,  -0.1,  -0.06, -0.05, -3.27,     -1e12,       nan,
                             inf,   -inf};
    const auto expected = [](double price, double factor) {
        const double divided = factor == 1.0 ? price : price / factor;
        return std::trunc((divided + 0.05) * 10) / 10.0;
    };
    const auto same = [](double a, double b) {
        return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
    };
    for (double factor : {1.0, 2.0, 0.3})
        for (double p : prices)
            for (double q : {0.0, 250.0, -0.01, 3e9}) {
                CQuoteRec bar;
                bar.close = p, bar.open = q, bar.high = q, bar.low = p;
                bar.volume = 1001;
                CSplitFactor::Adjust(bar, factor);
                const std::string what = zb::Sprintf("price %.17g, other %.17g, factor %g", p, q, factor);
                EXPECT_TRUE(same(bar.close, expected(p, factor))) << what << ": " << bar.close;
                EXPECT_TRUE(same(bar.low, expected(p, factor))) << what << ": " << bar.low;
                EXPECT_TRUE(same(bar.open, expected(q, factor))) << what << ": " << bar.open;
                EXPECT_TRUE(same(bar.high, expected(q, factor))) << what << ": " << bar.high;
                EXPECT_EQ(bar.volume, int64_t(std::trunc(1001 * factor))) << what;
                EXPECT_TRUE(same(bar.value, std::trunc(double(bar.volume) * bar.close / 1000))) << what;
            }
}

// A chart's read that stops after its newest bars and reads the older rows later, in parts, gives
// the bars of one whole read: weeks and months built across every stop, the split factor carried
// across them, with the bars moved to another series between the parts as the chart does.
TEST_F(HistRead, ReadInPartsEqualsOneWholeRead) {
    // 150 weekdays from 2020/01/06 (a Monday), over months and weeks, with two splits between.
    const double first = CDateTime(2020, 1, 6).GetDate();
    int days = 0;
    for (int d = 0; days < 150; ++d) {
        const CDateTime date(first + d);
        if (date.GetDayOfWeek() == 1 || date.GetDayOfWeek() == 7) continue;  // Sunday, Saturday
        const double c = 500 + 7 * (days % 13) + days;
        Add({"1302", date.GetYear(), date.GetMonth(), date.GetDay(), c - 3, c + 9, c - 8, c, 100LL * (days % 9 + 1)});
        ++days;
    }
    AddSplit("1302", CDateTime(2020, 3, 4), 1, 2);
    AddSplit("1302", CDateTime(2020, 5, 13), 2, 5);
    const auto fields = [](const CQuoteBars& bars) {
        std::string out;
        for (const CQuoteRec& q : bars)
            out += zb::Sprintf("%s|%.17g|%.17g|%.17g|%.17g|%.17g|%lld|%.17g;\n", q.code.c_str(), q.date.GetDate(),
                               q.open, q.high, q.low, q.close, (long long)q.volume, q.value);
        return out;
    };
    const struct {
        int firstBars, stepRows;
    } parts[] = {{1, 1}, {3, 4}, {7, 5}, {10, 23}, {25, 1000}, {500, 3}};
    for (int period : {0, 1, 2})
        for (bool adjust : {true, false}) {
            CHistQuotes2 whole;
            whole.m_strCode = "1302";
            CJetStatement all = histDb.DBHistQuotesStatement("1302", -1, CDateTime(0.0), CDateTime(0.0));
            const int n = whole.ReadRows(&all, adjust, 0, period);
            ASSERT_GT(n, 6) << period;
            for (const auto& p : parts) {
                const std::string what =
                    zb::Sprintf("period %d adjust %d first %d step %d", period, adjust, p.firstBars, p.stepRows);
                CHistQuotes2 read, shown;
                read.m_strCode = "1302";
                CHistRowsReader rest;
                CJetStatement rows = histDb.DBHistQuotesStatement("1302", -1, CDateTime(0.0), CDateTime(0.0));
                const int newest = read.ReadRowsNewest(&rows, adjust, period, p.firstBars, rest);
                EXPECT_EQ(newest, std::min(p.firstBars, n)) << what;
                // A read that stopped at its n-th bar may still hold older rows of that week or month.
                if (p.firstBars != n) {
                    EXPECT_EQ(rest.IsDone(), p.firstBars > n) << what;
                }
                std::swap(shown.m_dqQuote, read.m_dqQuote);
                int parts = 0;
                while (rest.ReadMore(shown, p.stepRows)) ++parts;
                EXPECT_TRUE(rest.IsDone()) << what;
                EXPECT_EQ(rest.Count(), n) << what;
                EXPECT_EQ(fields(shown.m_dqQuote), fields(whole.m_dqQuote)) << what;
                if (p.firstBars < n / 2 && p.stepRows < 10) {
                    EXPECT_GT(parts, 2) << what;
                }
            }
        }
    EXPECT_TRUE(ui.Messages().empty());
}
