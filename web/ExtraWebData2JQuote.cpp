// Japanese stock quotes of a newspaper's company page (work kind 36) and of a broker's quote
// page (work kind 27, funds too): price, day's figures and reference figures of one stock.
// Index codes are not handled by either source.
#include "web/ExtraWebData2.h"

#include "core/VornTool.h"
#include "web/QuotePageParse.h"

#include <cmath>

namespace {

using P = CQuotePageParse;

// Clean, drop blanks, and read "--" as "0".
std::string Plain(std::string text)
{
    // Blanks go before the missing mark is looked for, so a padded "--" has its bare form by then.
    P::Clean(text);
    P::DropBlanks(text);
    P::MissingToZero(text);
    return text;
}

// A signed change without its plus signs, every minus form as "-".
std::string Signed(std::string text, bool plusEntity)
{
    // A "--" passes through here, since nothing turns it into "0"; a caller that needs a number
    // has to call MissingToZero itself.
    P::Clean(text);
    // The entity is "±" spelled as HTML text, which the loop below would not match.
    if (plusEntity) P::Drop(text, "&plusmn;");
    P::DropBlanks(text);
    for (const std::string_view sign : {"+", "±", "＋"}) P::Drop(text, sign);
    P::AsciiMinus(text);
    return text;
}

// The common start; the answer when the parse cannot go on, else 1.
int Begin(CExtraWebData2& owner, P& parse)
{
    if (!parse.Start()) return BROWSE_RESULT_STOP;
    // An index code ends here before Convert is called, with the pass-through answer and not the
    // stop.
    if (CVornTool(owner.GetReporter()).IsIndex(parse.Code())) {
        parse.ReportWithHeader("指数未対応　");
        return EXTRA_RESULT_ERR_THROUGH;
    }
    // Both callers go on at exactly 1 and hand back any other value as their own answer.
    return parse.Convert() ? 1 : BROWSE_RESULT_STOP;
}

// The newspaper's labelled figures, in page order.
bool NikkeiFigures(P& parse)
{
    // Row order matters twice: the searches run forward through the page, and the code below picks
    // values by row number, 0 to 8. A row added or moved needs those numbers changed too.
    static const struct {
        std::string_view label, end;
        const char *message1, *message2;
    } kFigures[] = {
        {"始値", "円", "not found 始値1 ", "not found 始値2 "},
        {"高値", "円", "not found 高値1 ", "not found 高値2 "},
        {"安値", "円", "not found 安値1 ", "not found 安値2 "},
        {"売買高", "株", "not found 売買高1 ", "not found 売買高2 "},
        {"予想PER", "倍", "not found PER1 ", "not found PER2 "},
        {"配当利回り", "<", "not found 配当利回り ", "not found 配当利回り "},
        {"PBR（実績", "倍", "not found PBR（実績1 ", "not found PBR（実績2 "},
        {"時価総額", "<", "not found 時価総額1 ", "not found 時価総額2 "},
        {"売買単位", "株", "not found 売買単位1 ", "not found 売買単位2 "},
    };
    std::string values[std::size(kFigures)], skip;
    // Each figure takes two searches, one to move past its label and one for the value cell after
    // it. The cells are written after the loop, so a figure that is missing leaves columns 6 to 23
    // as they were.
    for (size_t i = 0; i < std::size(kFigures); ++i) {
        if (!parse.Need(kFigures[i].label, "<", skip, kFigures[i].message1) ||
            !parse.Need("class=\"m-stockInfo_detail_value\"", kFigures[i].end, values[i], kFigures[i].message2))
            return false;
        P::Clean(values[i]);
    }
    // Rows 5 and 7 end at "<" and not at their unit, so a value shown without a unit is still
    // found. The unit is therefore part of the text and has to be dropped here.
    P::Drop(values[5], "％");
    P::Drop(values[7], "百万円");
    for (std::string& value : values) {
        P::DropBlanks(value);
        P::MissingToZero(value);
    }
    // The same two rows can carry "N/A", which becomes "0" before it is read as a number.
    for (const size_t i : {5u, 7u})
        if (P::Contains(values[i], "N/A")) values[i] = "0";
    // Read back from the row, so NikkeiQuote must have stored the price before it calls this
    // function.
    const double price = P::Number(parse.Cell(5));
    parse.Cell(6) = P::Format8g(P::Number(values[0]));
    parse.Cell(7) = P::Format8g(P::Number(values[1]));
    parse.Cell(8) = P::Format8g(P::Number(values[2]));
    parse.Cell(9) = values[3];
    parse.Cell(16) = P::Format2f(P::Number(values[4]));
    // The page gives the multiple, and the per-share figure is worked back from it: a price of
    // 2000 at 16 times earnings means 125 per share. Column 19 is derived from column 15's ratio
    // in the same way.
    parse.Cell(18) = P::Quotient(price, P::Number(values[4]));
    parse.Cell(17) = P::DividendFromYield(price, P::Number(values[5]));
    parse.Cell(15) = P::Format2f(P::Number(values[6]));
    parse.Cell(19) = P::Quotient(price, P::Number(values[6]));
    parse.Cell(23) = values[7];
    parse.Cell(14) = values[8];
    return true;
}

// Takes six texts in page order before it touches the row, so a missing one leaves the row
// unchanged. The figures come last because they are derived from the price stored here.
bool NikkeiQuote(CExtraWebData2& owner, P& parse)
{
    std::string market, name, date, price, change, rate;
    if (!parse.Need("data-tab=\".m-company_data_option_mk\"", "<", market, "not found 市場 ") ||
        !parse.Need("class=\"m-headlineLarge_text\">", "<", name, "not found 銘柄名 ") ||
        !parse.Need("現在値(", ")：", date, "not found 現在日付 ") ||
        !parse.Need("class=\"m-stockPriceElm_value now\"", "<", price, "not found 現在値 ") ||
        !parse.Need("class=\"m-stockPriceElm_value comparison", "<", change, "not found 前日比 ") ||
        !parse.Need(">(", "％)<", rate, "not found 前日比率 "))
        return false;
    // A market or name already in the row wins over the page's. The correction and the short name
    // are applied in either case.
    if (parse.Cell(2).empty()) parse.Cell(2) = market;
    owner.CorrectMarketNameNikkei(parse.Cell(2));
    if (parse.Cell(3).empty()) parse.Cell(3) = name;
    owner.ShortName(parse.Code(), parse.Cell(3), __FILE__, __LINE__, "CExtraWebData2::ExtraStockNIKKEI");
    P::Clean(date);
    P::DropBlanks(date);
    parse.Cell(1) = date;
    parse.Cell(5) = P::Format8g(P::Number(Plain(price)));
    // Signed leaves a missing mark in place, hence the separate MissingToZero before the number is
    // read.
    change = Signed(change, true);
    P::MissingToZero(change);
    parse.Cell(10) = P::Format8g(P::Number(change));
    rate = Signed(rate, false);
    P::MissingToZero(rate);
    parse.Cell(11) = P::Format2f(P::Number(rate));
    return NikkeiFigures(parse);
}

// One row of the broker's quote table: its text between `label` and "</tr>", then the first
// cell inside it.
bool RowCell(P& parse, std::string_view label, const char* message1, const char* message2, std::string& row,
             std::string& cell, int& at)
{
    // The search in the row starts afresh, and `at` is left behind the first cell. Callers go on
    // from there to find the bracketed date or rate in the same row.
    at = 0;
    return parse.Need(label, "</tr>", row, message1) &&
           (P::FindIn(row, "<td", "</td>", cell, at) || (parse.ReportWithHeader(message2), false));
}

bool RakutenQuote(CExtraWebData2& owner, P& parse)
{
    std::string name, market, row, cell, date;
    int at = 0;
    // The empty label in the second search takes the text from where the name's search stopped,
    // just behind "<span>", up to the next "&nbsp;".
    if (!parse.Need("&nbsp;", "<span>", name, "not found 銘柄名 ") ||
        !parse.Need("", "&nbsp;", market, "not found 市場 "))
        return false;
    if (parse.Cell(3).empty()) parse.Cell(3) = name;
    owner.ShortName(parse.Code(), parse.Cell(3), __FILE__, __LINE__, "CExtraWebData2::ExtraStockRakuten");
    if (parse.Cell(2).empty()) parse.Cell(2) = market;
    owner.CorrectMarketNameRakuten(parse.Cell(2));
    if (!RowCell(parse, "現在値[円]</th>", "not found 現在値1 ", "not found 現在値2 ", row, cell, at)) return false;
    parse.Cell(5) = P::Format8g(P::Number(Plain(cell)));
    // `at` still stands behind the price cell, so brackets inside that cell are not mistaken for
    // the date.
    if (!P::FindIn(row, "（", "）", date, at)) return (parse.ReportWithHeader("not found 現在日付 "), false);
    P::Clean(date);
    P::DropBlanks(date);
    parse.Cell(1) = date;
    std::string rate;
    if (!RowCell(parse, "前日比</th>", "not found 前日比1 ", "not found 前日比2 ", row, cell, at)) return false;
    if (!P::FindIn(row, "（", "％）", rate, at)) return (parse.ReportWithHeader("not found 前日比率 "), false);
    parse.Cell(10) = Signed(cell, false);
    parse.Cell(11) = Signed(rate, false);
    if (!RowCell(parse, "前日終値</th>", "not found 前日終値1 ", "not found 前日終値2 ", row, cell, at)) return false;
    const double previous = P::Number(Plain(cell));
    const double price = P::Number(parse.Cell(5));
    // A price of "0", which is also what "--" becomes, is replaced by the previous close. The
    // reference figures later use this replacement.
    if (parse.Cell(5) == "0") {
        parse.Cell(5) = P::Format8g(previous);
    } else if (parse.Cell(10) == "0" && price - previous != 0) {
        // Fills in a change the page gives as "0" although the price moved: 1050 after a close of
        // 1000 gives 50 and a rate of 5.00. A previous close of 0 gives "0.00" and avoids the
        // division.
        parse.Cell(10) = P::Format8g(price - previous);
        parse.Cell(11) = previous == 0 ? "0.00" : P::Format2f((price - previous) / previous * 100);
    }
    // Rows with `number` set are reformatted as numbers. Volume and lot size keep the page's own
    // text once it has been through Plain.
    static const struct {
        std::string_view label;
        const char* message;
        uint32_t col;
        bool number;
    } kCells[] = {{"始値</th>", "not found 始値 ", 6, true}, {"高値</th>", "not found 高値 ", 7, true},
                  {"安値</th>", "not found 安値 ", 8, true}, {"出来高</th>", "not found 出来高 ", 9, false},
                  {"単元株数</th>", "not found 単元株数 ", 14, false}};
    for (const auto& c : kCells) {
        if (!parse.Need(c.label, "</td>", cell, c.message)) return false;
        cell = Plain(cell);
        parse.Cell(c.col) = c.number ? P::Format8g(P::Number(cell)) : cell;
    }
    return true;
}

// The broker's EPS or BPS cell, whatever currency ends it.
bool PerShare(P& parse, std::string_view label, std::string& value)
{
    // The bare "</td>" must stay last: tried earlier, it would match a cell with a currency too
    // and leave the currency in the value.
    for (const std::string_view end : {"円</td>", "USD</td>", "MYR</td>", "MUR</td>", "</td>"}) {
        const int from = parse.Pos();
        if (parse.Find(label, end, value)) return true;
        // Each ending is tried from the same place, whatever the failed search did to the
        // position.
        parse.Pos() = from;
    }
    return false;
}

// The stock figures; false after a missing one (the row is written all the same).
bool RakutenFigures(P& parse)
{
    const double price = P::Number(parse.Cell(5));
    std::string value;
    // The page counts in thousands of yen and column 23 in millions, hence the division by 1000.
    if (!parse.Need("時価総額</th>", "千円</td>", value, "not found 時価総額 ")) return false;
    // Thousands of yen: large companies pass the 32-bit range.
    parse.Cell(23) = P::Integer64(std::trunc(P::Number(Plain(value))) / 1000);
    if (!parse.Need("配当利回り</th>", "％</td>", value, "not found 配当利回り ")) return false;
    parse.Cell(17) = P::DividendFromYield(price, P::Number(Plain(value)));
    if (!PerShare(parse, "EPS</th>", value)) return (parse.ReportWithHeader("not found EPS "), false);
    // Here the page gives the per-share figures and the multiples are derived, the reverse of the
    // newspaper's page. Column 18 has to be stored first because the next line reads it back.
    parse.Cell(18) = Plain(value);
    parse.Cell(16) = P::Quotient(price, P::Number(parse.Cell(18)));
    if (!PerShare(parse, "BPS</th>", value)) return (parse.ReportWithHeader("not found BPS "), false);
    parse.Cell(19) = Plain(value);
    parse.Cell(15) = P::Quotient(price, P::Number(parse.Cell(19)));
    return true;
}

}  // namespace

