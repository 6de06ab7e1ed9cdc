// Written quote detail pages of the finance portal's stock, fund and index layouts, built
// from the landmarks that the detail parsers look for.
#pragma once

#include <map>
#include <string>

namespace zbtest {

// Values of a written detail page; "" leaves the element out.
struct SPage {
    // Written as the class of the main element. The tests swap it for a fund layout's name or for
    // one the parser doesn't know.
    std::string layout = "StocksContents__2Wu8";
    // Goes into og:url only. The title holds its own copy of the code, so a test that changes one
    // has to change the other, or the page reads as another code's.
    std::string code = "7203";   // in the page address
    std::string title = "トヨタ自動車(株)【7203】：株価";
    std::string market = "東証PRM";
    std::string price = "2,500";
    std::string change = "+10";
    std::string rate = "+0.40%";
    std::string industry = "輸送用機器";
    std::string prev = "2,490";
    std::string open = "2,495";
    std::string date = "15:00";
    std::string high = "2,510";
    std::string low = "2,480";
    std::string volume = "1,234,567";
    // The map sorts its labels, so the page lists them in byte order and not in the order given
    // here. A value of "-" writes the label with no value after it, while "---" is written as it
    // stands.
    std::map<std::string, std::string> items = {{"時価総額", "40,000,000"}, {"1株配当", "60.00"}, {"PER", "12.5"},
                                                {"PBR", "1.10"}, {"EPS", "200.1"}, {"BPS", "2,300.5"},
                                                {"単元株数", "100"}};
};

// Cells of the lists carry both class names. The headline figures in StockPage carry the first one
// alone, so a search for the second finds list values only.
inline std::string Value(const std::string& v)
{
    return "<span class=\"StyledNumber__value__3rXW DataListItem__value__11kV\">" + v + "</span>";
}

// The stock and fund layout.
inline std::string StockPage(const SPage& p, const std::string& origin = "https://portal.test")
{
    std::string s = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + p.title + "</title>"
                    "<meta property=\"og:url\" content=\"" + origin + "/quote/" + p.code + ".T\"></head><body>"
                    "<main class=\"" + p.layout + "\"><nav>";
    if (!p.market.empty()) s += "<span class=\"PriceBoardMenu__label__3sg2\">" + p.market + "</span>";
    s += "</nav><header><h2 class=\"PriceBoardMain__name__6uDh\">名前</h2>";
    // The three figures share one class and differ only by their position. An empty one is left
    // out, so the later ones move up: without a change, the rate stands second.
    for (const std::string* v : {&p.price, &p.change, &p.rate})
        if (!v->empty()) s += "<span class=\"StyledNumber__value__3rXW\">" + *v + "</span>";
    if (!p.industry.empty()) s += "<a class=\"PriceBoardMain__industryName__1uny\" href=\"/i\">" + p.industry + "</a>";
    // These five figures are written even when empty. The date follows the open in the same cell,
    // set off by empty HTML comments, so the cell's text reads "2,495(15:00)".
    s += "</header><dl><dt>前日終値</dt><dd>" + Value(p.prev) + "</dd><dt>始値</dt><dd>" + Value(p.open)
         + "(<!-- -->" + p.date + "<!-- -->)</dd><dt>高値</dt><dd>" + Value(p.high) + "</dd><dt>安値</dt><dd>"
         + Value(p.low) + "</dd><dt>出来高</dt><dd>" + Value(p.volume) + "株</dd></dl><section>";
    for (const auto& [label, value] : p.items) {
        s += "<div><span class=\"t\">" + label + "</span></div>";
        // Without a value the next label follows at once, so a parser must not take the next
        // item's figure for this one.
        if (value != "-") s += "<div>" + Value(value) + "</div>";
    }
    return s + "</section></main></body></html>";
}

// The domestic index layout.
inline std::string IndexPage(const std::string& date, const std::string& origin = "https://portal.test",
                             const std::string& market = "国内指数")
{
    // Builds a plain row. The open is written out by hand below because its cell also holds the
    // date.
    auto item = [](const char* label, const char* v) {
        return std::string("<dt>") + label + "</dt><dd><span class=\"_v\">" + v + "</span></dd>";
    };
    // The address is fixed to 998405.T, and again price, change and rate are told apart only by
    // their order.
    return std::string("<html><head><title>TOPIX：指数 - 時系列</title><meta property=\"og:url\" content=\"")
           + origin + "/quote/998405.T\"></head><body><main class=\"DomesticIndexContents__1WS-\">"
           + "<span class=\"marketName__2FFq\">" + market + "</span><h1 class=\"name__xcPE\">TOPIX</h1>"
           + "<span class=\"number__3wVT\">2,750.12</span><span class=\"number__3wVT\">+10.50</span>"
           + "<span class=\"number__3wVT\">+0.38%</span><dl>" + item("前日終値", "2,739.62")
           + "<dt>始値</dt><dd><span class=\"_v\">2,741.00</span>(<!-- -->" + date + "<!-- -->)</dd>"
           + item("高値", "2,760.00") + item("安値", "2,738.00") + "</dl></main></body></html>";
}

}  // namespace zbtest
