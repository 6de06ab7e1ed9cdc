// The Japanese quote page parsers (Kyodo JSONP, index table and panel, newspaper and broker
// pages) and the placeholders, fed through the dispatch with written pages: each way a
// parser ends, with its answer, the cells it wrote and its report.
#include "PageParserFixture.h"

#include "platform/Text.h"

#include <map>

namespace {

// The Kyodo response as it comes: JSON text with the HTML's quotes and slashes escaped.
const CPieces kKyodo({
    {"call", "kd_Finance.instance.callbackPageJsonp({\"html\":\""},
    {"arrow", "<td class=\\\"kd_arrow_up\\\">7203 トヨタ自動車 [東証プライム]<\\/td>"},
    {"price", "<td class=\\\"kd_numLine\\\">S高 1,234<\\/td>"},
    {"change", "<td class=\\\"kd_numLine\\\">＋10<\\/td>"},
    {"rate", "<td class=\\\"kd_numLine\\\">＋0.82%<\\/td>"},
    {"time", "<td class=\\\"kd_text_center b\\\">15:00<\\/td>"},
    {"open", "<th>始値<\\/th><td>1,220<\\/td>"},
    {"high", "<th>高値<\\/th><td>S高1,240<\\/td>"},
    {"low", "<th>安値<\\/th><td>1,210<\\/td>"},
    {"previous", "<th>前日終値<\\/th><td>1,100<\\/td>"},
    {"volume", "<th>出来高<\\/th><td>12,300<\\/td>"},
    {"section", "<!-- 参考指標 --><h3>参考指標<\\/h3><ul>"},
    {"cap", "<li><dt>時価総額<\\/dt><dd>3,000,000円<\\/span>\\n<\\/li>"},
    {"yield", "<li><dt>配当利回り（実績）<\\/dt><dd>(予)2.50%<\\/span>\\n<\\/li>"},
    {"per", "<li><dt>ＰＥＲ<\\/dt><dd>20.00倍<\\/span>\\n<\\/li>"},
    {"unit", "<li><dt>売買単位<\\/dt><dd>100株<\\/span>\\n<\\/li>"},
    {"pbr", "<li><dt>ＰＢＲ<\\/dt><dd>1.25倍<\\/span>\\n<\\/li>"},
    {"end", "<\\/ul>\"});"},
});

// Date, market, name, price, open, high, low, volume, change, rate, unit, PBR, PER,
// dividend, EPS, BPS, flag, capitalisation.
const std::vector<uint32_t> kQuoteColumns = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 22, 23};
// Cells 2 and 3 come from the preset; the others hold an L and their own column number. A parser
// that stops before writing leaves exactly this string, so a stray write to one of these columns
// shows up.
const char* const kUntouchedQuote = "L1|東証PRM|トヨタ自動車|L5|L6|L7|L8|L9|L10|L11|L14|L15|L16|L17|L18|L19|L22|L23";
// The dividend is 2.50% of 1234 = 30.85, rounded to 31; EPS is 1234 / 20.00 = 61.70 and BPS is
// 1234 / 1.25 = 987.20. The other figures are the page's own, without commas, plus signs, units or
// the S高 prefix.
const char* const kKyodoRow = "15:00|東証PRM|トヨタ自動車|1234|1220|1240|1210|12300|10|0.82|100|1.25|20.00|31|61.70|987.20|1|3000000";

std::string KyodoTail(const std::string& tail) { return "東証PRM|トヨタ自動車|1234|" + tail; }

// A stock row with a program market and a name: the parsers keep both.
class QuoteParserTest : public PageParserTest {
protected:
    QuoteParserTest()
    {
        // Set before ResetRow, so that the first row already carries both cells. A later ResetRow
        // brings them back, so a test that needs them empty has to blank them again.
        m_preset = {{2, "東証PRM"}, {3, "トヨタ自動車"}};
        ResetRow();
    }
};

}  // namespace

