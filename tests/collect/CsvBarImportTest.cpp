/*
 * Runs the CSV bar importer over small files written by each test and checks its closing text, its
 * counters, the stored bars, the report list and the message boxes. Run() builds a new importer
 * for each call and hands it the recording view and that view's cancel flag, while the view and
 * the history belong to the fixture. So when a test imports twice, the second call meets the bars
 * of the first and the view's lists go on growing. Overwrite questions are answered by a callback
 * set before the run that needs it. The last two tests make the commit's flush fail, the final one
 * inside a forked child process.
 */
#include "collect/CsvBarImport.h"

#include "HistFixture.h"
#include "series/QuoteFields.h"
#include "support/FlushFaults.h"
#include "support/ReaderAtFailure.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

using zbtest::CHistFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Takes the place of the import dialog: it keeps what the import shows, in order, and can raise
// the cancel flag from inside a callback, so that a cancel falls at a known line without a second
// thread.
class CRecordingView : public ICsvImportView {
public:
    void ShowFile(int k, int n, const std::string& path) override
    {
        // Keeps the part after the last slash, so expectations don't depend on the temporary
        // folder. A path without a slash stays whole, since npos + 1 is 0.
        files.push_back("[" + std::to_string(k) + "/" + std::to_string(n) + "]" + path.substr(path.rfind('/') + 1));
    }
    void ShowStock(const std::string& code, const std::string& name) override { stocks.push_back(code + " " + name); }
    void ShowDate(const CDateTime& date) override
    {
        dates.push_back(date.Format("%y/%m/%d"));
        // The count covers the life of the view, not one Run(), so dates shown by earlier imports
        // must be added in. 0 means no cancel is requested.
        if (cancelAtDate && dates.size() == cancelAtDate)
            cancel = true;
    }
    void ShowOutcome(const std::string& text) override { outcomes.push_back(text); }

    std::vector<std::string> files, stocks, dates, outcomes;
    size_t cancelAtDate = 0;
    // Nothing here sets it back to false: after a cancel, each later Run() in the same test would
    // start with the flag raised.
    std::atomic<bool> cancel{false};
};

// Gives each test a history with two known codes, 1301 and 1332. Other codes in the files, such as
// 9999 and 7203, are there to be unknown; adding them here would turn their skipped lines into
// stored bars.
class CsvBarImport : public CHistFixture {
protected:
    CsvBarImport()
    {
        AddStock("1301", "極洋");
        AddStock("1332", "ニッスイ");
    }
    std::string Run(const std::vector<std::string>& files)
    {
        // A new importer for each call starts with fresh counters and no remembered overwrite
        // answer. It is gone when Run() returns, so the results are copied into the fixture's
        // members first.
        CCsvBarImport import(*m_pHist, m_pCore->m_errReporter, m_pCore->m_strMdbPath);
        std::string text = import.Run(files, m_view, m_view.cancel);
        m_nBad = import.BadLines();
        m_nUnknown = import.UnknownCodeLines();
        m_nTaken = import.TakenLines();
        m_firstSkipped = import.FirstSkippedLines();
        return text;
    }
    CRecordingView m_view;
    // These hold the figures of the latest Run() only; each call replaces them.
    int64_t m_nBad = 0, m_nUnknown = 0, m_nTaken = 0;
    std::vector<std::string> m_firstSkipped;
};

// One line of the table file with what should become of it. A row that names only a day expects
// the default bar 100, 110, 95, 105 with volume 12000, and a row with y = 0 expects no bar at all.
struct SLineCase {
    const char* what;
    std::string line;
    int y, m, d;   // the stored day; 0: the line is passed over
    double open = 100, high = 110, low = 95, close = 105;   // the stored bar
    int64_t volume = 12000;
};

