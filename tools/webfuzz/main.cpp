// web-fuzz: a random-mutation fuzzer of the web extractor's page handling. Starting from a
// small corpus of pages (several charsets, JSON, truncated pages) it flips bytes, inserts
// landmarks and charset declarations, splices and cuts pages, then feeds each result to the
// charset conversion, the landmark search, the strippers and cleaners, the market and fund
// names, the quote row merge, the maker service's list parsers, the price history parsers
// (which their downloads call directly) and, through the dispatch, to the parser of every
// work kind (parsers join by themselves when they enter the dispatch table; the corpus holds
// a page of each). It stops at the first broken promise: a result or a parsed cell that is
// not well-formed UTF-8, a name over its byte cap, a search result outside the page. Build it
// with -DZB_SANITIZE=address,undefined so that memory and
// undefined-behaviour faults stop the run too.
//   web-fuzz [seconds] [seed]
#include "core/ErrorReporter.h"
#include "platform/ScriptedUserServices.h"
#include "platform/Text.h"
#include "web/ExtraDataBuf.h"
#include "web/ExtraWebData2.h"
#include "core/VornHttpSettings.h"
#include "tools/fakeweb/FakeWebServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// The newspaper's stock search result (work kind 9, and what the later profile layout asks).
const char* const kSearchResult =
    "<html><body>コード･企業名検索<table><tr><th>x</th></tr><tr><td>7203</td><td>東証一部</td><td>n</td><td>12/30</td>"
    "<td>1</td><td>2</td><td>3</td><td>1,000</td></tr><tr><td>7203</td><td>福証</td><td>n</td><td>10:00</td><td>1</td>"
    "<td>2</td><td>3</td><td>-</td></tr></table></body></html>";

