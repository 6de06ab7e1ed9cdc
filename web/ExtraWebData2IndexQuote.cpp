// Index quote pages: the exchange's table of the day's index figures (work kind 33) and an
// index page with a price panel (work kind 35). Only the level and the day's figures are
// read; every other cell of the row stays as it was, and any missing landmark stops the run.
#include "web/ExtraWebData2.h"

#include "web/QuotePageParse.h"

namespace {

using P = CQuotePageParse;

// A cleaned figure of the panel or table, read as a number.
bool Figure(P& parse, std::string_view start, std::string_view end, const char* message, double& value)
{
    std::string text;
    if (!parse.Need(start, end, text, message)) return false;
    P::Clean(text);
    value = P::Number(text);
    return true;
}

// The searches of the rest of the parse run inside `part`, from its start.
bool Narrow(P& parse, std::string_view start, std::string_view end, const std::string& message)
{
    std::string part;
    if (!parse.Find(start, end, part)) {
        parse.Report(message);
        return false;
    }
    parse.Rebase(std::move(part));
    return true;
}

}  // namespace

int CExtraWebData2::ExtraStockTseI(CParamHttp* pParam)
{
    P parse(*this, *pParam, "CExtraWebData2::ExtraStockTseI", MAX_ARRAY_J);
    if (!parse.Start() || !parse.Convert()) return BROWSE_RESULT_STOP;
    constexpr std::string_view kBlock = "<div class=\"component-normal-table\">";
    const size_t block = parse.Text().find(kBlock);
    if (block == std::string::npos) {
        parse.Report("not found " + std::string(kBlock));
        return BROWSE_RESULT_STOP;
    }
    parse.Pos() = static_cast<int>(block);
    std::string skip;
    if (!Narrow(parse, "<table", "</table>", "not found <table" + parse.Header())) return BROWSE_RESULT_STOP;
    if (!parse.Need("<td", "</td>", skip, "not found 日付 ")) return BROWSE_RESULT_STOP;
    static const struct {
        const char* message;
        uint32_t col;
    } kCells[] = {{"not found 始値 ", 6}, {"not found 高値 ", 7}, {"not found 安値 ", 8},
                  {"not found 現在値 ", 5}, {"not found 前日比 ", 10}};
    double values[5] = {};
    for (size_t i = 0; i < 5; ++i)
        if (!Figure(parse, "<td", "<br />", kCells[i].message, values[i])) return BROWSE_RESULT_STOP;
    for (size_t i = 0; i < 5; ++i) parse.Cell(kCells[i].col) = P::Format8g(values[i]);
    const double level = values[3], change = values[4];
    parse.Cell(11) = level - change == 0 ? "0.00" : P::Format2f(change * 100 / (level - change));
    return parse.Update("TseI");
}

int CExtraWebData2::ExtraStockGoogleI(CParamHttp* pParam)
{
    P parse(*this, *pParam, "CExtraWebData2::ExtraStockGoogleI", MAX_ARRAY_J);
    if (!parse.Start() || !parse.Convert()) return BROWSE_RESULT_STOP;
    if (!Narrow(parse, "<div id=price-panel class=\"id-price-panel goog-inline-block\">", "</table>",
                "not found goog-inline-block " + parse.Header()))
        return BROWSE_RESULT_STOP;
    double level = 0, change = 0, low = 0, high = 0, open = 0;
    std::string rate, skip;
    if (!Figure(parse, "<span", "</span>", "not found 現在値 ", level) ||
        !Figure(parse, "<span", "</span>", "not found 前日比 ", change) ||
        !parse.Need("(", "%)", rate, "not found 前日比% ") ||
        !parse.Need("<span", "</span>", skip, "not found 日付 ") ||
        !Figure(parse, "Range", " - ", "not found 安値 ", low) ||
        !Figure(parse, "", "</td>", "not found 高値 ", high) ||
        !parse.Need("Open", "</td>", skip, "not found Open ") ||
        !Figure(parse, "<td", "</td>", "not found 始値 ", open))
        return BROWSE_RESULT_STOP;
    P::Clean(rate);
    parse.Cell(5) = P::Format8g(level);
    parse.Cell(10) = P::Format8g(change);
    parse.Cell(11) = rate;
    parse.Cell(8) = P::Format8g(low);
    parse.Cell(7) = P::Format8g(high);
    parse.Cell(6) = P::Format8g(open);
    return parse.Update("GoogleI");
}
