// The US quote parsers (a price panel, the old summary page of many symbols, the portal's
// JSON and HTML quotes) and the industry symbol list, fed through the dispatch with written
// pages: each way a parser ends, with its answer, the cells it wrote and its report.
#include "PageParserFixture.h"

namespace {

// Runs the quote parsers on row 0, which holds AAPL in column 0. The other columns, as the
// expected rows show: 1 time, 2 market, 3 name, 4 industry, 5 price, 6 open, 7 high, 8 low, 9
// volume, 10 change, 11 change in percent, 12 EPS, 13 PER, 14 market capitalisation in millions,
// 15 dividend, 16 yield in percent, and 17 a flag that is 1 once a quote is written.
class USQuoteTest : public PageParserTest {
protected:
    USQuoteTest()
    {
        m_preset = {{CODE_U, "AAPL"}};
        ResetRow();
    }
    std::string Row(uint32_t row) const
    {
        std::string out;
        for (uint32_t col = 0; col < 18; ++col) out += (col ? "|" : "") + m_buf.GetData(col, row);
        return out;
    }
};

const std::vector<uint32_t> kUsColumns = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
// Each marker carries its own column number, so a case that expects this text shows that the
// parser wrote nothing, not even the flag.
const char* const kUntouchedUs = "L1|L2|L3|L4|L5|L6|L7|L8|L9|L10|L11|L12|L13|L14|L15|L16|L17";

// One piece for each landmark, so that a case can drop or replace a single one by name. The range
// cell holds low and high together: 187.00 goes to column 8 and 190.10 to column 7.
const CPieces kPanel({
    {"panel", "<div id=price-panel class=\"id-price-panel goog-inline-block\">"},
    {"price", "<span class=\"pr\"><span>189.50</span>"},
    {"change", "<span class=\"ch\">+1.25</span>"},
    {"rate", "<span>(+0.66%)</span>"},
    {"range", "<table><tr><td class=\"key\">Range</td><td>187.00 - 190.10</td></tr>"},
    {"open", "<tr><td>Open</td><td>188.00</td></tr>"},
    {"end", "</table></div>"},
});

}  // namespace

TEST_F(USQuoteTest, PricePanel)
{
    // Prices and change are written as numbers, 189.50 as 189.5, while the rate keeps its sign as
    // text. A missing rate is a soft miss: 0.0 is written and the answer is still 0. The other
    // missing landmarks answer -99, and a search or summary page answers -110; both leave the row
    // alone.
    const SCase cases[] = {
        {"the quote", Page(kPanel.Text()), 0, "L1|L2|L3|L4|189.5|188|190.1|187|0|1.25|+0.66|0|0|0|0|0|1", ""},
        {"no rate", Page(kPanel.Without("rate")), 0, "L1|L2|L3|L4|189.5|188|190.1|187|0|1.25|0.0|0|0|0|0|0|1",
         "not found 前日比% workNum:0, code:AAPL"},
        {"a search page", Page("<p>Did you mean AAPL?</p>"), -110, kUntouchedUs, "find \"Did you mean\": "},
        {"a summary page", Page("<div>Summary</div>"), -110, kUntouchedUs, "find \"<div>Summary</div>\": "},
        {"another page", Page("<p>x</p>"), -99, kUntouchedUs, "not found goog-inline-block: "},
        {"no range", Page(kPanel.Without("range")), -99, kUntouchedUs, "not found 安値 "},
        {"no open", Page(kPanel.Without("open")), -99, kUntouchedUs, "not found Open "},
        {"no price", Page(kPanel.Set("price", "").Set("change", "").With("rate", "(+0.66%)")), -99, kUntouchedUs,
         "not found 現在値 "},
        {"no change", Page(kPanel.Set("change", "").With("rate", "(+0.66%)")), -99, kUntouchedUs, "not found 前日比 "},
        {"no end of the range's high",
         Page(kPanel.Set("range", "<table><tr><td class=\"key\">Range</td><td>187.00 - 190.10</tr>").Without("open")),
         -99, kUntouchedUs, "not found 高値 "},
        {"no open value", Page(kPanel.With("open", "<tr><td>Open</td></tr>")), -99, kUntouchedUs, "not found 始値 "},
    };
    // The first argument picks the parser in the dispatch: 26 is the panel, and further down 16 is
    // the summary page, 25 the JSON, 24 the HTML quote and 17 the symbol list.
    Run(26, cases, std::size(cases), kUsColumns);
}

