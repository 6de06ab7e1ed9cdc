// The technical screen without its window: the columns of table "tec_scr2", what feeds the
// computation, the values of one stock at its newest bar and the range condition over the
// indicators switched on.
#pragma once

#include "board/lists/model/InfoFields.h"
#include "platform/DateTime.h"
#include "platform/jet/JetValue.h"
#include "screen/model/ScrCndTec.h"
#include "screen/model/ScreenCondition.h"
#include "screen/model/ScreenPass.h"

#include <array>
#include <string>
#include <vector>

class CDaoDatabase;
class CHistQuotes2;

// The ten indicators in the order of the range filter.
enum ETecIndicator { kTecKairi, kTecKairi2, kTecRci, kTecRsi, kTecPsy, kTecStc, kTecBB, kTecVr, kTecDmi, kTecMacd,
                     kTecIndicators };

// An indicator's check box and range in the setting, and its result column.
struct STecIndicator {
    bool STecSetting::*pCheck;
    SBoundTexts STecSetting::*pBounds;
    const char* pszColumn;
};

class CTecScreen {
public:
    static constexpr const char* kTable = "tec_scr2";
    static std::vector<SInfoFields> Columns();
    static CScreenPass::SLayout Layout();

    // The stock's computed columns (ordinals 4 to 20) from its bars, newest last; Null where a
    // calculator has no value or the indicator is off. No bar leaves every column Null.
    static void Compute(CHistQuotes2& series, const STecSetting& s, std::vector<CJetValue>& values);
    // The newest bars the indicators may need, switched on or not; MACD reads every bar.
    static int Need(const STecSetting& s);
    // Two settings that give the same table: everything but the ranges, dates within half a
    // second.
    static bool SameCalc(const STecSetting& a, const STecSetting& b);
    // Fills the table on `db` for bars up to `date` (the newest collected day unless a date is
    // given); false with the user's message in `strError`, the table as it was.
    static bool Pass(CDaoDatabase& db, const STecSetting& s, const CDateTime& date,
                     const CScreenPass::Progress& progress, std::string& strError);

    // The range terms of the indicators switched on; false with the condition's error when a
    // bound is not a number.
    static bool BuildCondition(const STecSetting& s, CScreenCondition& cond);
    static const std::array<STecIndicator, kTecIndicators> kIndicators;
};
