// Written price history pages: the portal's newer and older listings and the second source's
// table, built from the landmarks that the history parsers look for.
#pragma once

#include "core/ErrorReporter.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

#include <string>
#include <vector>

namespace zbtest {

// Every report of the list in one text.
inline std::string AllReports(const CErrorReporter& reporter)
{
    std::string all;
    for (const std::string& r : reporter.m_arrReport)
        all += r;
    return all;
}

// Prices and volume are text that goes into the pages as it stands, so a volume brings its own
// commas.
struct SHistDay {
    int y, m, d;
    std::string open, high, low, close, volume;
};

// n trading days going back one calendar day at a time from y/m/d, prices around `base`.
inline std::vector<SHistDay> HistDays(int y, int m, int d, int n, int base = 1000)
{
    std::vector<SHistDay> days;
    CDateTime day(y, m, d, 0, 0, 0);
    // Weekends are not left out, and an n of 0 gives an empty list.
    for (int i = 0; i < n; ++i, day -= 1.0) {
        // Prices repeat every 50 days. With base 1000, day 0 has open 1000, high 1010, low 990,
        // close 1000.5 and volume 1,000,000; day 51 has open 1001 and volume 1,051,000.
        const int p = base + i % 50;
        days.push_back({day.GetYear(), day.GetMonth(), day.GetDay(), zb::Sprintf("%d", p),
                        zb::Sprintf("%d", p + 10), zb::Sprintf("%d", p - 10), zb::Sprintf("%d.5", p),
                        zb::Sprintf("1,%03d,000", i % 1000)});
    }
    return days;
}

// The newer listing's pager after the table.
enum class EPager { ButtonNext, ButtonLast, ParaNext, ParaLast, Unknown, None };

// The button pager marks its last page with a disabled attribute, the paragraph pager with an
// extra class and a span in place of the link. Unknown has the same two words in plain links,
// without the button or class that marks the others, and None gives an empty text.
inline std::string NewerPager(EPager pager)
{
    switch (pager) {
    case EPager::ButtonNext:
        return "<div><button class=\"Pager__prev\">&lt;<span>前へ</span></button>"
               "<button class=\"Pager__next\"><span>次へ</span></button></div>";
    case EPager::ButtonLast:
        return "<div><button class=\"Pager__prev\">&lt;<span>前へ</span></button>"
               "<button class=\"Pager__next\" disabled=\"\"><span>次へ</span></button></div>";
    case EPager::ParaNext:
        return "<div><p class=\"prev__Xx\"><a href=\"#\">前へ</a></p>"
               "<p class=\"next__U1yP\"><a href=\"#\">次へ</a></p></div>";
    case EPager::ParaLast:
        return "<div><p class=\"prev__Xx\"><a href=\"#\">前へ</a></p>"
               "<p class=\"next__U1yP next__disabled\"><span>次へ</span></p></div>";
    case EPager::Unknown:
        return "<div><a href=\"#\">前へ</a><a href=\"#\">次へ</a></div>";
    case EPager::None:
        break;
    }
    return "";
}

// One row of the newer listing; a split notice row when `notice` is given.
inline std::string NewerRow(const SHistDay& r, bool index, const std::string& notice = "")
{
    std::string s = zb::Sprintf("<tr class=\"HistoryTable__row\"><th class=\"HistoryTable__date\"><span>%d年%d月%d日</span></th>",
                                r.y, r.m, r.d);
    // The notice takes the place of the values: one cell across the six columns from open to
    // adjusted close, so such a row has a date but no price.
    if (!notice.empty())
        return s + "<td colspan=\"6\"><span>" + notice + "</span></td></tr>";
    for (const std::string* v : {&r.open, &r.high, &r.low, &r.close})
        s += "<td class=\"HistoryTable__value\"><span class=\"StyledNumber__value\">" + *v + "</span></td>";
    // An index has neither volume nor adjusted close. For the rest the adjusted close repeats the
    // close, as if no split had happened.
    if (!index)
        s += "<td><span>" + r.volume + "</span></td><td><span>" + r.close + "</span></td>";
    return s + "</tr>";
}

inline std::string NewerPage(const std::vector<SHistDay>& days, EPager pager, bool index = false,
                             const std::string& origin = "https://portal.test", const std::string& extraRows = "")
{
    // origin replaces only the front of the address in og:url; the path behind it is the same for
    // each page.
    std::string s = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta property=\"og:url\" content=\"" + origin +
                    "/quote/1301.T/history\"></head><body><h1>極洋【1301】：時系列</h1>"
                    "<table class=\"HistoryTable__table\"><thead><tr><th>日付</th><th>始値</th><th>高値</th><th>安値</th>";
    // index has to agree here and in NewerRow, or header and rows would differ in their number of
    // cells.
    s += index ? "<th>終値</th></tr>" : "<th>終値</th><th>出来高</th><th>調整後終値*</th></tr>";
    // Extra rows come before the days, so with the order of HistDays they stand above the newest
    // one.
    s += "</thead><tbody>" + extraRows;
    for (const SHistDay& r : days)
        s += NewerRow(r, index);
    return s + "</tbody></table>" + NewerPager(pager) + "</body></html>";
}

// The older listing (its own layout, or `ogUrl` naming another generation's address).
inline std::string OlderPage(const std::vector<SHistDay>& days, bool next, const std::string& ogUrl = "")
{
    std::string s = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
    // Left out when empty, so that only the layout tells which listing this is.
    if (!ogUrl.empty())
        s += "<meta property=\"og:url\" content=\"" + ogUrl + "\">";
    s += "</head><body><div id=\"main\"><!--時系列--><table class=\"boardFin\"><tr><th>日付</th><th>始値</th>"
         "<th>高値</th><th>安値</th><th>終値</th><th>出来高</th><th>調整後終値*</th></tr>";
    // There is no index form here: each row has its volume and adjusted close.
    for (const SHistDay& r : days)
        s += zb::Sprintf("<tr><td>%d年%d月%d日</td>", r.y, r.m, r.d) + "<td>" + r.open + "</td><td>" + r.high +
             "</td><td>" + r.low + "</td><td>" + r.close + "</td><td>" + r.volume + "</td><td>" + r.close +
             "</td></tr>";
    s += "</table><ul class=\"ymuiPagingBottom\"><li><a href=\"#\">前へ</a></li>";
    // On the last page the word 次へ is still there but is no link, so the word alone does not mean
    // that more follows.
    s += next ? "<li><a href=\"#\">次へ</a></li>" : "<li>次へ</li>";
    return s + "</ul></div></body></html>";
}

// The second source's historical price table; the date cells read "Jan 5, 2024". An index's
// table has no volume column.
inline std::string GooglePage(const std::vector<SHistDay>& days, bool index = false)
{
    // Indexed with the month less one, so m must be 1 to 12.
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Header and data cells have no end tags: a header ends at the next tag or the line break, a
    // value at its line break. The Volume header depends on index just as the cells below do.
    std::string s = "<html><head><meta charset=\"utf-8\"></head><body><div id=\"prices\"><h3>Daily prices</h3>"
                    "<table class=\"gf-table historical_price\"><tr class=\"bb\"><th class=\"lm\">Date<th>Open"
                    "<th>High<th>Low<th>Close" + std::string(index ? "\n" : "<th>Volume\n");
    for (const SHistDay& r : days)
        s += zb::Sprintf("<tr>\n<td class=\"lm\">%s %d, %d\n", kMonths[r.m - 1], r.d, r.y) + "<td class=\"rgt\">" +
             r.open + "\n<td class=\"rgt\">" + r.high + "\n<td class=\"rgt\">" + r.low + "\n<td class=\"rgt\">" +
             r.close + "\n" + (index ? "" : "<td class=\"rgt rm\">" + r.volume + "\n");
    return s + "</table></div></body></html>";
}

} // namespace zbtest