// Adjacent string literals join, so a comma left out between two entries silently merges two pages
// into one. Bytes written as \x escapes belong to the charset that page declares, while the plain
// Japanese text is meant to be UTF-8. Entries are C strings, so a page cannot hold a NUL byte
// here; Mutate can add one later.
const char* const kCorpus[] = {
    "<html><head><meta charset=\"utf-8\"><title>トヨタ自動車【7203】</title></head><body><table>"
    "<tr><th>取引日</th><td class=\"d\">12/14</td></tr><tr><th>市場</th><td>東証プライム</td></tr>"
    "<tr><th>出来高</th><td>1,234,567<br>株</td></tr></table></body></html>",
    "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><rss><item><title>\xC6\xFC\xCB\xDC \x8E\xB1\x8E\xB6\x8E\xDE"
    "</title></item></rss>",
    "<HTML><HEAD><META http-equiv=\"Content-Type\" CONTENT=\"text/html; CHARSET=Shift_JIS\"></HEAD><BODY>"
    "\x93\xFA\x96\x7B <B>1,000</B></BODY></HTML>",
    "<html><head><meta charset=big5></head><body>\xA4\xA4\xA4\xE5</body></html>",
    "<html><head><meta charset=gb2312></head><body>\xD6\xD0\xCE\xC4</body></html>",
    "{\"language\":\"en-US\",\"quoteResponse\":{\"result\":[{\"symbol\":\"AAPL\",\"regularMarketPrice\":1.5}]}}",
    "callback({\"code\":\"7203\",\"price\":\"2,500\",\"time\":\"15:00\",\"market\":\"東証プライム\"});",
    "<html><head><title>cut",
    "7203,トヨタ自動車,東証PRM,輸送用機器,2500,2490,2510,2480,1000000,10,0.40\n",
    // Quote detail pages (work kind 23) of the stock and the index layout.
    "<html><head><title>トヨタ自動車(株)【7203】：株価</title><meta property=\"og:url\" "
    "content=\"https://finance.yahoo.co.jp/quote/7203.T\"></head><body><main class=\"StocksContents__2Wu8\">"
    "<span class=\"PriceBoardMenu__label__3sg2\">東証PRM</span><h2 class=\"PriceBoardMain__name__6uDh\">x</h2>"
    "<span class=\"StyledNumber__value__3rXW\">2,500</span><span class=\"StyledNumber__value__3rXW\">+10</span>"
    "<span class=\"StyledNumber__value__3rXW\">+0.40%</span><a class=\"PriceBoardMain__industryName__1uny\">輸送用機器</a>"
    "<dl><dd><span class=\"StyledNumber__value__3rXW DataListItem__value__11kV\">2,490</span><dd><span "
    "class=\"StyledNumber__value__3rXW DataListItem__value__11kV\">2,495</span>(<!-- -->12/13<!-- -->)<dd><span "
    "class=\"StyledNumber__value__3rXW DataListItem__value__11kV\">2,510</span><dd><span "
    "class=\"StyledNumber__value__3rXW DataListItem__value__11kV\">2,480</span><dd><span "
    "class=\"StyledNumber__value__3rXW DataListItem__value__11kV\">1,234</span>株</dl><div><span>PER</span></div>"
    "<div><span class=\"StyledNumber__value__3rXW DataListItem__value__11kV\">12.5</span></div></main></body></html>",
    "<html><head><title>TOPIX：指数</title><meta property=\"og:url\" content=\"https://finance.yahoo.co.jp/quote/"
    "998405.T\"></head><body><main class=\"DomesticIndexContents__1WS-\"><span class=\"marketName__2FFq\">国内指数"
    "</span><h1 class=\"name__xcPE\">TOPIX</h1><span class=\"number__3wVT\">2,750.12</span><span "
    "class=\"number__3wVT\">+10.50</span><span class=\"number__3wVT\">+0.38%</span><dl><dt>前日終値</dt><dd><span>"
    "2,739.62</span></dd><dt>始値</dt><dd><span>2,741.00</span>(<!-- -->--:--<!-- -->)</dd><dt>高値</dt><dd><span>"
    "2,760.00</span></dd><dt>安値</dt><dd><span>2,738.00</span></dd></dl></main></body></html>",
    // Margin balance pages (work kinds 18 and 19) and analyst rating pages (4 and 6).
    "<html><body><table><tr><th>日付</th><th>信用倍率</th></tr><tr><td>2024/12/13</td><td>1,200</td><td>2,460"
    "</td><td>+200</td><td>-15</td></tr></table><p>の信用残データはありません</p></body></html>",
    "<html><body><table><tr><th>信用倍率</th></tr><tr><th>2024/12/13</th><td>1,200</td><td>3,000</td></tr><tr>"
    "<th>2024/12/6</th><td>--</td><td>3,500</td></tr></table>該当する銘柄はありません</body></html>",
    "<html><body><td class=\"rate\"><span class=\"rate_active\">★★★</span>レーティング--</td><div class=\"segment-s "
    "last-child\">レーティング<table><tbody><tr><td>- -</td></tr></tbody></table><div></div></div></body></html>",
    // Company profile pages (work kinds 2 and 12).
    "<html><body><table><tbody><tr><th>特色</th><td>x</td></tr><tr><th>連結事業</th><td>【連結事業】自動車90<br></td>"
    "</tr><tr><th>市場名</th><td>東証PRM,名証P</td></tr><tr><th>単元株数</th><td>1,000株</td></tr></tbody></table>"
    "<h2>分割情報</h2><ul class=\"clearFix\"><li>1株→5株</li></ul></body></html>",
    "<html><body><!--企業情報--><tr><th>特色</th><td>x</td></tr><tr><th>事業</th><td>【融資】y</td></tr><tr><th>市場名"
    "</th><td>複</td></tr><tr><th>単元株数</th><td>100株</td></tr><!--/企業情報--></body></html>",
    kSearchResult,
    // Quote pages: Kyodo JSONP (30), the index table (33) and panel (35, 26), newspaper (36), broker (27).
    "kd_Finance.instance.callbackPageJsonp({\"html\":\"<td class=\\\"kd_arrow_up\\\">7203 トヨタ [東証プライム]<\\/td>"
    "<td class=\\\"kd_numLine\\\">S高1,234<\\/td><td class=\\\"kd_numLine\\\">--<\\/td><td class=\\\"kd_numLine\\\">"
    "0.8%<\\/td><td class=\\\"kd_text_center\\\">15:00<\\/td><th>始値<\\/th><td>1<\\/td><th>高値<\\/th><td>2<\\/td>"
    "<th>安値<\\/th><td>1<\\/td><th>前日終値<\\/th><td>1,100<\\/td><th>出来高<\\/th><td>9<\\/td><!-- 参考指標 -->"
    ">参考指標<>時価総額<1円<\\/span>\\n<\\/li>>配当利回り(予)2.5%<\\/span>\\n<\\/li>>ＰＥＲ20倍<\\/span>\\n<\\/li>"
    ">売買単位<100株<\\/span>\\n<\\/li>>ＰＢＲ1e308倍<\\/span>\\n<\\/li>\"});",
    "<div class=\"component-normal-table\"><table><tr><td>2024/12/13</td><td>1,990<br /><td>2,010<br /><td>1,985<br />"
    "<td>2,000.5<br /><td>10.5<br /></tr></table></div>",
    "<div id=price-panel class=\"id-price-panel goog-inline-block\"><span><span>189.5</span><span>+1.2</span>(+0.6%)"
    "<span>Dec 13</span><table><tr><td>Range</td><td>187 - 190</td></tr><tr><td>Open</td><td>188</td></tr></table></div>"
    "<div>Summary</div>Did you mean",
    "<span data-tab=\".m-company_data_option_mk\">東証プライム</span><h1 class=\"m-headlineLarge_text\">x</h1>現在値(15:00)："
    "<span class=\"m-stockPriceElm_value now\">2,500<span class=\"m-stockPriceElm_value comparison\">&plusmn;0<span>"
    "(+1.50％)<dt>始値<dd class=\"m-stockInfo_detail_value\">2<span>円 高値 class=\"m-stockInfo_detail_value\">3円 安値"
    "<dd class=\"m-stockInfo_detail_value\">1円 売買高<dd class=\"m-stockInfo_detail_value\">9株 予想PER<dd "
    "class=\"m-stockInfo_detail_value\">0倍 配当利回り<dd class=\"m-stockInfo_detail_value\">N/A<dt>PBR（実績<dd "
    "class=\"m-stockInfo_detail_value\">1倍 時価総額<dd class=\"m-stockInfo_detail_value\">9百万円<dt>売買単位<dd "
    "class=\"m-stockInfo_detail_value\">100株",
    "<div class=\"hdg-l2-05-container\">7203&nbsp;x<span>東証&nbsp;<table><tr><th>現在値[円]</th><td>0</td>（12/13）</tr>"
    "<tr><th>前日比</th><td>0</td>（0％）</tr><tr><th>前日終値</th><td>1,500</td></tr><th>始値</th><td>1</td><th>高値</th>"
    "<td>2</td><th>安値</th><td>1</td><th>出来高</th><td>5</td><th>単元株数</th><td>100</td><th>時価総額</th><td>"
    "99999999999999999999千円</td><th>配当利回り</th><td>2％</td><th>EPS</th><td>0 USD</td><th>BPS</th><td>5円</td>"
    "<th>純資産総額[百万円]</th><td>1 (x)</table>",
    // US pages: the old summary page (16), the portal's JSON (25) and HTML (24) quotes, a symbol list (17).
    "<span id=\"yfs_market_time\">Fri, Dec 13, 2024, 4:00PM EST</span>yfi_summary_table_container<div "
    "class=\"yfi_summary_table type_quote\"><div class=\"hd first\"><h2>A &amp; B</h2> (NYSE: <a>AAPL</a>*)</div><div "
    "class=\"table\"><table><tr><td>Last Trade:</td><td>N/A</td></tr><tr><td>Trade Time:</td><td>4:00PM EDT</td></tr>"
    "<tr><td>Change:</td><td><img><span>+1</span> (N/A)</td></tr><tr><td>Open:</td><td>1</td></tr><tr><td>Day's Range:"
    "</td><td><span id=\"yfs_g\">1</span><span id=\"yfs_h\">2</span></td></tr><tr><td>Volume:</td><td>---</td></tr>"
    "<tr><td>Market Cap:</td><td>1.5B</td></tr><tr><td>Div &amp; Yield:</td><td>N/A (N/A)</td></tr></table></div>",
    "{\"quoteResponse\":{\"result\":[{\"market\":\"us_market\",\"regularMarketPrice\":1.5,\"regularMarketTime\":"
    "99999999999999,\"marketCap\":1e300,\"trailingAnnualDividendRate\":2,\"epsTrailingTwelveMonths\":0,\"symbol\":"
    "\"AAPL\"}],\"error\":null}}",
    "<div id=\"quote-header-info\"><h1>Apple (AAPL)</h1><span>Nasdaq GS - x</span><div><span>x</span><div><span>1</span>"
    " +1 (+1%)<span>at close</span>>Previous Close<1</tr>>Open<N/A</tr>s Range<1 - 2<>Volume<1</tr>>Market Cap<2.1T</tr>"
    ">PE Ratio (TTM)<1</tr>>EPS (TTM)<n/a</tr>>Dividend &amp; Yield<1 (2%)</tr>Symbols similar to ",
    ">Industry Center</a><a href=\"/i\">Chips</a>by Company Name:<a href=\"x\">A, B</a> [<a href=\"y\">ABC.PK</a>]<br>"
    "<a href=\"x\">C</a> [<a href=\"y\">.X</a>]<br><!--",
    // News list pages of the six sites.
    "<ul class=\"List\"><li><a href=\"/a\">見出し<span class=\"Time\">(12:00)</span></li></ul><ul class=\"listFeed\">"
    "<li><a href=\"https://x/y\"><dt class=\"titl\">t</dt><span class=\"separate\">a</span><span>9:58</span></li></ul>"
    "<ul class=\"list-typeA typeA-date\"><span class=\"date\">10:05</span><a href=\"/m\"><span></span>m</a></ul>"
    "<h3 class=\"m-miM09_title\"><a href=\"/n\"><span>n</span><span class=\"m-miM09_date\">1:00</span></div>"
    "<section class=\"indexText clearfix\"><ul><li><a href=\"../../s\">s</a><time>12:30 x</time><li></ul><div "
    "class=\"pagenator\"><ul class=\"list-common list-common-latest\"><li><a href=\"https://y\"><span>y</span>（9:40）</ul>",
    // The maker service's lists: code check, master (date line first) and splits.
    "7203,東証プライム,輸送用機器,A,B,100,1.1,12.5,60,300.5,2800,自動車,5,40000000,-,-,1200,1100,\r\n"
    "130A,東証グロース,情報・通信業,A,B,\r\nTOPIX,,,,,\n\r\n",
    "2024/12/13\r\n7203,xx,東証プライム,トヨタ自動車,輸送用機器,2500,2490,2510,2480,1000000,10,0.4,A,B,100,1.1,12.5,"
    "60,300.5,2800,自動車,5,1,40000000,-,-,1200,1100,\r\n,xx,\n",
    "7203,2024/1/5,1,5,\r\n6758,2023/10/1,1,2.5,\n",
    // Price history pages: the portal's newer and older listings and the second source's table.
    "<html><head><meta charset=\"utf-8\"></head><body><table><tr><th>日付</th><th>終値</th><th>調整後終値*</th></tr>"
    "<tr><th><span>2024年1月5日</span></th><td><span>1,000</span></td><td>1,010</td><td>990</td><td>1,005</td>"
    "<td>12,000</td><td>1,005</td></tr><tr><th>2024年1月4日</th><td colspan=\"6\">分割: 1株 -> 2株</td></tr>"
    "</table><button class=\"p\"><span>前へ</span></button><button class=\"n\" disabled=\"\"><span>次へ</span>"
    "</button></body></html>",
    "<html><head><meta property=\"og:url\" content=\"https://stocks.test/x\"></head><body><!--時系列-->"
    "<table><tr><th>調整後終値*</th></tr><tr><td>2010年3月5日</td><td>1</td><td>2</td><td>1</td><td>2</td>"
    "<td>100</td><td>2</td></tr></table><a href=\"#\">次へ</a></body></html>",
    "<html><body><h3>Daily prices</h3><table class=\"gf-table historical_price\"><tr><th>Date<th>Open\n"
    "<tr>\n<td class=\"lm\">Jan 5, 2024\n<td class=\"rgt\">1,000\n<td>1,010\n<td>990\n<td>1,005\n<td>12,000\n"
    "</table></body></html>",
};

