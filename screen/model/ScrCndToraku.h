// Saved conditions of the rate-of-change screening (type 2): its setting into a row and back.
// The target is coded 0 for the stocks on the board and 1 for all stocks. Each period column
// tells its mode by its length: ten characters or more are a date, fewer a day count.
#pragma once

#include "screen/model/ScrCndRow.h"
#include "screen/model/ScrCndText.h"

#include <string>

// What the rate-of-change screening dialog holds; the defaults are the dialog's own.
struct STorakuSetting {
    bool bBoard = true;  // the stocks on the board, else all stocks
    SBoundTexts rate, turnover, diff, volRate;

    // Period modes: 0 a day count (the end of ②: today), 1 a date.
    int nStart1Mode = 1, nEnd1Mode = 1, nStart2Mode = 1, nEnd2Mode = 0;
    CDateTime dtStart1 = CDateTime::Today(), dtEnd1 = CDateTime::Today();
    CDateTime dtStart2 = CDateTime::Today(), dtEnd2 = CDateTime::Today();
    int nStart1Days = 0;  // spin 2527, 0..99
    int nEnd1Days = 0;    // spin 2528, 0..9999
    int nStart2Days = 0;  // spin 2529, 0..99

    int nKind1 = 0, nKind2 = 0;      // 0 close, 1 open, 2 low, 3 high
    int nMethod1 = 0, nMethod2 = 0;  // 0 average, 1 maximum, 2 minimum

    bool operator==(const STorakuSetting&) const = default;
};

class CScrCndToraku {
public:
    static constexpr int kType = 2;

    static CScrCndRow ToRow(const STorakuSetting& s, const std::string& strName);
    // Puts a row onto the setting; the target only while the board choice is enabled. A date
    // that cannot be read keeps the date the setting had; an empty or unknown list index keeps
    // the present selection.
    static void FromRow(const CScrCndRow& row, bool bBoardEnabled, STorakuSetting& s);
};
