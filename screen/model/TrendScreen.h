// The trend screen without its window: the columns of table "trend_scr2", its period, and the
// slope in percent per calendar day of one stock's chosen price with the last usable bar's
// figures.
#pragma once

#include "board/lists/model/InfoFields.h"
#include "platform/DateTime.h"
#include "platform/jet/JetValue.h"
#include "screen/model/ScrCndTrend.h"
#include "screen/model/ScreenCondition.h"
#include "screen/model/ScreenPass.h"

#include <string>
#include <vector>

class CDaoDatabase;
class CHistQuotes2;
class CQuoteRec;

// Points of the fit, kept between stocks so a pass allocates once.
struct STrendPoints {
    std::vector<double> pct;  // percent of the base (first usable) price
    std::vector<double> day;  // whole calendar days after the base bar
};

class CTrendScreen {
public:
    static constexpr const char* kTable = "trend_scr2";
    static constexpr const char* kTrendColumn = "ﾄﾚﾝﾄﾞ";
    static std::vector<SInfoFields> Columns();
    static CScreenPass::SLayout Layout();

    // The computed columns (ordinals 4 to 11) of a stock's bars of the period, oldest first.
    static void Compute(const CHistQuotes2& series, int nPriceKind, STrendPoints& points,
                        std::vector<CJetValue>& values);
    // Fills the table on `db`; false with the user's message in `strError`, the table as it was.
    static bool Pass(CDaoDatabase& db, const STrendSetting& s, const CScreenPass::Progress& progress,
                     std::string& strError);
    // Two settings that give the same table: everything but the bounds, dates within half a
    // second.
    static bool SameCalc(const STrendSetting& a, const STrendSetting& b);
    // The period: its first day, and its last (a zero date, no bound, up to the newest bar).
    static CDateTime FirstDay(const STrendSetting& s);
    static CDateTime LastDay(const STrendSetting& s);
    // The least-squares slope of the points; NO_VALUE_MARK without two distinct days.
    static double GetSlope(const STrendPoints& points);
    // The bar's price for the kind; 0 when it has none (a zero price, or a zero part of an
    // average).
    static double PriceOf(const CQuoteRec& bar, int nPriceKind);
};
