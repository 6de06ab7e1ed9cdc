// The technical screen without its window: the columns of table "tec_scr2", what feeds the
// computation, the values of one stock at its newest bar and the range condition over the
// indicators switched on.
#pragma once

#include "board/lists/model/InfoFields.h"
#include "platform/DateTime.h"
#include "platform/jet/JetValue.h"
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

// Every setting that feeds the computation; two equal settings give the same table.
struct STecCalc {
    EScreenUniverse universe = EScreenUniverse::Board;
    bool bGivenDate = false;
    CDateTime date;
    int nBarKind = 0;  // 0 daily, 1 weekly, 2 monthly
    std::array<bool, kTecIndicators> checks{};
    int nKairiTerm = 25, nKairi2Term1 = 5, nKairi2Term2 = 25, nRciTerm = 9, nRsiTerm = 9, nPsyTerm = 9;
    int nStcKTerm = 9, nStcDTerm = 3, nStcSDTerm = 3, nBBTerm = 25, nVrTerm = 9, nDiTerm = 14, nAdxTerm = 14;
    int nMacdEma1 = 5, nMacdEma2 = 20, nMacdSignal = 5;
    int nStcLine = 0, nDmiLine = 0, nMacdLine = 0, nVrCalc = 0;

    // The newest bars the indicators may need, switched on or not; MACD reads every bar.
    int Need() const;
    bool operator==(const STecCalc& o) const;
};

class CTecScreen {
public:
    static constexpr const char* kTable = "tec_scr2";
    static std::vector<SInfoFields> Columns();
    static CScreenPass::SLayout Layout();

    // The stock's computed columns (ordinals 4 to 20) from its bars, newest last; Null where a
    // calculator has no value or the indicator is off. No bar leaves every column Null.
    static void Compute(CHistQuotes2& series, const STecCalc& calc, std::vector<CJetValue>& values);
    // Fills the table on `db` for bars up to `date` (the newest collected day unless a date is
    // given); false with the user's message in `strError`, the table as it was.
    static bool Pass(CDaoDatabase& db, const STecCalc& calc, const CDateTime& date,
                     const CScreenPass::Progress& progress, std::string& strError);

    // The range terms of the indicators switched on (lower "以上", upper "以下" texts); false
    // with the condition's error when a bound is not a number.
    static bool BuildCondition(const STecCalc& calc,
                               const std::array<std::array<std::string, 2>, kTecIndicators>& bounds,
                               CScreenCondition& cond);
    static const std::array<const char*, kTecIndicators> kIndicatorColumns;
};