// The parser reads forward from label to label, so the effect of a gap depends on what follows it.
// With the open value gone, the next cell found is the high's, and the report then names 高値
// instead of 始値. A missing time, open or volume gives -110 with no figure written, while a missing
// yield costs only the dividend.
TEST_F(QuoteParserTest, KyodoQuote)
{
    // With a change of -- the parser takes 1234 - 1100 = 134 and 134 / 1100 = 12.18%, and drops
    // the page's 0.82. A date in place of a time zeroes open, high, low, volume, change and rate
    // but keeps the price and ratios; 13/10 does the same and is also reported. A PER of 0 gives
    // an EPS of 0 with no division, and a price of -- makes dividend, EPS and BPS 0. Without the
    // reference section column 14 keeps its old unit.
    const SCase cases[] = {
        {"a quote of today", kKyodo.Text(), 0, kKyodoRow, ""},
        {"no JSONP call", kKyodo.Without("call"), -99, kUntouchedQuote, "not find \"kd_Finance.instance."},
        {"no quote block: only the flag", kKyodo.Without("arrow"), -110,
         "L1|東証PRM|トヨタ自動車|L5|L6|L7|L8|L9|L10|L11|L14|L15|L16|L17|L18|L19|1|L23", "not found kd_arrow_ workNum:0, code:7203"},
        {"no name", kKyodo.With("arrow", "<td class=\\\"kd_arrow_up\\\">[東証プライム]<\\/td>"), 0, kKyodoRow,
         "not found 銘柄名 workNum:0"},
        {"no price: the cells shift, the rate is missing", kKyodo.Without("price"), -110, kUntouchedQuote,
         "not found 前日比率 "},
        {"no update time", kKyodo.Without("time"), -110, kUntouchedQuote, "not found 更新 "},
        {"no open label", kKyodo.Without("open"), -110, kUntouchedQuote, "not found 始値1 "},
        {"no open value: the high is taken for it", kKyodo.With("open", "<th>始値<\\/th>"), -110, kUntouchedQuote,
         "not found 高値1 "},
        {"no volume", kKyodo.Without("volume"), -110, kUntouchedQuote, "not found 出来高1 "},
        {"no reference section: zeros, unit kept", kKyodo.Without("section"), 0,
         "15:00|東証PRM|トヨタ自動車|1234|1220|1240|1210|12300|10|0.82|L14|0|0|0|0|0|1|0", ""},
        {"no yield", kKyodo.Without("yield"), 0,
         "15:00|東証PRM|トヨタ自動車|1234|1220|1240|1210|12300|10|0.82|100|1.25|20.00|0|61.70|987.20|1|3000000",
         "not found 配当利回り "},
        {"a yield of -- and a PER of 0",
         kKyodo.Set("yield", "<li><dt>配当利回り（実績）<\\/dt><dd>--%<\\/span>\\n<\\/li>")
             .With("per", "<li><dt>ＰＥＲ<\\/dt><dd>0倍<\\/span>\\n<\\/li>"),
         0, "15:00|東証PRM|トヨタ自動車|1234|1220|1240|1210|12300|10|0.82|100|1.25|0|0|0|987.20|1|3000000", ""},
        {"an earlier day clears the day's figures",
         kKyodo.With("time", "<td class=\\\"kd_text_center\\\">12/10<\\/td>"), 0,
         "12/10|" + KyodoTail("0|0|0|0|0|0.00|100|1.25|20.00|31|61.70|987.20|1|3000000"), ""},
        {"a full date is accepted", kKyodo.With("time", "<td class=\\\"kd_text_center\\\">2024/12/10<\\/td>"), 0,
         "2024/12/10|" + KyodoTail("0|0|0|0|0|0.00|100|1.25|20.00|31|61.70|987.20|1|3000000"), ""},
        {"an odd date is reported", kKyodo.With("time", "<td class=\\\"kd_text_center\\\">13/10<\\/td>"), 0,
         "13/10|" + KyodoTail("0|0|0|0|0|0.00|100|1.25|20.00|31|61.70|987.20|1|3000000"), "日付形式が異常?:13/10"},
        {"a change of -- from the previous close", kKyodo.With("change", "<td class=\\\"kd_numLine\\\">--<\\/td>"),
         0, "15:00|" + KyodoTail("1220|1240|1210|12300|134|12.18|100|1.25|20.00|31|61.70|987.20|1|3000000"), ""},
        {"a price of --", kKyodo.With("price", "<td class=\\\"kd_numLine\\\">--<\\/td>"), 0,
         "15:00|東証PRM|トヨタ自動車|0|1220|1240|1210|12300|10|0.82|100|1.25|20.00|0|0.00|0.00|1|3000000", ""},
    };
    // The expected strings follow the order of kQuoteColumns, so a column added there needs a new
    // field in each of them. Columns 4, 12, 13, 20 and 21 are not listed and go unchecked.
    Run(30, cases, std::size(cases), kQuoteColumns);
}

