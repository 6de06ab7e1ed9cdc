#pragma once

#include <string>

#include "series/QuoteBars.h"

// The add rules that both quote series classes share: a bar older than every bar held enters
// the series at the front, is merged into the front bar (same week or month) or is refused.
namespace zb::series {

// period 1 weekly, 2 monthly, anything else daily. `className` names the series class in the
// date-order message ("CHistQuotes2", "CHistQuotes2_S"); `dateMsg` is the series' flag that
// lets the message be shown once. Returns 1 added, 0 merged, -1 refused.
int AddQuoteBar(CQuoteBars& bars, const CQuoteRec& rec, int period,
                const std::string& code, bool& dateMsg, const char* className);

// Counts a bar that an add rule took (`added` its result) and keeps only the newest `limit`
// bars (0 or less: all). False when reading must stop: the bar was refused, or it started a bar
// beyond the limit, which is then removed again.
bool CountAdded(CQuoteBars& bars, int added, int& count, int limit);

// The week of a date (Sunday to Saturday) as its weekday number 1..7, -1 when invalid.
int WeekdayNumber(const CDateTime& date);

}  // namespace zb::series
