// US quote pages of two older sources: a quote page with a price panel, one symbol (work
// kind 26), and a summary page that lists up to fifty symbols in blocks (work kind 16), whose
// blocks are placed into the fifty rows of the request's page by their symbols.
#include "web/ExtraWebData2.h"

#include "platform/Text.h"
#include "web/QuotePageParse.h"

#include <algorithm>
#include <cmath>

namespace {

using P = CQuotePageParse;

// Both sources fill the same row layout: 5 price, 6 open, 7 high, 8 low, 9 volume, 10 change, 11
// change in percent, 12 EPS, 13 P/E, 14 market cap, 15 dividend, 16 yield. The order of cells in
// CSummaryBlock::Store and the column numbers in ExtraStockGoogleUSA must stay in step.
constexpr uint32_t kUsColumns = 18;
// The flag column, "1" for a row that was filled. ExtraStockYahooU sets it to "0" before reading
// and judges the page by it afterwards.
constexpr uint32_t kUsValid = 17;
// Page n covers the rows from n * 50 on, so page 2 starts at row 100.
constexpr int kRowsPerPage = 50;

// Takes its argument by value because StripTags edits in place; the caller's text stays whole.
std::string Stripped(std::string text)
{
    CExtraWebData2::StripTags(text);
    return text;
}

// A figure with "N/A" as "0" and its commas dropped.
std::string NaZero(std::string text)
{
    if (P::Contains(text, "N/A")) return "0";
    P::Drop(text, ",");
    return text;
}

// A summary page's market date "Dec 13 2024" (commas already blanks), in that fixed English
// form whatever the user's locale.
bool IsMarketDate(const std::string& text)
{
    static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char month[4] = {};
    int day = 0, year = 0;
    // %3s fits month with its terminator. A full name such as "December 13 2024" fails, as %d then
    // meets "ember"; text after the year is ignored.
    if (std::sscanf(text.c_str(), " %3s %d %d", month, &day, &year) != 3) return false;
    const auto at = std::find(std::begin(kMonths), std::end(kMonths), std::string_view(month));
    // The table index counts from 0 and the month from 1, so "Dec" gives 11 + 1 = 12. The name is
    // checked first, so no date is built from an unknown month.
    return at != std::end(kMonths) && CDateTime(year, int(at - std::begin(kMonths)) + 1, day).IsValid();
}

// One block of the summary page, parsed into its figures.
class CSummaryBlock {
public:
    // The parser is held by reference and shared by the blocks: what one block reads moves the
    // position from which the next one is sought.
    CSummaryBlock(P& parse, bool quiet, int page, int block) : m_parse(parse), m_quiet(quiet), m_page(page), m_block(block) {}

    // kFilled means that the step succeeded, and from Parse that a row was written. kNext gives up
    // this block alone. kLast and kStop both end the page's loop, but rows stored before them
    // remain and still count.
    enum EEnd { kFilled, kNext, kLast, kStop };
    EEnd Parse();

private:
    EEnd Header();
    EEnd Figures(const std::string& table);
    EEnd Store();
    bool Fundamentals(const std::string& table);
    bool DividendAndYield(const std::string& table);
    void RangeEnd(const std::string& cell, std::string_view key, const char* name, std::string& value);
    static bool IsIndexSymbol(const std::string& symbol);
    // The cell after a label of the figures table; false without the label.
    bool Cell(const std::string& table, std::string_view label, std::string& value) const;
    // For findings that merely cost a block or a label. Failures that go straight to
    // m_parse.Report are not muted by m_quiet.
    void Soft(const std::string& message)
    {
        if (!m_quiet) m_parse.Report(message);
    }
    std::string Where() const { return zb::Sprintf(" fileno:%d, roop:%d", m_page, m_block); }
    std::string CodeWhere() const { return " code:" + CExtraWebData2::ReportQuote(m_symbol) + Where(); }