// A row's position is its line number in the file, so inserting, moving or changing the fate of a
// row shifts the counts and names expected below. Each day should occur in one accepted row only,
// because a repeated day with other prices would raise the overwrite question. The split "1,500"
// row reads 1, 500, 1, 500 and then 1 as its first five figures, which fit the price order, so its
// refusal cannot come from comparing prices.
const SLineCase kLines[] = {
    {"two-digit year below 50", "24/01/05,1301,100,110,95,105,12000", 2024, 1, 5},
    {"two-digit year from 50", "75/01/06,1301,100,110,95,105,12000", 1975, 1, 6},
    {"four-digit year", "2024/01/09,1301,100,110,95,105,12000", 2024, 1, 9},
    {"quoted fields", "\"2024/01/10\",\"1301\",\"100\",\"110\",\"95\",\"105\",\"12000\"", 2024, 1, 10},
    {"three-digit year", "024/01/11,1301,100,110,95,105,12000", 0, 0, 0},
    {"month 13", "2024/13/01,1301,100,110,95,105,12000", 0, 0, 0},
    {"31 April", "2024/04/31,1301,100,110,95,105,12000", 0, 0, 0},
    {"negative price", "2024/01/12,1301,100,110,-95,105,12000", 0, 0, 0},
    {"negative volume", "2024/01/15,1301,100,110,95,105,-1", 0, 0, 0},
    {"header line", "日付,コード,始値,高値,安値,終値,出来高", 0, 0, 0},
    {"short line", "2024/01/16,1301,100,110,95,105", 0, 0, 0},
    {"a price that is text", "2024/01/17,1301,abc,110,95,105,12000", 0, 0, 0},
    {"an empty price", "2024/01/18,1301,100,,95,105,12000", 0, 0, 0},
    {"a price with text after it", "2024/01/19,1301,100,110,95,105yen,12000", 0, 0, 0},
    {"NaN", "2024/01/22,1301,NaN,110,95,105,12000", 0, 0, 0},
    {"beyond a double", "2024/01/23,1301,1e309,110,95,105,12000", 0, 0, 0},
    {"a volume that is text", "2024/01/24,1301,100,110,95,105,many", 0, 0, 0},
    {"a NUL inside a number", std::string("2024/01/25,1301,100,110,95,10") + '\0' + "5,12000", 0, 0, 0},
    {"a 400-digit close", "2024/01/26,1301,100,110,95," + std::string(400, '9') + ",12000", 0, 0, 0},
    {"year 1899", "1899/12/30,1301,100,110,95,105,12000", 0, 0, 0},
    {"year 2101", "2101/01/03,1301,100,110,95,105,12000", 0, 0, 0},
    {"year 2100", "2100/12/31,1301,100,110,95,105,12000", 2100, 12, 31},
    {"a trailing comma", "2024/01/29,1301,100,110,95,105,12000,", 2024, 1, 29},
    {"blanks around numbers", "2024/01/30,1301, 100 ,110,95,105 , 12000", 2024, 1, 30},
    // No quote has a high below its other prices or a low above them.
    {"high below low", "2024/02/01,1301,1000,900,1100,1000,12000", 0, 0, 0},
    {"high below open", "2024/02/02,1301,100,99,95,98,12000", 0, 0, 0},
    {"high below close", "2024/02/05,1301,100,104,95,105,12000", 0, 0, 0},
    {"low above open", "2024/02/06,1301,100,110,101,105,12000", 0, 0, 0},
    {"low above close", "2024/02/07,1301,100,110,95,94,12000", 0, 0, 0},
    // Unquoted thousands separators split every number in two.
    {"unquoted separators", "2024/02/09,1301,1,000,1,010,990,1,005,1,234,500", 0, 0, 0},
    {"unquoted separators, open = high", "2024/02/13,1301,1,500,1,500,1,400,1,450,12,000", 0, 0, 0},
    // The date field is read whole.
    {"text after the date", "2024/02/14 junk,1301,100,110,95,105,12000", 0, 0, 0},
    {"a letter after the day", "2024/2/15x,1301,100,110,95,105,12000", 0, 0, 0},
    {"a NUL after the date", std::string("2024/02/16") + '\0' + "x,1301,100,110,95,105,12000", 0, 0, 0},
    {"a sign in the month", "2024/+2/19,1301,100,110,95,105,12000", 0, 0, 0},
    // Figures after the volume (a traded value) are not the volume's.
    {"a traded value after the volume", "2024/03/04,1301,100,110,95,105,12000,1260000", 2024, 3, 4},
    {"two figures after the volume", "2024/03/05,1301,100,110,95,105,12000,1260000,3.5", 2024, 3, 5},
    {"text after the volume", "2024/03/06,1301,100,110,95,105,12000,abc", 0, 0, 0},
    {"separators in the volume alone", "2024/03/06,1301,100,110,95,105,12,000", 0, 0, 0},
    // A date as spreadsheets write it, with a time of day.
    {"a time of day", "2024/03/07 0:00,1301,100,110,95,105,12000", 2024, 3, 7},
    {"a time with seconds", "\"2024/03/08 15:00:00\",1301,100,110,95,105,12000", 2024, 3, 8},
    {"hour 24", "2024/03/09 24:00,1301,100,110,95,105,12000", 0, 0, 0},
    {"minutes of one digit", "2024/03/09 9:0,1301,100,110,95,105,12000", 0, 0, 0},
    {"an empty volume", "2024/03/11,1301,100,110,95,105,", 2024, 3, 11, 100, 110, 95, 105, 0},
    // A day without trades has only its close (the collection stores such bars too); the other
    // checks hold among the prices that are not 0.
    {"a no-trade day", "2024/03/12,1301,0,0,0,105,0", 2024, 3, 12, 0, 0, 0, 105, 0},
    {"a close above the high, open 0", "2024/03/13,1301,0,110,95,120,12000", 0, 0, 0},
    {"high below low, open 0", "2024/03/14,1301,0,90,95,0,12000", 0, 0, 0},
};

} // namespace

