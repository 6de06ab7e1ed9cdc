// The chain of views behind the trade list: the trades of one portfolio table (all, or those of
// a period together with the earlier trades of stocks traded in the period or still held), one
// open position per stock whose shares do not add up to zero, the flag of stocks still held,
// and the order the list reads them in. The views are TEMP views of the connection that builds
// them, so they live as long as that connection and never reach another program.
#pragma once

#include "trade/model/TradeRecord.h"

#include <string>
#include <vector>

class CDaoDatabase;

class CPortfolioQuery {
public:
    // "sub1" ... "portfolio", in the order they are built.
    static const std::vector<std::string>& ViewNames();

    // Rebuilds every view for table nTable (0-9); with bGivenPeriod the period starts on the day
    // of `start`. False (nothing changed) for a table out of range or an invalid start date;
    // database errors throw CDaoException.
    static bool MakeQuery(CDaoDatabase& db, int nTable, bool bGivenPeriod, const CDateTime& start);
    // Drops the views that exist.
    static void DropAll(CDaoDatabase& db);
    // The rows of view portfolio, in its order.
    static std::vector<STradeRecord> ReadPortfolio(CDaoDatabase& db);

    // The statements themselves (for the views above).
    static std::string OpenPositionSql(int nTable);
    static std::string TradesSql(int nTable, const char* pszDateCondition);
};
