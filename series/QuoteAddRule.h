#pragma once

#include <string>

#include "series/QuoteBars.h"

// The add rules that both quote series classes share: a bar older than every bar held enters
// the series at the front, is merged into the front bar (same week or month) or is refused.
namespace zb::series {

// Half a second in days: the rounding margin by which two bar dates count as a day apart.
inline constexpr double kHalfSecondDays = 5.787037037037037e-6;

// period 1 weekly, 2 monthly, anything else daily. `className` names the series class in the
// date-order message ("CHistQuotes2", "CHistQuotes2_S"); `dateMsg` is the series' flag that
// lets the message be shown once. Returns 1 added, 0 merged, -1 refused.
int AddQuoteBar(CQuoteBars& bars, const CQuoteRec& rec, int period,
                const std::string& code, bool& dateMsg, const char* className);

// The same rule for the newest bar already placed at the front of `bars` (a reader fills it
// there): it stays (1), is merged into the bar behind it and taken out (0), or is taken out (-1).
int SettleFrontBar(CQuoteBars& bars, int period, const std::string& code, bool& dateMsg,
                   const char* className);

// True when the daily bar `older` is a day or more older than `newer`: it then stays in front
// of it (SettleFrontBar's usual answer, worked out without a call).
inline bool IsDayBefore(const CQuoteRec& older, const CQuoteRec& newer) {
    const double diff = newer.date.GetDate() - older.date.GetDate();
    const double days = diff + kHalfSecondDays;
    return diff >= 0 && days >= 1 && days < 2147483648.0;
}

// Counts a bar that an add rule took (`added` its result) and keeps only the newest `limit`
// bars (0 or less: all). False when reading must stop: the bar was refused, or it started a bar
// beyond the limit, which is then removed again.
inline bool CountAdded(CQuoteBars& bars, int added, int& count, int limit) {
    if (added == -1) return false;
    if (added == 1 && ++count > limit && limit > 0) {
        bars.pop_front();
        --count;
        return false;
    }
    return true;
}

// The week of a date (Sunday to Saturday) as its weekday number 1..7, -1 when invalid.
int WeekdayNumber(const CDateTime& date);

}  // namespace zb::series
