// The stocks of the trade list as the board document's secondary list, so that a chart opened
// from a row can step through them: list row i becomes entry i (at most the list's 5,000),
// each code once, total rows left empty.
#pragma once

#include "trade/model/TradeListModel.h"

#include <vector>

class CDaoDatabase;
class CDownData;

class CTradeChartList {
public:
    // Clears every entry of `list`, then fills it; the number of list rows it covers.
    static int Fill(CDaoDatabase& db, const std::vector<STradeListRow>& rows, std::vector<CDownData>& list);
};
