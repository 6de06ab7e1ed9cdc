// Parsers of the price history pages: the portal's newer and older history listings and the
// second source's historical price table. Each appends rows of the six-column history buffer
// (date, open, high, low, close, volume) and answers whether another page follows.
#include "web/ExtraWebData2.h"

#include "core/VornHttpSettings.h"

#include <algorithm>
#include <cctype>

namespace {

// Order matters: ParseHistYahooJ2 tries all of these, ExtraHistYahooJ just the first two by index.
constexpr std::string_view kNoDataMessages[] = {"該当する期間のデータはありません。",
                                                "株価時系列データ、信用残時系列データはありません",
                                                "時系列情報がありません"};
constexpr std::string_view kButtonKey = "<button class=\"";
constexpr std::string_view kDisabledKey = "disabled=\"\"";
// The key stops inside the class value, so it matches whatever the page puts after it there.
constexpr std::string_view kNextParaKey = "<p class=\"next__U1yP";
constexpr std::string_view kOgUrlKey = "<meta property=\"og:url\" content=\"";
constexpr std::string_view kGoogleTableKey = "<table class=\"gf-table historical_price\">";

bool Contains(std::string_view text, std::string_view key) { return text.find(key) != std::string_view::npos; }

// The text between the next startKey from pos and the following endKey, without copying it
// (a page's table is most of the page); pos moves past the end key.
bool Between(std::string_view text, std::string_view startKey, std::string_view endKey, int& pos,
             std::string_view& out)
{
    // An empty startKey matches at pos itself, so Between(row, "", "月", at, month) takes
    // everything from the current position up to the end key.
    const size_t start = text.find(startKey, size_t(pos));
    if (start == std::string_view::npos)
        return false;
    const size_t from = start + startKey.size();
    const size_t end = text.find(endKey, from);
    if (end == std::string_view::npos)
        return false;
    out = text.substr(from, end - from);
    // pos and out change on success alone, so after a miss the caller still stands where it was.
    // out points into text and must not outlive it.
    pos = int(end + endKey.size());
    return true;
}

std::string_view TrimmedView(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string Trimmed(std::string_view text) { return std::string(TrimmedView(text)); }

// A cell's text into `out` in one pass: tags (and the rest of an opening tag the search began
// in), line breaks, tabs and (for numbers) thousands separators removed, blanks trimmed.
void CellText(std::string_view cell, std::string& out, bool number = true)
{
    out.clear();
    // With the raw cell ' class="x"><b>1,234</b>' the attribute text is first collected, then
    // dropped at the first '>' because no '<' came before it; the two tags and the comma are
    // skipped and "1234" remains.
    bool inTag = false, sawOpen = false;
    for (const char c : cell) {
        if (c == '<') {
            inTag = sawOpen = true;
        } else if (c == '>') {
            if (!sawOpen)
                out.clear();   // the text began inside a tag
            inTag = false;
        } else if (!inTag && (c != ',' || !number) && c != '\t' && c != '\n' && c != '\r') {
            out += c;
        }
    }
    // kept is a view into out itself, so it must not be used once out has been reassigned.
    const std::string_view kept = TrimmedView(out);
    if (kept.size() != out.size())
        out.assign(kept);
}

// The next "<td" ... "</td>" cell of a row.
bool NextCell(std::string_view row, int& pos, std::string& cell)
{
    // The start key has no '>' so that cells with attributes match too; the rest of the opening
    // tag lands in raw and CellText drops it. On a miss cell keeps its old text.
    std::string_view raw;
    if (!Between(row, "<td", "</td>", pos, raw))
        return false;
    CellText(raw, cell);
    return true;
}

void StoreRow(CExtraDataBuf* pBuf, const std::string (&cells)[6])
{
    // Column 0 creates the row and the other columns are filled in at the index it returns. A
    // negative index means there is no row to fill, and the cells are dropped without a report.
    const int row = pBuf->AddData(0, cells[0]);
    if (row < 0)
        return;
    for (uint32_t c = 1; c < 6; ++c)
        pBuf->SetData(c, uint32_t(row), cells[c]);
}

// "Jan 5, 2024": the second source's date cell, read in its fixed English form.
bool ParseMonthNameDate(std::string_view text, CDateTime& date)
{
    static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string cell = Trimmed(text);
    // Guards both uses of the first three characters: the month lookup and the c_str() + 3 below.
    if (cell.size() < 3)
        return false;
    const auto month = std::find(std::begin(kMonths), std::end(kMonths), std::string_view(cell).substr(0, 3));
    if (month == std::end(kMonths))
        return false;
    int day = 0, year = 0;
    char comma = 0;
    int used = 0;
    // %n is not counted in the result, hence 3. For "Jan 5, 2024" used is 8, and 8 + 3 is the full
    // length of 11; "Jan 5, 20245" stops after four year digits and fails on the length.
    if (std::sscanf(cell.c_str() + 3, " %2d%c %4d%n", &day, &comma, &year, &used) != 3 || comma != ',' ||
        size_t(used) + 3 != cell.size() || year < 1900 || day < 1 || day > 31)
        return false;
    date = CDateTime(year, int(month - std::begin(kMonths)) + 1, day, 0, 0, 0);
    // The range test above lets day 31 through for every month, so the finished date is checked
    // once more.
    return date.IsValid();
}

} // namespace

// Result codes shared by the history parsers: 1 another page follows, 0 this was the last or there
// is no data, -99 the page could not be read. ExtraHistYahooJ adds -100 for an unknown stock.
int CExtraWebData2::ExtraHistYahooJ2(CParamHttp* pParam, CExtraDataBuf* pBuf, bool isIndex)
{
    std::string text;
    if (!ToCharSet(*pParam, text)) {
        Report("CExtraWebData2::ExtraHistYahooJ2", "err:ToCharSet\n" + pParam->m_strUrl);
        return -99;
    }
    return ParseHistYahooJ2(text, pParam->m_strUrl, pBuf, isIndex);
}

// Takes text that is already converted, so ExtraHistYahooJ and BrowseHistYahooJNearest can hand
// over a page they have converted themselves.
int CExtraWebData2::ParseHistYahooJ2(std::string_view text, const std::string& url, CExtraDataBuf* pBuf, bool isIndex)
{
    static const char* const kTrace = "CExtraWebData2::ExtraHistYahooJ2";
    // Tested before the table: a page with one of these messages answers 0 even without a table,
    // where the search below would answer -99 and fail the download.
    for (std::string_view message : kNoDataMessages) {
        if (Contains(text, message)) {
            std::string note(message);
            if (note.size() >= 3 && note.compare(note.size() - 3, 3, "。") == 0)
                note.erase(note.size() - 3);
            Report(kTrace, note + "\n" + url);
            return 0;
        }
    }
    std::string_view table;
    int pos = 0;
    if (!Between(text, "<table", "</table>", pos, table)) {
        Report(kTrace, "時系列データtableがない\n" + url);
        return -99;
    }
    // pos is now behind the table, so the same words earlier in the page are not taken for the
    // pager.
    const size_t prev = text.find(">前へ<", size_t(pos));
    if (prev == std::string_view::npos) {
        Report(kTrace, "[前へ]が見つかりませんでした\n" + url);
        return -99;
    }
    int next = 0;
    std::string between;
    // Both searches for [次へ] begin at [前へ]; the second resets pagerPos so that it does not depend
    // on where the first one left it.
    int pagerPos = int(prev);
    if (FindToken(text, kButtonKey, ">次へ<", between, pagerPos) == 1) {
        // A disabled [次へ] button marks the last page.
        next = Contains(between, kDisabledKey) ? 0 : 1;
    } else if (pagerPos = int(prev); FindToken(text, kNextParaKey, ">次へ<", between, pagerPos) == 1) {
        next = Contains(between, "disabled") ? 0 : 1;
    } else {
        // next stays 0 here: the rows of this page are still stored, but the listing ends with it.
        Report(kTrace, "未知のタグのため、[次へ]が見つかりませんでした\n" + url);
    }
    return ParseHistRows(table, url, kTrace, pBuf, isIndex, false) ? next : 0;
}

int CExtraWebData2::ExtraHistYahooJ(CParamHttp* pParam, CExtraDataBuf* pBuf, bool isIndex, uint8_t* pOlder)
{
    static const char* const kTrace = "CExtraWebData2::ExtraHistYahooJ";
    std::string text;
    if (!ToCharSet(*pParam, text)) {
        Report(kTrace, "err:ToCharSet\n" + pParam->m_strUrl);
        return -99;
    }
    const std::string& url = pParam->m_strUrl;
    std::string ogUrl;
    int pos = 0;
    // The og:url tells which generation of page the server really sent. For a portal page the
    // caller's flag is cleared, so BrowseHistYahoo builds its next request with the portal's
    // address.
    if (FindToken(text, kOgUrlKey, "\"", ogUrl, pos) == 1) {
        if (CVornHttpSettings::IsUnder(ogUrl, CVornHttpSettings::Current().strPortalOrigin)) {
            if (pOlder)
                *pOlder = 0;
            return ParseHistYahooJ2(text, url, pBuf, isIndex);
        }
        // Just reported: the page is still tried as an older listing below.
        Report(kTrace, "不明なYahooHistページ仕様\n" + url);
    }
    if (Contains(text, "該当する銘柄はありません。")) {
        // A code of its own, because BrowseHistYahoo asks for the same page again on -100 but
        // gives up on -99.
        Report(kTrace, "該当する銘柄はありません\n" + url);
        return -100;
    }
    for (size_t i = 0; i < 2; ++i) {
        if (Contains(text, kNoDataMessages[i])) {
            std::string note(kNoDataMessages[i]);
            if (note.compare(note.size() - 3, 3, "。") == 0)
                note.erase(note.size() - 3);
            Report(kTrace, note + "\n" + url);
            return 0;
        }
    }
    const int next = Contains(text, "次へ</a>") ? 1 : 0;
    // Either landmark will do; the price table is the first one behind it.
    size_t anchor = text.find("stocksHistoryPageing");
    if (anchor == std::string_view::npos)
        anchor = text.find("<!--時系列-->");
    if (anchor == std::string_view::npos) {
        Report(kTrace, "not found <!--時系列-->\n" + url);
        return -99;
    }
    std::string_view table;
    pos = int(anchor);
    if (!Between(text, "<table", "</table>", pos, table)) {
        Report(kTrace, "時系列データtableがない\n" + url);
        return -99;
    }
    return ParseHistRows(table, url, kTrace, pBuf, isIndex, true) ? next : 0;
}

// False means the header row was not found; true says the table was walked, even if no row could
// be stored. The callers turn false into "no further page".
bool CExtraWebData2::ParseHistRows(std::string_view table, const std::string& url, const char* trace,
                                   CExtraDataBuf* pBuf, bool isIndex, bool older)
{
    int pos = 0;
    std::string_view header;
    // An index table has no adjusted close, so its header is recognised by the plain closing
    // price.
    const size_t head = table.find(isIndex ? "終値" : "調整後終値*");
    // The comma expression moves pos to the header text, and Between with an empty start key then
    // carries it past that row's "</tr>", so the loop starts at the first data row.
    if (head == std::string_view::npos || (pos = int(head), !Between(table, "", "</tr>", pos, header))) {
        Report(trace, "データ数0\n" + url);
        return false;
    }
    std::string_view row;
    std::string cells[6];
    std::string year;
    while (Between(table, "<tr", "</tr>", pos, row)) {
        int at = 0;
        std::string_view rawYear, month, day;
        // Rows without a year are skipped. In the newer layout the text after the first '>' can
        // still hold tags, which CellText removes.
        if (!Between(row, older ? "<td>" : ">", "年", at, rawYear))
            continue;
        if (older)
            year = Trimmed(rawYear);
        else
            CellText(rawYear, year);
        // A year without month and day ends the walk; the rows stored so far are kept.
        if (!Between(row, "", "月", at, month) || !Between(row, "", "日", at, day))
            return true;
        // The parts are joined unpadded, for example "2024/1/5"; RowDay in the download code reads
        // them that way.
        cells[0].assign(year).append("/").append(TrimmedView(month)).append("/").append(TrimmedView(day));
        if (!NextCell(row, at, cells[1])) {
            Report(trace, "no data 始値\n" + url);
            continue;
        }
        if (!NextCell(row, at, cells[2])) {
            // A stock split notice has one cell in place of the prices, so it is passed over
            // without a report.
            if (!Contains(cells[1], "分割"))
                Report(trace, "no data 高値\n" + url);
            continue;
        }
        if (!NextCell(row, at, cells[3])) {
            Report(trace, "no data 安値\n" + url);
            continue;
        }
        if (!NextCell(row, at, cells[4])) {
            Report(trace, "no data 終値\n" + url);
            continue;
        }
        // An index has no volume cell. The column is still filled, so every stored row has six.
        if (isIndex)
            cells[5] = "0";
        else if (!NextCell(row, at, cells[5]))
            continue;
        // cells is reused from row to row. This point is reached after all six were set for the
        // current row, so no value of an earlier row can slip in.
        StoreRow(pBuf, cells);
    }
    return true;
}

int CExtraWebData2::ExtraHistGoogle(CParamHttp* pParam, CExtraDataBuf* pBuf, uint8_t isIndex, int rowsPerPage)
{
    std::string text;
    if (!ToCharSet(*pParam, text))
        return -99;
    return ParseHistGoogle(text, pParam->m_strUrl, pBuf, isIndex != 0, rowsPerPage);
}

int CExtraWebData2::ParseHistGoogle(std::string_view text, const std::string& url, CExtraDataBuf* pBuf, bool isIndex,
                                    int rowsPerPage)
{
    static const char* const kTrace = "CExtraWebData2::ExtraHistGoogle";
    const size_t daily = text.find("Daily prices");
    if (daily == std::string_view::npos) {
        Report(kTrace, "not found:Daily prices\n" + url);
        return -99;
    }
    std::string_view table;
    int pos = int(daily);
    // No table under the heading counts as an empty last page (0), whereas a missing heading is a
    // page that cannot be read (-99).
    if (!Between(text, kGoogleTableKey, "/table>", pos, table)) {
        Report(kTrace, "not found:gf-table historical_price\n" + url);
        return 0;
    }
    // Indexed by c - 1 in the loop below, so the order must follow columns 1 to 5.
    static const char* const kMissing[] = {"no data Open\n", "no data hight\n", "no data low\n", "no data close\n",
                                           "no data vol\n"};
    int rowsAdded = 0;
    int at = 0;
    std::string_view raw;
    std::string cells[6];
    std::string cell;
    // The key is "td" without '<' because the '<' that ended the previous cell is the one that
    // opens the next. This relies on cells without closing tags: a "</td>" would itself match as
    // the next cell.
    while (Between(table, "td", "<", at, raw)) {
        // number is false here to keep the comma that ParseMonthNameDate requires.
        CellText(raw, cell, false);
        CDateTime date;
        if (!ParseMonthNameDate(cell, date)) {
            Report(kTrace, "err ParseDateTime:" + ReportQuote(cell) + "\n" + url);
            return -99;
        }
        cells[0] = date.Format("%Y/%m/%d");
        for (int c = 1; c <= 5; ++c) {
            if (c == 5 && isIndex) {
                cells[5] = "0";
                break;
            }
            if (!Between(table, "td", "<", at, raw)) {
                Report(kTrace, kMissing[c - 1] + url);
                return -99;
            }
            CellText(raw, cells[c]);
        }
        StoreRow(pBuf, cells);
        ++rowsAdded;
    }
    // A full page suggests that more rows follow: with rowsPerPage 30, 30 rows answer 1 and 29
    // answer 0.
    return rowsAdded >= rowsPerPage ? 1 : 0;
}
