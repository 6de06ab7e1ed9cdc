// Reading a series from a daily-bar CSV file, and the two line parsers.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/ScriptedUserServices.h"
#include "platform/Text.h"
#include "series/SeriesFixtures.h"
#include "support/TempDir.h"

using namespace zb::series::test;

namespace {

// An empty reason also marks the line as one that must read; date is looked at only then.
struct LineCase {
    const char* line;
    const char* reason;  // "" when the line reads
    const char* date;    // the date read, when it reads
};

void WriteFile(const std::string& path, const std::string& utf8) {
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a test reads it. Binary mode keeps "\r\n" and "\n" as the test wrote them.
    std::ofstream(path, std::ios::binary) << zb::Utf8ToCp932(utf8);
}

std::string Dates(const CHistQuotes2& s) {
    // Each bar adds month, day and a space, so two bars give "01/06 01/07 " with the space at the
    // end, and an empty series gives "".
    std::string out;
    for (const CQuoteRec& q : s.m_dqQuote) out += q.date.Format("%m/%d ");
    return out;
}

}  // namespace

TEST(CsvLine, EveryReasonText) {
    // Two-digit years turn at 50: 49 is read as 2049 and 50 as 1950, while three digits are
    // refused. Day 32 fails the day's own range, but 02/30 passes it and fails as a whole date,
    // with the general text. A price has to be followed by a comma: "2020/1/5,100" fails at the
    // open although 100 is there, and a line ending after 105 fails at the close. The volume may
    // end the line, and a seventh field is ignored.
    const LineCase cases[] = {
        {"2020/1/5,100,110,95,105,12000", "", "2020/01/05"},
        {"20/01/05,100,110,95,105,12000", "", "2020/01/05"},
        {"\"2020/1/5\",\"100\",\"110\",\"95\",\"105\",\"12000\"", "", "2020/01/05"},
        {"2020/1/5,100,110,95,105,12000,seventh field", "", "2020/01/05"},
        {"49/1/5,100,110,95,105,12000", "", "2049/01/05"},
        {"50/1/5,100,110,95,105,12000", "", "1950/01/05"},
        {"2020/1/5,0,0,0,0,0", "", "2020/01/05"},
        {"", "区切りのカンマ(,)が見つかりません。", ""},
        {"2020/1/5 100 110", "区切りのカンマ(,)が見つかりません。", ""},
        {"日付,始値,高値,安値,終値,出来高", "日付区切りの\"/\"が見つかりません。", ""},
        {"202/1/5,100,110,95,105,1", "日付(西暦)の読取に失敗", ""},
        {"2020/13/01,100,110,95,105,1", "日付(月)の読取に失敗", ""},
        {"2020/1,100,110,95,105,1", "日付(月)の読取に失敗", ""},
        {"2020/01/00,100,110,95,105,1", "日付(日)の読取に失敗", ""},
        {"2020/01/32,100,110,95,105,1", "日付(日)の読取に失敗", ""},
        {"2020/02/30,100,110,95,105,1", "日付の読取に失敗", ""},
        {"2020/1/5,-1,110,95,105,1", "始値の読取に失敗", ""},
        {"2020/1/5,100", "始値の読取に失敗", ""},
        {"2020/1/5,100,-110,95,105,1", "高値の読取に失敗", ""},
        {"2020/1/5,100,110,-95,105,1", "安値の読取に失敗", ""},
        {"2020/1/5,100,110,95,105", "終値の読取に失敗", ""},
        {"2020/1/5,100,110,95,105,-1", "出来高の読取に失敗", ""},
    };
    for (const LineCase& c : cases) {
        // A new series and record for each line, so values from an earlier line cannot make a
        // later one pass.
        CHistQuotes2 series;
        CQuoteRec rec;
        std::string line = c.line, reason;
        const bool ok = series.StrToQuote(rec, line, reason);
        // *c.reason is the terminating zero for "", so the negation is true just for the lines
        // that must read.
        EXPECT_EQ(ok, !*c.reason) << c.line;
        EXPECT_EQ(reason, c.reason) << c.line;
        if (ok) {
            EXPECT_EQ(rec.date.Format("%Y/%m/%d %H:%M:%S"), std::string(c.date) + " 00:00:00");
        }
    }
    CHistQuotes2 series;
    CQuoteRec rec;
    // Spaces around a price are accepted, and 5000000000 is above 4294967295, so the volume needs
    // more than 32 bits.
    std::string line = "2020/1/5, 100.5 ,110,95,105.25,5000000000", reason;
    ASSERT_TRUE(series.StrToQuote(rec, line, reason));
    EXPECT_EQ(rec.open, 100.5);
    EXPECT_EQ(rec.high, 110);
    EXPECT_EQ(rec.low, 95);
    EXPECT_EQ(rec.close, 105.25);
    EXPECT_EQ(rec.volume, 5000000000LL);
    // These six columns hold neither a value nor a code, so both fields stay as a new record has
    // them.
    EXPECT_EQ(rec.value, 0);
    EXPECT_TRUE(rec.code.empty());
}