// All rows go through one import, which also shows that a refused line does not disturb the lines
// after it.
TEST_F(CsvBarImport, EachLineIsTakenOrPassedOverByItsOwnRule)
{
    std::string text = "\xEF\xBB\xBF";   // a UTF-8 byte-order mark before the first line
    for (const SLineCase& c : kLines)
        text += c.line + "\r\n";
    const std::string path = WriteFile("bars.csv", text);
    EXPECT_THAT(Run({path}), ::testing::StartsWith(std::string(CCsvBarImport::kDone) + "（取込13行、読み飛ばし34行: bars.csv:5,"));
    for (const SLineCase& c : kLines) {
        if (c.y) {
            const auto bar = Bar("1301", CDateTime(c.y, c.m, c.d, 0, 0, 0));
            ASSERT_TRUE(bar) << c.what;
            EXPECT_EQ(bar->open, c.open) << c.what;
            EXPECT_EQ(bar->high, c.high) << c.what;
            EXPECT_EQ(bar->low, c.low) << c.what;
            EXPECT_EQ(bar->close, c.close) << c.what;
            EXPECT_EQ(bar->volume, c.volume) << c.what;
        }
    }
    // For a refused row whose first ten characters still parse as a date, no bar may stand under
    // that day. "2024/03/09 24:00" is looked up as 2024/03/09, for example. A refused row must
    // therefore not share its day with an accepted one. Rows whose date does not parse have no day
    // to look up and are covered by the total below.
    for (const SLineCase& c : kLines) {
        CDateTime day;
        if (!c.y && zb::series::ParseDateField(c.line.substr(0, 10), day) == zb::series::DateFieldError::None) {
            EXPECT_FALSE(Bar("1301", day)) << c.what;
        }
    }
    // Catches a refused line stored under some other day, which the lookups by date would miss.
    EXPECT_EQ(BarCount("1301"), 13);
    EXPECT_EQ(m_nBad, 34);
    EXPECT_EQ(m_nTaken, 13);
    EXPECT_THAT(m_firstSkipped, ElementsAre("bars.csv:5", "bars.csv:6", "bars.csv:7", "bars.csv:8", "bars.csv:9",
                                            "bars.csv:10", "bars.csv:11", "bars.csv:12", "bars.csv:13", "bars.csv:14"));
    // One summary in the report list, no box.
    ASSERT_FALSE(m_pCore->m_errReporter.m_arrReport.empty());
    EXPECT_NE(m_pCore->m_errReporter.m_arrReport.back().find("読めない行を34行読み飛ばしました。\n読み飛ばした行: bars.csv:5, bars.csv:6"),
              std::string::npos);
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(CsvBarImport, UnknownCodesLargeVolumesAndWhatTheDialogShows)
{
    // 5000000000 is above 4294967296, the size of the 32-bit range. A volume narrowed to 32 bits
    // on its way to the file would come back as 705032704.
    const std::string a = WriteFile("a.csv", "2024/01/05,1301,100,110,95,105,5000000000\n"
                                             "2024/01/05,9999,1,1,1,1,1\n"
                                             "2024/01/08,9999,1,1,1,1,1\n");
    const std::string b = WriteFile("b.csv", "2024/01/08,1332,700.5,710,690,705.25,100\n");
    const std::string c = WriteFile("c.csv", "");
    // Lines with an unknown code count as passed over and are named like unreadable ones, but get
    // a sentence of their own. The empty third file adds nothing to either count and does not turn
    // the result into a failure.
    EXPECT_EQ(Run({a, b, c}), std::string(CCsvBarImport::kDone) +
                                  "（取込2行、読み飛ばし2行: a.csv:2, a.csv:3）\n銘柄表にないコードの行を2行読み飛ばしました。");
    EXPECT_EQ(Bar("1301", CDateTime(2024, 1, 5, 0, 0, 0))->volume, 5000000000LL);
    // 705.25 has an exact binary form, so comparing doubles for equality is sound here.
    EXPECT_EQ(Bar("1332", CDateTime(2024, 1, 8, 0, 0, 0))->close, 705.25);
    EXPECT_EQ(BarCount("9999"), 0);
    EXPECT_EQ(m_nUnknown, 2);
    EXPECT_THAT(m_view.files, ElementsAre("[1/3]a.csv", "[2/3]b.csv", "[3/3]c.csv"));
    // An unknown code leaves the last known stock shown.
    EXPECT_THAT(m_view.stocks, ElementsAre("1301 極洋", "1332 ニッスイ"));
    EXPECT_THAT(m_view.dates, ElementsAre("24/01/05", "24/01/08"));
    // Two bars were added but one text was shown: the same outcome twice running is not shown
    // again.
    EXPECT_THAT(m_view.outcomes, ElementsAre(CCsvBarImport::kAdded));
}

// Three runs' worth of files share one history: the first fills two days, the second changes them
// under one answer for all, the third is broken off at the question.
TEST_F(CsvBarImport, StoredDaysGoThroughTheOverwriteQuestionWhoseAnswerForAllHoldsAcrossFiles)
{
    const std::string first = WriteFile("first.csv", "2024/01/05,1301,100,110,95,105,100\n"
                                                     "2024/01/08,1301,100,110,95,105,100\n");
    ASSERT_EQ(Run({first}), std::string(CCsvBarImport::kDone) + "（取込2行）");

    int asked = 0;
    // Only the close of 2024/01/05 (106 against 105) should bring the question. The equal bar of
    // 2024/01/08 needs none, and its new close of 107 in the second file falls under the answer
    // already given.
    SetAddWarningAsk([&](CAddWarning& w) {
        ++asked;
        w.m_nChoice = ADDWARN_OVERWRITE_ALL;
    });
    const std::string a = WriteFile("a.csv", "2024/01/05,1301,100,110,95,106,100\n"
                                             "2024/01/08,1301,100,110,95,105,100\n");
    const std::string b = WriteFile("b.csv", "2024/01/08,1301,100,110,95,107,100\n");
    // Drops the outcome left by the first import, so that the list below holds this run alone.
    m_view.outcomes.clear();
    EXPECT_EQ(Run({a, b}), std::string(CCsvBarImport::kDone) + "（取込2行）");   // the equal day is not stored
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Bar("1301", CDateTime(2024, 1, 5, 0, 0, 0))->close, 106);
    EXPECT_EQ(Bar("1301", CDateTime(2024, 1, 8, 0, 0, 0))->close, 107);
    // The equal day is shown as skipped although no question was asked about it, and it separates
    // the two overwrites, so both of them appear.
    EXPECT_THAT(m_view.outcomes,
                ElementsAre(CCsvBarImport::kOverwritten, CCsvBarImport::kSkipped, CCsvBarImport::kOverwritten));

    // "中止" at the question keeps the bars taken before it, and says how many.
    SetAddWarningAsk([](CAddWarning& w) { w.m_nChoice = ADDWARN_ABORT; });
    const std::string c = WriteFile("c.csv", "2024/01/04,1301,1,1,1,1,1\n2024/01/08,1301,1,1,1,1,1\n"
                                             "2024/01/09,1301,1,1,1,1,1\n");
    // The new day 2024/01/04 is stored, 2024/01/08 brings the question and the abort, and neither
    // 2024/01/09 nor the second file is reached. That the question comes at all shows that the
    // earlier answer for all ended with its Run().
    EXPECT_EQ(Run({c, a}), std::string(CCsvBarImport::kAborted) + "（取込1行は残しました）");
    EXPECT_EQ(Bar("1301", CDateTime(2024, 1, 4, 0, 0, 0))->close, 1);
    EXPECT_EQ(Bar("1301", CDateTime(2024, 1, 8, 0, 0, 0))->close, 107);
    EXPECT_FALSE(Bar("1301", CDateTime(2024, 1, 9, 0, 0, 0)));
    EXPECT_EQ(m_view.files.back(), "[1/2]c.csv");
}

