// The US finance portal: the JSON quote response of several symbols (work kind 25), the
// HTML quote page of one symbol (work kind 24) and an industry's symbol list page (work
// kind 17), all into US stock rows of 18 columns.
#include "web/ExtraWebData2.h"

#include "platform/Text.h"
#include "web/QuotePageParse.h"

#include <cmath>
#include <ctime>

namespace {

using P = CQuotePageParse;

// The cell count of each working row here and the smallest buffer width Begin accepts, because the
// parsers write columns up to 17.
constexpr uint32_t kUsColumns = 18;

// For these symbols the HTML parser writes "0" into the volume, EPS, PER, market cap, dividend and
// yield cells and does not search the page for them. The match is exact, including case and the
// leading "^".
const char* const kIndexSymbols[] = {"^DJI",  "^IXIC", "^GSPC", "^HSI",  "^HSCE",     "^HSCC",     "^HSNF",
                                     "^HSNU", "^HSNP", "^HSNC", "000001.SS", "000002.SS", "000003.SS", "000010.SS"};

bool IsIndexSymbol(const std::string& symbol)
{
    for (const char* index : kIndexSymbols)
        if (symbol == index) return true;
    return false;
}

// A field of one JSON quote object: numbers up to the next ",", texts (keys ending in a
// double quote) up to the next double quote; searched from the object's start.
bool Field(const std::string& object, std::string_view key, std::string& value)
{
    // The position is local and restarts at 0 on each call, so the fields of an object can be
    // asked for in any order.
    int at = 0;
    const bool text = !key.empty() && key.back() == '"';
    return P::FindIn(object, key, text ? "\"" : ",", value, at);
}

// Hours from UTC to the market's local time at a moment (UTC seconds).
int MarketOffset(const std::string& market, std::time_t utc, bool& known)
{
    known = true;
    if (market == "cn_market" || market == "hk_market") return 8;
    // An unknown market still gets an offset, nine hours, so the caller has a time to write;
    // `known` only tells it to report the name.
    if (market != "us_market") {
        known = false;
        return 9;
    }
    // Summer time on fixed calendar dates: from 13 March 02:00 to 6 November 02:00.
    const std::time_t winter = utc - 5 * 3600;
    std::tm t{};
    gmtime_r(&winter, &t);
    // Month, day, hour and minute are packed into one decimal number so that dates compare as
    // integers: 13 March 02:00 gives 3000000 + 130000 + 200 = 3130200. Both limits are read on the
    // UTC-5 clock, the first inclusive and the second exclusive.
    const int stamp = (t.tm_mon + 1) * 1000000 + t.tm_mday * 10000 + t.tm_hour * 100 + t.tm_min;
    return stamp >= 3130200 && stamp < 11060200 ? -4 : -5;
}

// The quote time of column 1 in the market's local time.
std::string QuoteTime(P& parse, const std::string& object, const std::string& value)
{
    // Number answers 0 for text that is not a number, so the next test catches unreadable values
    // as well as a real zero.
    const double seconds = P::Number(value);
    if (seconds == 0) {
        parse.Report("date: " + value + ", " + parse.Header());
        return "0";
    }
    std::tm t{};
    const std::time_t utc = static_cast<std::time_t>(seconds);
    if (seconds < 0 || seconds > 253402300799.0 || !gmtime_r(&utc, &t)) {
        parse.Report("err:gmtime_s(" + value + "), " + parse.Header());
        return "0";
    }
    std::string market;
    // The replacement text matches no market name, so a quote without a market is also reported as
    // unknown below and gets the nine-hour offset.
    if (!Field(object, "\"market\":\"", market)) {
        parse.ReportWithHeader("not found market ");
        market = "not found market";
    }
    bool known = true;
    const int offset = MarketOffset(market, utc, known);
    if (!known) parse.Report("unknown market: " + market);
    // The offset is added to the moment itself, so gmtime_r yields market time whatever the time
    // zone of the process. For "us_market", 1700000000 is 14 November 22:13:20 UTC; the stamp
    // 11141713 lies past the summer limit, so the offset is -5 and the text "2023/11/14 17:13:20".
    const std::time_t local = utc + offset * 3600;
    gmtime_r(&local, &t);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &t);
    return text;
}