    P& m_parse;
    bool m_quiet;
    int m_page, m_block;
    std::string m_name, m_market, m_symbol;
    // The members that start as "0" may be missing from a page or read "N/A" and are stored that
    // way. Price, time, change, rate and open have no default because Figures does not reach Store
    // without them.
    std::string m_price, m_time, m_change, m_rate, m_open, m_low = "0", m_high = "0";
    std::string m_volume = "0", m_cap = "0", m_per = "0", m_eps = "0", m_dividend = "0", m_yield = "0";
};

// raw starts behind "<td", still inside the tag; Stripped relies on StripTags to discard that
// rest. With <td>Volume:</td><td class="v">1,200</td> raw is ' class="v">1,200' and strips to
// "1,200". A label without a following cell gives true and an empty raw.
bool CSummaryBlock::Cell(const std::string& table, std::string_view label, std::string& raw) const
{
    std::string skip;
    int at = 0;
    if (!P::FindIn(table, label, "</td>", skip, at)) return false;
    if (!P::FindIn(table, "", "</td>", raw, at)) raw.clear();
    const size_t td = raw.find("<td");
    raw = td == std::string::npos ? std::string() : raw.substr(td + 3);
    return true;
}

// Reads name, market and symbol in page order with one running position, so the three searches
// must not be reordered. A missing name or market is tolerated, but without a symbol the block
// cannot be matched to a row.
CSummaryBlock::EEnd CSummaryBlock::Header()
{
    std::string header;
    if (!m_parse.Find("div class=\"hd first\"", "</div>", header)) {
        Soft("not found [hd first]" + Where());
        return kLast;
    }
    int at = 0;
    if (!P::FindIn(header, "<h2>", "</h2>", m_name, at)) Soft("not found 名称" + Where());
    m_name = Stripped(m_name);
    P::Replace(m_name, "&amp;", "&");
    // A marker, not a final name: Store recognises this exact text and falls back to the name
    // already in the row.
    if (m_name.empty() || m_name == " ") m_name = "(no name)";
    const std::string named = " name:" + CExtraWebData2::ReportQuote(m_name);
    if (!P::FindIn(header, "(", ":", m_market, at)) Soft("not found 市場" + named + Where());
    if (!P::FindIn(header, "<a", "</a>", m_symbol, at)) {
        Soft("not found コード" + named + Where());
        return kNext;
    }
    m_symbol = Stripped(m_symbol);
    P::DropBlanks(m_symbol);
    // at stands behind the symbol's link here, so just the rest of the header is tested. "*)"
    // there marks a changed symbol, and the block is passed over.
    if (P::Contains(Stripped(header.substr(static_cast<size_t>(at))), "*)")) {
        Soft("changed コード code:" + CExtraWebData2::ReportQuote(m_symbol) + "," + named + Where());
        return kNext;
    }
    return kFilled;
}

CSummaryBlock::EEnd CSummaryBlock::Parse()
{
    if (const EEnd end = Header(); end != kFilled) return end;
    std::string table;
    if (!m_parse.Find("div class=\"table\"", "</table>", table)) {
        Soft("not found [table]" + Where());
        return kNext;
    }
    return Figures(table);
}

// A missing price, time, change figure, rate, open or range stops the page, while a missing
// "Change" or "Volume" label skips the block. Nothing is written until Store, so a block that
// fails midway leaves its row untouched.
CSummaryBlock::EEnd CSummaryBlock::Figures(const std::string& table)
{
    const auto hard = [&](const char* what) {
        m_parse.Report(std::string("not found ") + what + CodeWhere());
        return kStop;
    };
    std::string raw, skip;
    // Blocks may label the price "Index Value" instead of "Last Trade"; either one will do.
    if (!Cell(table, "Last Trade", raw) && !Cell(table, "Index Value", raw)) return hard("取引値1");
    m_price = NaZero(Stripped(raw));
    if (!Cell(table, "Trade Time", raw) || (m_time = Stripped(raw)).empty() || m_time == " ") return hard("日付1");
    P::Drop(m_time, "EDT");
    if (!Cell(table, "Change", raw)) return kNext;
    int in = 0;
    // Moves past a leading image first, so that the change is read from a span behind it and the
    // rate from the parentheses behind that span. '<img ...><span>0.52</span> (1.25%)' gives
    // "0.52" and "1.25".
    if (P::Contains(raw, "<img")) P::FindIn(raw, "<img", ">", skip, in);
    if (!P::FindIn(raw, "<span", "</span>", m_change, in)) return hard("前日比1");
    m_change = Stripped(m_change);
    P::DropBlanks(m_change);
    if (P::Contains(m_change, "N/A")) m_change = "0";
    if (!P::FindIn(raw, "(", ")", m_rate, in)) return hard("前日比％");
    P::Drop(m_rate, "%");
    if (P::Contains(m_rate, "N/A")) m_rate = "0";
    if (!Cell(table, "Open", raw)) return hard("始値1");
    m_open = NaZero(Stripped(raw));
    if (!Cell(table, "Day's Range", raw)) return hard("Day's Range1");
    if (!P::Contains(raw, "N/A")) {
        RangeEnd(raw, "yfs_g", "low", m_low);
        RangeEnd(raw, "yfs_h", "hi", m_high);
    }
    // Index symbols are stored at this point, so their volume and fundamentals keep the default
    // "0".
    if (IsIndexSymbol(m_symbol)) return Store();
    if (!Cell(table, "Volume", raw)) return kNext;
    m_volume = NaZero(Stripped(raw));
    if (m_volume == "---") m_volume = "0";
    return Fundamentals(table) ? Store() : kStop;
}

// The key sits inside the span's tag, so the found value opens with the rest of that tag, which
// Stripped removes: 'yfs_g0">10.05' becomes "10.05". A missing end is reported and becomes "0"
// without stopping the block.
void CSummaryBlock::RangeEnd(const std::string& cell, std::string_view key, const char* name, std::string& value)
{
    int at = 0;
    if (!P::FindIn(cell, key, "</span>", value, at)) {
        m_parse.Report(std::string("not found Day's Range(") + name + ") -" + CodeWhere());
        value = "0";
        return;
    }
    value = Stripped(value);
    P::DropBlanks(value);
    value = NaZero(value);
    if (value.empty()) value = "0";
}

bool CSummaryBlock::IsIndexSymbol(const std::string& symbol)
{
    if (!symbol.empty() && symbol[0] == '^') return true;
    // These codes carry no leading "^" and so are compared in full.
    for (const char* index : {"000001.SS", "000002.SS", "000003.SS", "000010.SS"})
        if (symbol == index) return true;
    return false;
}

// Labels that are missing leave the figure at "0". The result is false just when a dividend cell
// comes without its yield, and Figures then stops the page.
bool CSummaryBlock::Fundamentals(const std::string& table)
{
    std::string raw;
    if (Cell(table, "Market Cap", raw)) {
        const std::string cap = Stripped(raw);
        m_cap = P::Millions(cap, false);
        // An empty result is taken as an unreadable unit: the original text is reported and the
        // row still gets "0".
        if (m_cap.empty()) {
            m_parse.Report("[mktcap unit] code:" + CExtraWebData2::ReportQuote(m_symbol) +
                           " mktcap:" + CExtraWebData2::ReportQuote(cap) + Where());
            m_cap = "0";
        }
    }
    if (Cell(table, "P/E (ttm)", raw)) m_per = NaZero(Stripped(raw));
    if (Cell(table, "EPS (ttm)", raw)) m_eps = NaZero(Stripped(raw));
    // Must be tested before the plain "Yield", which is also contained in this label and would
    // find the combined cell.
    if (Cell(table, "Div &amp; Yield", raw)) return DividendAndYield(table);
    if (Cell(table, "Yield", raw)) {
        m_yield = Stripped(raw);
        if (P::Contains(m_yield, "N/A") || P::Contains(m_yield, "NaN")) m_yield = "0";
        P::Drop(m_yield, "%");
    }
    return true;
}

// Repeats the search of Cell because Cell turns a missing "<td" into an empty text, whereas here
// that case is reported and the row is still stored with zeros.
bool CSummaryBlock::DividendAndYield(const std::string& table)
{
    std::string skip, cell;
    int at = 0;
    P::FindIn(table, "Div &amp; Yield", "</td>", skip, at);
    P::FindIn(table, "", "</td>", cell, at);
    const size_t td = cell.find("<td");
    if (td == std::string::npos) {
        m_parse.Report("not found div" + CodeWhere());
        return true;
    }
    const std::string text = Stripped(cell.substr(td + 3));
    const size_t open = text.find('(');
    // "1.20 (2.50%)" splits into "1.20 " and "2.50". Without a parenthesis open is npos and the
    // whole text is taken, but the search for the yield below then fails.
    m_dividend = text.substr(0, open);
    std::string yield;
    int from = 0;
    if (!P::FindIn(text, "(", ")", yield, from)) {
        m_parse.Report("not found yield" + CodeWhere());
        return false;
    }
    P::Drop(yield, "%");
    m_yield = P::Contains(yield, "N/A") ? "0" : yield;
    if (P::Contains(m_dividend, "N/A")) m_dividend = "0";
    return true;
}

// The page's order of blocks does not matter: the symbol is looked up among the rows of this page,
// and the first equal one is filled. A symbol that is not there yields kNext and changes nothing.
CSummaryBlock::EEnd CSummaryBlock::Store()
{
    CExtraDataBuf& buf = *m_parse.Param().m_pDataBuf;
    const int first = m_page * kRowsPerPage;
    const int last = std::min(first + kRowsPerPage, buf.GetNowSize());
    int row = first;
    while (row < last && buf.GetData(CODE_U, uint32_t(row)) != m_symbol) ++row;
    if (row >= last) return kNext;
    const auto index = static_cast<uint32_t>(row);
    if (m_name == "(no name)") {
        m_name = buf.GetData(3, index);
        if (m_name.empty())
            m_parse.Report("name==\"\" code:" + CExtraWebData2::ReportQuote(m_symbol) + Where() + "\n" +
                           m_parse.Param().m_strUrl);
    }
    // Compares as numbers, since as text "9.5" would rank above "10.5"; the winning text itself is
    // stored. With high 10.2, price 10.5 and open 10.1 the stored high is 10.5.
    const auto byValue = [](const std::string& a, const std::string& b) { return P::Number(a) < P::Number(b); };
    const std::string high = std::max({m_high, m_price, m_open}, byValue);
    const std::string low = std::min({m_low, m_price, m_open}, byValue);
    const std::string cells[kUsColumns] = {m_symbol, m_time, m_market, m_name, buf.GetData(4, index), m_price, m_open,
                                           high, low, m_volume, m_change, m_rate, m_eps, m_per, m_cap, m_dividend,
                                           m_yield, "1"};
    // Column 4 keeps what the buffer holds; its entry in cells serves to keep the later columns in
    // place.
    for (uint32_t col = 0; col < kUsColumns; ++col)
        if (col != 4) buf.SetData(col, index, cells[col]);
    return kFilled;
}

// The summary page's market time and date; the answer when the page cannot be read on, else 1.
int MarketTime(P& parse, int page)
{
    std::string skip, time;
    const size_t at = parse.Text().find("yfs_market_time");
    if (at == std::string::npos) {
        parse.Report(zb::Sprintf("fileno:%d not found:yfs_market_time\n", page) + parse.Param().m_strUrl);
        return BROWSE_RESULT_STOP;
    }
    // Places the parser on the landmark itself, inside its tag, so that the next ">" is the one
    // that closes this tag.
    parse.Pos() = static_cast<int>(at);
    if (!parse.Find(">", "<", time)) {
        parse.Report(zb::Sprintf("fileno:%d not found:> <", page));
        return BROWSE_RESULT_STOP;
    }
    std::string date;
    int in = 0;
    // Two forms are read. "Fri, Dec 13, 2024, 4:03PM EST" is cut from the first comma to " E", and
    // "Fri Dec 13 2024 - Close" from the first blank to " -". The date is just checked, not
    // stored.
    if (!P::FindIn(time, ",", " E", date, in) && !P::FindIn(time, " ", " -", date, in)) {
        parse.Report(zb::Sprintf("fileno:%d not found: E", page));
        return BROWSE_RESULT_DONE;
    }
    P::Replace(date, ",", " ");
    if (!IsMarketDate(date)) {
        parse.Report(zb::Sprintf("fileno:%d false ParseDateTime day:%s, month:%s, year:%s", page, "", "", ""));
        return BROWSE_RESULT_DONE;
    }
    if (!parse.Skip("yfi_summary_table_container")) {
        parse.Report(zb::Sprintf("fileno:%d not found:yfi_summary_table_container", page));
        return BROWSE_RESULT_DONE;
    }
    return 1;
}

}  // namespace

