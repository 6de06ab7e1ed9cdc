#include "series/QuoteAddRule.h"

#include "core/ErrorReporter.h"

#include <cmath>

#include "platform/UserServices.h"
#include "series/HistQuotes2.h"
#include "platform/Text.h"

namespace zb::series {
namespace {

// Whole days by which the front bar is newer than the new bar, half a second counted as a day's
// rounding margin.
int DaysBefore(const CQuoteRec& front, const CQuoteRec& rec) {
    double diff = front.date.GetDate() - rec.date.GetDate();
    diff += diff >= 0 ? kHalfSecondDays : -kHalfSecondDays;
    return int(std::trunc(diff));
}

std::string FormatDate(const CDateTime& date) { return date.Format("%Y/%m/%d %H:%M:%S"); }

void ShowDateOrderMessage(int period, const CQuoteRec& front, const CQuoteRec& rec,
                          const std::string& code, const char* className) {
    std::string text;
    if (period == 1 || period == 2) {
        const std::string method =
            std::string(className) + (period == 1 ? "::AddDataWeek" : "::AddDataMonth");
        text = zb::Sprintf("日付が昇順ではありません。[%s(%d) : %s]\n", CErrorReporter::StripDrive(__FILE__).c_str(), __LINE__,
                         method.c_str());
        text += "旧:" + FormatDate(front.date) + "\n";
        text += "新:" + FormatDate(rec.date);
    } else {
        const std::string method = std::string(className) + "::AddDataDay";
        text = zb::Sprintf("[%s]日付が昇順ではありません。\n[%s(%d) : %s]\n", code.c_str(),
                         CErrorReporter::StripDrive(__FILE__).c_str(), __LINE__, method.c_str());
        text += "新:" + FormatDate(front.date) + "\n";
        text += "旧:" + FormatDate(rec.date);
    }
    UserServices().MessageBox(text, "", MB_OK);
}

// year * 12 + month - 1, or -1 for an invalid date. Bars are added by the thousand, so dates
// on or after 1899-12-30 (where the day number is plain) skip the full date split.
long MonthKey(const CDateTime& date) {
    if (!date.IsValid()) return -1;
    const double d = date.GetDate();
    if (d < 0) return long(date.GetYear()) * 12 + date.GetMonth() - 1;
    // Civil date from the day count (days since 0000-03-01, proleptic Gregorian).
    const long z = long(d) + 693899;
    const long era = z / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    const long year = yoe + era * 400 + (month <= 2);
    return year * 12 + month - 1;
}

}  // namespace

int WeekdayNumber(const CDateTime& date) {
    if (!date.IsValid()) return -1;
    const double d = date.GetDate();
    if (d < 0) return date.GetDayOfWeek();
    return int((long(d) + 6) % 7) + 1;  // day 0, 1899-12-30, was a Saturday
}

int SettleFrontBar(CQuoteBars& bars, int period, const std::string& code, bool& dateMsg,
                   const char* className) {
    if (bars.size() < 2) return 1;
    CQuoteRec& rec = bars[0];
    CQuoteRec& front = bars[1];
    const int days = DaysBefore(front, rec);
    if (days < 1) {
        const CQuoteRec refused = rec;
        bars.pop_front();
        if (dateMsg) {
            dateMsg = false;
            ShowDateOrderMessage(period, bars.front(), refused, code, className);
        }
        return -1;
    }
    bool sameBar = false;
    if (period == 1) {
        sameBar = days < 7 && WeekdayNumber(front.date) >= WeekdayNumber(rec.date);
    } else if (period == 2) {
        // Bars a year apart share the month number but never the bar.
        sameBar = MonthKey(front.date) == MonthKey(rec.date);
    }
    if (sameBar) {
        CHistQuotes2::SumQuote(front, rec);
        bars.pop_front();
        return 0;
    }
    return 1;
}

int AddQuoteBar(CQuoteBars& bars, const CQuoteRec& rec, int period,
                const std::string& code, bool& dateMsg, const char* className) {
    bars.push_front(rec);
    return SettleFrontBar(bars, period, code, dateMsg, className);
}

}  // namespace zb::series