// Fills the row's cells from one quote object.
void QuoteObject(P& parse, const std::string& object)
{
    std::string value;
    bool reported = false;
    // On success the text is left in the shared `value`, which the next call reuses, so it must be
    // consumed at once. On a miss the cell gets the fallback, and only the first miss with a
    // message is reported per object. Optional fields pass a null message and leave `reported` as
    // it was.
    const auto field = [&](std::string_view key, uint32_t col, const char* fallback, const char* message) {
        if (Field(object, key, value)) return true;
        parse.Cell(col) = fallback;
        if (message && !reported) parse.ReportWithHeader(message);
        reported = reported || message;
        return false;
    };
    if (field("\"regularMarketVolume\":", 9, "0", "not found VOL ")) parse.Cell(9) = value;
    if (field("\"regularMarketPrice\":", 5, "0", "not found CLOSE ")) parse.Cell(5) = value;
    if (field("\"regularMarketTime\":", 1, "0", "not found DATE ")) parse.Cell(1) = QuoteTime(parse, object, value);
    if (field("\"regularMarketChange\":", 10, "0", "not found DIFF ")) parse.Cell(10) = P::Format2f(P::Number(value));
    if (field("\"regularMarketOpen\":", 6, "0", "not found OPEN ")) parse.Cell(6) = value;
    if (field("\"regularMarketDayHigh\":", 7, "0", "not found HI ")) parse.Cell(7) = value;
    if (field("\"regularMarketDayLow\":", 8, "0", "not found LOW ")) parse.Cell(8) = value;
    if (field("\"regularMarketChangePercent\":", 11, "0", "not found RATIO ")) parse.Cell(11) = value;
    if (field("\"fullExchangeName\":\"", 2, "-", "not found MARKET ")) parse.Cell(2) = value;
    // Read back from the cell, not from `value`, which later fields have overwritten by now; a
    // missing price is 0 here.
    const double price = P::Number(parse.Cell(5));
    // The yield is set to "0" first and replaced only when both a dividend and a price exist. A
    // dividend of 2 at a price of 50 gives 2 * 100 / 50, written as "4.00".
    parse.Cell(16) = "0";
    if (field("\"trailingAnnualDividendRate\":", 15, "0", nullptr)) {
        parse.Cell(15) = value;
        if (parse.Cell(5) != "0") parse.Cell(16) = P::Quotient(P::Number(value) * 100, price);
    }
    // PER is worked out from price and EPS: 50 / 2.5 gives "20.00". The text test catches a plain
    // "0"; for forms such as "0.00" Quotient itself answers "0".
    parse.Cell(13) = "0";
    if (field("\"epsTrailingTwelveMonths\":", 12, "0", nullptr)) {
        parse.Cell(12) = value;
        if (parse.Cell(5) != "0" && value != "0") parse.Cell(13) = P::Quotient(price, P::Number(value));
    }
    // Kept in whole millions with the rest cut off, not rounded: 1234567890 becomes "1234".
    if (field("\"marketCap\":", 14, "0", "not found MKTCAP "))
        parse.Cell(14) = P::Integer64(std::trunc(P::Number(value) / 1000000));
    // The long name is preferred and the short one is the fallback. A missing name is reported
    // even if another field of this object was reported before, and it leaves the cell empty.
    if (!Field(object, "\"longName\":\"", value) && !Field(object, "\"shortName\":\"", value)) {
        parse.ReportWithHeader("not found NAME ");
        value.clear();
    }
    parse.Cell(3) = value;
    // Set for each object that reaches this point, even when some of its fields fell back to their
    // defaults.
    parse.Cell(17) = "1";
}

// The row among the request's k rows whose symbol is `symbol`; -1 without one.
int SymbolRow(const CParamHttp& param, const std::string& symbol)
{
    CExtraDataBuf& buf = *param.m_pDataBuf;
    const long long k = param.m_nRowsPerRequest;
    const long long first = static_cast<long long>(param.workNum) * k;
    // Request number workNum covers k consecutive rows: with workNum 2 and k 10 these are rows 20
    // to 29, cut short at the buffer's current size. The product is computed in 64 bits so it
    // cannot overflow an int. If a symbol occurs twice in the range, the first row wins.
    for (long long r = std::max(first, 0LL); r < first + k && r < buf.GetNowSize(); ++r)
        if (buf.GetData(CODE_U, uint32_t(r)) == symbol) return static_cast<int>(r);
    return -1;
}

// The common start of the three parsers.
bool Begin(P& parse)
{
    CParamHttp& param = parse.Param();
    // The buffer is tested before its width is read, and both before the page is converted, so a
    // request that cannot be stored costs no conversion.
    if (!param.m_pDataBuf) {
        parse.Report("pParam->m_pDataBuf:null");
        return false;
    }
    if (param.m_pDataBuf->GetMaxStrArray() < kUsColumns) {
        parse.Report(zb::Sprintf("columns:%u < %u", param.m_pDataBuf->GetMaxStrArray(), kUsColumns));
        return false;
    }
    return parse.Convert();
}