TEST_F(CsvBarImport, TheCountTakesOnlyTheLinesThatWereStored)
{
    ASSERT_EQ(Run({WriteFile("first.csv", "2024/01/05,1301,100,110,95,105,100\n2024/01/08,1301,100,110,95,105,100\n")}),
              std::string(CCsvBarImport::kDone) + "（取込2行）");
    // The user keeps one stored day, overwrites the other; an equal day is passed over too.
    std::vector<int> answers{ADDWARN_SKIP, ADDWARN_OVERWRITE};
    SetAddWarningAsk([&](CAddWarning& w) {
        w.m_nChoice = answers.front();
        answers.erase(answers.begin());
    });
    const std::string path = WriteFile("again.csv", "2024/01/05,1301,100,110,95,106,100\n"
                                                    "2024/01/08,1301,100,110,95,107,100\n"
                                                    "2024/01/08,1301,100,110,95,107,100\n"
                                                    "2024/01/09,1301,100,110,95,105,100\n");
    // The four lines end as kept, overwritten, equal to the bar just written, and added. Only the
    // second and fourth count as taken, and the other two are not reported as passed over, since
    // they were readable.
    EXPECT_EQ(Run({path}), std::string(CCsvBarImport::kDone) + "（取込2行）");
    EXPECT_EQ(m_nTaken, 2);
    EXPECT_EQ(Bar("1301", CDateTime(2024, 1, 5, 0, 0, 0))->close, 105);
    EXPECT_EQ(Bar("1301", CDateTime(2024, 1, 8, 0, 0, 0))->close, 107);
    EXPECT_EQ(BarCount("1301"), 3);
}

