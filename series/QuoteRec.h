#pragma once

#include <cstdint>
#include <string>

#include "platform/DateTime.h"

// One bar of a quote series: a trading day, or a week or month summed from its days.
class CQuoteRec {
public:
    CQuoteRec() { Init(); }

    void Init();

    // Parses "date,code,open,high,low,close,volume" (double quotes removed from `line` in
    // place). Fills every field but the traded value; false when the line cannot be read.
    bool SplitLine(std::string& line);

    std::string code;   // filled only by the readers that read the code column
    CDateTime date;     // the trading day; for a weekly or monthly bar its newest day
    double close;
    int64_t volume;
    double value;       // traded value, volume x close / 1000
    double open;
    double high;
    double low;
};
