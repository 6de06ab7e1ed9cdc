// The parsers of the further sources (company profiles, margin balances, analyst ratings), fed
// through the dispatch with written pages: every way each parser can end, with its answer,
// the columns it wrote and its report.
#include "PageParserFixture.h"

namespace {

// The columns in the order the expected strings list them: sell balance, its change, buy balance,
// its change, date.
const std::vector<uint32_t> kMarginColumns = {14, 15, 16, 17, 18};
// The marks a row holds before parsing. Seeing them afterwards proves that the parser wrote
// nothing, which an empty column could not show.
const char* const kUntouched = "L14|L15|L16|L17|L18";
// What a parser writes when there are no margin data: a dash for each figure and a fixed early
// date, so the date column still holds a valid date.
const char* const kDefaults = "-|-|-|-|1980年1月1日";

// The portal's margin table: a heading row, then the newest week's row of five cells.
std::string YahooMargin(const std::string& cells)
{
    // The closing 2.05 is the ratio cell. It is appended here because no expected result contains
    // it; the parsers read the five cells before it.
    return Page("<table><tr><th>日付</th><th>売残</th><th>買残</th><th>売残前週比</th><th>買残前週比</th>"
                "<th>信用倍率</th></tr><tr>" + cells + "<td>2.05</td></tr></table>");
}

// The page puts both balances before both changes, whereas the columns pair each balance with its
// change. Separators, tags and white space must go, but "株" and the plus sign stay:
// "<span>1,200</span>株" is stored as 1200株.
const std::string kYahooCells = "<td class=\"date\">2024/12/13</td><td><span>1,200</span>株</td>"
                                "<td>2,460<br>株</td><td>+200</td><td>\t-15\r\n</td>";

// The newspaper's table: a heading row, then rows of a date cell and two balance cells.
std::string NikkeiMargin(const std::string& rows, const std::string& end = "</table>")
{
    // The end can be replaced by an empty string to produce a table that is never closed.
    return Page("<table><tr><th>日付</th><th>売り残</th><th>買い残</th><th>信用倍率</th></tr>" + rows + end);
}

// The date sits in a th cell and the balances in td cells. The parser relies on this, so the cases
// below break one cell at a time.
std::string Row(const std::string& date, const std::string& sell, const std::string& buy)
{
    return "<tr><th>" + date + "</th><td class=\"num\">" + sell + "</td><td class=\"num\">" + buy +
           "</td><td>1.5</td></tr>";
}

}  // namespace

TEST_F(PageParserTest, MarginBalancesOfThePortal)
{
    // Each case gives a name, the page, the answer, the columns and the report, where "" expects
    // none. A page without the table gets the defaults and still stops with -99; once the heading
    // is found, a broken row stops with the old columns intact.
    const SCase cases[] = {
        {"the newest week", YahooMargin(kYahooCells), 0, "1200株|+200|2460株|-15|2024/12/13", ""},
        {"no margin data", Page("<p>7203の信用残データはありません</p>"), 0, kDefaults, ""},
        {"no data for the period", Page("<p>該当する期間のデータはありません</p>"), 0, kDefaults, ""},
        {"no table: the defaults, stop", Page("<p>メンテナンス中</p>"), -99, kDefaults, "not found:信用倍率, code:7203"},
        {"no row after the heading", Page("<table><tr><th>信用倍率</th></tr></table>"), -99, kUntouched,
         "not found:<tr, code:7203"},
        {"no cells", Page("<table><tr><th>信用倍率</th></tr><tr><th>x</th></tr></table>"), -99, kUntouched,
         "not found:Date, code:7203"},
        {"two cells", Page("<table><tr><th>信用倍率</th></tr><tr><td>a</td><td>b</td></tr></table>"), -99,
         kUntouched, "not found:SBM, code:7203"},
        {"four cells", Page("<table><tr><th>信用倍率</th></tr><tr><td>a</td><td>b</td><td>c</td><td>d</td></tr>"
                            "</table>"),
         -99, kUntouched, "not found:SBMD, code:7203"},
    };
    // 18 selects the portal's parser in the dispatch; the newspaper's is 19.
    Run(18, cases, std::size(cases), kMarginColumns);
}