// Clears the flags of the page's rows, checks the market time, then lets one CSummaryBlock after
// another fill a row.
int CExtraWebData2::ExtraStockYahooU(CParamHttp* pParam)
{
    P parse(*this, *pParam, "CExtraWebData2::ExtraStockYahooU", kUsColumns);
    if (!pParam->m_pDataBuf) {
        parse.Report("pParam->m_pDataBuf:null");
        return BROWSE_RESULT_STOP;
    }
    // The column count is checked before the first SetData, which already writes to column 17.
    if (pParam->m_pDataBuf->GetMaxStrArray() < kUsColumns || !parse.ConvertQuietly()) return BROWSE_RESULT_STOP;
    CExtraDataBuf& buf = *pParam->m_pDataBuf;
    const int page = pParam->workNum;
    // With 120 rows, pages 0 to 2 pass and the last one covers rows 100 to 119.
    if (page < 0 || page > buf.GetNowSize() / kRowsPerPage) return BROWSE_RESULT_STOP;
    const int first = page * kRowsPerPage, last = std::min(first + kRowsPerPage, buf.GetNowSize());
    // Done before the page is read, so an early return leaves no row marked by a former load.
    for (int row = first; row < last; ++row) buf.SetData(kUsValid, uint32_t(row), "0");
    if (const int start = MarketTime(parse, page); start != 1) return start;
    for (int block = 0; parse.Skip("yfi_summary_table type_"); ++block) {
        const CSummaryBlock::EEnd end = CSummaryBlock(parse, m_bQuiet, page, block).Parse();
        if (end == CSummaryBlock::kLast || end == CSummaryBlock::kStop) break;
    }
    // One filled row is enough for success, even if a later block stopped the loop. Without one
    // the request is to be retried.
    for (int row = first; row < last; ++row)
        if (buf.GetData(kUsValid, uint32_t(row)) == "1") return BROWSE_RESULT_DONE;
    parse.Report(zb::Sprintf("no data fileno:%d", page));
    return BROWSE_RESULT_RETRY;
}

