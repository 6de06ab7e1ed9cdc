// Saved conditions of the technical screening (type 3): its setting into a row and back. The
// target is coded 1 for the board's stocks and 0 for all stocks. A period with its check box
// shares one column (period x 10 + 1 when on); the MACD line rides on the EMA2 column.
#pragma once

#include "screen/model/ScrCndRow.h"
#include "screen/model/ScrCndText.h"

#include <string>

// What the technical screening dialog holds; the defaults are the dialog's own.
struct STecSetting {
    bool bBoard = false;      // the board's stocks, else all stocks
    bool bGivenDate = false;  // "指定" (the date below), else "直近"
    CDateTime date = CDateTime::Today();

    bool bKairi = true, bKairi2 = true, bRci = true, bRsi = true, bPsy = true;
    bool bStc = true, bBB = true, bVr = true, bDmi = true, bMacd = false;

    int nKairiTerm = 5, nKairi2Term1 = 5, nKairi2Term2 = 25, nPsyTerm = 9, nRciTerm = 9, nRsiTerm = 9;
    int nStcKTerm = 9, nStcDTerm = 3, nStcSDTerm = 3, nBBTerm = 25, nVrTerm = 9, nDiTerm = 14, nAdxTerm = 14;
    int nMacdEma1 = 5, nMacdEma2 = 20, nMacdSignal = 5;

    int nStcLine = 0;   // 0 Slow-%D, 1 %D, 2 %K
    int nDmiLine = 0;   // 0 DM+, 1 DM-, 2 ADX
    int nMacdLine = 0;  // 0 MACD, 1 SIGNAL, 2 OSCI
    int nVrCalc = 0;    // the formula of list 1939, 0..2
    int nBarKind = 0;   // 0 daily, 1 weekly, 2 monthly

    SBoundTexts kairi, kairi2, psy, rci, rsi, stc, bb, vr, dmi, macd;

    bool operator==(const STecSetting&) const = default;
};

class CScrCndTec {
public:
    static constexpr int kType = 3;

    static CScrCndRow ToRow(const STecSetting& s, const std::string& strName);
    // Puts a row onto the setting; the target only while the board choice is enabled. A row
    // from before cnd28 to cnd45 existed turns Bollinger, VR, DMI and MACD off and keeps the
    // MACD periods and line.
    static void FromRow(const CScrCndRow& row, bool bBoardEnabled, STecSetting& s);
};