TEST_F(PageParserTest, MarginBalancesOfTheNewspaper)
{
    // This source lists no changes, so they are worked out from two rows: 1,200 - 1,000 = 200 and
    // 3,000 - 3,500 = -500.
    const std::string twoWeeks = Row("2024/12/13", "1,200", "3,000") + Row("2024/12/6", "1,000", "3,500");
    // A missing older week makes the changes "-", but "--" in both weeks gives 0. Only the newest
    // date is checked, so "x" in the older row does no harm. A date of "--" counts as no data and
    // answers 0, while an unreadable one answers -110; both leave the defaults. When the
    // subtraction leaves 64 bits, as 9223372036854775807 - (-1) does, only that change becomes
    // "-": the balance is kept as text and the buy side still gets 2 - 1 = 1.
    const SCase cases[] = {
        {"changes from the week before", NikkeiMargin(twoWeeks), 0, "1200|200|3000|-500|2024/12/13", ""},
        {"the date in words", NikkeiMargin(Row("2024年12月13日", "5", "7") + Row("x", "8", "7")), 0,
         "5|-3|7|0|2024年12月13日", ""},
        {"a single week", NikkeiMargin(Row("2024/12/13", "1,200", "3,000")), 0, "1200|-|3000|-|2024/12/13", ""},
        {"no figures", NikkeiMargin(Row("2024/12/13", "--", "--") + Row("2024/12/6", "--", "--")), 0,
         "-|0|-|0|2024/12/13", ""},
        {"no date", NikkeiMargin(Row("--", "1", "2")), 0, kDefaults, ""},
        {"a date of no fixed form", NikkeiMargin(Row("12月13日", "1", "2")), -110, kDefaults,
         "!ParseDateTime: strDate=12月13日, code=7203"},
        {"a day that does not exist", NikkeiMargin(Row("2024/02/30", "1", "2")), -110, kDefaults,
         "!ParseDateTime: strDate=2024/02/30"},
        {"no such stock", Page("<p>該当する銘柄はありません</p>"), 0, kDefaults, "該当する銘柄はありません, code:7203"},
        {"no table", Page("<p>x</p>"), -99, kUntouched, "not found:信用倍率, code:7203"},
        {"no end of table", NikkeiMargin(twoWeeks, ""), -99, kUntouched, "not found:</tr>, code:7203"},
        {"no row", NikkeiMargin(""), -99, kUntouched, "not found:Date0, code:7203"},
        {"no date cell", NikkeiMargin("<tr><td>1</td></tr>"), -99, kUntouched, "not found:Date1, code:7203"},
        {"no sell cell", NikkeiMargin("<tr><th>2024/12/13</th></tr>"), -99, kUntouched, "not found:SSS0, code:7203"},
        {"no buy cell", NikkeiMargin("<tr><th>2024/12/13</th><td>1</td></tr>"), -99, kUntouched,
         "not found:SBM1, code:7203"},
        {"no date cell a week before", NikkeiMargin(Row("2024/12/13", "1", "2") + "<tr><td>1</td></tr>"), -99,
         kUntouched, "not found:DATE3, code:7203"},
        {"no sell cell a week before", NikkeiMargin(Row("2024/12/13", "1", "2") + "<tr><th>x</th></tr>"), -99,
         kUntouched, "not found:SSS1_1, code:7203"},
        {"no buy cell a week before",
         NikkeiMargin(Row("2024/12/13", "1", "2") + "<tr><th>x</th><td>1</td></tr>"), -99, kUntouched,
         "not found:SBM1_1, code:7203"},
        {"a balance beyond 64 bits",
         NikkeiMargin(Row("2024/12/13", "99999999999999999999", "2") + Row("2024/12/6", "1", "1")), 0,
         "99999999999999999999|-|2|1|2024/12/13", "out of range:99999999999999999999 - 1, code:7203"},
        {"a change beyond 64 bits",
         NikkeiMargin(Row("2024/12/13", "9223372036854775807", "2") + Row("2024/12/6", "-1", "1")), 0,
         "9223372036854775807|-|2|1|2024/12/13", "out of range:"},
    };
    Run(19, cases, std::size(cases), kMarginColumns);
}

TEST_F(PageParserTest, MarginRefusals)
{
    // A row the buffer does not have stops the run and writes nothing.
    for (const int kind : {18, 19}) {
        // The buffer has a single row, so row 5 does not exist. The portal's page can serve both
        // parsers because they refuse before the page matters.
        EXPECT_EQ(Parse(kind, YahooMargin(kYahooCells), 5), -99);
        EXPECT_THAT(Reports(), HasSubstr("no row workNum:5"));
        // The row must not be created by writing to it, so the count stays at 1.
        EXPECT_EQ(m_buf.GetNowSize(), 1);
    }
    // A buffer too narrow for the date: the first columns are written, the refusal reported.
    CExtraDataBuf narrow(17, 2, 2, &m_reporter);
    narrow.SetData(CODE_J, 0, "7203");
    CParamHttp param;
    param.workKind = 18;
    param.m_downBuff = Page("<p>の信用残データはありません</p>");
    param.m_loadedSize = static_cast<uint32_t>(param.m_downBuff.size());
    param.m_pDataBuf = &narrow;
    // Drops the reports of the loop above, so that the text found below can only come from this
    // parse.
    m_reporter.m_arrReport.clear();
    // A refused column does not stop the run; the answer is still 0 and only the report shows the
    // loss.
    EXPECT_EQ(m_extra.OnBrowseSuccess(&param), 0);
    EXPECT_EQ(narrow.GetData(14, 0) + narrow.GetData(15, 0) + narrow.GetData(16, 0), "---");
    EXPECT_THAT(Reports(), HasSubstr("SetData err code:7203, colum:17, index:0"));
}