int CExtraWebData2::ExtraStockGoogleUSA(CParamHttp* pParam)
{
    P parse(*this, *pParam, "CExtraWebData2::ExtraStockGoogleUSA", kUsColumns);
    if (!parse.Start() || !parse.Convert()) return BROWSE_RESULT_STOP;
    std::string panel;
    if (!parse.Find("<div id=price-panel class=\"id-price-panel goog-inline-block\">", "</table>", panel)) {
        // Pages without a price panel that show one of these marks are passed through with
        // EXTRA_RESULT_ERR_THROUGH; others stop.
        for (const char* page : {"<div class=companySummary>", "produced no matches", "Did you mean",
                                 "<div>Summary</div>"})
            if (P::Contains(parse.Text(), page)) {
                parse.ReportWithHeader("find \"" + std::string(page) + "\": ");
                return EXTRA_RESULT_ERR_THROUGH;
            }
        parse.ReportWithHeader("not found goog-inline-block: ");
        return BROWSE_RESULT_STOP;
    }
    // From here on the searches run inside the panel alone. They depend on its order: price,
    // change, rate, range, open.
    parse.Rebase(std::move(panel));
    std::string price, change, rate, low, high, open, skip;
    if (!parse.Need("<span", "</span>", price, "not found 現在値 ") ||
        !parse.Need("<span", "</span>", change, "not found 前日比 "))
        return BROWSE_RESULT_STOP;
    // The one optional figure: without it the rate becomes "0.0" and the row is still filled.
    if (!parse.Find("(", "%)", rate)) {
        parse.ReportWithHeader("not found 前日比% ");
        rate = "0.0";
    } else {
        P::Clean(rate);
    }
    // Low and high share one cell: the low ends at " - ", and the empty start key takes the high
    // from there on. The text after "Open" is skipped to reach the next cell.
    if (!parse.Need(">Range", " - ", low, "not found 安値 ") || !parse.Need("", "</td>", high, "not found 高値 ") ||
        !parse.Need("Open", "</td>", skip, "not found Open ") || !parse.Need("<td", "</td>", open, "not found 始値 "))
        return BROWSE_RESULT_STOP;
    // Figures pass through a number and back, which gives them one uniform format; the rate stays
    // as text.
    const auto figure = [](std::string text) {
        P::Clean(text);
        return P::Format8g(P::Number(text));
    };
    parse.Cell(5) = figure(price);
    parse.Cell(10) = figure(change);
    parse.Cell(11) = rate;
    parse.Cell(8) = figure(low);
    parse.Cell(7) = figure(high);
    parse.Cell(6) = figure(open);
    // Volume and columns 12 to 16 are not read from this page and are filled with "0".
    parse.Cell(9) = "0";
    for (uint32_t col = 12; col <= 16; ++col) parse.Cell(col) = "0";
    parse.Cell(kUsValid) = "1";
    parse.WriteCells(1, kUsValid);
    return BROWSE_RESULT_DONE;
}
