#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/DateTime.h"

// One bar of a quote series: a trading day, or a week or month summed from its days.
class CQuoteRec {
public:
    CQuoteRec() { Init(); }

    void Init();

    // Parses "date,code,open,high,low,close,volume" as a CSV line (quoted fields may hold
    // thousands separators); the line is used as the work buffer and left changed. The date may
    // carry a time of day, an empty volume is 0, and figures after the volume (a traded value)
    // are passed over. Fills every field but the traded value; false when the line cannot be
    // read: a field missing, a date field that is not a calendar day of kFirstYear..kLastYear,
    // a figure that is not a number or is negative, text after the volume, among the prices
    // that are not 0 a high below another or a low above another, or figures that also read as
    // a bar when their commas are taken for unquoted thousands separators.
    bool SplitLine(std::string& line) { return SplitLine(std::span<char>(line)); }
    // The same over a line held elsewhere (a reader's buffer), rewritten in place.
    bool SplitLine(std::span<char> line);
    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 2100;

    std::string code;   // filled only by the readers that read the code column
    CDateTime date;     // the trading day; for a weekly or monthly bar its newest day
    double close;
    int64_t volume;
    double value;       // traded value, volume x close / 1000
    double open;
    double high;
    double low;
};
