// What the split search dialog shows to help choose its date: the oldest split on record and
// the oldest quote date held in the history files.
#pragma once

#include "platform/DateTime.h"

#include <functional>
#include <string>

class CErrorReporter;
class CHistDB;

class CSplitSearchQuery {
public:
    // The oldest date of table bunkatu; invalid when the table is empty. False after a report.
    static bool OldestSplitDate(const std::string& strMdbPath, CErrorReporter& reporter, CDateTime& date);

    enum class EOldest { kFound, kNone, kFailed };
    // The oldest positive quote date over every history file, one query per file; pump runs
    // after each file (its argument the file number). kFailed when a file cannot be read.
    static EOldest OldestQuoteDate(CHistDB& hist, CDateTime& oldest, const std::function<void(int)>& pump = {});

    // The text the dialog shows for the search's outcome.
    static std::string OldestQuoteText(EOldest result, const CDateTime& oldest);
};