TEST_F(QuoteParserTest, KyodoStatusNamesAndMerge)
{
    // An HTTP error answers -99 although the page is complete, and leaves the row alone. With the
    // status ignored the same page answers -110, not the 0 it gets with status 200.
    m_status = 404;
    EXPECT_EQ(Parse(30, kKyodo.Text()), -99);
    EXPECT_EQ(Cols({5, 22}), "L5|L22");
    EXPECT_THAT(Reports(), HasSubstr("[http StatusCode err]  workNum:0, code:7203, StatusCode:404, m_fECodeIgnore:0"));
    m_ignoreStatus = true;
    EXPECT_EQ(Parse(30, kKyodo.Text()), -110);
    m_status = 200;

    // Empty name and market cells take the page's, the market mapped to the program's name.
    m_buf.SetData(2, 0, "");
    m_buf.SetData(3, 0, "");
    EXPECT_EQ(Parse(30, kKyodo.Text()), 0);
    // The block's text is 7203 トヨタ自動車 [東証プライム]: the code in front and the bracketed market are cut
    // from the name.
    EXPECT_EQ(Cols({2, 3}), "東証PRM|トヨタ自動車");
    EXPECT_EQ(Reports(), "");

    // An index: its own market, the name after the block's first ">", no volume.
    ResetRow();
    // Set after ResetRow, which puts code 7203 back. For a stock a missing volume answers -110;
    // for an index it is accepted and column 9 becomes 0.
    m_buf.SetData(CODE_J, 0, "TOPIX");
    m_buf.SetData(2, 0, "");
    m_buf.SetData(3, 0, "");
    EXPECT_EQ(Parse(30, kKyodo.Without("volume")), 0) << Reports();
    EXPECT_EQ(Cols({1, 2, 3, 9}), "15:00|国内指数|7203 トヨタ自動車 [東証プライム]|0");

    // Merging with a different quote already in the row reports the comparison.
    ResetRow();
    // This parse, in the normal mode, fills the row with price 1234. The second one reads 1300 in
    // merge mode and still answers 0: a difference is reported, not treated as a failure.
    EXPECT_EQ(Parse(30, kKyodo.Text()), 0);
    m_mode = CParamHttp::kModeMerge;
    EXPECT_EQ(Parse(30, kKyodo.With("price", "<td class=\\\"kd_numLine\\\">1,300<\\/td>")), 0);
    EXPECT_THAT(Reports(), HasSubstr("Different Stock Data code:7203"));
}

TEST_F(QuoteParserTest, Placeholders)
{
    // The page is one that kind 30 accepts, so the refusal comes from the kind and not from the
    // content. Clearing the messages in each round makes the count of one box stand for that kind
    // alone.
    for (const int kind : {28, 32, 34}) {
        m_ui.Clear();
        EXPECT_EQ(Parse(kind, kKyodo.Text()), -99);
        EXPECT_THAT(Reports(), HasSubstr("未実装"));
        EXPECT_EQ(m_ui.Messages().size(), 1u);
        EXPECT_EQ(Cols({5, 22}), "L5|L22");
    }
    m_ui.Clear();
}

namespace {

// The five value cells have no labels and are told apart by position: open, high, low, level,
// change. The page has no rate, so it is worked out against the previous level: 10.50 / (2000.50 -
// 10.50) = 0.53%.
const CPieces kTse({
    {"block", "<div class=\"component-normal-table\">"},
    {"table", "<table><tr><th>日付</th></tr><tr><td>2024/12/13</td>"},
    {"open", "<td>1,990.00<br /></td>"},
    {"high", "<td>2,010.00<br /></td>"},
    {"low", "<td>1,985.00<br /></td>"},
    {"level", "<td>2,000.50<br /></td>"},
    {"change", "<td>10.50<br /></td>"},
    {"end", "</tr></table></div>"},
});

// The range gives the low first: 2,720.00 goes to column 8 and 2,760.50 to column 7. The rate is
// written with its sign, as +0.85, while the change loses it and becomes 23.1.
const CPieces kGoogleI({
    {"panel", "<div id=price-panel class=\"id-price-panel goog-inline-block\">"},
    {"level", "<span class=\"pr\"><span>2,750.12</span>"},
    {"change", "<span class=\"ch\">+23.10</span>"},
    {"rate", "<span>(+0.85%)</span>"},
    {"date", "<span>Dec 13</span>"},
    {"range", "<table><tr><td>Range</td><td>2,720.00 - 2,760.50</td></tr>"},
    {"open", "<tr><td>Open</td><td>2,730.25</td></tr>"},
    {"end", "</table></div>"},
});

// Column 1 is left out, so these cases do not check the date. Column 9, the volume, stays L9 even
// on success, as neither page carries one.
const std::vector<uint32_t> kIndexColumns = {2, 3, 5, 6, 7, 8, 9, 10, 11};
const char* const kUntouchedIndex = "東証PRM|トヨタ自動車|L5|L6|L7|L8|L9|L10|L11";

}  // namespace