// A value cell of the HTML page: tags stripped, cleaned and lower-cased; "n/a" as "0".
std::string ValueCell(std::string text)
{
    CExtraWebData2::StripTags(text);
    CExtraWebData2::CleanFieldLower(text);
    return text;
}

// All searches share the page's running position, so their order must follow the page: volume,
// market cap, PER, EPS, dividend, yield. Most cells are stored raw here and cleaned by the caller
// afterwards.
void Fundamentals(P& parse)
{
    std::string value;
    bool reported = false;
    // A miss leaves "0" in `value`, so callers can store it without testing the answer. The PER,
    // EPS, dividend and yield searches share one report between them.
    const auto optional = [&](std::string_view start, std::string_view end, const char* message) {
        if (parse.Find(start, end, value)) return true;
        if (!reported) parse.ReportWithHeader(message);
        reported = true;
        value = "0";
        return false;
    };
    if (!parse.Find(">Volume<", "</tr>", value)) {
        parse.ReportWithHeader("not found VOL: ");
        value = "0";
    }
    parse.Cell(9) = value;
    if (!parse.Find(">Market Cap<", "</tr>", value)) {
        parse.ReportWithHeader("not found MKTCAP: ");
        parse.Cell(14) = "0";
    } else {
        // Unlike the other cells this one is cleaned at once, since Millions takes the unit from
        // the last character and leftover markup would hide it. "1.5b" becomes "1500"; an unknown
        // unit comes back empty and is turned into a reported "0".
        const std::string v = ValueCell(value);
        parse.Cell(14) = P::Millions(v, true);
        if (parse.Cell(14).empty()) {
            parse.Report("err mktcap: " + CExtraWebData2::ReportQuote(v) + ", " + parse.Header());
            parse.Cell(14) = "0";
        }
    }
    optional(">PE Ratio (TTM)<", "</tr>", "not found PER: ");
    parse.Cell(13) = value;
    optional(">EPS (TTM)<", "</tr>", "not found EPS: ");
    parse.Cell(12) = value;
    // Without a dividend the yield is not searched for, because that search only makes sense from
    // the point where the dividend ended.
    if (!optional(">Dividend &amp; Yield<", " (", "not found DIV: ")) {
        parse.Cell(15) = parse.Cell(16) = "0";
        return;
    }
    parse.Cell(15) = value;
    optional("", ")", "not found YIELD: ");
    P::Drop(value, "%");
    parse.Cell(16) = value;
}

// The quote cells of the HTML page up to the time; false (answer -99) at a missing one.
bool QuoteHead(P& parse, const std::string& block)
{
    const std::string symbol = parse.Code();
    std::string name, value, skip;
    int at = 0;
    // The name is searched in the header block with a position of its own, leaving the page's
    // running position after the block. A missing symbol is reported but does not stop the parse:
    // the whole block then serves as the name.
    if (!P::FindIn(block, "", " (" + symbol, name, at)) {
        parse.Report("not found  コード strData[CODE_U]:" + CExtraWebData2::ReportQuote(symbol) +
                     ", yahoo symbol:" + CExtraWebData2::ReportQuote(block));
        name = block;
    }
    P::Clean(name);
    // "&amp;" is decoded last, so that "&amp;#x27;" ends as the literal text "&#x27;" and is not
    // decoded twice.
    P::Replace(name, "&#x27;", "'");
    P::Replace(name, "&amp;", "&");
    parse.Cell(3) = name;
    if (!parse.Need("<span", " -", value, "not found 市場1: ")) return false;
    CExtraWebData2::StripTags(value);
    // The market is the first word of the text. Without a blank the cell keeps the value copied
    // from the row by Start.
    if (const size_t blank = value.find(' '); blank != std::string::npos) parse.Cell(2) = value.substr(0, blank);
    CExtraWebData2::CleanField(parse.Cell(2));
    // The chain stops at the first miss, and each search goes on from where the one before ended,
    // so the order is that of the page. The first block is read into `skip` only to step over it.
    // The cells are still the working copy, so a false answer leaves the buffer's row as it was.
    if (!parse.Need("<div", "</span>", skip, "not found 取引値0: ") ||
        !parse.Need("<div", "</span>", parse.Cell(5), "not found 取引値: ") ||
        !parse.Need("", " (", parse.Cell(10), "not found 前日比(a): ") ||
        !parse.Need("", ")", parse.Cell(11), "not found 前日比(b): ") ||
        !parse.Need("<span", "</span>", parse.Cell(1), "not found 日付: "))
        return false;
    // Done here because the caller's final cleaning pass leaves column 11 out.
    P::Drop(parse.Cell(11), "%");
    return true;
}