TEST(CsvLine, SplitLineWithCode) {
    CQuoteRec rec;
    // SplitLine expects the code as a second column, before the prices; StrToQuote above reads
    // lines without it. The volume is above 2147483647, the limit of a signed 32-bit integer.
    std::string line = "\"2020/1/5\",\"7203\",100,110,95,105,3000000000";
    ASSERT_TRUE(rec.SplitLine(line));
    EXPECT_EQ(rec.code, "7203");
    EXPECT_EQ(rec.date.Format("%Y/%m/%d"), "2020/01/05");
    EXPECT_EQ(rec.open, 100);
    EXPECT_EQ(rec.high, 110);
    EXPECT_EQ(rec.low, 95);
    EXPECT_EQ(rec.close, 105);
    EXPECT_EQ(rec.volume, 3000000000LL);
    // The line with unquoted separators would pass a check of prices alone: it reads as open 1,
    // high 500, low 1, close 500 and volume 1, which is a possible bar. What has to refuse it are
    // the further figures behind the volume.
    for (const char* bad : {"2020/1/5,7203,100,110,95,105",   // a field short
                            "2020/2/30,7203,100,110,95,105,1", "2020/1/5,7203,100,110,-95,105,1",
                            "2020/1/5,7203,100,110,95,105,-1", "code,2020/1/5,1,2,3,4,5",
                            "2020/1/5,7203,100,90,95,105,1",    // high below low
                            "2020/1/5,7203,100,110,101,105,1",  // low above open
                            "2020/1/5,7203,1,500,1,500,1,400,1,450,12,000",  // unquoted separators
                            "2020/1/5x,7203,100,110,95,105,1", "2020/1/5 9:00x,7203,100,110,95,105,1",
                            "2020/-1/5,7203,100,110,95,105,1", "2020//5,7203,100,110,95,105,1"}) {
        std::string text = bad;
        EXPECT_FALSE(rec.SplitLine(text)) << bad;
    }
    // A bar that did not move, empty fields or figures after the volume, a time of day and a
    // day without trades still read.
    for (const char* good : {"2020/1/5,7203,100,100,100,100,0", "2020/1/5,7203,0,0,0,0,0", "2020/1/5,7203,100,110,95,105,1,,",
                             "2020/1/5 9:00,7203,100,110,95,105,1", "2020/1/5,7203,0,0,0,105,1000,105000",
                             "\"2020/1/5\",\"7203\",\"1,500\",\"1,500\",\"1,400\",\"1,450\",\"12,000\""}) {
        // One more figure behind the volume is accepted, and so are empty fields. With prices 0,
        // 0, 0, 105 the zeros are left out of the high and low check. Inside quotes a comma
        // separates thousands, so "1,500" is one price.
        std::string text = good;
        EXPECT_TRUE(rec.SplitLine(text)) << good;
    }
}