TEST_F(QuoteParserTest, IndexQuotes)
{
    // Dashes read as 0 for level and change, which makes the base of the rate 0 - 0 = 0. The rate
    // is then 0.00 and the answer still 0.
    const SCase tse[] = {
        {"the day's figures", Page(kTse.Text()), 0, "東証PRM|トヨタ自動車|2000.5|1990|2010|1985|L9|10.5|0.53", ""},
        {"dashes for level and change", Page(kTse.Set("level", "<td>-<br />").With("change", "<td>-<br />")), 0,
         "東証PRM|トヨタ自動車|0|1990|2010|1985|L9|0|0.00", ""},
        {"no block", Page(kTse.Without("block")), -99, kUntouchedIndex,
         "not found <div class=\"component-normal-table\">"},
        {"no table", Page(kTse.Without("table")), -99, kUntouchedIndex, "not found <table"},
        {"four value cells", Page(kTse.Without("change")), -99, kUntouchedIndex, "not found 前日比 workNum:0"},
    };
    Run(33, tse, std::size(tse), kIndexColumns);

    // In the case without an end of the high, the Open row is taken out too: its closing cell tags
    // would otherwise be found and the high would seem to end there. A missing range is reported
    // as 安値 because the low is looked for first.
    const SCase google[] = {
        {"the panel", Page(kGoogleI.Text()), 0, "東証PRM|トヨタ自動車|2750.12|2730.25|2760.5|2720|L9|23.1|+0.85", ""},
        {"no panel", Page(kGoogleI.Without("panel")), -99, kUntouchedIndex, "not found goog-inline-block "},
        {"no rate", Page(kGoogleI.Without("rate")), -99, kUntouchedIndex, "not found"},
        {"no range", Page(kGoogleI.Without("range")), -99, kUntouchedIndex, "not found 安値 "},
        {"no open", Page(kGoogleI.Without("open")), -99, kUntouchedIndex, "not found Open "},
        {"no date after the rate", Page(kGoogleI.Without("date")), -99, kUntouchedIndex, "not found 日付 "},
        {"no end of the range's high",
         Page(kGoogleI.Set("range", "<table><tr><td>Range</td><td>2,720.00 - 2,760.50</tr>").Without("open")), -99,
         kUntouchedIndex, "not found 高値 "},
        {"no open value", Page(kGoogleI.With("open", "<tr><td>Open</td></tr>")), -99, kUntouchedIndex,
         "not found 始値 "},
    };
    Run(35, google, std::size(google), kIndexColumns);
}

namespace {

// The change of +12 and the rate of 1.50% do not belong together at a price of 2,500, where 12 /
// 2,488 is 0.48%. The expected row therefore shows that the rate is read from the page and not
// computed.
const CPieces kNikkei({
    {"market", "<span data-tab=\".m-company_data_option_mk\">東証プライム</span>"},
    {"name", "<h1 class=\"m-headlineLarge_text\">トヨタ自動車</h1>"},
    {"date", "<p>現在値(15:00)：</p>"},
    {"price", "<span class=\"m-stockPriceElm_value now\">2,500<span>円</span>"},
    {"change", "<span class=\"m-stockPriceElm_value comparison plus\">+12<span>"},
    {"rate", "<span>(+1.50％)</span>"},
    {"open", "<dt>始値</dt><dd class=\"m-stockInfo_detail_value\">2,480<span>円</span></dd>"},
    {"high", "<dt>高値</dt><dd class=\"m-stockInfo_detail_value\">2,520<span>円</span></dd>"},
    {"low", "<dt>安値</dt><dd class=\"m-stockInfo_detail_value\">2,470<span>円</span></dd>"},
    {"volume", "<dt>売買高</dt><dd class=\"m-stockInfo_detail_value\">1,234,500<span>株</span></dd>"},
    {"per", "<dt>予想PER</dt><dd class=\"m-stockInfo_detail_value\">10.00<span>倍</span></dd>"},
    {"yield", "<dt>配当利回り</dt><dd class=\"m-stockInfo_detail_value\">2.00％</dd>"},
    {"pbr", "<dt>PBR（実績）</dt><dd class=\"m-stockInfo_detail_value\">1.25<span>倍</span></dd>"},
    {"cap", "<dt>時価総額</dt><dd class=\"m-stockInfo_detail_value\">12,345百万円</dd>"},
    {"unit", "<dt>売買単位</dt><dd class=\"m-stockInfo_detail_value\">100<span>株</span></dd>"},
});

// The dividend is 2.00% of 2500 = 50, EPS is 2500 / 10.00 = 250.00 and BPS is 2500 / 1.25 =
// 2000.00. The capitalisation is in millions of yen on the page and goes in as it is.
const char* const kStockRow =
    "15:00|東証PRM|トヨタ自動車|2500|2480|2520|2470|1234500|12|1.50|100|1.25|10.00|50|250.00|2000.00|1|12345";

// This page gives EPS and BPS but no PER or PBR, the reverse of the newspaper page. The open piece
// also carries the high, and the low piece the volume, so leaving one out removes both rows.
const CPieces kRakuten({
    {"heading", "<div class=\"hdg-l2-05-container\"><h2>7203&nbsp;トヨタ自動車<span>東証プライム&nbsp;</span></h2>"},
    {"price", "<table><tr><th>現在値[円]</th><td>2,500</td><td>（15:00）</td></tr>"},
    {"change", "<tr><th>前日比</th><td>+12</td><td>（+0.48％）</td></tr>"},
    {"previous", "<tr><th>前日終値</th><td>2,488</td></tr>"},
    {"open", "<tr><th>始値</th><td>2,480</td></tr><tr><th>高値</th><td>2,520</td></tr>"},
    {"low", "<tr><th>安値</th><td>2,470</td></tr><tr><th>出来高</th><td>1,234,500</td></tr>"},
    {"unit", "<tr><th>単元株数</th><td>100</td></tr>"},
    {"cap", "<tr><th>時価総額</th><td>40,000,000千円</td></tr>"},
    {"yield", "<tr><th>配当利回り</th><td>2.00％</td></tr>"},
    {"eps", "<tr><th>EPS</th><td>250.00円</td></tr>"},
    {"bps", "<tr><th>BPS</th><td>2,000.00円</td></tr>"},
    {"end", "</table></div>"},
});

// PER is 2500 / 250.00 = 10.00 and PBR is 2500 / 2000.00 = 1.25. The capitalisation goes from
// thousands to millions of yen: 40,000,000 / 1000 = 40000.
const char* const kRakutenRow =
    "15:00|東証PRM|トヨタ自動車|2500|2480|2520|2470|1234500|12|0.48|100|1.25|10.00|50|250.00|2000.00|1|40000";

}  // namespace