namespace {

// An empty time drops the whole Trade Time row, and mark lands behind the symbol's link, inside
// the parentheses. The name carries an entity that has to come out as a plain ampersand.
std::string SummaryBlock(const std::string& symbol, const std::string& cap = "2.9T",
                         const std::string& time = "<tr><td>Trade Time:</td><td>Dec 13 EDT</td></tr>",
                         const std::string& mark = "")
{
    return "<div class=\"yfi_summary_table type_quote\"><div class=\"hd first\"><h2>Apple &amp; Co</h2> (NasdaqNM: "
           "<a href=\"/q?s=" + symbol + "\">" + symbol + "</a>" + mark + ")</div><div class=\"table\"><table>"
           "<tr><td>Last Trade:</td><td class=\"v\"><b>189.50</b></td></tr>" + time +
           "<tr><td>Change:</td><td><img src=\"up.gif\"><span class=\"up\">+1.25</span> (0.66%)</td></tr>"
           "<tr><td>Open:</td><td>188.00</td></tr><tr><td>Day's Range:</td><td><span id=\"yfs_g\">187.00</span> - "
           "<span id=\"yfs_h\">190.10</span></td></tr><tr><td>Volume:</td><td>52,345,000</td></tr>"
           "<tr><td>Market Cap:</td><td>" + cap + "</td></tr><tr><td>P/E (ttm):</td><td>31.2</td></tr>"
           "<tr><td>EPS (ttm):</td><td>6.07</td></tr><tr><td>Div &amp; Yield:</td><td>0.96 (0.51%)</td></tr>"
           "</table></div>";
}

std::string SummaryPage(const std::string& blocks,
                        const std::string& time = "Fri, Dec 13, 2024, 4:00PM EST - U.S. Markets closed")
{
    return Page("<span id=\"yfs_market_time\">" + time + "</span><div class=\"yfi_summary_table_container\">" + blocks);
}

// What SummaryBlock's defaults give. "Dec 13 " and "0.96 " keep the blank that stood before the
// zone and the parenthesis, the volume loses its commas, and 2.9T is 2,900,000 millions, printed
// as 2.9e+06.
const char* const kAppleRow = "AAPL|Dec 13 |NasdaqNM|Apple & Co|L4|189.50|188.00|190.10|187.00|52345000|+1.25|0.66|"
                              "6.07|31.2|2.9e+06|0.96 |0.51|1";

}  // namespace

