// The snapshot screen's statements: one INSERT ... SELECT copies every candidate stock of the
// table of stocks (all of them, or those on the board) into the result table with the derived
// quantities worked out in SQL, and the condition narrows the rows the list shows. Price points
// come from a fixed set; a name outside it (a damaged saved condition) gives the default pair.
#pragma once

#include "board/lists/model/InfoFields.h"
#include "screen/model/ScrCndText.h"
#include "screen/model/ScreenCondition.h"

#include <array>
#include <string>
#include <vector>

class CZembraxDB;

using SSarchRange = SBoundTexts;

// What the dialog's controls say.
struct SSarchTerms {
    int nSource = 1;  // 0 stocks on the board, 1 all stocks
    std::string strVolUnit = "単元数";
    std::string strDiffBase = "前日終", strDiffTarget = "当日終";
    std::string strRateBase = "前日終", strRateTarget = "当日始";
    std::vector<std::string> fields;   // industries, any of them
    std::vector<std::string> markets;  // markets, any of them
    std::array<SSarchRange, 15> ranges;
    std::string strKeyword;            // found anywhere in the business description, literally
    SSarchRange ser;                   // equity ratio: kept with saved conditions, never searched
};

class CSarchQuery {
public:
    static constexpr int kColumns = 24;
    static constexpr int kRanges = 15;
    static constexpr const char* kVolUnitDef = "単元数";
    static constexpr const char* kVolUnitShares = "株数";
    // The five price points in their numbering.
    static const std::array<const char*, 5> kPricePoints;

    struct SRangeRow {
        const char* pszColumn;
        int nKind;            // RangeValueKind
        const char* pszLabel; // named in the message about a bound that is not a number
    };
    static const std::array<SRangeRow, kRanges> kRangeRows;

    // The column descriptions of the result table, in table order.
    static std::vector<SInfoFields> Columns();

    // The number of a price point name, -1 outside the five.
    static int PricePointNo(const std::string& strName);
    // The SQL expression on table code of a price point; empty outside the five.
    static std::string GetPriceColumn(const std::string& strName);
    // A pair with a name outside the five becomes the default pair.
    static void CheckPair(std::string& strBase, std::string& strTarget, const char* pszBaseDef,
                          const char* pszTargetDef);

    static std::string GetRateExpr(const std::string& strBase, const std::string& strTarget);
    static std::string GetDiffExpr(const std::string& strBase, const std::string& strTarget);
    static std::string GetVolumeExpr(const std::string& strVolUnit);

    // "INSERT INTO table (columns) SELECT ... FROM code [INNER JOIN bord ...];"
    static std::string InsertSql(const std::string& strTable, const SSarchTerms& terms);
    // Empties the result table and copies the candidates into it; false after the
    // connection's report.
    static bool Fill(CZembraxDB& db, const std::string& strTable, const SSarchTerms& terms);
    // The condition of the terms; false with cond.Error() for a bound that is not a number.
    static bool BuildCondition(const SSarchTerms& terms, CScreenCondition& cond);
};