namespace {

std::string YahooRate(const std::string& cell)
{
    return Page("<table><tr><th>アナリスト</th><td class=\"rate\">" + cell + "</td></tr></table>");
}

// The hollow stars stand in a span of their own after the active ones, so counting must stop at
// the end of the first span.
std::string Stars(const std::string& stars)
{
    return YahooRate("<span class=\"rate_active\"><b>" + stars + "</b></span><span>☆☆</span>");
}

// Sections differ only in title and rating, which forces the parser to choose by title. The second
// cell is a number it must not take for the rating.
std::string Section(const std::string& title, const std::string& rating)
{
    return "<div class=\"segment-s last-child\"><h3>" + title + "</h3><table><tbody><tr><td class=\"r\"><b>" +
           rating + "</b></td><td>12</td></tr></tbody></table><div></div></div>";
}

}  // namespace

TEST_F(PageParserTest, AnalystStarsOfThePortal)
{
    // The count of filled stars from 1 to 5 is the rating. Problems are stored in column 12 as
    // negative codes with the answer still 0: -80 without a rating cell, -81 without a rating in
    // it, -82 for marks that are not one to five filled stars. Column 13 belongs to the other
    // source and must keep its mark.
    const SCase cases[] = {
        {"three stars", Stars("★★★"), 0, "3|L13", ""},
        {"one star", Stars("★"), 0, "1|L13", ""},
        {"five stars", Stars("★★★★★"), 0, "5|L13", ""},
        {"six stars", Stars("★★★★★★"), 0, "-82|L13", "not found ★:★★★★★★"},
        {"other marks", Stars("☆★"), 0, "-82|L13", "not found ★:☆★"},
        {"no rating cell", Page("<table><td>x</td></table>"), 0, "-80|L13", ""},
        {"rated --", YahooRate("<span>レーティング</span>：--"), 0, "-81|L13", ""},
        {"rating label without --", YahooRate("<span>レーティング</span>：なし"), 0, "-81|L13",
         "[code:7203]  not found レーティング：--レーティング：なし"},
        {"no rating label", YahooRate("準備中"), 0, "-81|L13", "[code:7203]  not found レーティング準備中"},
    };
    Run(4, cases, std::size(cases), {12, 13});
    // An empty page.
    ResetRow();
    // An empty page ends as -82, the same code as unreadable stars, so only the report tells the
    // two apart.
    EXPECT_EQ(Parse(4, ""), 0);
    EXPECT_EQ(Cols({12}), "-82");
    EXPECT_THAT(Reports(), HasSubstr("7203: m_loadedSize < 1\nhttp://127.0.0.1/page"));
}

TEST_F(PageParserTest, AnalystRatingOfTheBroker)
{
    // The mirror image of the portal's stars: column 13 is written and 12 must stay. The rating is
    // stored in lower case without spaces, so " Buy 4.5 " becomes buy4.5 and "- -" is recognised
    // as a dash. Unlike the stars, a missing section stops the run with -120.
    const SCase cases[] = {
        {"the section that carries the rating",
         Page(Section("業績予想", "増益") + Section("レーティング", " Buy 4.5 ")), 0, "L12|buy4.5", ""},
        {"a dash, spaced", Page(Section("レーティング", "- -")), 0, "L12|-80", ""},
        {"three dashes", Page(Section("レーティング", "---")), 0, "L12|-80", ""},
        {"no forecast", Page("<p>この銘柄のアナリスト業績予測情報はありません</p>"), 0, "L12|-81", ""},
        {"a rating section without a table",
         Page("<div class=\"segment-s last-child\">レーティング<p>x</p><div></div></div>"), -120, "L12|-97",
         "[<div class=\"segment-s last-child\">無] code:7203"},
        {"no section", Page("<p>x</p>"), -120, "L12|-97", "[<div class=\"segment-s last-child\">無] code:7203"},
    };
    Run(6, cases, std::size(cases), {12, 13});
}