// The type is drawn independently of the page, so the header often contradicts the charset the
// page itself declares, such as EUC-JP in the header over a Shift_JIS body. The list also covers a
// missing header, upper-case spelling and a charset name that is not known.
const char* const kContentTypes[] = {
    "", "text/html", "text/html; charset=utf-8", "text/html; charset=EUC-JP", "text/html; charset=Shift_JIS",
    "text/html; charset=iso-8859-1", "application/json", "application/json; charset=utf-8",
    "text/plain; charset=x-unknown", "TEXT/HTML; CHARSET=UTF-8",
};

// Material for insertion by Mutate: markup the parsers look for, charset declarations, odd numbers
// and byte sequences that are cut off or not valid UTF-8. Entries that occur more than once, such
// as the comma, are simply drawn more often. The "\x00" entry looks empty to C string functions
// and gets its own treatment where it is inserted.
const char* const kTokens[] = {
    "<", ">", "</", "/>", "<html>", "</html>", "</HTML>", "<head>", "</head>", "<body>", "<br>", "<BR>", "\r\n",
    "\t", " ", ",", "\"", "charset=", "CHARSET=", "encoding=", "ENCODING=", "utf-8", "utf8", "euc-jp",
    "shift_jis", "x-sjis", "big5", "gb2312", "koi8-r", "\"language\":\"", "en-US", "\",", "\x8E", "\x8E\xA0",
    "\x8E\xDF", "\x8F\xA1\xA1", "\xA4\xA2", "\x81", "\xE6\x97", "\xF4\x90\x80\x80", "\xC0\xAF", "\xFF",
    "東証", "プライム", "スタンダード", "グロース", "外国", "名証", "福証Ｑ", "札証ア", "JQ G", "東証P)",
    "1570", "238A", "取引日", "</th>", "<td", "</td>", "---", "--:--", "\\/", "\x00",
    "<!-- -->", "【", "】", "：", "(株)", "12/30", "<dd><span", "</span>", "</dt>", "</div>",
    "信用倍率", "<tr", "</tr>", "<th", "</table>", "9223372036854775807", "--", "2024年12月13日", "★", "☆",
    "レーティング", "<tbody>", "</tbody>", "<div>", "事業】", "【融資】", ">市場名</th>", "/td>", "単元株制度なし",
    "分割情報", "なし", "一致する銘柄は", "TOPIX",
    "<\\/td>", "<\\/th>", "\\\"", "kd_arrow_", "kd_numLine", "S高", "S安", "＋", "－", "±", "&plusmn;", "%<\\/span>",
    "\\n<\\/li>", "（実績）", "N/A", "n/a", "NaN", "<br />", "<span", "</span>", " - ", "Range", "Open", "(", ")", "%)",
    "<li", "</li>", "<a href=\"", "\">", "<time>", "（", "）", "../../", "<!--企業情報-->", "<!--/企業情報-->", "複", ",",
    "コード･企業名検索", "yfi_summary_table type_", "div class=\"hd first\"", "div class=\"table\"", "*)", "^DJI", "1.2X",
    "\"symbol\":\"", "{", "}", "\"market\":\"", "hk_market", "-1e400", "0x1p3", "inf", "nan", "1e308", "千円</td>",
    ",", ",,", "\n", "-,", "---,", "+1.5%,", "2024/1/5,", "ＡＢＣ株式会社ＤＥＦホールディングスＧＨＩ", "1e5,",
    "年", "月", "日", "<tr", "</tr>", "<table", "</table>", ">前へ<", ">次へ<", "次へ</a>", "disabled=\"\"",
    "<p class=\"next__U1yP", "調整後終値*", "終値", "分割", "<!--時系列-->", "Daily prices", "/table>",
    "<table class=\"gf-table historical_price\">", "Feb 29, 2024", "td", "該当する銘柄はありません。",
};