TEST_F(CsvBarImport, ATextPriceNeverOverwritesAStoredBar)
{
    // With overwriting allowed for everything, a refused line that got as far as the question
    // would change the bar. The unchanged bar therefore shows that the refusal comes before it.
    SetAddWarningAsk([](CAddWarning& w) { w.m_nChoice = ADDWARN_OVERWRITE_ALL; });
    // The third line has good prices and only its volume is text. Were prices written before the
    // volume is checked, the open would come back as 101.
    const std::string path = WriteFile("bars.csv", "2024/01/05,1301,100,110,95,105,1000\n"
                                                   "2024/01/05,1301,abc,abc,abc,abc,abc\n"
                                                   "2024/01/05,1301,101,111,96,106,many\n");
    EXPECT_EQ(Run({path}), std::string(CCsvBarImport::kDone) + "（取込1行、読み飛ばし2行: bars.csv:2, bars.csv:3）\n読めない行を2行読み飛ばしました。");
    const auto bar = Bar("1301", CDateTime(2024, 1, 5, 0, 0, 0));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->open, 100);
    EXPECT_EQ(bar->close, 105);
    EXPECT_EQ(bar->volume, 1000);
}

// Inside quotes a comma belongs to the number, so "1,234,500" is read as 1234500. The same figures
// without quotes are refused in the table of lines above.
TEST_F(CsvBarImport, QuotedFieldsKeepTheirThousandsSeparators)
{
    // As Japanese brokers write their histories: every field quoted, numbers with separators.
    const std::string path = WriteFile("broker.csv", "\"2024/01/05\",\"1301\",\"1,000\",\"1,010\",\"990\",\"1,005.5\","
                                                     "\"1,234,500\"\n");
    EXPECT_EQ(Run({path}), std::string(CCsvBarImport::kDone) + "（取込1行）");
    const auto bar = Bar("1301", CDateTime(2024, 1, 5, 0, 0, 0));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->open, 1000);
    EXPECT_EQ(bar->high, 1010);
    EXPECT_EQ(bar->low, 990);
    EXPECT_EQ(bar->close, 1005.5);
    EXPECT_EQ(bar->volume, 1234500);
}