TEST_F(QuoteParserTest, NewspaperQuote)
{
    // A change of plus-minus 0 or a yield of N/A counts as 0 and is no error, and the rate stays
    // 1.50 because it is read separately from the change. A missing unit, the last piece of the
    // page, still leaves the row untouched, so no cell is written before the required figures have
    // all been read.
    const SCase cases[] = {
        {"the quote and its figures", Page(kNikkei.Text()), 0, kStockRow, ""},
        {"no change", Page(kNikkei.With("change", "<span class=\"m-stockPriceElm_value comparison\">&plusmn;0<")), 0,
         "15:00|東証PRM|トヨタ自動車|2500|2480|2520|2470|1234500|0|1.50|100|1.25|10.00|50|250.00|2000.00|1|12345",
         ""},
        {"no yield",
         Page(kNikkei.With("yield", "<dt>配当利回り</dt><dd class=\"m-stockInfo_detail_value\">N/A</dd>")), 0,
         "15:00|東証PRM|トヨタ自動車|2500|2480|2520|2470|1234500|12|1.50|100|1.25|10.00|0|250.00|2000.00|1|12345",
         ""},
        {"no market", Page(kNikkei.Without("market")), -99, kUntouchedQuote, "not found 市場 workNum:0"},
        {"no name", Page(kNikkei.Without("name")), -99, kUntouchedQuote, "not found 銘柄名 "},
        {"no date", Page(kNikkei.Without("date")), -99, kUntouchedQuote, "not found 現在日付 "},
        {"no price", Page(kNikkei.Without("price")), -99, kUntouchedQuote, "not found 現在値 "},
        {"no rate", Page(kNikkei.Without("rate")), -99, kUntouchedQuote, "not found 前日比率 "},
        {"no open value: the high is taken for it", Page(kNikkei.With("open", "<dt>始値</dt>")), -99, kUntouchedQuote,
         "not found 高値1 "},
        {"no unit", Page(kNikkei.Without("unit")), -99, kUntouchedQuote, "not found 売買単位1 "},
    };
    Run(36, cases, std::size(cases), kQuoteColumns);
}

