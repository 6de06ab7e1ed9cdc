// The Kyodo quote of a Japanese stock or index (work kind 30), delivered as a JSONP call
// whose JSON carries the quote block as an escaped HTML string. The raw text is searched as
// it comes, so the landmarks hold the JSON escapes ("<\/td>", "\"", a backslash and an n).
// Also the three quote sources the program has no parser for (kinds 28, 32 and 34).
#include "web/ExtraWebData2.h"

#include "core/VornTool.h"
#include "platform/Text.h"
#include "web/QuotePageParse.h"

namespace {

using P = CQuotePageParse;

constexpr std::string_view kNumCell = "<td class=\\\"kd_numLine\\\">";
constexpr std::string_view kCellEnd = "<\\/td>";
constexpr std::string_view kThEnd = "<\\/th>";

int Placeholder(CExtraWebData2& owner, CParamHttp* pParam, const char* trace)
{
    CQuotePageParse(owner, *pParam, trace, 0).Report("未実装", true);
    return BROWSE_RESULT_STOP;
}

// A price-like cell: cleaned, without blanks and the limit marks that `marks` names.
std::string PriceText(std::string text, std::initializer_list<std::string_view> marks)
{
    P::Clean(text);
    P::DropBlanks(text);
    for (const std::string_view mark : marks) P::Drop(text, mark);
    P::MissingToZero(text);
    return text;
}

void SignText(std::string& text)
{
    P::Clean(text);
    P::DropBlanks(text);
    P::Drop(text, "±");
    P::Drop(text, "＋");
    P::AsciiMinus(text);
}

// A labelled figure: the label up to "<\/th>", then the next "<td" cell.
bool Labelled(P& parse, std::string_view label, const std::string& name, std::string& value)
{
    std::string skip;
    return parse.Need(label, kThEnd, skip, "not found " + name + "1 ") &&
           parse.Need("<td", kCellEnd, value, "not found " + name + "2 ");
}

// One reference figure of the section: its text after the label's ")" note, cleaned.
bool Reference(P& parse, std::string_view label, std::string_view end, const char* message, bool note,
               std::string& value)
{
    if (!parse.Find(label, end, value)) {
        parse.ReportWithHeader(message);
        return false;
    }
    if (note && P::Contains(value, ")")) {
        std::string after;
        int at = 0;
        if (P::FindIn(value, ")", "", after, at)) value = after;
    }
    P::Clean(value);
    P::DropBlanks(value);
    if (note) P::Drop(value, "（実績）");
    P::Drop(value, "\\n\\n");
    P::MissingToZero(value);
    return true;
}

void ReferenceFigures(P& parse)
{
    for (const uint32_t col : {23u, 17u, 16u, 15u, 18u, 19u}) parse.Cell(col) = "0";
    std::string section;
    if (!parse.Find("<!-- 参考指標 -->", ">参考指標<", section)) return;
    const double price = P::Number(parse.Cell(5));
    std::string value;
    if (Reference(parse, ">時価総額<", "円<\\/span>\\n<\\/li>", "not found 時価総額 ", false, value))
        parse.Cell(23) = value;
    if (Reference(parse, ">配当利回り", "%<\\/span>\\n<\\/li>", "not found 配当利回り ", true, value))
        parse.Cell(17) = P::DividendFromYield(price, P::Number(value));
    if (Reference(parse, ">ＰＥＲ", "倍<\\/span>\\n<\\/li>", "not found ＰＥＲ ", true, value)) {
        parse.Cell(16) = value;
        parse.Cell(18) = P::Quotient(price, P::Number(value));
    }
    if (Reference(parse, ">売買単位<", "株<\\/span>\\n<\\/li>", "not found 売買単位 ", false, value))
        parse.Cell(14) = value;
    if (Reference(parse, ">ＰＢＲ", "倍<\\/span>\\n<\\/li>", "not found ＰＢＲ ", true, value)) {
        parse.Cell(15) = value;
        parse.Cell(19) = P::Quotient(price, P::Number(value));
    }
}

// A quote without a time of day is not from today's session: its day figures are cleared;
// a date of an unknown form is reported first.
void DayCheck(P& parse)
{
    const std::string& when = parse.Cell(1);
    if (P::Contains(when, ":")) return;
    std::string lead;
    int at = 0;
    bool known = false;
    if (P::FindIn(when, "", "/", lead, at)) {
        const double first = P::Number(lead);
        known = (first >= 1 && first <= 12 && lead.find_first_not_of("0123456789") == std::string::npos) ||
                (first > 2000 && when.find('/', static_cast<size_t>(at)) != std::string::npos);
    }
    if (!known) parse.Report(parse.Header() + "\n日付形式が異常?:" + when);
    parse.Cell(10) = "0";
    parse.Cell(11) = "0.00";
    for (const uint32_t col : {6u, 7u, 8u, 9u}) parse.Cell(col) = "0";
}

// Name and market from the quote block; neither is fatal.
void NameAndMarket(CExtraWebData2& owner, P& parse, const std::string& block, bool index)
{
    std::string name;
    int at = 0;
    const bool found = index ? P::FindIn(block, ">", "", name, at) : P::FindIn(block, parse.Code() + " ", " [", name, at);
    if (!found) parse.ReportWithHeader("not found 銘柄名 ");
    else if (parse.Cell(3).empty()) parse.Cell(3) = name;
    owner.ShortName(parse.Code(), parse.Cell(3), __FILE__, __LINE__, "CExtraWebData2::ExtraStockKyodo");
    std::string market = "国内指数";
    // The name's end key holds the market's opening bracket: the market is searched from it.
    if (found && !index) at -= 1;
    if (!index && !P::FindIn(block, "[", "]", market, at)) {
        parse.ReportWithHeader("not found 市場 ");
        market.clear();
    }
    if (parse.Cell(2).empty()) parse.Cell(2) = market;
    owner.CorrectMarketNameKyodo(parse.Cell(2));
}

// Price, change, rate and update time; false (answer -110) at a missing one.
bool QuoteCells(P& parse)
{
    std::string value;
    if (!parse.Need(kNumCell, kCellEnd, value, "not found 現在値 ")) return false;
    parse.Cell(5) = P::Format8g(P::Number(PriceText(value, {"S高", "S安"})));
    if (!parse.Need(kNumCell, kCellEnd, value, "not found 前日比1 ")) return false;
    SignText(value);
    parse.Cell(10) = P::Contains(value, "--") ? value : P::Format8g(P::Number(value));
    if (!parse.Need(kNumCell, kCellEnd, value, "not found 前日比率 ")) return false;
    P::Drop(value, "%");
    SignText(value);
    parse.Cell(11) = P::Format2f(P::Number(value));
    if (!parse.Need("<td class=\\\"kd_text_center", kCellEnd, value, "not found 更新 ")) return false;
    P::Clean(value);
    P::DropBlanks(value);
    parse.Cell(1) = value;
    return true;
}

bool DayCells(P& parse, bool index)
{
    static const struct {
        std::string_view label;
        const char* name;
        uint32_t col;
        std::initializer_list<std::string_view> marks;
    } kDay[] = {{"始値", "始値", 6, {"S高", "S安"}}, {"高値", "高値", 7, {"S高"}}, {"安値", "安値", 8, {"S安"}}};
    std::string value;
    for (const auto& day : kDay) {
        if (!Labelled(parse, day.label, day.name, value)) return false;
        parse.Cell(day.col) = P::Format8g(P::Number(PriceText(value, day.marks)));
    }
    const bool closing = P::Contains(parse.Cell(1), ":") || parse.Cell(1) == parse.Param().m_strCompare;
    if (P::Contains(parse.Cell(10), "--") && closing) {
        if (!Labelled(parse, "前日終値", "前日終値", value)) return false;
        const double previous = P::Number(PriceText(value, {"S高", "S安"}));
        const double price = P::Number(parse.Cell(5));
        const double change = price - previous;
        parse.Cell(10) = P::FormatG(change);
        parse.Cell(11) = P::Format2f(price != 0 && previous != 0 ? change / previous * 100 : 0);
    }
    if (index) {
        parse.Cell(9) = "0";
    } else {
        if (!Labelled(parse, "出来高", "出来高", value)) return false;
        parse.Cell(9) = PriceText(value, {});
    }
    return true;
}

}  // namespace