TEST_F(USQuoteTest, SummaryPage)
{
    m_buf.SetData(CODE_U, 1, "^DJI");
    EXPECT_EQ(Parse(16, SummaryPage(SummaryBlock("XYZ", "1T", "", " *") + SummaryBlock("AAPL") + SummaryBlock("^DJI"))),
              0);
    EXPECT_EQ(Row(0), kAppleRow);
    // The block has the same figures as AAPL's, but for the index symbol the volume and columns 12
    // to 16 are written as 0.
    EXPECT_EQ(Row(1), "^DJI|Dec 13 |NasdaqNM|Apple & Co||189.50|188.00|190.10|187.00|0|+1.25|0.66|0|0|0|0|0|1");
    EXPECT_THAT(Reports(), HasSubstr("changed コード code:XYZ, name:Apple & Co fileno:0, roop:0"));

    // Nothing for the page's symbols: the flags are cleared and the request is tried again.
    ResetRow();
    EXPECT_EQ(Parse(16, SummaryPage(SummaryBlock("MSFT"))), -100);
    EXPECT_EQ(Cols({17}), "0");
    EXPECT_THAT(Reports(), HasSubstr("no data fileno:0"));

    // A hard miss ends the page; a quiet parser leaves out the soft ones.
    ResetRow();
    // The first AAPL block has no trade time, and the complete one behind it is not read any more;
    // otherwise the answer would be 0.
    EXPECT_EQ(Parse(16, SummaryPage(SummaryBlock("AAPL", "2.9T", "") + SummaryBlock("AAPL"))), -100);
    EXPECT_THAT(Reports(), HasSubstr("not found 日付1 code:AAPL fileno:0, roop:0"));
    m_extra.SetQuiet(true);
    ResetRow();
    EXPECT_EQ(Parse(16, SummaryPage(SummaryBlock("XYZ", "1T", "", " *") + SummaryBlock("AAPL"))), 0);
    EXPECT_EQ(Reports(), "");
    m_extra.SetQuiet(false);

    // A market time that cannot be read still answers 0, but no quote is taken: the flag becomes 0
    // and the price keeps its marker. The first text has no E to find, as EST or EDT would have;
    // the second puts the day before the month, and its report shows day, month and year empty.
    const struct {
        const char* time;
        int result;
        const char* report;
    } kTimes[] = {{"Dec 13 2024", 0, "fileno:0 not found: E"},
                  {"Fri, 13 Dec 2024, 4:00PM EST", 0, "fileno:0 false ParseDateTime day:, month:, year:"}};
    for (const auto& t : kTimes) {
        ResetRow();
        EXPECT_EQ(Parse(16, SummaryPage(SummaryBlock("AAPL"), t.time)), t.result) << t.time;
        EXPECT_THAT(Reports(), HasSubstr(t.report)) << t.time;
        EXPECT_EQ(Cols({5, 17}), "L5|0");
    }
    // Without the market time the answer is -99; with it but without the container it is 0. Both
    // are reported.
    EXPECT_EQ(Parse(16, Page("<p>closed</p>")), -99);
    EXPECT_THAT(Reports(), HasSubstr("fileno:0 not found:yfs_market_time\nhttp://127.0.0.1/page"));
    EXPECT_EQ(Parse(16, Page("<span id=\"yfs_market_time\">Fri, Dec 13, 2024, 4:00PM EST</span>")), 0);
    EXPECT_THAT(Reports(), HasSubstr("fileno:0 not found:yfi_summary_table_container"));

    // Capitalisations in millions of dollars.
    const std::pair<const char*, const char*> kCaps[] = {{"1.5B", "1500"}, {"250.3M", "250.3"}, {"980K", "0.98"},
                                                          {"2.1T", "2.1e+06"}, {"12345678", "12.3457"}, {"N/A", "0"},
                                                          {"1.2X", "0"}};
    // The unit letter scales to millions: 1.5B is 1500, 980K is 0.98 and 2.1T is 2,100,000,
    // printed as 2.1e+06. Without a letter the figure is in dollars, so 12345678 gives 12.3457,
    // cut to six digits. N/A and the unit X give 0; X stands last so that its report can be
    // checked after the loop.
    for (const auto& [cap, millions] : kCaps) {
        ResetRow();
        EXPECT_EQ(Parse(16, SummaryPage(SummaryBlock("AAPL", cap))), 0) << cap;
        EXPECT_EQ(Cols({14}), millions) << cap;
    }
    EXPECT_THAT(Reports(), HasSubstr("[mktcap unit] code:AAPL mktcap:1.2X fileno:0, roop:0"));
}

