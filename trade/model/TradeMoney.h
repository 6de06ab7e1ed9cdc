// Exact money of one trade, shared by the trade entry and the trade list, so that both show the
// same yen for every input. Stored values are read as the decimals they were written as (100.05
// stays 100.05, a rate of 120 % stays 120 %), whatever their range: rows written by older
// versions or other tools list exactly what they hold. Products run in 128 bits and every step
// truncates toward zero, so a sell of 1,000 @ 523.3 is exactly 523,300 and 0.29 % of 100,000
// exactly 290.
#pragma once

#include <cstdint>
#include <string>

struct STradeMoney {
    int64_t amount = 0;      // A: minus price x shares (a buy pays, a sell receives)
    int64_t fee = 0;         // F
    int64_t ctax = 0;        // C, consumption tax on the fee
    int64_t incomeTax = 0;   // I, only with tax mode "源泉"
    bool bIncomeTax = false; // whether I applies (else its cell stays empty)
    bool bOverflow = false;  // the stored values give money beyond 64 bits: none of it holds

    // The four money columns of a list row: 収支, 手数料, 消費税, 所得税. The default format
    // shows the gross amount and the costs as negative numbers, the old format the net amount
    // and the costs as positive numbers.
    struct SColumns {
        int64_t profit, fee, ctax, incomeTax;
    };
    SColumns Columns(bool bOldFormat) const;
};

class CTradeMoney {
public:
    static constexpr int64_t kMaxPriceYen = 1000000000;
    static constexpr int64_t kMaxShares = 100000000;
    static constexpr int64_t kMaxFixedFee = 10000000;

    // Whether a stored value is one the entry dialog accepts: a price of 0 to kMaxPriceYen, a
    // consumption-tax rate of 0 to 100 %, a fixed fee of 0 to kMaxFixedFee whole yen, 1 to
    // kMaxShares shares (either sign).
    static bool IsEntryPrice(double price);
    static bool IsEntryRate(double percent);
    static bool IsEntryFixedFee(double fee);
    static bool IsEntryShares(int64_t shares);
    // A stored value as the decimal it was written as, with thousands separators ("100.05",
    // "1,234.5"; without separators when bGroup is false); the shortest text that reads back as
    // the same double.
    static std::string FormatStored(double value, bool bGroup = true);
    // The traded value price x shares, exact with its fraction and thousands separators
    // ("20,010", "1,570.05").
    static std::string FormatGross(double price, int64_t shares);

    // The same from the stored values of a trade, computed exactly on their decimals.
    static STradeMoney FromStored(double price, int64_t shares, double coefficient1, double coefficient2,
                                  double ctaxratio, const std::string& taxMode);
    // Typed numbers: digits with at most maxDecimals decimals (an optional leading '-'),
    // commas allowed between digit groups; the value in 10^maxDecimals units. False for
    // anything else, including more decimals than allowed and values beyond 10^15 units.
    static bool ParseUnits(const std::string& text, int maxDecimals, int64_t& units);
    // A typed number the same way, with any number of decimals, as a double.
    static bool ParseNumber(const std::string& text, double& value);
    // Units back to text: "523.3", "1,000", "0.29" (grouped integer part, no trailing zeros).
    static std::string FormatUnits(int64_t units, int decimals, bool bGroup);
};
