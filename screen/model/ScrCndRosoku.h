// Saved conditions of the script screening (type 5): its setting into a row and back. The
// target is coded 0 for the stocks on the board and 1 for all stocks. The four expressions
// share cnd1, each followed by a line feed, so an expression may hold no line break.
#pragma once

#include "screen/model/ScrCndRow.h"
#include "screen/model/ScrCndText.h"

#include <array>
#include <string>

// One of the four computed values: its expression, result column name, check, bounds and
// decimals (0 to 3).
struct SRosokuCalc {
    std::string strCalExpr;
    std::string strCalName;
    bool bCalc = false;
    SBoundTexts bounds;
    int nDecimals = 2;

    bool operator==(const SRosokuCalc&) const = default;
};

// What the script screening dialog holds that a saved condition keeps.
struct SRosokuSetting {
    static constexpr int kCalcs = 4;
    static constexpr size_t kMaxNameBytes = 8;  // CP932 bytes of a result column name

    bool bBoard = true;  // the stocks on the board, else all stocks
    std::array<SRosokuCalc, kCalcs> calc{{{"", "式1", false, {}, 2},
                                          {"", "式2", false, {}, 2},
                                          {"", "式3", false, {}, 2},
                                          {"", "式4", false, {}, 2}}};
    std::string strFuncFile;  // kept as given; checked when a run uses it
    bool bUseFuncFile = false;
    int nBarKind = 0;   // 0 daily, 1 weekly, 2 monthly
    int nDateMode = 0;  // 0 "直近", 1 the date
    CDateTime date = CDateTime::Today();

    bool operator==(const SRosokuSetting&) const = default;
};

class CScrCndRosoku {
public:
    static constexpr int kType = 5;

    // False with the message for the user when the setting cannot be kept: an expression with
    // a line break, or a name longer than eight bytes. Nothing is to be stored then.
    static bool ToRow(const SRosokuSetting& s, const std::string& strName, CScrCndRow& row, std::string& strError);
    // Puts a row onto the setting; the target only while the board choice is enabled. Each
    // piece of cnd1 that a line feed closes restores its expression in order, an empty one
    // included; expressions without a piece keep theirs.
    static void FromRow(const CScrCndRow& row, bool bBoardEnabled, SRosokuSetting& s);
};