// Start and end landmarks are drawn from this one list without regard to each other, so a search
// may get the same text for both, a closing tag as its start, or an empty landmark.
const char* const kLandmarks[] = {"<td", "</td>", "<th>", "</th>", "<title>", "</title>", "\"", ",", "\n",
                                  ">", "<", "charset", "encoding", "", "取引日", "</html>"};

// The driver stops at once on a broken promise.
void Require(bool ok, const char* what, const std::string& input)
{
    if (ok) return;
    // The input goes out as hex because it may hold NUL bytes, line breaks or broken characters
    // that a terminal would alter. It is whatever the caller passed: the helpers mostly pass the
    // converted text, while main passes the raw page. The content type, modes and other random
    // choices are not in it, so replaying a failure needs the seed as well.
    std::fprintf(stderr, "web-fuzz: %s\ninput (%zu bytes): ", what, input.size());
    for (unsigned char c : input) std::fprintf(stderr, "%02X", c);
    std::fprintf(stderr, "\n");
    // Aborting ends the process abnormally, so a calling script can tell this from a finished run,
    // which returns 0. No destructors run, and the state stays as it was for a debugger or a core
    // dump.
    std::abort();
}

// Copies one pool page and applies one to four edits, each working on the result of the one
// before. The result may be empty, may end in the middle of a character and need not be valid in
// its charset, so callers must treat it as raw bytes.
std::string Mutate(std::mt19937& rng, const std::vector<std::string>& pool)
{
    std::string s = pool[rng() % pool.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < edits; ++k) {
        // The position may equal the length, which means the end of the page: with 10 bytes it
        // runs from 0 to 10. Inserting there appends, but overwriting, erasing and copying need an
        // existing byte, hence their checks. An empty page gives 0.
        const size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 7) {
        case 0:
            if (pos < s.size()) s[pos] = static_cast<char>(rng() % 256);
            break;
        case 1:
            // Removes one to eight bytes. Near the end fewer are left, and erase stops at the end
            // of the string by itself.
            if (pos < s.size()) s.erase(pos, 1 + rng() % 8);
            break;
        case 2:
        // Two of the seven cases lead here, so inserting a token is twice as likely as each other
        // edit.
        case 3: {
            const char* token = kTokens[rng() % (sizeof kTokens / sizeof kTokens[0])];
            // The length of "\x00" measures as 0, which would insert nothing. A token that starts
            // with NUL therefore counts as one byte, so the NUL really lands in the page.
            s.insert(pos, token, token[0] ? std::char_traits<char>::length(token) : 1);
            break;
        }
        case 4: {
            const std::string& other = pool[rng() % pool.size()];
            // The pool can hold empty pages once mutated ones have joined it, and a remainder by
            // zero must not happen below. The break leaves only the switch, so this edit passes
            // without effect.
            if (other.empty()) break;
            // Splices in up to 64 bytes of another page, fewer if that page ends first. The two
            // draws are arguments of one call and C++ leaves their order open, so another compiler
            // may build different pages from the same seed.
            s.insert(pos, other.substr(rng() % other.size(), 1 + rng() % 64));
            break;
        }
        case 5:
            s.resize(pos);   // a page cut short
            break;
        default:
            // Repeats one to sixteen bytes in place, which doubles tags, quotes or digits. substr
            // makes a copy first, so the insertion does not read from the string it is changing.
            if (pos < s.size()) s.insert(pos, s.substr(pos, 1 + rng() % 16));
        }
    }
    // Mutated pages can return to the pool and be mutated again, so without this cap they could
    // grow from round to round and slow the run down.
    if (s.size() > 8192) s.resize(8192);
    return s;
}