// Continues from the position QuoteHead reached and must run before Fundamentals, which searches
// on from here. Each miss of the open, low or high is reported separately and gives "0".
void DayFigures(P& parse)
{
    std::string previous;
    const bool hasPrevious = parse.Find(">Previous Close<", "</tr>", previous);
    if (!hasPrevious) parse.ReportWithHeader("not found 前日終値: ");
    const auto cell = [&](std::string_view start, std::string_view end, uint32_t col, const char* message) {
        if (!parse.Find(start, end, parse.Cell(col))) {
            parse.ReportWithHeader(message);
            parse.Cell(col) = "0";
        }
    };
    cell(">Open<", "</tr>", 6, "not found 始値: ");
    // Low and high come from one "low - high" range, so the high must be read directly after the
    // low.
    cell("s Range<", " - ", 8, "not found 安値: ");
    cell("", "<", 7, "not found 高値: ");
    // A price that cleans to "0" is replaced by the previous close. The test works on a cleaned
    // copy, and the text stored is raw, to be cleaned with column 5 in the caller's pass.
    if (hasPrevious && ValueCell(parse.Cell(5)) == "0") parse.Cell(5) = previous;
}

}  // namespace

// One response fills several rows, so Start, which copies a single target row, is not used and the
// header is set by hand. Objects without a symbol or a matching row are reported and skipped while
// the others are still stored. `pParam` must not be null.
int CExtraWebData2::ExtraStockYahooUSA2(CParamHttp* pParam)
{
    P parse(*this, *pParam, "CExtraWebData2::ExtraStockYahooUSA2", kUsColumns);
    parse.SetHeader(zb::Sprintf("workNum:%d", pParam->workNum));
    if (!Begin(parse)) return BROWSE_RESULT_STOP;
    std::string result;
    // Only a response with a null error matches. For another response the error text is reported
    // if it can be found, and the answer is STOP with no row touched.
    if (!parse.Find("{\"quoteResponse\":{\"result\":[", "],\"error\":null}}", result)) {
        std::string error;
        int at = 0;
        if (P::FindIn(parse.Text(), "],\"error\":", "}", error, at))
            parse.Report("error: " + CExtraWebData2::ReportQuote(error) + ", " + parse.Header());
        else
            parse.ReportWithHeader("not found quoteResponse ");
        return BROWSE_RESULT_STOP;
    }
    CExtraDataBuf& buf = *pParam->m_pDataBuf;
    std::string object, symbol;
    for (int pos = 0; P::FindIn(result, "{", "}", object, pos);) {
        parse.SetHeader(zb::Sprintf("workNum:%d", pParam->workNum));
        if (!Field(object, "\"symbol\":\"", symbol)) {
            parse.ReportWithHeader("not found symbol ");
            continue;
        }
        const int row = SymbolRow(*pParam, symbol);
        if (row < 0) {
            parse.ReportWithHeader("not found symbol(" + CExtraWebData2::ReportQuote(symbol) +
                                   ") in pParam->m_pDataBuf, ");
            continue;
        }
        // Each quote gets a fresh working row filled from the buffer, so a cell QuoteObject does
        // not set, such as column 4, goes back unchanged. Column 0, the symbol that was matched,
        // is not written.
        P rowParse(*this, *pParam, "CExtraWebData2::ExtraStockYahooUSA2", kUsColumns);
        for (uint32_t col = 0; col < kUsColumns; ++col) rowParse.Cell(col) = buf.GetData(col, uint32_t(row));
        rowParse.SetHeader(zb::Sprintf("workNum:%d, code:", pParam->workNum) + CExtraWebData2::ReportQuote(symbol));
        QuoteObject(rowParse, object);
        for (uint32_t col = 1; col < kUsColumns; ++col) buf.SetData(col, uint32_t(row), rowParse.Cell(col));
    }
    return BROWSE_RESULT_DONE;
}