TEST_F(CsvBarImport, AnImportThatTakesNothingEndsWithAFailureText)
{
    const std::string path = WriteFile("bad.csv", "日付,コード,始値,高値,安値,終値,出来高\n"
                                                  "2024/01/05,1301,abc,110,95,105,1000\n"
                                                  "2024/01/05,9999,100,110,95,105,1000\n");
    // The three lines passed over are split by cause: the header and the text price are
    // unreadable, the third has an unknown code. The two sentences must add up to the first count.
    EXPECT_EQ(Run({path}), std::string(CCsvBarImport::kNothingTaken) +
                               "（取込0行、読み飛ばし3行: bad.csv:1, bad.csv:2, bad.csv:3）\n"
                               "読めない行を2行読み飛ばしました。\n"
                               "銘柄表にないコードの行を1行読み飛ばしました。");
    EXPECT_EQ(BarCount("1301"), 0);
    // An empty file on its own counts as nothing taken, though beside files with good lines it
    // does no harm. With no line passed over, the text has neither names nor reasons.
    EXPECT_EQ(Run({WriteFile("empty.csv", "")}), std::string(CCsvBarImport::kNothingTaken) + "（取込0行）");
}

// Into a folder whose code table lacks the file's codes: the final text says why nothing was
// taken, with the same count as the report log.
TEST_F(CsvBarImport, TheFinalTextNamesWhyLinesWereSkipped)
{
    std::string text;
    // Days 8 and 9 are written with one digit. All five lines are still expected under the unknown
    // code and none as unreadable.
    for (int day = 8; day <= 12; ++day)
        text += "2024/01/" + std::to_string(day) + ",7203,100,110,95,105,1000\n";
    const std::string path = WriteFile("toyota.csv", text);
    const std::string reason = "銘柄表にないコードの行を5行読み飛ばしました。";
    EXPECT_EQ(Run({path}), std::string(CCsvBarImport::kNothingTaken) +
                               "（取込0行、読み飛ばし5行: toyota.csv:1, toyota.csv:2, toyota.csv:3, toyota.csv:4, "
                               "toyota.csv:5）\n" + reason);
    ASSERT_FALSE(m_pCore->m_errReporter.m_arrReport.empty());
    // The report entry goes on after the reason, hence the line break in the search, while the
    // final text ends with it.
    EXPECT_THAT(m_pCore->m_errReporter.m_arrReport.back(), ::testing::HasSubstr(reason + "\n"));
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(CsvBarImport, ALineLongerThanTheBoundIsRefusedAndTheNextOneRead)
{
    // The bound is reached by the digits alone, so with the fields before them the line is
    // certainly longer than kMaxLine.
    const std::string longLine = "2024/01/05,1301,100,110,95,105," + std::string(CCsvBarImport::kMaxLine, '1');
    const std::string path = WriteFile("long.csv", longLine + "\n2024/01/08,1301,100,110,95,105,1000\n");
    // One line passed over, not two: the rest of the long line must be dropped up to its break and
    // not read as a line of its own. The line after it is stored as usual.
    EXPECT_EQ(Run({path}), std::string(CCsvBarImport::kDone) + "（取込1行、読み飛ばし1行: long.csv:1）\n読めない行を1行読み飛ばしました。");
    EXPECT_FALSE(Bar("1301", CDateTime(2024, 1, 5, 0, 0, 0)));
    EXPECT_TRUE(Bar("1301", CDateTime(2024, 1, 8, 0, 0, 0)));
}

// A file read in pieces: lines of every length meet the pieces' ends, with their line breaks
// (a CR before the LF too) and a long line among them; the last line has no break.
TEST_F(CsvBarImport, LinesOfAFileReadInPiecesAreEachReadWhole)
{
    std::string text;
    CDateTime day(1990, 1, 1, 0, 0, 0);
    const int days = 6000;
    // Each line has its own day, and its volume is its index plus one, so a line that is cut,
    // joined or read twice shows up as a wrong or missing bar. The close runs from 100 to 106 and
    // stays between the low of 95 and the high of 110.
    for (int i = 0; i < days; ++i, day += 1.0) {
        // A traded value of 4 to 43 digits after the volume makes each line a little longer.
        text += day.Format("%Y/%m/%d") + ",1301,100,110,95," + std::to_string(100 + i % 7) + "," +
                std::to_string(i + 1) + "," + std::string(size_t(4 + i % 40), '7');
        // Makes the middle line, index 3000, longer than the bound. It is the only one that may be
        // refused.
        if (i == days / 2)
            text += std::string(CCsvBarImport::kMaxLine, '9');
        // Every third line ends in CR LF and the others in LF. The last gets no break, so the end
        // of the file has to close it.
        if (i + 1 < days)
            text += i % 3 ? "\n" : "\r\n";
    }
    // Guards the premise of the test: should kMaxLine grow, the text could become too small to be
    // read in several pieces, and the test would pass without trying anything.
    ASSERT_GT(text.size(), 3 * CCsvBarImport::kMaxLine);
    const std::string path = WriteFile("pieces.csv", text);
    EXPECT_EQ(Run({path}), std::string(CCsvBarImport::kDone) + "（取込" + std::to_string(days - 1) +
                               "行、読み飛ばし1行: pieces.csv:" + std::to_string(days / 2 + 1) +
                               "）\n読めない行を1行読み飛ばしました。");
    EXPECT_EQ(BarCount("1301"), days - 1);
    day = CDateTime(1990, 1, 1, 0, 0, 0);
    for (int i = 0; i < days; ++i, day += 1.0) {
        const auto bar = Bar("1301", day);
        ASSERT_EQ(bool(bar), i != days / 2) << i;
        if (bar) {
            EXPECT_EQ(bar->close, 100 + i % 7) << i;
            EXPECT_EQ(bar->volume, i + 1) << i;
        }
    }
}

TEST_F(CsvBarImport, CancelStopsBeforeTheNextLineAndKeepsWhatWasTaken)
{
    const std::string path = WriteFile("bars.csv", "2024/01/05,1301,1,1,1,1,1\n"
                                                   "2024/01/08,1301,1,1,1,1,1\n"
                                                   "2024/01/09,1301,1,1,1,1,1\n");
    // Fills two days first, and by that also puts two dates into the view's list.
    ASSERT_EQ(Run({WriteFile("first.csv", "2024/01/04,1301,5,5,5,5,5\n2024/01/05,1301,5,5,5,5,5\n")}),
              std::string(CCsvBarImport::kDone) + "（取込2行）");
    SetAddWarningAsk([](CAddWarning& w) { w.m_nChoice = ADDWARN_OVERWRITE_ALL; });
    // The first import has shown two dates, so the third is the first line of the next one. The
    // flag goes up while that line is in hand; the line is still finished, which is why one bar
    // counts as taken.
    m_view.cancelAtDate = 3;
    EXPECT_EQ(Run({path}), std::string(CCsvBarImport::kCancelled) + "（取込1行は残しました）");
    // The day overwritten before the cancel stays; the lines after it were not read.
    EXPECT_EQ(Bar("1301", CDateTime(2024, 1, 5, 0, 0, 0))->close, 1);
    EXPECT_EQ(Bar("1301", CDateTime(2024, 1, 4, 0, 0, 0))->close, 5);
    EXPECT_FALSE(Bar("1301", CDateTime(2024, 1, 8, 0, 0, 0)));
}

TEST_F(CsvBarImport, AFileThatCannotBeOpenedEndsTheImportWithABox)
{
    // The good file comes first on purpose. Cancel and abort keep the bars taken so far, but a
    // failure must leave none, not even those of a file that was read without trouble.
    const std::string good = WriteFile("good.csv", "2024/01/05,1301,1,1,1,1,1\n");
    EXPECT_EQ(Run({good, m_dir.File("missing.csv")}),
              std::string(CCsvBarImport::kFailed) + CCsvBarImport::kUnchanged);
    EXPECT_THAT(m_ui.Messages(), ElementsAre("File Open Error:" + m_dir.File("missing.csv")));
    EXPECT_EQ(BarCount("1301"), 0);
}

// A one-stock import whose commit fails below SQLite, the disk still showing free blocks: at the
// log's own flush (a full disk, a quota, a failing disk), or at the folder's flush after the
// file's connection made its log. One box names the failure as it was, and nothing is kept.
TEST_F(CsvBarImport, ACommitThatFailsAtAFlushIsToldAsItsFailure)
{
    // A full disk and an exceeded quota have to end in the same text in the box, an I/O error in
    // another. Each case expects an empty history at its start, which holds because the case
    // before it kept nothing.
    const struct {
        const char* what;
        int nError;
        bool bFolder;          // the folder's flush, else the log's
        const char* text;      // in the box
    } cases[] = {
        {"full disk at the log's flush", ENOSPC, false, "3026"},
        {"quota at the log's flush", EDQUOT, false, "3026"},
        {"failing disk at the log's flush", EIO, false, "disk I/O error"},
        {"failing disk at the folder's flush", EIO, true, "disk I/O error"},
        {"full disk at the folder's flush", ENOSPC, true, "3026"},
    };
    const std::string path = WriteFile("1301.csv", "2024/01/05,1301,100,110,95,105,12000\n");
    // The chooser compares paths as strings. The canonical form has no symbolic links or dot
    // parts, so that the folder is spelled as one fixed path for the comparison.
    const std::string folder = std::filesystem::canonical(m_pCore->m_strHistDir).string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case expects exactly one box, so those of the case before must go.
        m_ui.Clear();
        if (c.bFolder)
            zbtest::CFlushFaults::SetChooser(
                [&](const std::string& flushed, bool) { return flushed == folder ? c.nError : 0; });
        else
            zbtest::CFlushFaults::FailNextCommitFlush("01.mdb-wal", c.nError);
        const std::string text = Run({path});
        // Removed before any check: the chooser refers to this loop's locals, and neither the
        // reads below nor the next case may meet the fault.
        zbtest::CFlushFaults::SetChooser(nullptr);
        EXPECT_EQ(text, std::string(CCsvBarImport::kFailed) + CCsvBarImport::kUnchanged);
        ASSERT_EQ(m_ui.Messages().size(), 1u);
        EXPECT_THAT(m_ui.Messages()[0], HasSubstr(c.text));
        EXPECT_EQ(BarCount("1301"), 0);
    }
}