// The landmark search from a walking position over the whole page.
void WalkLandmarks(std::mt19937& rng, const std::string& text)
{
    // The start runs from -1 to the length of the text, so the search is also tried before the
    // first byte and at the very end. For 10 bytes the remainder by 12 gives 0 to 11, and taking
    // off one gives -1 to 10.
    int pos = static_cast<int>(rng() % (text.size() + 2)) - 1;
    for (int step = 0; step < 8; ++step) {
        const char* start = kLandmarks[rng() % (sizeof kLandmarks / sizeof kLandmarks[0])];
        const char* end = kLandmarks[rng() % (sizeof kLandmarks / sizeof kLandmarks[0])];
        // A marker value, so that a search which fails but still writes to its output is noticed
        // below.
        std::string value = "unchanged";
        const int before = pos;
        const int result = CExtraWebData2::FindToken(text, start, end, value, pos);
        // 1 is a hit and the other four values are misses. A new result code in FindToken has to
        // be added here, or the run stops on it.
        Require(result == 1 || result == 0 || result == -1 || result == -2 || result == -3, "FindToken result", text);
        if (result != 1) {
            // Callers can try one landmark after another from the same place only if a miss leaves
            // both the position and the output alone.
            Require(pos == before && value == "unchanged", "FindToken moved on a miss", text);
            // After a miss the walk jumps to a random place instead of staying where the next
            // search might well fail too. After a hit it goes on from the position FindToken
            // returned, as a parser reading cell after cell does.
            pos = static_cast<int>(rng() % (text.size() + 1));
            continue;
        }
        Require(pos >= 0 && static_cast<size_t>(pos) <= text.size(), "FindToken position", text);
        // The value must be a verbatim stretch of the text, since the search only cuts and does
        // not clean. An empty value passes, because find locates the empty string at 0.
        Require(value.size() <= text.size() && text.find(value) != std::string::npos, "FindToken value", text);
    }
}