// Start comes first because it loads the row and builds the header used in later reports; Begin
// then converts the page. The buffer is written only at the end, so each earlier return leaves the
// row unchanged.
int CExtraWebData2::ExtraStockYahooUSA(CParamHttp* pParam)
{
    P parse(*this, *pParam, "CExtraWebData2::ExtraStockYahooUSA", kUsColumns);
    if (!parse.Start() || !Begin(parse)) return BROWSE_RESULT_STOP;
    std::string block;
    if (!parse.Find("<div id=\"quote-header-info\"", "</h1>", block)) {
        // A page offering similar symbols means that the portal does not know this one, which
        // counts as done; a page without either landmark stops the work.
        const bool unknown = P::Contains(parse.Text(), "Symbols similar to ");
        parse.ReportWithHeader(unknown ? "not found Symbol: " : "not found quote-header-info: ");
        return unknown ? BROWSE_RESULT_DONE : BROWSE_RESULT_STOP;
    }
    if (!QuoteHead(parse, block)) return BROWSE_RESULT_STOP;
    DayFigures(parse);
    if (IsIndexSymbol(parse.Code()))
        for (const uint32_t col : {9u, 12u, 13u, 14u, 15u, 16u}) parse.Cell(col) = "0";
    else
        Fundamentals(parse);
    // Columns 2, 3, 11 and 14 were cleaned where they were read, and column 4 does not come from
    // this page. The "n/a" test starts at column 5, so the time in column 1 is not turned into
    // "0".
    for (uint32_t col = 1; col <= 16; ++col) {
        if (col == 2 || col == 3 || col == 4 || col == 11 || col == 14) continue;
        parse.Cell(col) = ValueCell(parse.Cell(col));
        if (col >= 5 && P::Contains(parse.Cell(col), "n/a")) parse.Cell(col) = "0";
    }
    if (P::Contains(parse.Cell(14), "n/a")) parse.Cell(14) = "0";
    parse.Cell(17) = "1";
    parse.WriteCells(1, 17);
    return BROWSE_RESULT_DONE;
}

// Adds a row for each listed company, with the symbol, the name in column 3 and the page's
// industry in column 4. All three landmarks must be found before the first row is added.
int CExtraWebData2::ExtraSymbolListYahooU(CParamHttp* pParam)
{
    P parse(*this, *pParam, "CExtraWebData2::ExtraSymbolListYahooU", kUsColumns);
    if (!Begin(parse)) return BROWSE_RESULT_STOP;
    std::string center, industry, list;
    int at = 0;
    if (!parse.Find(">Industry Center<", "</a>", center)) {
        parse.Report("not found:>Industry Center<, ");
        return BROWSE_RESULT_STOP;
    }
    if (!P::FindIn(center, "\">", "", industry, at)) {
        parse.Report("not found:>, ");
        return BROWSE_RESULT_STOP;
    }
    if (!parse.Find("by Company Name:<", "<!--", list)) {
        parse.Report("not found:by Company Name, ");
        return BROWSE_RESULT_STOP;
    }
    CExtraDataBuf& buf = *pParam->m_pDataBuf;
    std::string item, name, symbol, skip;
    for (int pos = 0; P::FindIn(list, "<a href=\"", "<br>", item, pos);) {
        // List entries without a bracketed ticker link are passed over without a report.
        if (!P::Contains(item, "[<a")) continue;
        int in = 0;
        // `in` runs on through the item, so the order is fixed: company name, opening of the
        // ticker link, then the ticker.
        if (!P::FindIn(item, ">", "<", name, in)) {
            parse.Report("not found:symbol, ");
            continue;
        }
        for (const char* gone : {"\r", "\n", "\t"}) P::Drop(name, gone);
        P::Replace(name, ",", " ");
        if (!P::FindIn(item, "[<a", ">", skip, in)) {
            parse.Report("not found:ticker1, ");
            continue;
        }
        if (!P::FindIn(item, "", "<", symbol, in)) {
            parse.Report("not found:ticker2, ");
            continue;
        }
        for (const char* gone : {"\r", "\n", "\t"}) P::Drop(symbol, gone);
        // Symbols with a dot suffix are dropped unless they contain ".OB" or ".PK": "ABC.OB" stays
        // and "ABC.L" goes. The search starts at the second character, so a leading dot alone does
        // not exclude a symbol.
        if (symbol.find('.', 1) != std::string::npos && symbol.size() > 1 && !P::Contains(symbol, ".OB") &&
            !P::Contains(symbol, ".PK"))
            continue;
        // A negative row ends the whole list, but the rows added so far remain and the answer is
        // still DONE.
        const int row = buf.AddData(CODE_U, symbol);
        if (row < 0) {
            parse.Report("AddData err, ");
            break;
        }
        buf.SetData(3, uint32_t(row), name);
        buf.SetData(4, uint32_t(row), industry);
    }
    return BROWSE_RESULT_DONE;
}