// A one-stock import whose commit fails at its log's flush while another connection reads the
// history file (a chart of this program, or another program) and the log holds a commit, so that
// the log cannot be emptied: told as unchanged, it stays out of the file after a kill, and the
// commit before it stays in.
TEST_F(CsvBarImport, ACommitWhoseLogFlushFailedWhileTheFileIsReadStaysOutAfterAKill)
{
    using zbtest::EReader;
    const struct {
        const char* what;
        EReader reader;
        int nError;
    } cases[] = {
        {"a reader in the program, failing disk", EReader::Here, EIO},
        {"a reader in the program, full disk", EReader::Here, ENOSPC},
        {"a reader in another program, failing disk", EReader::Elsewhere, EIO},
    };
    const std::string csv = WriteFile("1301.csv", "2024/01/05,1301,100,110,95,105,12000\n");
    int mode = HIST_ADD_ASK;
    ASSERT_EQ(m_pHist->AddNew(&mode, "極洋", "1301", CDateTime(2024, 1, 4, 0, 0, 0), 5, 5, 5, 5, 5), HIST_ADD_ADDED);
    // A SQLite connection must not be carried across fork(), so the history is closed before the
    // loop starts its children.
    ASSERT_TRUE(m_pHist->CloseDB());
    const std::string path = m_pHist->GetHistDBPath("1301");
    int volume = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The commit in the log: the stored day's volume, corrected.
        const std::string correct = "UPDATE data SET sell = " + std::to_string(++volume);
        zbtest::CReaderAtFailure reader(c.reader, path, correct, "SELECT code FROM data");
        ASSERT_TRUE(reader.Start());
        // Empties the stdio buffers, so the child does not inherit unwritten output that would
        // then be printed twice.
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            reader.Hold();
            zbtest::CFlushFaults::FailNextCommitFlush("01.mdb-wal", c.nError);
            const std::string text = Run({csv});
            // _exit() runs no destructors and no exit handlers, so the child's connection is never
            // closed in order. A failed check in the child would not reach the parent's test
            // result, so the exit code carries the answer: 0 if the import was told as failed and
            // unchanged, else 1.
            _exit(text == std::string(CCsvBarImport::kFailed) + CCsvBarImport::kUnchanged ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The reader stops only after the child has ended. Stopped earlier, it would no longer
        // hold the log when the commit fails, and the case would test something else.
        reader.Stop();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "not told as unchanged";
        // A new history object plays the program started again after the kill. It is opened and
        // closed before the bars are looked at.
        CHistDB restarted;
        ASSERT_TRUE(restarted.MakeHistDBJ());
        ASSERT_TRUE(restarted.CloseDB());
        // A count of 1 is the day stored at the start: the child's bar for 2024/01/05 stayed out.
        // It also leaves that day free, so the next case again imports a new bar.
        EXPECT_EQ(BarCount("1301"), 1);
        ASSERT_TRUE(Bar("1301", CDateTime(2024, 1, 4, 0, 0, 0)));
        // The corrected volume was in the log when the commit failed. Reading it back shows that
        // keeping the failed commit out did not cost the one before it.
        EXPECT_EQ(Bar("1301", CDateTime(2024, 1, 4, 0, 0, 0))->volume, volume);
    }
}
