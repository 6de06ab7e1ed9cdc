/*
 * Builds the rows of the trade list as a chain of views, each selecting from history or from views
 * built before it. Open positions go into sub1 and the chosen trades into sub2; sub3 marks each
 * trade by whether its stock is still held, sub4 unites positions and trades, and portfolio sorts
 * them. MakeQuery has to run on a connection before ReadPortfolio can read the result there.
 */
#include "trade/model/PortfolioQuery.h"

#include "platform/Text.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"

#include <cmath>

namespace {

void Replace(CDaoDatabase& db, const std::string& name, const std::string& sql)
{
    // A view cannot be created over an existing one of the same name, so the old one goes first.
    // The temp. prefix confines the drop to the connection's own views.
    db.Execute("DROP VIEW IF EXISTS temp." + zb::jet::QuoteName(name));
    db.Execute("CREATE TEMP VIEW " + zb::jet::QuoteName(name) + " AS " + sql);
}

} // namespace

const std::vector<std::string>& CPortfolioQuery::ViewNames()
{
    static const std::vector<std::string> names = {"sub1",  "sub2",  "sub21", "sub22", "sub23", "sub24",
                                                   "sub25", "sub26", "sub3",  "sub4",  "portfolio"};
    return names;
}

std::string CPortfolioQuery::OpenPositionSql(int nTable)
{
    // One row per code of the table: a stock recorded under two names stays one position. Its
    // name is the stock table's, else the newest name the trades carry.
    const std::string t = std::to_string(nTable);
    // Sells are stored negative, so buying 300 and selling 100 sums to 200 and gives unit2 = -200,
    // the sign of the sale that would close the position. The columns must keep the order of those
    // in sub3, because the UNION in sub4 matches them by position.
    return "SELECT 0 AS \"index\", 0 AS flg, jet_date() AS date2, h.code AS code2, "
           "COALESCE((SELECT NULLIF(c.name, '') FROM main.code c WHERE c.code = h.code), "
           "(SELECT h2.name FROM main.history h2 WHERE h2.code = h.code AND h2.\"group\" = " + t +
           " AND NULLIF(h2.name, '') IS NOT NULL ORDER BY h2.\"date\" DESC, h2.\"index\" DESC LIMIT 1)) AS name, "
           "(SELECT c.valend FROM main.code c WHERE c.code = h.code) AS price, "
           "-SUM(h.unit) AS unit2, '未' AS kind, 0 AS coefficient1, 0 AS coefficient2, NULL AS tax, "
           "0 AS ctaxratio FROM main.history h WHERE h.\"group\" = " + t +
           " GROUP BY h.code HAVING SUM(h.unit) <> 0";
}

std::string CPortfolioQuery::TradesSql(int nTable, const char* pszDateCondition)
{
    return std::string("SELECT h.\"index\" AS \"index\", h.\"date\" AS date2, h.code AS code, h.name AS name, "
                       "h.price AS price, h.unit AS unit2, h.kind AS kind, h.coefficient1 AS coefficient1, "
                       "h.coefficient2 AS coefficient2, h.tax AS tax, h.ctaxratio AS ctaxratio "
                       "FROM main.history h WHERE h.\"group\" = ") +
           std::to_string(nTable) + pszDateCondition;
}

bool CPortfolioQuery::MakeQuery(CDaoDatabase& db, int nTable, bool bGivenPeriod, const CDateTime& start)
{
    if (nTable < 0 || nTable > 9 || (bGivenPeriod && !start.IsValid()))
        return false;
    // The start day at midnight as an automation date: a number the program made, never text.
    const std::string day = zb::Sprintf("%.0f", std::floor(start.DatePart().GetDate()));
    // One transaction spans all the replacements, and Commit is reached only after the last view
    // of the chain has been created.
    CJetTransaction tr(db);
    Replace(db, "sub1", OpenPositionSql(nTable));
    if (bGivenPeriod) {
        // A start on 2024/3/15 gives the condition "date" >= 45366, so trades of the start day
        // itself belong to the period.
        Replace(db, "sub21", TradesSql(nTable, (" AND h.\"date\" >= " + day).c_str()));
        Replace(db, "sub22", "SELECT code FROM sub21 GROUP BY code");
        Replace(db, "sub23", "SELECT code2 AS code FROM sub1 GROUP BY code2");
        // UNION keeps a code once even if it was both traded in the period and is still held;
        // otherwise the join in sub26 would return its earlier trades twice.
        Replace(db, "sub24", "SELECT code FROM sub22 UNION SELECT code FROM sub23");
        // The complement of sub21. Trades without a date need the IS NULL test, since a comparison
        // with NULL is never true and they would fall out of both halves.
        Replace(db, "sub25", TradesSql(nTable, (" AND (h.\"date\" < " + day + " OR h.\"date\" IS NULL)").c_str()));
        Replace(db, "sub26", "SELECT s.\"index\", s.date2, s.code, s.name, s.price, s.unit2, s.kind, s.coefficient1, "
                             "s.coefficient2, s.tax, s.ctaxratio FROM sub25 s INNER JOIN sub24 k ON s.code = k.code");
        Replace(db, "sub2", "SELECT * FROM sub21 UNION SELECT * FROM sub26");
    } else {
        Replace(db, "sub2", TradesSql(nTable, ""));
    }
    // The LEFT JOIN keeps trades of stocks without an open position and gives them flg 1, which
    // sorts them after the held stocks with flg 0. As sub1 has one row per code, the join cannot
    // multiply a trade.
    Replace(db, "sub3", "SELECT sub2.\"index\" AS \"index\", CASE WHEN sub1.code2 IS NULL THEN 1 ELSE 0 END AS flg, "
                        "sub2.date2 AS date2, sub2.code AS code2, sub2.name AS name, sub2.price AS price, "
                        "sub2.unit2 AS unit2, sub2.kind AS kind, sub2.coefficient1 AS coefficient1, "
                        "sub2.coefficient2 AS coefficient2, sub2.tax AS tax, sub2.ctaxratio AS ctaxratio "
                        "FROM sub2 LEFT JOIN sub1 ON sub2.code = sub1.code2");
    Replace(db, "sub4", "SELECT * FROM sub1 UNION SELECT * FROM sub3");
    // Within a stock and a day the open position comes first, then the newer trades.
    Replace(db, "portfolio", "SELECT * FROM sub4 ORDER BY flg, code2, date2 DESC, kind = '未' DESC, \"index\" DESC");
    tr.Commit();
    return true;
}

void CPortfolioQuery::DropAll(CDaoDatabase& db)
{
    // Goes against the build order, so that a view is dropped before those it selects from.
    for (auto it = ViewNames().rbegin(); it != ViewNames().rend(); ++it)
        db.Execute("DROP VIEW IF EXISTS temp." + zb::jet::QuoteName(*it));
}

std::vector<STradeRecord> CPortfolioQuery::ReadPortfolio(CDaoDatabase& db)
{
    std::vector<STradeRecord> rows;
    // The sorting comes from the view itself. flg is last, as column 11 counted from 0, and is
    // read separately from the columns that FromRow takes.
    CJetStatement st = db.Prepare("SELECT \"index\", date2, code2, name, price, unit2, kind, coefficient1, "
                                  "coefficient2, tax, ctaxratio, flg FROM portfolio");
    while (st.Step()) {
        rows.push_back(STradeRecord::FromRow(st));
        rows.back().flg = static_cast<int32_t>(st.GetInt64(11));
    }
    return rows;
}