// A random piece of the text that starts and ends on character boundaries, as parsers cut
// pieces between landmarks.
std::string Piece(std::mt19937& rng, const std::string& text, size_t maxLen)
{
    // UTF-8 continuation bytes have the top bits 10, so masking with 0xC0 gives 0x80 for them.
    // Skipping them moves forward to the next lead byte or to the end; a position inside a
    // three-byte character therefore lands on the character after it.
    auto boundary = [&](size_t pos) {
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
        return pos;
    };
    // An empty text has no position to draw, and the remainder by zero must be avoided; the piece
    // is then empty.
    const size_t from = boundary(text.empty() ? 0 : rng() % text.size());
    // The end is rounded up as well, so a piece can be up to three bytes longer than maxLen. It
    // cannot fall before the start, because the start already lies on a boundary and rounding only
    // moves forward; the subtraction below thus cannot wrap.
    const size_t to = boundary(std::min(text.size(), from + rng() % (maxLen + 1)));
    return text.substr(from, to - from);
}

// Runs the strippers and cleaners on text that is already valid UTF-8, so broken text found
// afterwards was produced by them and not by the input. The steps build on each other: the cleaned
// cell is then the source of the market name and of the code given to ShortName.
void CleanAndName(std::mt19937& rng, CExtraWebData2& extra, const std::string& text)
{
    std::string cell = Piece(rng, text, 200);
    CExtraWebData2::StripTags(cell);
    std::string simple = text;
    CExtraWebData2::StripTagsSimple(simple);
    // This stripper works on the whole text, including tags that are opened and never closed, and
    // must not leave a single opening bracket behind.
    Require(simple.find('<') == std::string::npos, "StripTagsSimple left a tag", text);
    CExtraWebData2::CleanField(cell);
    std::string lower = cell;
    CExtraWebData2::CleanFieldLower(lower);
    Require(zb::IsValidUtf8(cell) && zb::IsValidUtf8(lower) && zb::IsValidUtf8(simple), "cleaned text", text);

    std::string market = cell;
    // Each site has its own correction rules, but they share one promise: whatever the cell held,
    // the result is a market name that IsDomesticMarket accepts.
    switch (rng() % 3) {
    case 0: extra.CorrectMarketNameKyodo(market); break;
    case 1: extra.CorrectMarketNameNikkei(market); break;
    default: extra.CorrectMarketNameRakuten(market); break;
    }
    Require(CExtraWebData2::IsDomesticMarket(market), "market name", text);

    // 400 bytes are enough to make the shortening work: about 133 three-byte kanji come to some
    // 266 bytes in code page 932, far above the cap of 63.
    std::string name = Piece(rng, text, 400);
    extra.ShortName(Piece(rng, cell, 5), name, __FILE__, __LINE__, "web-fuzz");
    // The cap counts bytes in code page 932, not in UTF-8, so the UTF-8 string itself may be
    // longer than 63 bytes. The validity check catches a cut through the middle of a character.
    Require(zb::Cp932Length(name) <= 63 && zb::IsValidUtf8(name), "ShortName cap", text);
}

// A quote row cut out of the page, merged into a buffer row.
void Merge(std::mt19937& rng, CExtraWebData2& extra, CExtraDataBuf& buf, const std::string& text)
{
    JStockRow row;
    for (std::string& cell : row) cell = Piece(rng, text, 12);
    std::string source = "Fuzz";
    // The target row runs from -1 to 4, so a negative index is tried too.
    const int target = static_cast<int>(rng() % 6) - 1;
    const int mode = rng() % 2 ? CParamHttp::kModeMerge : -1;
    // One call in sixteen has no buffer at all. Only the source text is checked here; cells merged
    // into row 0 are covered by the column check that main makes after the dispatch, unless
    // something overwrites them first.
    extra.UpDataJStock(rng() % 16 ? &buf : nullptr, target, row, mode, source);
    Require(zb::IsValidUtf8(source), "merge text", text);
}