TEST_F(USQuoteTest, SummaryBlocksWithSoftMisses)
{
    // `text` with its first `from` replaced by `to`.
    const auto swap = [](std::string text, const std::string& from, const std::string& to) {
        // If from is not in the text, find gives npos and replace throws out_of_range, so a stale
        // landmark fails the test instead of leaving the block unchanged.
        return text.replace(text.find(from), from.size(), to);
    };
    const std::string apple = SummaryBlock("AAPL");
    const std::string nameless = swap(apple, "<h2>Apple &amp; Co</h2>", "");
    const std::string headerOnly = SummaryBlock("MSFT").substr(0, SummaryBlock("MSFT").find("<div class=\"table\">"));
    // roop counts blocks from 0, so a broken block behind a good one is roop:1, and it does not
    // undo the first: the answer stays 0. When no block gives a quote it is -100 with the flag
    // cleared. A missing name leaves column 3 as it was, and if that is empty too it is reported
    // even in quiet mode.
    const struct {
        const char* what;
        std::string blocks;
        std::string name;   // column 3 of the row before the parse
        bool quiet;
        int result;
        std::string row;
        std::vector<std::string> reports;
    } cases[] = {
        {"a last block without its header ends the loop", apple + "<div class=\"yfi_summary_table type_quote\">", "L3",
         false, 0, kAppleRow, {"not found [hd first] fileno:0, roop:1"}},
        {"only a block without its header: no data",
         "<div class=\"yfi_summary_table type_quote\"><div class=\"table\"></table>", "L3", false, -100,
         "AAPL|L1|L2|L3|L4|L5|L6|L7|L8|L9|L10|L11|L12|L13|L14|L15|L16|0",
         {"not found [hd first] fileno:0, roop:0", "no data fileno:0"}},
        {"no name: the row's name is kept", nameless,
         "L3", false, 0, swap(kAppleRow, "Apple & Co", "L3"),
         {"not found 名称 fileno:0, roop:0"}},
        {"no name anywhere", nameless, "", false, 0,
         swap(kAppleRow, "Apple & Co", ""),
         {"not found 名称 fileno:0, roop:0", "name==\"\" code:AAPL fileno:0, roop:0\nhttp://127.0.0.1/page"}},
        {"no name anywhere, quiet: only the empty name",
         nameless, "", true, 0,
         swap(kAppleRow, "Apple & Co", ""),
         {"name==\"\" code:AAPL fileno:0, roop:0"}},
        {"a last block without its table", apple + headerOnly, "L3", false, 0, kAppleRow,
         {"not found [table] fileno:0, roop:1"}},
    };
    for (const auto& c : cases) {
        ResetRow();
        // Has to follow ResetRow, which would put L3 back in this cell.
        m_buf.SetData(3, 0, c.name);
        m_extra.SetQuiet(c.quiet);
        EXPECT_EQ(Parse(16, SummaryPage(c.blocks)), c.result) << c.what << "\n" << Reports();
        EXPECT_EQ(Row(0), c.row) << c.what;
        // The count catches reports beyond those listed, which the search for each text would let
        // pass.
        EXPECT_EQ(m_reporter.m_arrReport.size(), c.reports.size()) << c.what << "\n" << Reports();
        for (const std::string& report : c.reports) EXPECT_THAT(Reports(), HasSubstr(report)) << c.what;
    }
    m_extra.SetQuiet(false);
}