// Two kinds of failure are told apart. A gap in the price part answers -99 and writes nothing. A
// missing yield, EPS or BPS answers -110 with the row written, and reading stops at the first gap:
// without EPS the BPS and PBR are 0 too, although the page has a BPS row, while the dividend of 50
// read earlier stays.
TEST_F(QuoteParserTest, BrokerQuote)
{
    // A price of 0 falls back on the previous close of 2,488: PER 2488 / 250 = 9.95, PBR 2488 /
    // 2000 = 1.24, dividend 49.76, rounded to 50. A change of 0 is recomputed as 2500 - 2000 = 500
    // and 500 / 2000 = 25.00%. A fund's net assets are already in millions, so 1,234 goes in
    // undivided, and its ratios are 0 even though the page has yield, EPS and BPS rows. A
    // capitalisation of 999 thousand yen becomes 0 million, as the remainder is dropped.
    const SCase cases[] = {
        {"the quote and its figures", Page(kRakuten.Text()), 0, kRakutenRow, ""},
        {"no heading", Page(kRakuten.Without("heading")), -99, kUntouchedQuote, "not find hdg-l2-05-container "},
        {"no price row", Page(kRakuten.Without("price")), -99, kUntouchedQuote, "not found 現在値1 "},
        {"no date", Page(kRakuten.With("price", "<table><tr><th>現在値[円]</th><td>2,500</td></tr>")), -99,
         kUntouchedQuote, "not found 現在日付 "},
        {"no previous close", Page(kRakuten.Without("previous")), -99, kUntouchedQuote, "not found 前日終値1 "},
        {"no low", Page(kRakuten.Without("low")), -99, kUntouchedQuote, "not found 安値 "},
        {"no change cell", Page(kRakuten.With("change", "<tr><th>前日比</th></tr>")), -99, kUntouchedQuote,
         "not found 前日比2 "},
        {"no change rate", Page(kRakuten.With("change", "<tr><th>前日比</th><td>+12</td></tr>")), -99,
         kUntouchedQuote, "not found 前日比率 "},
        {"no EPS: written, -110", Page(kRakuten.Without("eps")), -110,
         "15:00|東証PRM|トヨタ自動車|2500|2480|2520|2470|1234500|12|0.48|100|0|0|50|0|0|1|40000", "not found EPS "},
        {"no BPS: written, -110", Page(kRakuten.Without("bps")), -110,
         "15:00|東証PRM|トヨタ自動車|2500|2480|2520|2470|1234500|12|0.48|100|0|10.00|50|250.00|0|1|40000",
         "not found BPS "},
        {"no trade: the previous close",
         Page(kRakuten.With("price", "<table><tr><th>現在値[円]</th><td>0</td><td>（12/13）</td></tr>")), 0,
         "12/13|東証PRM|トヨタ自動車|2488|2480|2520|2470|1234500|12|0.48|100|1.24|9.95|50|250.00|2000.00|1|40000",
         ""},
        {"a change of 0 recomputed",
         Page(kRakuten.Set("change", "<tr><th>前日比</th><td>0</td><td>（0.00％）</td></tr>")
                  .With("previous", "<tr><th>前日終値</th><td>2,000</td></tr>")),
         0, "15:00|東証PRM|トヨタ自動車|2500|2480|2520|2470|1234500|500|25.00|100|1.25|10.00|50|250.00|2000.00|1|40000",
         ""},
        {"a fund: net assets only",
         Page(kRakuten.With("cap", "<tr><th>純資産総額[百万円]</th><td>1,234 (12/13)</td></tr>")), 0,
         "15:00|東証PRM|トヨタ自動車|2500|2480|2520|2470|1234500|12|0.48|100|0|0|0|0|0|1|1234", ""},
        {"no yield: written, -110", Page(kRakuten.Without("yield")), -110,
         "15:00|東証PRM|トヨタ自動車|2500|2480|2520|2470|1234500|12|0.48|100|0|0|0|0|0|1|40000",
         "not found 配当利回り "},
        {"an EPS in dollars and a small company",
         Page(kRakuten.Set("eps", "<tr><th>EPS</th><td>0 USD</td></tr>")
                  .Set("bps", "<tr><th>BPS</th><td>2,000.00 USD</td></tr>")
                  .With("cap", "<tr><th>時価総額</th><td>999千円</td></tr>")),
         0, "15:00|東証PRM|トヨタ自動車|2500|2480|2520|2470|1234500|12|0.48|100|1.25|0|50|0|2000.00|1|0", ""},
    };
    Run(27, cases, std::size(cases), kQuoteColumns);

    // Index codes are refused by both sources.
    for (const int kind : {27, 36}) {
        ResetRow();
        m_buf.SetData(CODE_J, 0, "TOPIX");
        // The page holds the full text of both sources, so the refusal must come from the index
        // code and not from a missing piece.
        EXPECT_EQ(Parse(kind, Page(kNikkei.Text() + kRakuten.Text())), -110);
        EXPECT_THAT(Reports(), HasSubstr("指数未対応　workNum:0, code:TOPIX"));
        EXPECT_EQ(m_buf.GetData(5, 0), "L5");
    }
}

namespace {

// Builds a line of eight cells, of which market, date and volume decide the result. The date cell
// holds a day such as 12/30 or, for a stock traded today, a time such as 10:15.
std::string SearchLine(const std::string& market, const std::string& date, const std::string& volume)
{
    return "<tr><td>7203</td><td><a>" + market + "</a></td><td>トヨタ</td><td>" + date +
           "</td><td>2,500</td><td>+10</td><td>0.4</td><td>" + volume + "</td></tr>";
}

std::string SearchPage(const std::string& lines)
{
    // The heading, the table and its header row are landmarks: without one of them the parser
    // answers -1. The header row is not a data line, so a page with nothing else in its table is a
    // valid empty result.
    return Page("<h2>コード･企業名検索</h2><table><tr><th>コード</th><th>市場</th></tr>" + lines + "</table>");
}

}  // namespace

