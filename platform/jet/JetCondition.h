// The one translator of Jet-syntax conditions (recordset filters and sorts, conditions that user
// scripts supply) into SQLite expressions.
//
// Understood: numbers; 'text' and "text" literals; #date# literals (yyyy/m/d, m/d/yyyy, yy/m/d,
// with an optional time) become automation dates; [names] and bare names (always emitted quoted,
// so reserved words such as index, group and date work and no SQL keyword can slip in);
// a.b qualified names; = <> < > <= >= + - * / & (concatenation) Mod And Or Not Is Null Like
// Between In True False; LIKE 'pattern' with Jet wildcards * and ?; and the functions IIf, Val,
// Int, Left, Mid, Right, Len, Abs, Year, Month, Day, Date, Now, DateSerial, Format, UCase, LCase,
// Trim, LTrim, RTrim. A name listed in `paramNames` (without case) becomes the bound parameter
// ?N, N being its 1-based position in the list.
// Anything else (a semicolon, another statement, an unknown function, a subquery) is refused
// with CDaoException 3075.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// How long one statement of a user's condition may run on a restricted connection
// (CDaoDatabase::RestrictToReading); 0: no limit. Connections restricted afterwards take it.
struct CJetConditionSettings {
    int nTimeBudgetMs = 2000;
    static CJetConditionSettings& Current();
};

namespace zb::jet {

enum class ConditionUse { Where, OrderBy };

std::string TranslateJetCondition(std::string_view text, const std::vector<std::string>& paramNames = {},
                                  ConditionUse use = ConditionUse::Where);

} // namespace zb::jet
