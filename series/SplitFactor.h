#pragma once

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
    double Next(const CDateTime& barDate);
    // For a bar of any date: the factor worked out from the newest split.
    double For(const CDateTime& barDate) const;

    // Divides the bar's prices by the factor and rounds them to one decimal (0.05 added, then
    // truncated), multiplies the volume and truncates it, and recomputes the traded value as a
    // whole number: every bar of an adjusted read gets this rounding, also with factor 1.
    static void Adjust(CQuoteRec& bar, double factor);

    size_t Count() const { return m_splits.size(); }

    struct Split {
        double date;
        double ratio1;
        double ratio2;
    };

private:
    static bool Applies(const Split& split, const CDateTime& barDate);
    // The splits of `code` dated up to `upTo` straight from the file.
    void Query(const std::string& mdbPath, const std::string& code, double upTo);
    // The same from the thread's copy of the table; false when no copy can answer.
    bool FromTable(const std::string& mdbPath, const std::string& code, double upTo);

    std::vector<Split> m_splits;  // newest first
    size_t m_nPassed = 0;
    double m_dFactor = 1.0;
};
