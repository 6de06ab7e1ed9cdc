#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "series/QuoteRec.h"

// The stock splits of one code (table bunkatu of the main database) and the factor by which
// they divide the prices of an older bar. A split of ratio1 : ratio2 dated S applies to every
// bar dated before S (half a second counting as the same moment), not to the bar of S itself.
class CSplitFactor {
public:
    // Reads the splits of `code` dated on or before `today`, read-only, retrying a locked file
    // as the database layer's rule says. Throws CDaoException. Each thread keeps a copy of the
    // whole table of the file it read last and answers from it while the file and its write-ahead
    // log stay as they were (same file, size and modification time, the time far enough in the
    // past that a later write must change it); a screen of thousands of codes then opens the
    // main database once, not once per code.
    void Load(const std::string& mdbPath, const std::string& code, const CDateTime& today);

    // For bars passed newest first: the factor carried along, growing as older splits pass.
    double Next(const CDateTime& barDate) {
        return barDate.IsValid() && m_dNextDate - barDate.GetDate() >= kHalfSecond ? PassSplits(barDate)
                                                                                  : m_dFactor;
    }
    // For a bar of any date: the factor worked out from the newest split.
    double For(const CDateTime& barDate) const;

    // Divides the bar's prices by the factor and rounds them to one decimal (0.05 added, then
    // truncated), multiplies the volume and truncates it, and recomputes the traded value as a
    // whole number: every bar of an adjusted read gets this rounding, also with factor 1.
    static void Adjust(CQuoteRec& bar, double factor) {
        RoundPrices(bar, factor);
        bar.volume = int64_t(std::trunc(double(bar.volume) * factor));
        bar.value = std::trunc(double(bar.volume) * bar.close / 1000);
    }

    size_t Count() const { return m_splits.size(); }

    struct Split {
        double date;
        double ratio1;
        double ratio2;
    };

private:
    static constexpr double kHalfSecond = 0.5 / 86400.0;  // in days
    static bool Applies(const Split& split, const CDateTime& barDate) {
        return barDate.IsValid() && split.date - barDate.GetDate() >= kHalfSecond;
    }
    // Next past the splits that apply to the bar.
    double PassSplits(const CDateTime& barDate);

    // A price rounded to one decimal: 0.05 added, then truncated.
    static double RoundTenth(double price) { return std::trunc((price + 0.05) * 10) / 10.0; }
    // The four prices of the bar divided by the factor and each rounded as RoundTenth. Plain
    // arithmetic, so that a reader built for SSE4.1 rounds each price in one instruction.
    static void RoundPrices(CQuoteRec& bar, double factor) {
        // Most bars have no split after them; a price divided by 1 is the price itself, and a
        // division is slow.
        if (factor != 1.0) {
            bar.close /= factor;
            bar.open /= factor;
            bar.high /= factor;
            bar.low /= factor;
        }
        bar.close = RoundTenth(bar.close);
        bar.open = RoundTenth(bar.open);
        bar.high = RoundTenth(bar.high);
        bar.low = RoundTenth(bar.low);
    }

    // The splits of `code` dated up to `upTo` straight from the file.
    void Query(const std::string& mdbPath, const std::string& code, double upTo);
    // The same from the thread's copy of the table; false when no copy can answer.
    bool FromTable(const std::string& mdbPath, const std::string& code, double upTo);

    // Next's state back at the newest split.
    void Restart();

    std::vector<Split> m_splits;  // newest first
    size_t m_nPassed = 0;
    double m_dFactor = 1.0;
    // The date of the split Next passes next; minus infinity, which no bar date is half a second
    // before, when none is left.
    double m_dNextDate = -HUGE_VAL;
};
