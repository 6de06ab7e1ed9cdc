// The Jet-condition translator: what it turns into SQLite, and what it refuses.
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetCondition.h"
#include "platform/jet/JetError.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace zb::jet;

TEST(JetCondition, TranslatesJetSyntax)
{
    struct Case { const char* jet; const char* sqlite; };
    // Parameter names become ?1 and so on, other names are quoted, and functions get a jet_
    // prefix. Dates turn into days counted from 1899-12-30, with the time as a fraction:
    // 2020/03/05 is 43895, noon on that day 43895.5, and the year 90 is read as 1990. In a Like
    // pattern * and ? become % and _, while a % from the text is escaped, so "*株?%" gives '%株_\%'.
    const Case cases[] = {
        {"code = codeParam", "\"code\" = ?1"},
        {"[code].[code] = [regist].[code] AND notice = 3", "\"code\".\"code\" = \"regist\".\"code\" AND \"notice\" = 3"},
        {"code.code = \"1301\"", "\"code\".\"code\" = '1301'"},
        {"name = \"it's\"", "\"name\" = 'it''s'"},
        {"date >= #2020/03/05#", "\"date\" >= 43895"},
        {"date < #03/05/2020 12:00#", "\"date\" < 43895.5"},
        {"date0 = #90/01/01#", "\"date0\" = 32874"},
        {"name Like \"*株?%\"", "\"name\" LIKE '%株_\\%' ESCAPE '\\'"},
        {"IIf(per > 0, per, 0) < 15 And Not valend Is Null", "jet_iif(\"per\" > 0, \"per\", 0) < 15 AND NOT \"valend\" IS NULL"},
        {"Val(code) Mod 2 = 1 or Left(name, 2) & Mid(name, 3) <> ''", "jet_val(\"code\") % 2 = 1 OR jet_left(\"name\", 2) || jet_mid(\"name\", 3) <> ''"},
        {"Year(date) = Year(Date()) AND index IN (1, 2)", "jet_year(\"date\") = jet_year(jet_date()) AND \"index\" IN (1, 2)"},
        {"valend BETWEEN 1.5e2 AND 300", "\"valend\" BETWEEN 1.5e2 AND 300"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateJetCondition(c.jet, {"codeParam"}), c.sqlite) << c.jet;
    // A sort list is no condition, so commas and DESC are accepted here because of the OrderBy
    // use.
    EXPECT_EQ(TranslateJetCondition("notice, code DESC", {}, ConditionUse::OrderBy), "\"notice\", \"code\" DESC");
}

TEST(JetCondition, RefusesWhatIsNoCondition)
{
    const char* refused[] = {
        "1=1; DROP TABLE code",
        "code = (SELECT code FROM bord)",
        "1=1 UNION SELECT * FROM regist",
        "Shell(\"rm\")",
        "name = 'open",
        "(code = 1",
        "date = #2020/13/01#",
        "name LIKE \"[a-z]*\"",
        "code = 1 -- comment",
        "code IN [regist]",      // a whole table as a subquery
        "code IN regist",
        "code IN regist.code",
        "Len([randomblob](9)) > 0", // any function SQLite has
        "[printf](\"%s\", code) = ''",
        "code.[upper](name) = ''",
        "name = \"a\"(1)",
        "date = #99999/1/1#",
    };
    zbtest::CTempDir folder;
    CDaoDatabase db;
    db.Create(folder.File("c.mdb"));
    // The columns code, name and date exist, so a refused text that uses them can't be failing for
    // lack of a column.
    db.Execute("CREATE TABLE code (code VARCHAR(16), name VARCHAR(64), date DATETIME)");
    for (const char* text : refused) {
        long code = 0;
        try {
            // Either step may refuse: the translator by what it can't read, or the database when
            // the statement is prepared. Nothing is executed.
            db.Prepare("SELECT * FROM code WHERE " + TranslateJetCondition(text));
        } catch (const CDaoException& e) {
            code = e.m_nErrorCode;
        }
        EXPECT_NE(code, 0) << text;
    }
}

TEST(JetCondition, FunctionsComputeOnAutomationDates)
{
    zbtest::CTempDir folder;
    CDaoDatabase db;
    db.Create(folder.File("f.mdb"));
    // Computes a Jet expression through SQLite without a table and reads the value as text, which
    // lets numbers and strings be compared the same way.
    auto eval = [&](const std::string& jet) {
        return db.QueryValue("SELECT " + TranslateJetCondition(jet)).AsString();
    };
    EXPECT_EQ(eval("Year(#2020/03/05#) & \"-\" & Month(#2020/03/05#) & \"-\" & Day(#2020/03/05#)"), "2020-3-5");
    // Month 13 of 2020 is January 2021, and day 0 is the day before its first, so the parts carry
    // over instead of being refused.
    EXPECT_EQ(eval("DateSerial(2020, 13, 0)"), "44196"); // 2020-12-31
    EXPECT_EQ(eval("Format(#2020/03/05 15:04#, \"yyyy/mm/dd hh:nn\")"), "2020/03/05 15:04");
    EXPECT_EQ(eval("Format(1234567.891, \"#,##0.00\")"), "1,234,567.89");
    // Val skips blanks even between digits and stops at the first letter, so " 12 3abc" is read as
    // 123.
    EXPECT_EQ(eval("Val(\" 12 3abc\")"), "123");
    // Int rounds down, not towards zero.
    EXPECT_EQ(eval("Int(-2.5)"), "-3");
    // Positions and lengths count characters, not UTF-8 bytes: the parts are 情報, 株, 価情 and 2.
    EXPECT_EQ(eval("Right(\"株価情報\", 2) & Left(\"株価\", 1) & Mid(\"株価情報\", 2, 2) & Len(\"株価\")"), "情報株価情2");
    EXPECT_EQ(eval("IIf(1 > 2, \"a\", \"b\")"), "b");
}

TEST(JetCondition, DatesOutsideJetsRangeAreNull)
{
    zbtest::CTempDir folder;
    CDaoDatabase db;
    db.Create(folder.File("f.mdb"));
    // Besides dates past the year 9999, these hold arguments near the ends of the 64-bit range and
    // an infinite number (1e308 * 10). Adding up such parts or converting them to an integer would
    // overflow, so the range has to be checked before that.
    const char* nulls[] = {
        "DateSerial(9223372036854775807, 9223372036854775807, 9223372036854775807)",
        "DateSerial(-9223372036854775807, 1, 1)", "DateSerial(2000, 1, 9000000000)", "DateSerial(10000, 1, 1)",
        "Year('2000/1/1 999999:0:0')", "Year('99999999999/1/1')", "Month('2000/13/1')", "Year(1e300)",
        "Day(9.2e18)", "Day(-9.2e18)", "Year(-1e300)", "Month(1e308 * 10)",
    };
    // The outcome is Null and not an error, so one odd row does not end a query over a whole
    // table.
    for (const char* jet : nulls)
        EXPECT_TRUE(db.QueryValue("SELECT " + TranslateJetCondition(jet)).IsNull()) << jet;
    EXPECT_EQ(db.QueryValue("SELECT " + TranslateJetCondition("Year('2000/1/2 23:59:59')")).AsString(), "2000");
    // The last day inside the range, which shows that the limit itself still counts as a date.
    EXPECT_EQ(db.QueryValue("SELECT " + TranslateJetCondition("Day(2958465)")).AsString(), "31"); // 9999/12/31
}

// jet_like, Jet's Like: each wildcard keeps its meaning, letters match without case, and the
// characters that are wildcards of SQLite's LIKE or lists only in GLOB stand for themselves.
// Patterns of thousands of characters, and with more than one word of places (64), match as the
// short ones do.
TEST(JetCondition, LikePatternsMatchAsJetMatchesThem)
{
    zbtest::CTempDir folder;
    CDaoDatabase db;
    db.Create(folder.File("g.mdb"));
    // Appends n copies of a whole string, so a unit such as "[a]" can be repeated as well as a
    // single letter.
    const auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // In a list, ! negates only when something follows it, ^ is an ordinary member, and [] matches
    // the empty text, so "a[]b" fits "ab". A [ without its ] stands for itself. The long cases
    // would take very long if each * tried its choices again from the start: 3333 places have to
    // be found among 4000 equal letters. Those with 63, 64 and 100 places lie around the edge of
    // one 64-bit word, and the ones with あ count characters, which take 3 bytes each.
    const struct {
        std::string pattern;
        std::string text;
        bool match;
    } cases[] = {
        {"a*c", "aXYZc", true},       {"a*c", "ab", false},         {"a?c", "aあc", true},
        {"a?c", "ac", false},         {"A#", "a7", true},           {"a#", "ax", false},
        {"[a-c]x", "Bx", true},       {"[!a-c]x", "dx", true},      {"[!a-c]x", "bx", false},
        {"[^x]", "^", true},          {"[^x]", "x", true},          {"[^x]", "y", false},
        {"a[]b", "ab", true},         {"[!]", "!", true},           {"[^]", "^", true},
        {"a[b", "a[b", true},         {"a]", "a]", true},           {"%", "%", true},
        {"%", "x", false},            {"_", "x", false},            {"a\\b", "a\\b", true},
        {"[上下]方", "下方", true},   {"[!上]方", "上方", false},   {"*'*", "it's", true},
        {"[!上]方", "前方", true},    {"[一-龠]", "株", true},      {"[一-龠]", "か", false},
        {"", "", true},               {"", "a", false},             {"*", "", true},
        {"*a*b*", "xxaxxbxx", true},  {"*a*b*", "xxbxxaxx", false}, {"ab*", "abc", true},
        {"*bc", "abc", true},         {"*bc", "abcd", false},       {"a-b", "a-b", true},
        {"[a-]", "-", true},          {"[-a]", "-", true},          {"[*?#]", "?", true},
        {"*" + repeat("[a]", 3333) + "b*", repeat("a", 4000) + "b", true},
        {"*" + repeat("[a]", 3333) + "b*", repeat("a", 4000), false},
        {repeat("#", 10000), repeat("7", 10000), true},
        {repeat("#", 10000), repeat("7", 9999), false},
        {"*" + repeat("?", 100) + "*", repeat("あ", 99), false},
        {"*" + repeat("?", 100) + "*", repeat("あ", 100), true},
        {repeat("?", 63) + "*x", repeat("a", 70) + "X", true},
        {repeat("?", 64) + "x", repeat("a", 64) + "y", false},
    };
    // The function takes the text first and the pattern second, the other way round from the table
    // above.
    for (const auto& c : cases)
        EXPECT_EQ(db.QueryValue("SELECT jet_like(?, ?)", {c.text, c.pattern}).AsInt64(), c.match ? 1 : 0)
            << c.pattern.substr(0, 40) << " / " << c.text.substr(0, 40);
    // A Null text gives Null, which is neither a match nor a mismatch.
    EXPECT_TRUE(db.QueryValue("SELECT jet_like(NULL, '*')").IsNull());
    // The pattern is read once for the statement and kept for its rows.
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM (SELECT 'ab' AS t UNION ALL SELECT 'xAB' UNION ALL SELECT 'b') "
                            "WHERE jet_like(t, ?)",
                            {std::string("*ab")})
                  .AsInt64(),
              2);
}

