// The text forms of saved screening conditions: every setting is stored as text, and what is
// read back is checked before it reaches a control or a statement.
#pragma once

#include "platform/DateTime.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The "以上" and "以下" edit texts of one range, kept as typed.
struct SBoundTexts {
    std::string strLower;
    std::string strUpper;
    bool operator==(const SBoundTexts&) const = default;
};

namespace zb::scrcnd {

// The leading decimal number (blanks and a sign allowed before it); 0 without digits.
int LeadingInt(std::string_view text);
// LeadingInt held inside [nMin, nMax], as an up-down control holds its position.
int LeadingIntIn(std::string_view text, int nMin, int nMax);

// Dates are stored as "yyyy/mm/dd" and read back only in that form: no locale decides what a
// stored date means. Anything else, or a day that does not exist, gives nothing.
std::string FormatDate(const CDateTime& date);
std::optional<CDateTime> ParseDate(std::string_view text);
// Puts a stored date into `date`; an unreadable text leaves it as it was.
void ReadDate(std::string_view text, CDateTime& date);

// A period with its check box in one value: period x 10, plus 1 when the box is on.
std::string EncodePeriodCheck(int nPeriod, bool bCheck);
// The last character decides the box; the text before it is the period, held in 1..500.
void DecodePeriodCheck(std::string_view text, int& nPeriod, bool& bCheck);

// A list of items, each followed by a line feed.
std::string JoinLines(const std::vector<std::string>& items);
// The pieces that a line feed closes, empty ones included; text after the last one is ignored.
std::vector<std::string> SplitLines(std::string_view text);

} // namespace zb::scrcnd