// The maker service's lists as their text arrives: whatever a list holds, each stored row has a
// valid code, well-formed texts and the name and industry within their caps.
void MakerLists(std::mt19937& rng, CExtraWebData2& extra, CErrorReporter& reporter, const std::string& text)
{
    const int kind = static_cast<int>(rng() % 3);
    // The split list uses four columns, the other two lists the full width of a stock row. The
    // buffer is new for each call, so the rows checked below come from this one list.
    CExtraDataBuf buf(kind == 2 ? 4 : MAX_ARRAY_J, 16, 16, &reporter);
    if (kind == 0) extra.ParseZBData2(&buf, text);
    if (kind == 1) extra.ParseZBMaster(&buf, text);
    if (kind == 2) extra.ParseZBBunkatu(&buf, text);
    for (uint32_t row = 0; row < static_cast<uint32_t>(buf.GetNowSize()); ++row) {
        // Checked for each stored row, so a line whose code is refused may not leave a half-filled
        // row behind.
        Require(CExtraWebData2::IsStockCode(buf.GetData(CODE_J, row)), "list code", text);
        for (uint32_t col = 0; col < buf.GetMaxStrArray(); ++col)
            Require(zb::IsValidUtf8(buf.GetData(col, row)), "list cell", text);
        // The two caps below apply to the name and industry columns of stock rows, which the
        // four-column split buffer does not have in that form.
        if (kind == 2) continue;
        Require(zb::Cp932Length(buf.GetData(3, row)) <= CExtraWebData2::kMaxNameBytes, "list name cap", text);
        Require(zb::Cp932Length(buf.GetData(FIELD_J, row)) <= CExtraWebData2::kMaxFieldBytes, "list industry cap", text);
    }
}