namespace {

// fields has to end with a comma or be empty, because the symbol is joined on directly, behind the
// values that belong to it.
std::string Quote(const std::string& symbol, const std::string& fields)
{
    return "{" + fields + "\"symbol\":\"" + symbol + "\"}";
}

// 1719844200 is 14:30 UTC on 1 July 2024. PER and yield are not among the fields but are worked
// out: 189.5 / 6.07 is 31.22, and 2 / 189.5 is 1.06 percent.
const std::string kQuoteFields =
    "\"market\":\"us_market\",\"regularMarketVolume\":52345000,\"regularMarketPrice\":189.5,"
    "\"regularMarketTime\":1719844200,\"regularMarketChange\":1.254,\"regularMarketOpen\":188,"
    "\"regularMarketDayHigh\":190.1,\"regularMarketDayLow\":187,\"regularMarketChangePercent\":0.66,"
    "\"fullExchangeName\":\"NasdaqGS\",\"trailingAnnualDividendRate\":2,\"epsTrailingTwelveMonths\":6.07,"
    "\"marketCap\":2500000000,\"longName\":\"Apple Inc.\",";

std::string Response(const std::string& quotes)
{
    return "{\"quoteResponse\":{\"result\":[" + quotes + "],\"error\":null}}";
}

std::string With(std::string fields, const std::string& key, const std::string& value)
{
    // With the quotes and the colon in the search, regularMarketChange does not hit
    // regularMarketChangePercent. A key that is missing makes replace throw.
    const size_t at = fields.find("\"" + key + "\":");
    // The field runs through the next comma, so this fits only values with no comma inside and
    // fields with one behind them. An empty value removes the whole field.
    const size_t end = fields.find(',', at) + 1;
    return fields.replace(at, end - at, value.empty() ? "" : "\"" + key + "\":" + value + ",");
}

}  // namespace

TEST_F(USQuoteTest, JsonQuotes)
{
    m_rowsPerRequest = 2;
    m_buf.SetData(CODE_U, 1, "MSFT");
    const auto parse = [&](const std::string& page) {
        ResetRow();
        m_buf.SetData(CODE_U, 1, "MSFT");
        return Parse(25, page);
    };
    // IBM stands between the two wanted symbols and is in neither row: it is reported, and the
    // loop goes on to MSFT. With no price for MSFT, PER and yield have nothing to be worked out
    // from and become 0 as well.
    EXPECT_EQ(parse(Response(Quote("AAPL", kQuoteFields) + "," + Quote("IBM", kQuoteFields) + "," +
                             Quote("MSFT", With(With(kQuoteFields, "regularMarketVolume", ""), "regularMarketPrice", "")))),
              0);
    EXPECT_EQ(Row(0), "AAPL|2024/07/01 10:30:00|NasdaqGS|Apple Inc.|L4|189.5|188|190.1|187|52345000|1.25|0.66|6.07|"
                      "31.22|2500|2|1.06|1");
    EXPECT_EQ(Row(1), "MSFT|2024/07/01 10:30:00|NasdaqGS|Apple Inc.||0|188|190.1|187|0|1.25|0.66|6.07|0|2500|2|0|1");
    EXPECT_THAT(Reports(), HasSubstr("not found symbol(IBM) in pParam->m_pDataBuf, workNum:0"));
    EXPECT_EQ(m_reporter.m_arrReport.size(), 2u) << Reports();   // IBM, and VOL for MSFT only
    EXPECT_THAT(Reports(), HasSubstr("not found VOL workNum:0, code:MSFT"));

    // The instant 14:30 UTC reads 10:30 in the US summer, 22:30 in Hong Kong and 23:30 for an
    // unknown market, nine hours ahead and with a report. The winter row is 13:30 UTC, five hours
    // back. On 10 March the offset is still five hours, so 14:30 UTC gives 09:30. The times 0 and
    // -5 write 0 and are reported.
    const struct {
        const char* what;
        std::string fields;
        const char* time;
        const char* report;
    } kTimes[] = {
        {"winter", With(kQuoteFields, "regularMarketTime", "1733059800"), "2024/12/01 08:30:00", ""},
        {"before the fixed summer start", With(kQuoteFields, "regularMarketTime", "1710081000"),
         "2024/03/10 09:30:00", ""},
        {"Hong Kong", With(kQuoteFields, "market", "\"hk_market\""), "2024/07/01 22:30:00", ""},
        {"an unknown market", With(kQuoteFields, "market", "\"xx_market\""), "2024/07/01 23:30:00",
         "unknown market: xx_market"},
        {"no time", With(kQuoteFields, "regularMarketTime", "0"), "0", "date: 0, workNum:0, code:AAPL"},
        {"a time before 1970", With(kQuoteFields, "regularMarketTime", "-5"), "0", "err:gmtime_s(-5)"},
    };
    for (const auto& t : kTimes) {
        EXPECT_EQ(parse(Response(Quote("AAPL", t.fields))), 0) << t.what;
        EXPECT_EQ(Cols({1}), t.time) << t.what;
        if (*t.report) EXPECT_THAT(Reports(), HasSubstr(t.report)) << t.what;
        else EXPECT_EQ(Reports(), "") << t.what;
    }
    // 999999 is short of one million and gives 0, not 0.999999 as a fraction would. An EPS of 0
    // gives a PER of 0 in place of a division by zero.
    EXPECT_EQ(parse(Response(Quote("AAPL", With(With(kQuoteFields, "marketCap", "999999"), "epsTrailingTwelveMonths",
                                                "0")))),
              0);
    EXPECT_EQ(Cols({12, 13, 14}), "0|0|0");

    // An object without a symbol is passed over; the next one is still written.
    EXPECT_EQ(parse(Response("{" + kQuoteFields + "\"quoteType\":\"EQUITY\"}," + Quote("AAPL", kQuoteFields))), 0);
    EXPECT_EQ(m_reporter.m_arrReport.size(), 1u) << Reports();
    EXPECT_THAT(Reports(), HasSubstr("not found symbol workNum:0"));
    EXPECT_EQ(Cols({5, 17}), "189.5|1");

    // An error object ends the parse with -99, and the report quotes it without its closing brace.
    EXPECT_EQ(parse("{\"quoteResponse\":{\"result\":[],\"error\":{\"code\":\"Bad\"}}"), -99);
    EXPECT_THAT(Reports(), HasSubstr("error: {\"code\":\"Bad\", workNum:0"));
    EXPECT_EQ(parse("<html>maintenance</html>"), -99);
    EXPECT_THAT(Reports(), HasSubstr("not found quoteResponse workNum:0"));
    // After -99 even the flag keeps its marker, where the summary page's -100 clears it.
    EXPECT_EQ(Cols({5, 17}), "L5|L17");
}