TEST_F(QuoteParserTest, NewspaperSearchResult)
{
    // The days on the page have no year, so the clock is pinned. Seen from 2 January 2025, 12/30
    // belongs to 2024 and 01/02 to 2025, whatever day the test runs on.
    m_extra.SetNow([] { return CDateTime(2025, 1, 2, 10, 0, 0); });
    // The latest day wins and volume only settles a tie: 12/30 with no volume beats 12/29 with
    // 5,000. With day and volume equal the first line stays. The winner's market is written in the
    // program's form, 福証 as 福岡Q. An empty list answers 0 and blanks the cell, while a line of
    // seven cells answers -1 and leaves it, even after a good line.
    const SCase cases[] = {
        {"the same day: more volume wins",
         SearchPage(SearchLine("東証一部", "12/30", "1,000") + SearchLine("名証二部", "12/30", "2,000")), 0, "名証2部", ""},
        {"the same day and volume: the earlier line stays",
         SearchPage(SearchLine("東証１部", "12/30", "1,000") + SearchLine("名証", "12/30", "1,000")), 0, "東証1部", ""},
        {"traded today beats an earlier day",
         SearchPage(SearchLine("名証", "12/30", "99,999") + SearchLine("東証", "10:15", "10")), 0, "東証", ""},
        {"12 30 is last year's: 01 02 wins",
         SearchPage(SearchLine("東証", "12/30", "5,000") + SearchLine("福証", "01/02", "1")), 0, "福岡Q", ""},
        {"two of last year's days", SearchPage(SearchLine("東証", "12/29", "5,000") + SearchLine("マザーズ市場", "12/30", "-")),
         0, "マザーズ", ""},
        {"no market lines", SearchPage(""), 0, "", ""},
        {"not a search result", Page("<table></table>"), -1, "東証PRM", "not found コード･企業名検索 code:7203"},
        {"no table", Page("<h2>コード･企業名検索</h2>"), -1, "東証PRM", "not found <table code:7203"},
        {"no header row", Page("<h2>コード･企業名検索</h2><table></table>"), -1, "東証PRM", "not found <tr code:7203"},
        {"a line without volume", SearchPage(SearchLine("東証", "12/30", "1") + "<tr><td>7203</td><td>x</td><td>y</td>"
                                                                              "<td>12/30</td><td>1</td><td>2</td><td>3</td></tr>"),
         -1, "東証PRM", "not found 出来高 code:7203"},
    };
    Run(9, cases, std::size(cases), {2});
}

TEST_F(QuoteParserTest, LaterProfileLayout)
{
    const auto profile = [](const std::string& market, const std::string& unit = "100株") {
        return Page("<!--企業情報--><table><tr><th>特色</th><td>x</td></tr><tr><th>連結事業</th><td>【連結事業】自動車90"
                    "<br></td></tr><tr><th>市場名</th><td>" + market + "</td></tr><tr><th>単元株数</th><td>" + unit +
                    "</td></tr></table><!--/企業情報-->");
    };
    // 東証1部 stays as it is, マザーズ and the list of two markets become 東, and JASDAQ becomes JA. The
    // text 単元株制度なし gives a unit of 1, and the business text loses its bracketed label. Without the
    // section the answer is still 0, with market and unit emptied and column 20 left alone;
    // without 特色 the gap is reported and the rest is written.
    const SCase cases[] = {
        {"one market kept", profile("東証1部"), 0, "東証1部|100|自動車90", ""},
        {"an old emerging market", profile("マザーズ"), 0, "東|100|自動車90", ""},
        {"JASDAQ", profile("JASDAQ"), 0, "JA|100|自動車90", ""},
        {"a list settled on Tokyo", profile("東証1部,大証1部"), 0, "東|100|自動車90", ""},
        {"no unit system", profile("名証2部", "単元株制度なし"), 0, "名証2部|1|自動車90", ""},
        {"no profile section", Page("<p>x</p>"), 0, "||L20", ""},
        {"no features", Page("<!--企業情報--><tr><th>事業</th><td>【融資】銀行</td></tr><tr><th>市場名</th><td>東証</td>"
                             "</tr><tr><th>単元株数</th><td>100株</td></tr><!--/企業情報-->"),
         0, "東証|100|銀行", "not found 特色:: code:7203"},
    };
    Run(3, cases, std::size(cases), {2, 14, 20});
    // In this mode a page without the section is a failure with a report, where the run above got
    // 0 and no report for the same page.
    m_mode = CExtraWebData2::kModeProfileCheck;
    EXPECT_EQ(Parse(3, Page("<p>x</p>")), -110);
    EXPECT_THAT(Reports(), HasSubstr("not found <!--/企業情報-->:: code:7203, workNum:0"));
}