TEST(CsvFile, ReadsOldestFirstWithLimitAndPeriod) {
    // This object is not handed to ReadFile; it has to exist while ReadFile runs so that
    // Messages() can show what the user would have been told.
    CScriptedUserServices ui;
    zbtest::CTempDir dir;
    const std::string path = dir.Path() + "bars.csv";
    WriteFile(path, "日付,始値,高値,安値,終値,出来高\r\n"
                    "2020/01/06,10,12,9,11,100\r\n"
                    "2020/01/07,11,13,10,12,200\r\n"
                    "2020/01/08,12,14,11,13,300\r\n"
                    "2020/01/13,13,15,12,14,400\r\n"
                    "2020/01/14,14,16,13,15,500\r\n"
                    "\r\n");
    CHistQuotes2 series;
    // The second argument limits the number of bars and the third is the period; 0, 0 reads the
    // daily bars without a limit.
    EXPECT_EQ(series.ReadFile(path, 0, 0), 5);  // header and blank line skipped
    EXPECT_EQ(Dates(series), "01/06 01/07 01/08 01/13 01/14 ");
    EXPECT_EQ(series.m_dqQuote[4].volume, 500);
    // A limit keeps the newest bars, still oldest first. Each read replaces what the series held,
    // so the result is 2 bars and not 7.
    EXPECT_EQ(series.ReadFile(path, 2, 0), 2);
    EXPECT_EQ(Dates(series), "01/13 01/14 ");
    // Period 1 merges days into weeks. 6 January 2020 is a Monday, so the first three days make
    // one bar dated by its last day, 01/08, with volume 100 + 200 + 300 = 600, and the 13th and
    // 14th make the other.
    EXPECT_EQ(series.ReadFile(path, 0, 1), 2);
    EXPECT_EQ(Dates(series), "01/08 01/14 ");
    EXPECT_EQ(series.m_dqQuote[0].volume, 600);
    // The limit counts weeks, not days: one bar holds both days of the newest week, 400 + 500 =
    // 900. Stopping after one daily line would give 500.
    EXPECT_EQ(series.ReadFile(path, 1, 1), 1);  // the newest week, complete
    EXPECT_EQ(series.m_dqQuote[0].volume, 900);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST(CsvFile, StopsAtABadLineOrOrder) {
    CScriptedUserServices ui;
    zbtest::CTempDir dir;
    const std::string path = dir.Path() + "bad.csv";
    // The file is walked from its end, so the bad third line keeps the two newer days below it and
    // cuts off the two older ones above.
    WriteFile(path, "2020/01/06,10,12,9,11,100\n"
                    "2020/01/07,11,13,10,12,200\n"
                    "\"2020/01/32\",11,13,10,12,200\n"
                    "2020/01/08,12,14,11,13,300\n"
                    "2020/01/09,12,14,11,13,300\n");
    CHistQuotes2 series;
    EXPECT_EQ(series.ReadFile(path, 0, 0), 2);
    EXPECT_EQ(Dates(series), "01/08 01/09 ");
    ASSERT_EQ(ui.Messages().size(), 1u);
    // The line number counts from the top of the file although the walk starts at the bottom, and
    // the line is shown without its quotes.
    EXPECT_EQ(ui.Messages()[0], "[line: 3] 2020/01/32,11,13,10,12,200\n日付(日)の読取に失敗");

    // Messages pile up in ui, so they are cleared for the next count to start at 0.
    ui.Clear();
    const std::string reversed = dir.Path() + "reversed.csv";
    // From the end, 01/08 is taken first; the line above it is later instead of earlier, which
    // stops the walk with one bar.
    WriteFile(reversed, "2020/01/09,12,14,11,13,300\n2020/01/08,12,14,11,13,300\n");
    EXPECT_EQ(series.ReadFile(reversed, 0, 0), 1);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_NE(ui.Messages()[0].find("日付が昇順ではありません。"), std::string::npos);

    ui.Clear();
    // The series still holds the bar of the last read here, so the empty check shows that a file
    // that cannot be opened clears it as well.
    EXPECT_EQ(series.ReadFile(dir.Path() + "missing.csv", 0, 0), 0);
    EXPECT_TRUE(series.m_dqQuote.empty());
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"File Open Error."});

    const std::string empty = dir.Path() + "empty.csv";
    WriteFile(empty, "");
    EXPECT_EQ(series.ReadFile(empty, 0, 0), 0);
    EXPECT_TRUE(series.m_dqQuote.empty());
}