namespace {

// The price is read from the second of the two blocks: the first holds just x, and a page with one
// block ends in a miss. The previous close stands in the page but goes into no column.
const CPieces kHtmlQuote({
    {"header", "<div id=\"quote-header-info\"><h1>Apple Inc. (AAPL)</h1>"},
    {"market", "<span>NasdaqGS Real Time - Delayed</span></div>"},
    {"price", "<div class=\"p\"><span>x</span></div><div class=\"q\"><span>189.50</span>"},
    {"change", "<span> +1.25 (+0.66%)</span><span>At close: 4:00PM EST</span>"},
    {"previous", "<table><tr><td>Previous Close</td><td>188.25</td></tr>"},
    {"open", "<tr><td>Open</td><td>188.00</td></tr>"},
    {"range", "<tr><td>Day's Range</td><td>187.00 - 190.10</td></tr>"},
    {"volume", "<tr><td>Volume</td><td>52,345,000</td></tr>"},
    {"cap", "<tr><td>Market Cap</td><td>2.9T</td></tr>"},
    {"per", "<tr><td>PE Ratio (TTM)</td><td>31.22</td></tr>"},
    {"eps", "<tr><td>EPS (TTM)</td><td>6.07</td></tr>"},
    {"dividend", "<tr><td>Dividend &amp; Yield</td><td>0.96 (0.51%)</td></tr></table>"},
});

// Starts at column 1, to match kUsColumns. The name loses the symbol in parentheses, the market
// keeps its first word, and the closing time comes out in lower case.
const char* const kHtmlRow =
    "at close: 4:00pm est|NasdaqGS|Apple Inc.|L4|189.50|188.00|190.10|187.00|52345000|+1.25|+0.66|6.07|31.22|2.9e+06|"
    "0.96|0.51|1";

}  // namespace