// The page as the list of every news site: each fetch must answer with a list of four
// well-formed columns.
void News(CFakeWebServer& web, CExtraWebData2& extra, CErrorReporter& reporter, const std::string& page,
          const std::string& conType)
{
    // One path for each of the six sites. The same page is put under them all, so each site's
    // parser also meets the markup of the other five.
    for (const char* path : {"/news/", "/flash/1", "/news/category/", "/flash/newslist/flash-n1.html", "/flash",
                             "/latestnews/"})
        web.AddPage(path, page, conType.empty() ? "text/html" : conType);
    CExtraDataBuf list(4, 10, 10, &reporter);
    using Fetch = bool (CExtraWebData2::*)(CExtraDataBuf*, int, int);
    // The return value of a fetch is ignored, because refusing a damaged page is a proper answer.
    // What counts is that the list stays within twelve rows and holds valid text. The list object
    // is shared, so each fetch starts with what the previous one left in it.
    for (const Fetch fetch : {&CExtraWebData2::BrowseNEWSAsahi, &CExtraWebData2::BrowseNEWSMainichi,
                              &CExtraWebData2::BrowseNEWSNikkei, &CExtraWebData2::BrowseNEWSSankei,
                              &CExtraWebData2::BrowseNEWSYahoo, &CExtraWebData2::BrowseNEWSYomiuri}) {
        (extra.*fetch)(&list, 5, 20480);
        Require(list.GetNowSize() <= 12, "news list longer than its source's limit", page);
        for (int r = 0; r < list.GetNowSize(); ++r)
            for (uint32_t c = 0; c < 4; ++c)
                Require(zb::IsValidUtf8(list.GetData(c, uint32_t(r))), "news cell not UTF-8", page);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Without arguments the run lasts 60 seconds. atof turns text that is not a number into 0, and
    // the loop then handles no page at all.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    // The fixed default makes plain runs repeat the same sequence of pages; a different seed
    // explores others. The clock decides only how far the sequence gets.
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 12345u;
    std::mt19937 rng(seed);
    std::vector<std::string> pool(std::begin(kCorpus), std::end(kCorpus));
    CScriptedUserServices ui;   // reports never wait for a box
    CErrorReporter reporter;
    // Every site the parsers may ask (the newspaper search of the later profile layout, the
    // news lists) is this local server.
    CFakeWebServer web;
    web.AddPage("/keizai/market/result.html", kSearchResult, "text/html; charset=utf-8");
    CVornHttpSettings& settings = CVornHttpSettings::Current();
    // The origins must be redirected before the first page is dispatched, because the settings
    // object is shared and some work kinds send requests of their own. A site setting added for a
    // new parser belongs in this list too.
    for (std::string* origin : {&settings.strNewspaperOrigin, &settings.strNewsAsahiOrigin, &settings.strNewsMainichiOrigin,
                                &settings.strNewsNikkeiOrigin, &settings.strNewsSankeiOrigin, &settings.strNewsYahooOrigin,
                                &settings.strNewsYomiuriOrigin})
        *origin = web.Origin();
    // One extractor serves the whole run, so anything it keeps from one page is still there for
    // the next, and a failure may depend on earlier pages as well as on the printed one.
    CExtraWebData2 extra(1, nullptr, &reporter);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long runs = 0, reports = 0, refusedCharsets = 0, dispatched = 0;
    // The clock is read only between pages, so the last page is finished even when time runs out
    // in the middle of it.
    while (std::chrono::steady_clock::now() < until) {
        const std::string page = Mutate(rng, pool);
        const std::string conType = kContentTypes[rng() % (sizeof kContentTypes / sizeof kContentTypes[0])];
        std::string text;
        // A refused charset is counted and is not a failure. The text is used either way, so it
        // has to be valid UTF-8 in both cases.
        if (!extra.ToCharSet(conType, text, page, rng() % 2, "web-fuzz")) ++refusedCharsets;
        // This has to hold before the helpers run: Piece finds character boundaries by UTF-8
        // rules, and the later checks blame the cleaners for broken text.
        Require(zb::IsValidUtf8(text), "ToCharSet gave broken UTF-8", page);

        WalkLandmarks(rng, text);
        WalkLandmarks(rng, page);   // parsers search raw bodies too
        CleanAndName(rng, extra, text);

        MakerLists(rng, extra, reporter, text);

        // The two widths stand for the two row layouts, and the width later decides whether the
        // code goes into CODE_J or CODE_U. The parsers of both layouts get both widths, so they
        // have to cope with a buffer that was not made for them.
        CExtraDataBuf buf(rng() % 2 ? MAX_ARRAY_J : 18, 4, 4, &reporter);
        Merge(rng, extra, buf, text);

        // A stock or index row for the parsers that read the row they fill.
        if (buf.GetMaxStrArray() == MAX_ARRAY_J) buf.SetData(CODE_J, 0, rng() % 2 ? "7203" : "TOPIX");
        else buf.SetData(CODE_U, 0, rng() % 2 ? "AAPL" : "^DJI");

        // Every work kind through the dispatch, with the page as a finished request.
        CParamHttp param;
        param.m_downBuff = page;
        // The loaded size is anything from 0 to the full length, so it often disagrees with the
        // body, as in a download that was broken off.
        param.m_loadedSize = static_cast<uint32_t>(page.empty() ? 0 : rng() % (page.size() + 1));
        param.m_strConType = conType;
        // One page in eight comes without a buffer, so the parsers must cope with a null pointer.
        param.m_pDataBuf = rng() % 8 ? &buf : nullptr;
        param.m_strUrl = "http://127.0.0.1/fuzz";
        param.m_strFile = "/nonexistent/fuzz";
        static const int kModes[] = {-1, CParamHttp::kModeMerge, CExtraWebData2::kModeProfileCheck,
                                     CExtraWebData2::kModeProfileReport};
        param.m_nMode = kModes[rng() % 4];
        param.m_nStatusCode = rng() % 4 ? 200 : 404;
        param.m_fECodeIgnore = rng() % 2;
        // Gives -1 to 2, so that zero and a negative count are tried along with usual ones.
        param.m_nRowsPerRequest = static_cast<int>(rng() % 4) - 1;
        // Several corpus pages hold the time 15:00, so this text can match what a parser reads as
        // well as differ from it.
        param.m_strCompare = rng() % 2 ? "15:00" : "";
        extra.SetQuiet(rng() % 2);
        // The range begins below zero and ends past 36, the highest kind named in the corpus, so
        // numbers without a parser are tried as well. A work kind above 40 is not reached until
        // this bound is raised. Each page makes 42 dispatches.
        for (int kind = -1; kind <= 40; ++kind) {
            param.workKind = kind;
            param.workNum = static_cast<int>(rng() % 6) - 1;
            // The result is ignored, since refusing the page is allowed. The request and the
            // buffer are shared by all kinds of this page, so a parser also sees what those before
            // it changed.
            extra.OnBrowseSuccess(&param);
            ++dispatched;
        }
        // The check comes after all the kinds have run, so a failure does not tell which of them
        // stored the broken cell. It looks at row 0, the one given a code above.
        for (uint32_t col = 0; col < buf.GetMaxStrArray(); ++col)
            Require(zb::IsValidUtf8(buf.GetData(col, 0)), "a parser stored broken UTF-8", page);

        // The history parsers, which the downloads call themselves.
        CExtraDataBuf hist(6, 4, 4, &reporter);
        uint8_t older = 1;
        // The braced list is evaluated in full, from left to right, before the loop body starts.
        // All three parsers have therefore run on the same history buffer when the first result is
        // checked.
        for (const int result : {extra.ExtraHistYahooJ2(&param, &hist, rng() % 2),
                                 extra.ExtraHistYahooJ(&param, &hist, rng() % 2, &older),
                                 extra.ExtraHistGoogle(&param, &hist, uint8_t(rng() % 2), int(rng() % 4))})
            Require(result == 1 || result == 0 || result == -99 || result == -100, "history parser result", page);
        // The rows are what the three parsers together left behind, so a broken cell here may come
        // from each of them.
        for (int r = 0; r < hist.GetNowSize(); ++r)
            for (uint32_t c = 0; c < 6; ++c)
                Require(zb::IsValidUtf8(hist.GetData(c, uint32_t(r))), "history cell not UTF-8", page);

        // Now and then the page is served as every news site's list and fetched.
        if (rng() % 1024 == 0) News(web, extra, reporter, page, conType);

        // The reports are only counted. They are cleared for each page because the list would
        // otherwise grow through the whole run.
        reports += static_cast<long>(reporter.m_arrReport.size());
        reporter.m_arrReport.clear();
        ui.Clear();
        ++runs;
        // A page gets here only after passing its checks. One in eight becomes a starting point
        // for later mutations, so edits pile up over many rounds; the limit of 400 bounds the
        // memory and keeps the original corpus pages from being drawn too rarely.
        if (pool.size() < 400 && rng() % 8 == 0) pool.push_back(page);
    }
    std::printf("web-fuzz: %ld pages in %.0f s (seed %u): %ld dispatched requests, %ld reports, "
                "%ld refused charsets, %zu in pool\n",
                runs, seconds, seed, dispatched, reports, refusedCharsets, pool.size());
    // Reached only when the time is up without a broken promise, since Require does not return
    // after one.
    return 0;
}
