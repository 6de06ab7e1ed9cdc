// The numbers a history file can hold. Every writer of bars passes here: AddNew checks the
// numbers it is given, and readers of outside text (the maker's list, downloaded histories,
// CSV files, the overwrite question's fields) read their number texts through ReadBar or
// ParseNumber, so that a text that is not a number never becomes a price of 0.
//
// A price is finite and, either side of zero, within the range that the four-decimal rounding
// of stored prices can represent; a volume is finite and within 0..2^53, where every whole
// number is exact in the double that screening and charts compute with.
#pragma once

#include "db/hist/HistBar.h"
#include "platform/DateTime.h"

#include <string>

class CErrorReporter;

class CHistGuard {
public:
    // The largest price (and, negated, the lowest) whose rounding (x 10000 in 64 bits) cannot
    // overflow.
    static constexpr double kMaxPrice = 922337203685477.0;
    static constexpr double kMaxVolume = 9007199254740992.0;   // 2^53
    // Longer texts are no numbers of a quote (and are not read at all).
    static constexpr size_t kMaxNumberText = 64;

    // The whole text is one decimal number: an optional sign, digits with at most one point,
    // an optional exponent, blanks around it. False for an empty text, words ("NaN", "inf",
    // "abc"), a NUL or anything else inside, a text longer than kMaxNumberText, and a value
    // beyond the range of a double.
    static bool ParseNumber(const std::string& text, double& value);

    static bool PriceFits(double price) { return price >= -kMaxPrice && price <= kMaxPrice; }   // NaN fails
    static bool VolumeFits(double volume) { return volume >= 0 && volume <= kMaxVolume; }

    // The first field of the bar that a history file cannot hold, as the overwrite question
    // labels it ("始値", "高値", "安値", "終値", "出来高"); nullptr when every field fits.
    static const char* BadField(double open, double high, double low, double close, double volume);

    // Reads the five number texts of a bar into `bar` (prices as given, not yet rounded).
    // False when one of them is refused: then one report through `reporter` names the code,
    // the date and the field.
    static bool ReadBar(CErrorReporter& reporter, const std::string& code, const CDateTime& date,
                        const std::string& open, const std::string& high, const std::string& low,
                        const std::string& close, const std::string& volume, CHistBar& bar);

    // The numeric check of a bar that is about to be written: false (after one report naming
    // code, date, field and value) when BadField refuses it.
    static bool CheckBar(CErrorReporter& reporter, const std::string& code, const CDateTime& date, double open,
                         double high, double low, double close, double volume);

    // Reports one refused bar: code, date, field and (a short, printable part of) the value.
    static void ReportRefused(CErrorReporter& reporter, const std::string& code, const CDateTime& date,
                              const char* field, const std::string& value);
};