TEST_F(USQuoteTest, HtmlQuote)
{
    // Before gives the page up to a piece, so a row that uses it ends right behind the landmark it
    // breaks. Misses from the header to the quote time answer -99 and write nothing; an unknown
    // symbol writes nothing either but answers 0. The gaps tried after that cost only their own
    // cells, which become 0, and of several missing fundamentals the first is reported.
    const SCase cases[] = {
        {"the quote", Page(kHtmlQuote.Text()), 0, kHtmlRow, ""},
        {"an unknown symbol", Page("<p>Symbols similar to 'AAPL'</p>"), 0, kUntouchedUs, "not found Symbol: "},
        {"no header", Page("<p>x</p>"), -99, kUntouchedUs, "not found quote-header-info: "},
        {"no market", Page("<div id=\"quote-header-info\"><h1>Apple Inc. (AAPL)</h1>"), -99, kUntouchedUs, "not found 市場1: "},
        {"no price", Page(kHtmlQuote.Set("price", "").With("change", "")), -99, kUntouchedUs, "not found 取引値0: "},
        {"one price block only", Page(kHtmlQuote.With("price", "<div class=\"p\"><span>x</span></div>")), -99,
         kUntouchedUs, "not found 取引値: "},
        {"no change before the page ends", Page(kHtmlQuote.Before("change") + "<span> +1.25</span>"), -99,
         kUntouchedUs, "not found 前日比(a): "},
        {"no end of the rate", Page(kHtmlQuote.Before("change") + "<span> +1.25 (+0.66%</span>"), -99, kUntouchedUs,
         "not found 前日比(b): "},
        {"no quote time", Page(kHtmlQuote.Before("change") + "<span> +1.25 (+0.66%)</span>"), -99, kUntouchedUs,
         "not found 日付: "},
        {"no open: N/A", Page(kHtmlQuote.With("open", "<tr><td>Open</td><td>N/A</td></tr>")), 0,
         "at close: 4:00pm est|NasdaqGS|Apple Inc.|L4|189.50|0|190.10|187.00|52345000|+1.25|+0.66|6.07|31.22|2.9e+06|"
         "0.96|0.51|1",
         ""},
        {"no fundamentals: the first one reported",
         Page(kHtmlQuote.Set("per", "").Set("eps", "").With("dividend", "</table>")), 0,
         "at close: 4:00pm est|NasdaqGS|Apple Inc.|L4|189.50|188.00|190.10|187.00|52345000|+1.25|+0.66|0|0|2.9e+06|0|0|1",
         "not found PER: "},
        {"an unknown unit", Page(kHtmlQuote.With("cap", "<tr><td>Market Cap</td><td>1.2X</td></tr>")), 0,
         "at close: 4:00pm est|NasdaqGS|Apple Inc.|L4|189.50|188.00|190.10|187.00|52345000|+1.25|+0.66|6.07|31.22|0|"
         "0.96|0.51|1",
         "err mktcap: 1.2x, workNum:0, code:AAPL"},
    };
    Run(24, cases, std::size(cases), kUsColumns);

    // For the index symbol the volume and the fundamentals are written as 0, though the page still
    // carries them.
    m_preset = {{CODE_U, "^DJI"}};
    ResetRow();
    EXPECT_EQ(Parse(24, Page(kHtmlQuote.With("header", "<div id=\"quote-header-info\"><h1>Dow (^DJI)</h1>"))), 0);
    EXPECT_EQ(Cols({3, 9, 12, 13, 14, 15, 16, 17}), "Dow|0|0|0|0|0|0|1");
}