namespace {

// The profile table; "" leaves an item out.
struct SProfile {
    std::string features = "<tr><th>特色</th><td>自動車で世界首位級</td></tr>";
    // Only the part between the leading bracketed key and the next bracket is wanted, so
    // 自動車90(6)、金融10(13) is kept and 【海外】80 is left out.
    std::string business = "<tr><th>連結事業</th><td>【連結事業】自動車90(6)、金融10(13)<br>【海外】80</td></tr>";
    std::string market = "<tr><th>市場名</th><td>東証PRM</td></tr>";
    std::string unit = "<tr><th>単元株数</th><td>100株</td></tr>";
};

std::string Profile(const SProfile& p)
{
    return Page("<table><tbody>" + p.features + p.business + p.market + p.unit + "</tbody></table>");
}

// Takes a pointer to the item to change and leaves the others at their defaults, so a case differs
// from the good page in one place only.
std::string ProfileWith(std::string SProfile::*item, const std::string& value)
{
    SProfile p;
    p.*item = value;
    return Profile(p);
}

std::string Unit(const std::string& unit) { return ProfileWith(&SProfile::unit, "<tr><th>単元株数</th><td>" + unit + "</td></tr>"); }

}  // namespace

// A missing item is reported, yet the others are still stored and the answer stays 0. A unit cell
// that holds "-" is treated harder: 0 is stored and the answer is -110. "単元株制度なし" means single
// shares and gives 1. Of several markets such as "東証PRM,名証P" the first is taken. A page without
// the table empties market and unit but leaves the composition alone.
TEST_F(PageParserTest, CompanyProfiles)
{
    // Columns 2, 14 and 20.
    const SCase cases[] = {
        {"the whole profile", Profile({}), 0, "東証PRM|100|自動車90(6)、金融10(13)", ""},
        {"no unit system", Unit("単元株制度なし"), 0, "東証PRM|1|自動車90(6)、金融10(13)", ""},
        {"a large unit", Unit("1,000株"), 0, "東証PRM|1000|自動車90(6)、金融10(13)", ""},
        {"no unit", Unit("-"), -110, "東証PRM|0|自動車90(6)、金融10(13)", "nothing unit:: code:7203, workNum:0"},
        {"several markets", ProfileWith(&SProfile::market, "<tr><th>市場名</th><td>東証PRM,名証P</td></tr>"), 0,
         "東証PRM|100|自動車90(6)、金融10(13)", ""},
        {"an overview for the features", ProfileWith(&SProfile::features, "<tr><th>概要</th><td>x</td></tr>"), 0,
         "東証PRM|100|自動車90(6)、金融10(13)", ""},
        {"no features", ProfileWith(&SProfile::features, ""), 0, "東証PRM|100|自動車90(6)、金融10(13)",
         "not found 特色/概要:: code:7203, workNum:0"},
        {"a lender's business", ProfileWith(&SProfile::business, "<tr><th>連結事業</th><td>【融資】100</td></tr>"), 0,
         "東証PRM|100|100", ""},
        {"business without a key",
         ProfileWith(&SProfile::business, "<tr><th>単独事業</th><td><b>銀行</b>100</td></tr>"), 0,
         "東証PRM|100|銀行100", ""},
        {"no business", ProfileWith(&SProfile::business, ""), 0, "東証PRM|100|", "not found 事業:: code:7203, workNum:0"},
        {"no market", ProfileWith(&SProfile::market, ""), 0, "|100|自動車90(6)、金融10(13)",
         "not found 市場名:: code:7203, workNum:0"},
        {"no unit cell", ProfileWith(&SProfile::unit, ""), 0, "東証PRM||自動車90(6)、金融10(13)",
         "not found 単元株数:: code:7203, workNum:0"},
        {"a unit cell without markup", ProfileWith(&SProfile::unit, "<tr><th>単元株数</th>100</td></tr>"), 0,
         "東証PRM||自動車90(6)、金融10(13)", "not found 単元株数2:: code:7203, workNum:0"},
        {"no profile table", Page("<p>x</p>"), 0, "||L20", ""},
        {"an empty page", "", 0, "||L20", "size:0, code:7203"},
    };
    Run(2, cases, std::size(cases), {2, 14, 20});
}