TEST(JetCondition, ARestrictedConnectionReadsOneTableWithinItsTimeBudget)
{
    zbtest::CTempDir folder;
    {
        // The tables are filled through a connection of its own, closed at the end of this block,
        // because the restricted one below may only read.
        CDaoDatabase db;
        db.Create(folder.File("h.mdb"));
        db.Execute("CREATE TABLE data (code TEXT, x REAL)");
        db.Execute("CREATE TABLE other (secret TEXT)");
        // Makes 200,000 rows inside SQLite, enough for the slow query below to exceed 100 ms.
        db.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                   "INSERT INTO data SELECT 'c' || i, i * 1.5 FROM n");
    }
    CJetConditionSettings& settings = CJetConditionSettings::Current();
    // A copy, while settings refers to the object shared with the rest of the program; the copy is
    // what puts the shared values back.
    const CJetConditionSettings saved = settings;
    settings.nTimeBudgetMs = 100;
    CDaoDatabase db;
    db.Open(folder.File("h.mdb"), false, true);
    db.RestrictToReading("data");
    // Put back before any query runs, so the short budget doesn't leak into other tests. The
    // connection must have taken over the 100 ms by this point for it to apply below.
    settings = saved;
    // Formats two numbers for each row and searches the joined text with a leading *, so no index
    // can shorten the work.
    const std::string slow = "SELECT count(*) FROM data WHERE " +
                             TranslateJetCondition("Format(x, \"#,##0.00\") & Format(x * 3, \"#,##0.0\") LIKE \"*99*\"");
    long code = 0;
    try {
        db.QueryValue(slow);
    } catch (const CDaoException& e) {
        code = e.m_nErrorCode;
        EXPECT_NE(e.m_strDescription.find("time limit"), std::string::npos) << e.m_strDescription;
    }
    // Also fails if the query finishes in time, since code then stays 0.
    EXPECT_EQ(code, kErrQueryTimeout);
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM data WHERE rowid < 3").AsInt64(), 2); // each statement has its budget
    for (const char* denied : {"SELECT * FROM other", "SELECT * FROM sqlite_master", "SELECT randomblob(9) FROM data",
                               "SELECT * FROM data WHERE code IN (SELECT secret FROM other)", "PRAGMA table_info(data)"}) {
        long refused = 0;
        try {
            db.Prepare(denied);
        } catch (const CDaoException& e) {
            refused = e.m_nErrorCode;
        }
        EXPECT_NE(refused, 0) << denied;
    }
}