// A line that reads but holds no bar is skipped and counted; the skipped lines are told in one
// message naming the first of them and the columns' order. A price of 0 or an empty one is a
// price the file does not have: it takes no part, as in the import.
TEST(CsvFile, SkipsAndTellsLinesThatHoldNoBar) {
    const struct {
        const char* name;
        const char* text;
        const char* dates;     // of the bars read
        const char* skipped;   // "" when no message
    } cases[] = {
        {"good", "2020/01/06,10,12,9,11,100\n2020/01/07,11,13,10,12,200\n", "01/06 01/07 ", ""},
        {"import's columns", "2020/01/06,7203,10,12,9,11,100\n2020/01/07,7203,11,13,10,12,200\n"
                             "2020/01/08,7203,12,14,11,13,300\n",
         "", "を3行読み飛ばしました（最初は1行目）"},
        {"high below low", "2020/01/06,10,12,9,11,100\n2020/01/07,11,9,10,10,200\n", "01/06 ",
         "を1行読み飛ばしました（最初は2行目）"},
        {"open above high", "2020/01/06,13,12,9,11,100\n2020/01/07,11,13,10,12,200\n", "01/07 ",
         "を1行読み飛ばしました（最初は1行目）"},
        {"open below low", "2020/01/06,10,12,9,11,100\n2020/01/07,8,13,10,12,200\n", "01/06 ",
         "を1行読み飛ばしました（最初は2行目）"},
        {"close outside", "2020/01/06,10,12,9,13,100\n2020/01/07,11,13,10,9,200\n2020/01/08,12,14,11,13,300\n",
         "01/08 ", "を2行読み飛ばしました（最初は1行目）"},
        {"mixed, header first", "日付,始値,高値,安値,終値,出来高\n2020/01/06,10,12,9,11,100\n2020/01/07,11,9,13,12,200\n"
                                "2020/01/08,12,14,11,13,300\n2020/01/09,15,14,11,13,300\n2020/01/10,12,14,11,13,300\n",
         "01/06 01/08 01/10 ", "を2行読み飛ばしました（最初は3行目）"},
        {"zero and blank prices", "2020/01/06,0,0,0,11,100\n2020/01/07,,,,12,200\n2020/01/08,0,0,0,0,0\n"
                                  "2020/01/09,12,0,11,13,300\n2020/01/10,12,14,0,13,\n",
         "01/06 01/07 01/08 01/09 01/10 ", ""},
        {"zero price still checked", "2020/01/06,0,12,13,11,100\n", "", "を1行読み飛ばしました（最初は1行目）"},
    };
    zbtest::CTempDir dir;
    for (const auto& c : cases) {
        // Created anew in each round, so its messages belong to this case alone.
        CScriptedUserServices ui;
        const std::string path = dir.Path() + "bars.csv";
        WriteFile(path, c.text);
        CHistQuotes2 series;
        const int bars = series.ReadFile(path, 0, 0);
        // The returned count must agree with the series, also when lines were skipped between
        // bars.
        EXPECT_EQ(bars, int(series.m_dqQuote.size())) << c.name;
        EXPECT_EQ(Dates(series), c.dates) << c.name;
        if (!*c.skipped) {
            EXPECT_TRUE(ui.Messages().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(ui.Messages().size(), 1u) << c.name;
        const std::string told = ui.Messages()[0];
        EXPECT_NE(told.find(c.skipped), std::string::npos) << c.name << ": " << told;
        EXPECT_NE(told.find("日付,始値,高値,安値,終値,出来高 の順に読みます"), std::string::npos) << c.name;
        // The sentence that no line could be read as a daily bar must appear exactly when no bar
        // was read, so the two conditions are compared with each other.
        EXPECT_EQ(told.find("日足として読める行がありません") != std::string::npos, !*c.dates) << c.name;
    }
}

// An unreadable line stops the walk; the lines skipped after it in the file are told in the same
// message.
TEST(CsvFile, TellsAnUnreadableLineAndSkippedLinesInOneMessage) {
    CScriptedUserServices ui;
    zbtest::CTempDir dir;
    const std::string path = dir.Path() + "both.csv";
    WriteFile(path, "2020/01/06,10,12,9,11,100\n2020/01/32,11,13,10,12,200\n2020/01/08,12,10,11,13,300\n"
                    "2020/01/09,12,14,11,13,300\n");
    CHistQuotes2 series;
    EXPECT_EQ(series.ReadFile(path, 0, 0), 1);
    EXPECT_EQ(Dates(series), "01/09 ");
    ASSERT_EQ(ui.Messages().size(), 1u);
    const std::string told = ui.Messages()[0];
    // Position 0 means the message opens with the unreadable line; the skipped lines may follow
    // only after it.
    EXPECT_EQ(told.find("[line: 2] 2020/01/32,11,13,10,12,200\n日付(日)の読取に失敗\n"), 0u) << told;
    EXPECT_NE(told.find("を1行読み飛ばしました（最初は3行目）"), std::string::npos) << told;
}

// A file that starts with a UTF-8 BOM, or is UTF-8 with Japanese in it, is read as UTF-8; a
// CP932 file whose half-width katakana happen to form UTF-8 is still CP932. A file without one
// data line is told, naming it.
TEST(CsvFile, ReadsEitherCodeAndTellsAFileWithoutData) {
    const std::string header = CHistQuotes2::kFileColumns, bar = "2020/01/06,10,12,9,11,100\r\n";
    const std::string bom = "\xEF\xBB\xBF";
    // "ﾃｽ" is the bytes C3 BD in CP932, which are also the UTF-8 form of one accented letter, so
    // being valid UTF-8 is not enough to choose UTF-8. The lone "日付" has no comma and is reported,
    // while the full header is passed over in silence; its text in the message shows which code
    // was used. In the case with a BOM and no header, the character at index 9 turns 01/06 into
    // 01/07, and both bars are read only if the BOM is taken off the first date.
    const struct {
        const char* name;
        std::string bytes;
        int bars;
        const char* told;  // the start of the message, "" when none
    } cases[] = {
        {"CP932 with header", zb::Utf8ToCp932(header + "\r\n" + bar), 1, ""},
        {"UTF-8 with BOM and header", bom + header + "\r\n" + bar, 1, ""},
        {"UTF-8 with BOM, no header", bom + bar + bar.substr(0, 9) + "7" + bar.substr(10), 2, ""},
        {"UTF-8 without BOM", header + "\n" + bar, 1, ""},
        {"ASCII alone", bar, 1, ""},
        {"UTF-8 with Japanese, no BOM", "日付\n" + bar, 1, "[line: 1] 日付\n区切りのカンマ"},
        {"CP932 with Japanese", zb::Utf8ToCp932("日付\n") + bar, 1, "[line: 1] 日付\n区切りのカンマ"},
        {"CP932 half-width katakana", zb::Utf8ToCp932("ﾃｽ\n") + bar, 1, "[line: 1] ﾃｽ\n区切りのカンマ"},
        {"empty", "", 0, "@ にはデータがありません。"},
        {"BOM only", bom, 0, "@ にはデータがありません。"},
        {"blank lines", "\r\n \r\n", 0, "@ にはデータがありません。"},
        {"header only", bom + header + "\r\n", 0, "@ にはデータがありません。"},
    };
    zbtest::CTempDir dir;
    const std::string path = dir.Path() + "bars.csv";
    for (const auto& c : cases) {
        CScriptedUserServices ui;
        // The bytes are written as they stand, since WriteFile would convert them to CP932.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        CHistQuotes2 series;
        EXPECT_EQ(series.ReadFile(path, 0, 0), c.bars) << c.name;
        // back() on an empty container is undefined, so the close is checked only when a bar is
        // expected.
        if (c.bars > 0) {
            EXPECT_EQ(series.m_dqQuote.back().close, 11) << c.name;
        }
        if (!*c.told) {
            // Messages()[0] is evaluated only when the check fails, and then there is a message to
            // show.
            EXPECT_TRUE(ui.Messages().empty()) << c.name << ": " << ui.Messages()[0];
            continue;
        }
        ASSERT_EQ(ui.Messages().size(), 1u) << c.name;
        std::string told = c.told;
        // The path is known only at run time, so the table has "@" in its place.
        if (told[0] == '@') told.replace(0, 1, path);
        // rfind with position 0 can match only at the start, so this tests what the message begins
        // with.
        EXPECT_EQ(ui.Messages()[0].rfind(told, 0), 0u) << c.name << ": " << ui.Messages()[0];
        // A file without data must also be told the column order.
        if (!c.bars) {
            EXPECT_NE(ui.Messages()[0].find(header + " の順に"), std::string::npos) << ui.Messages()[0];
        }
    }
}
