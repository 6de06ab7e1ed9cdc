// The rate-of-change screen without its window: the columns of table "gap_scr", the two
// periods' boundaries, the figure of one period, the values of one stock and the conditions on
// the rate, the volume rate, the turnover and the price difference.
#pragma once

#include "board/lists/model/InfoFields.h"
#include "platform/DateTime.h"
#include "platform/jet/JetValue.h"
#include "screen/model/ScrCndToraku.h"
#include "screen/model/ScreenCondition.h"
#include "screen/model/ScreenPass.h"

#include <string>
#include <vector>

class CDaoDatabase;
class CHistQuotes2;

// Every input of the per-stock pass; two equal ones give the same table.
struct STorakuCalc {
    EScreenUniverse universe = EScreenUniverse::Board;
    CDateTime a0, a1, b0, b1;  // period 1 from a0 to a1, period 2 from b0 to b1
    int nKind1 = 0, nMethod1 = 0, nKind2 = 0, nMethod2 = 0;

    bool operator==(const STorakuCalc& o) const;
    // Both periods are the same days of the same price: nothing to compare.
    bool AllEqual() const;
};

// One period reduced to one figure.
struct SPeriodStat {
    double value = 0;     // yen
    double volume = 0;    // shares
    double turnover = 0;  // average per day, in 10,000 yen
    int n = 0;            // bars used
};

class CTorakuScreen {
public:
    static constexpr const char* kTable = "gap_scr";
    static std::vector<SInfoFields> Columns();
    static CScreenPass::SLayout Layout();

    // The inputs of the pass for `now` (its date stands for "本日"): each period's ends in
    // order, the prices, methods and target.
    static STorakuCalc CalcOf(const STorakuSetting& s, const CDateTime& now);
    // Price kind 0 close, 1 open, 2 low, 3 high; method 0 average, 1 maximum, 2 minimum.
    static SPeriodStat cal2(const CHistQuotes2& series, int nKind, int nMethod);
    // The computed columns diff ... diff2 of a stock with both periods counted.
    static void ComputeRow(const SPeriodStat& s1, const SPeriodStat& s2, const CJetValue& unit, bool bIndex,
                           std::vector<CJetValue>& values);

    // The message when a turnover limit is given but is no positive whole number of 10,000
    // yen; empty when both pass.
    // Fills the table on `db`; false with the user's message in `strError`, the table as it was.
    static bool Pass(CDaoDatabase& db, const STorakuCalc& calc, const CScreenPass::Progress& progress,
                     std::string& strError);

    static std::string CheckTurnover(const STorakuSetting& s);
    static bool BuildCondition(const STorakuSetting& s, CScreenCondition& cond);
};