TEST_F(PageParserTest, CompanyProfileModes)
{
    const std::string twoMarkets = ProfileWith(&SProfile::market, "<tr><th>市場名</th><td>東証PRM,名証P</td></tr>");
    // Separate from SCase because the mode varies and one parse may be expected to file several
    // reports, in a given order.
    struct Case {
        const char* what;
        int mode;
        std::string page;
        int result;
        const char* cols;
        std::vector<std::string> reports;
    };
    // These modes differ from the normal one in two ways. A page with several markets is reported
    // with the old and the new value (L2->東証PRM), and a missing table stops with -110 and keeps
    // the old columns, where the normal mode empties two of them and answers 0.
    const Case cases[] = {
        {"checking: several markets", CExtraWebData2::kModeProfileCheck, twoMarkets, 0,
         "東証PRM|100|自動車90(6)、金融10(13)", {"複数上場:: market:L2->東証PRM, code:7203, workNum:0"}},
        {"reporting: several markets", CExtraWebData2::kModeProfileReport, twoMarkets, 0,
         "東証PRM|100|自動車90(6)、金融10(13)", {"複数上場:: market:L2->東証PRM"}},
        {"checking: no profile table", CExtraWebData2::kModeProfileCheck, Page("<p>x</p>"), -110, "L2|L14|L20",
         {"not found <tbody>:: code:7203, workNum:0"}},
        {"reporting: no profile table", CExtraWebData2::kModeProfileReport, Page("<p>x</p>"), -110, "L2|L14|L20",
         {"not found <tbody>:: code:7203, workNum:0"}},
        // The composition is written before the unit turns out to be missing.
        {"checking: no unit", CExtraWebData2::kModeProfileCheck, Unit("-"), -110, "東証PRM|0|自動車90(6)、金融10(13)",
         {"nothing unit::"}},
    };
    for (const Case& c : cases) {
        // Each case starts from a marked row and no reports; otherwise the count below would
        // include those of the case before.
        ResetRow();
        m_mode = c.mode;
        EXPECT_EQ(Parse(2, c.page), c.result) << c.what << "\n" << Reports();
        EXPECT_EQ(Cols({2, 14, 20}), c.cols) << c.what;
        // The exact count also catches a surplus report, and as an assertion it protects the
        // indexing in the loop below.
        ASSERT_EQ(m_reporter.m_arrReport.size(), c.reports.size()) << c.what << "\n" << Reports();
        for (size_t i = 0; i < c.reports.size(); ++i)
            EXPECT_THAT(m_reporter.m_arrReport[i], HasSubstr(c.reports[i])) << c.what;
    }
    // Checking a row whose market is still empty says so.
    ResetRow();
    // The mark would count as a known market, so it has to be emptied. The mode is still the
    // checking one from the last case.
    m_buf.SetData(MARKET_J, 0, "");
    EXPECT_EQ(Parse(2, Profile({})), 0);
    EXPECT_THAT(Reports(), HasSubstr("market == \"\", code:7203, workNum:0"));
    EXPECT_EQ(Cols({2}), "東証PRM");
    // An index has no profile: the row is left alone.
    m_mode = -1;
    ResetRow();
    m_buf.SetData(CODE_J, 0, "TOPIX");
    // The page is a good profile, so the refusal can only come from the code in the row.
    EXPECT_EQ(Parse(2, Profile({})), -110);
    EXPECT_THAT(Reports(), HasSubstr("指数:TOPIX, workNum:0"));
    EXPECT_EQ(Cols({2, 14, 20}), "L2|L14|L20");
}

TEST_F(PageParserTest, SplitNotesOfTheProfile)
{
    // Builds the heading and list the parser looks for; the cases supply the items or leave the
    // list out.
    const auto splits = [](const std::string& list) {
        return Page("<h2>分割情報</h2><ul class=\"clearFix\">" + list + "</ul>");
    };
    // The items are joined into one text without line breaks, tabs and commas, so
    // "\n2024/03/28,\t権利落ち" follows the first item as 2024/03/28権利落ち. A heading without a list and
    // an unknown stock are quiet outcomes; only a page with neither is reported, by the content of
    // column 1 and the code. The answer is 0 in all of them.
    const SCase cases[] = {
        {"a split", splits("<li>1株→5株</li><li>\n2024/03/28,\t権利落ち</li>"), 0, "L1|1株→5株2024/03/28権利落ち", ""},
        {"none", splits("<li>なし</li>"), 0, "L1|なし", ""},
        {"no list", Page("<h2>分割情報</h2><p>x</p>"), 0, "L1|L2", ""},
        {"no such stock", Page("<p>一致する銘柄はありません</p>"), 0, "L1|L2", ""},
        {"another page", Page("<p>x</p>"), 0, "L1|L2", "L1[7203]"},
    };
    Run(12, cases, std::size(cases), {1, 2});
}