// Pages write a minus as the full-width form, as the mathematical minus sign (UTF-8 pages), or
// as the Shift_JIS byte pair 0x817C; every form is a negative change.
TEST_F(QuoteParserTest, MinusSignForms)
{
    // The Shift_JIS page is written in UTF-8 with a mark where its minus goes.
    const std::string sjisMinus = "@MINUS@";
    // The characters look alike, so they are written as UTF-8 bytes. conType has to match the
    // encoding that the lambda below gives the page.
    const struct {
        const char* what;
        std::string minus;
        std::string conType;
    } forms[] = {
        {"U+2212", "\xe2\x88\x92", "text/html; charset=utf-8"},
        {"U+FF0D", "\xef\xbc\x8d", "text/html; charset=utf-8"},
        {"U+2010", "\xe2\x80\x90", "text/html; charset=utf-8"},
        {"U+2015", "\xe2\x80\x95", "text/html; charset=utf-8"},
        {"U+FE63", "\xef\xb9\xa3", "text/html; charset=utf-8"},
        {"Shift_JIS 0x817C", sjisMinus, "text/html; charset=Shift_JIS"},
    };
    for (const auto& form : forms) {
        m_conType = form.conType;
        const bool sjis = form.minus == sjisMinus;
        // The Kyodo answer is JSONP, not a page of its own.
        const auto page = [&](const std::string& text, bool html = true) {
            if (!sjis) return html ? Page(text) : text;
            // The text is converted with an ASCII mark in place of the minus, and the mark is then
            // replaced by the bytes 81 7C. The result does not depend on how the converter maps a
            // minus, and the loop ends because the new bytes hold no mark.
            std::string bytes = zb::Utf8ToCp932(text);
            for (size_t at; (at = bytes.find(sjisMinus)) != std::string::npos;) bytes.replace(at, sjisMinus.size(), "\x81\x7c");
            return bytes;
        };
        ResetRow();
        EXPECT_EQ(Parse(30, page(kKyodo.Set("change", "<td class=\\\"kd_numLine\\\">" + form.minus + "10<\\/td>")
                                     .With("rate", "<td class=\\\"kd_numLine\\\">" + form.minus + "0.82%<\\/td>"),
                                 false)),
                  0)
            << form.what << "\n" << Reports();
        EXPECT_EQ(Cols({10, 11}), "-10|-0.82") << "Kyodo " << form.what;

        ResetRow();
        // The answer is not checked here, but a page that could not be read would leave L10 and
        // L11 in the row reset just before, and the comparison would fail.
        Parse(36, page(kNikkei.Set("change", "<span class=\"m-stockPriceElm_value comparison minus\">" + form.minus
                                                  + "10<span>")
                           .With("rate", "<span>(" + form.minus + "1.50％)</span>")));
        EXPECT_EQ(Cols({10, 11}), "-10|-1.50") << "Nikkei " << form.what << "\n" << Reports();

        ResetRow();
        // The page's -10 is kept although 2,500 - 2,488 would give 12: a change other than 0 is
        // not recomputed.
        Parse(27, page(kRakuten.With("change", "<tr><th>前日比</th><td>" + form.minus + "10</td><td>（" + form.minus
                                                   + "0.40％）</td></tr>")));
        EXPECT_EQ(Cols({10, 11}), "-10|-0.40") << "Rakuten " << form.what << "\n" << Reports();
    }
}

// A report names the source line that made it, not the extraction object's own file.
TEST_F(QuoteParserTest, ReportsNameTheLineThatMadeThem)
{
    // Gives an empty string when nothing was reported, so the check fails with a message instead
    // of reading from an empty list.
    const auto first = [&] { return m_reporter.m_arrReport.empty() ? std::string() : m_reporter.m_arrReport[0]; };
    Parse(30, kKyodo.Without("time"));
    EXPECT_THAT(first(), ::testing::StartsWith("web/ExtraWebData2Kyodo.cpp(")) << first();
    Parse(27, Page(kRakuten.Without("eps")));
    EXPECT_THAT(first(), ::testing::StartsWith("web/ExtraWebData2JQuote.cpp(")) << first();
    // The preset market has to be blanked first: a filled cell is kept, and the page's 火星市場 would
    // not be needed for it.
    m_buf.SetData(2, 0, "");
    Parse(30, kKyodo.With("arrow", "<td class=\\\"kd_arrow_up\\\">7203 トヨタ自動車 [火星市場]<\\/td>"));
    EXPECT_THAT(first(), ::testing::StartsWith("web/ExtraWebData2Market.cpp(")) << first();
}