int CExtraWebData2::ExtraStockQuick(CParamHttp* pParam)
{
    return Placeholder(*this, pParam, "CExtraWebData2::ExtraStockQuick");
}

int CExtraWebData2::ExtraStockTse(CParamHttp* pParam)
{
    return Placeholder(*this, pParam, "CExtraWebData2::ExtraStockTse");
}

int CExtraWebData2::ExtraStockGoogle(CParamHttp* pParam)
{
    return Placeholder(*this, pParam, "CExtraWebData2::ExtraStockGoogle");
}

int CExtraWebData2::ExtraStockKyodo(CParamHttp* pParam)
{
    P parse(*this, *pParam, "CExtraWebData2::ExtraStockKyodo", MAX_ARRAY_J);
    if (!parse.Start()) return BROWSE_RESULT_STOP;
    const bool index = CVornTool(m_pErr).IsIndex(parse.Code());
    if (pParam->m_nStatusCode > 209) {
        parse.Report(zb::Sprintf("[http StatusCode err]  %s, StatusCode:%d, m_fECodeIgnore:%d", parse.Header().c_str(),
                                 pParam->m_nStatusCode, pParam->m_fECodeIgnore ? 1 : 0));
        return pParam->m_fECodeIgnore ? EXTRA_RESULT_ERR_THROUGH : BROWSE_RESULT_STOP;
    }
    if (!parse.Convert()) return BROWSE_RESULT_STOP;
    if (!P::Contains(parse.Text(), "kd_Finance.instance.callbackPageJsonp({")) {
        parse.ReportWithHeader("not find \"kd_Finance.instance.callbackPageJsonp({\"");
        return BROWSE_RESULT_STOP;
    }
    std::string block;
    if (!parse.Find("kd_arrow_", kCellEnd, block)) {
        parse.ReportWithHeader("not found kd_arrow_ ");
        pParam->m_pDataBuf->SetData(kValidJ, parse.Row(), "1");
        return EXTRA_RESULT_ERR_THROUGH;
    }
    NameAndMarket(*this, parse, block, index);
    if (!QuoteCells(parse) || !DayCells(parse, index)) return EXTRA_RESULT_ERR_THROUGH;
    ReferenceFigures(parse);
    DayCheck(parse);
    return parse.Update("Kyodo");
}
