// Saved conditions of the trend screening (type 4): its setting into a row and back. The
// target is coded 1 for the board's stocks and 0 for all stocks. The start column is a date
// when it has exactly ten characters, else a number of days.
#pragma once

#include "screen/model/ScrCndRow.h"
#include "screen/model/ScrCndText.h"

#include <string>

// What the trend screening dialog holds; the defaults are the dialog's own.
struct STrendSetting {
    static constexpr int kPriceKinds = 9;  // the items of list 1869

    bool bBoard = true;   // the board's stocks, else all stocks
    int nStartMode = 0;   // 0 a number of days before the end, 1 dateStart
    int nStartDays = 20;  // spin 2530, 0..99
    CDateTime dateStart = CDateTime::Today() - 20;
    int nEndMode = 0;     // 0 "本日", 1 "指定" (dateEnd)
    CDateTime dateEnd = CDateTime::Today();
    SBoundTexts trend;
    int nPriceKind = 0;   // selection of list 1869, -1 none

    bool operator==(const STrendSetting&) const = default;
};

class CScrCndTrend {
public:
    static constexpr int kType = 4;

    static CScrCndRow ToRow(const STrendSetting& s, const std::string& strName);
    // Puts a row onto the setting; the target only while the board choice is enabled. A date
    // that cannot be read keeps the date the setting had; a list index beyond the items
    // leaves no selection.
    static void FromRow(const CScrCndRow& row, bool bBoardEnabled, STrendSetting& s);
};