int CExtraWebData2::ExtraStockNIKKEI(CParamHttp* pParam)
{
    P parse(*this, *pParam, "CExtraWebData2::ExtraStockNIKKEI", MAX_ARRAY_J);
    if (const int begin = Begin(*this, parse); begin != 1) return begin;
    if (!NikkeiQuote(*this, parse)) return BROWSE_RESULT_STOP;
    parse.Cell(kValidJ) = "1";
    return parse.Update("Nikkei");
}

int CExtraWebData2::ExtraStockRakuten(CParamHttp* pParam)
{
    P parse(*this, *pParam, "CExtraWebData2::ExtraStockRakuten", MAX_ARRAY_J);
    if (const int begin = Begin(*this, parse); begin != 1) return begin;
    if (!P::Contains(parse.Text(), "<div class=\"hdg-l2-05-container\">")) {
        parse.ReportWithHeader("not find hdg-l2-05-container ");
        return BROWSE_RESULT_STOP;
    }
    if (!RakutenQuote(*this, parse)) return BROWSE_RESULT_STOP;
    // Preset to "0", so a fund, or a stock whose figures break off half-way, still has a value in
    // these columns.
    for (const uint32_t col : {23u, 17u, 16u, 15u, 18u, 19u, 21u}) parse.Cell(col) = "0";
    parse.Cell(kValidJ) = "1";
    int result = BROWSE_RESULT_DONE;
    std::string assets;
    // Net assets mark a fund. They are already in millions and need no division, and the stock
    // figures are then not looked for.
    if (parse.Find("純資産総額[百万円]</th>", " (", assets))
        parse.Cell(23) = Plain(assets);
    else if (!RakutenFigures(parse))
        result = EXTRA_RESULT_ERR_THROUGH;
    // The two ranges leave out columns 12 and 13, which nothing here fills.
    parse.WriteCells(1, 11);
    parse.WriteCells(14, 23);
    return result;
}
