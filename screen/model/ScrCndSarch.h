// Saved conditions of the snapshot screening (type 1): its terms into a row and back. The
// target is coded 0 for the stocks on the board and 1 for all stocks.
#pragma once

#include "screen/model/SarchQuery.h"
#include "screen/model/ScrCndRow.h"

#include <string>
#include <vector>

class CScrCndSarch {
public:
    static constexpr int kType = 1;

    static CScrCndRow ToRow(const SSarchTerms& terms, const std::string& strName);
    // Puts a row onto the terms. The target is read only while the board choice is enabled;
    // fields and markets receive the stored pieces, which MatchPrefix turns into list items.
    // Price points and the volume unit outside their fixed sets take their defaults.
    static void FromRow(const CScrCndRow& row, bool bBoardEnabled, SSarchTerms& terms);

    // For each piece, the first item from the top that begins with it, letter case ignored;
    // a piece that no item begins with is skipped. Sorted, without repeats.
    static std::vector<int> MatchPrefix(const std::vector<std::string>& items, const std::vector<std::string>& pieces);

    // The column of the lower ("以上") bound of each range; the upper one follows it.
    static const std::array<int, CSarchQuery::kRanges> kLowerColumns;
};