TEST_F(USQuoteTest, SymbolList)
{
    // Each item ends at a br tag and holds the name's link, then the symbol's link in brackets.
    // BRK.B is left out without a report, while ABC.PK is taken; the last item has no symbol link
    // and is passed over just as quietly. The industry comes from the link behind Industry Center
    // and goes into column 4 of both rows.
    const std::string list =
        "<a href=\"/ic\">Industry Center</a> - <a href=\"/ind\">Semiconductors</a><p>by Company Name:</b><br>"
        "<a href=\"/q?s=AAPL\">Apple,\tInc.</a> [<a href=\"/q?s=AAPL\">AAPL</a>]<br>"
        "<a href=\"/q?s=X\">Berkshire</a> [<a href=\"/q?s=BRK.B\">BRK.B</a>]<br>"
        "<a href=\"/q?s=Y\">Pink</a> [<a href=\"/q?s=ABC.PK\">ABC.PK</a>]<br>"
        "<a href=\"/n\">no ticker</a><br><!-- end -->";
    // New rows are appended behind those already in the buffer, so the checks count from here.
    const int before = m_buf.GetNowSize();
    EXPECT_EQ(Parse(17, Page(list)), 0) << Reports();
    ASSERT_EQ(m_buf.GetNowSize(), before + 2);
    const auto row = [&](int r) {
        const auto at = static_cast<uint32_t>(r);
        return m_buf.GetData(0, at) + "|" + m_buf.GetData(3, at) + "|" + m_buf.GetData(4, at);
    };
    EXPECT_EQ(row(before), "AAPL|Apple Inc.|Semiconductors");
    EXPECT_EQ(row(before + 1), "ABC.PK|Pink|Semiconductors");
    EXPECT_EQ(Reports(), "");

    // Items whose symbol link is cut short are reported and passed over.
    const std::string broken =
        "<a href=\"/ic\">Industry Center</a> - <a href=\"/ind\">Semiconductors</a><p>by Company Name:</b><br>"
        "<a href=\"/q?s=A\">No link end</a> [<a href=\"/q?s=A\"<br>"
        "<a href=\"/q?s=B\">No symbol end</a> [<a href=\"/q?s=B\">BBB<br>"
        "<a href=\"/q?s=C\">Good</a> [<a href=\"/q?s=C\">CCC</a>]<br><!-- end -->";
    const int count = m_buf.GetNowSize();
    // The first item's link tag lacks its closing bracket and the second has no end tag behind
    // BBB. Each costs one report, and the answer stays 0.
    EXPECT_EQ(Parse(17, Page(broken)), 0);
    EXPECT_EQ(m_reporter.m_arrReport.size(), 2u) << Reports();
    EXPECT_THAT(Reports(), HasSubstr("not found:ticker1, "));
    EXPECT_THAT(Reports(), HasSubstr("not found:ticker2, "));
    ASSERT_EQ(m_buf.GetNowSize(), count + 1);
    EXPECT_EQ(row(count), "CCC|Good|Semiconductors");

    // A full buffer stops the list at the first row it cannot take.
    CExtraDataBuf one(18, 1, 1, &m_reporter);
    // AAPL takes the single row and ABC.PK is refused with a report, yet the answer is 0 all the
    // same.
    EXPECT_EQ(ParseInto(one, 17, Page(list)), 0);
    EXPECT_EQ(one.GetNowSize(), 1);
    EXPECT_EQ(one.GetData(0, 0), "AAPL");
    EXPECT_THAT(Reports(), HasSubstr("AddData err, "));

    // The first pair spells out its type because the second, a bare braced list, cannot give one
    // to the loop.
    for (const auto& [page, report] : {std::pair<std::string, const char*>{"<p>x</p>", "not found:>Industry Center<, "},
                                       {"<a>Industry Center</a><a href=\"/i\">Chips</a>", "not found:by Company Name, "}}) {
        EXPECT_EQ(Parse(17, Page(page)), -99) << page;
        EXPECT_THAT(Reports(), HasSubstr(report));
    }
}
