#pragma once
// Conversions between Variant subtypes by VBScript's rules, number and date texts, and the
// automation-date calendar (days since 1899-12-30, time as the fraction).
#include <cstdint>
#include <string>
#include <string_view>

#include "script/vbs/Variant.h"

namespace zb::vbs {

// Raises 14 when a text of this many bytes would exceed the engine's bound, 7 when it would
// not fit in what is left of the memory budget of the engine running on this thread. Only
// long texts are measured against the budget before they are built; a short one is bounded
// by the charge made as it is built, so that short texts pay for no second look.
void VbsCheckLongString(size_t bytes);
inline void VbsCheckString(size_t bytes) {
  if (bytes >= (size_t(1) << 16)) VbsCheckLongString(bytes);
}
// Raises 7 when a new value of this many bytes would not fit in what is left of that budget.
void VbsCheckMemory(size_t bytes);

// Round half to even, as CInt, CLng, \ and Mod do.
double VbsRoundEven(double v);

double VbsToDouble(const CVbsVariant& v);               // 13 on a non-numeric text, 94 on Null
int32_t VbsToLong(const CVbsVariant& v);                // rounds; 6 on overflow
int16_t VbsToInteger(const CVbsVariant& v);             // rounds; 6 on overflow
uint8_t VbsToByte(const CVbsVariant& v);                // rounds; 6 on overflow
int64_t VbsToCurrency(const CVbsVariant& v);            // value times 10000; 6 on overflow
bool VbsToBool(const CVbsVariant& v);
double VbsToDate(const CVbsVariant& v);                 // 13 when not a date
std::string VbsToString(const CVbsVariant& v);          // CStr; 94 on Null

// InStr's and InStrB's optional start: read from a[0] when there are three or more arguments
// (94 on Null, 5 below 1); first tells where the two texts begin. False when either is Null.
bool VbsInStrStart(const CVbsVariant* a, int n, int32_t& start, int& first);
// Text of a value for concatenation: Null gives "".
std::string VbsToText(const CVbsVariant& v);

// A number given as text (leading and trailing blanks, sign, decimals, exponent, &H, &O).
bool VbsParseNumber(std::string_view text, double& out);
// A date and/or time given as text ("2024/1/5", "2024-01-05 9:30", "9:30:15", "2024年1月5日").
bool VbsParseDate(std::string_view text, double& out);

std::string VbsFormatDouble(double v);   // 15 significant digits, as CStr
std::string VbsFormatSingle(float v);    // 7 significant digits
std::string VbsFormatCurrency(int64_t scaled);
std::string VbsFormatDate(double date);  // "yyyy/MM/dd[ H:mm:ss]" or "H:mm:ss"

// The calendar.
bool VbsDateFromParts(int y, int mo, int d, double& out);  // months and days may overflow
double VbsTimeFromParts(int h, int mi, int s);
struct SVbsDateParts {
  int nYear, nMonth, nDay, nHour, nMinute, nSecond, nDayOfWeek;  // 1 = Sunday
};
SVbsDateParts VbsSplitDate(double date);
int VbsFixYear(int y);  // two-digit years: 0-29 -> 2000s, 30-99 -> 1900s

// Characters of a UTF-8 text (VBScript counts UTF-16 units; BMP characters count one).
size_t VbsCharCount(std::string_view s);
// Byte offset of the character at index ci (clamped to the text's end).
size_t VbsCharOffset(std::string_view s, size_t ci);
// Unicode code points of a text and back.
std::u32string VbsDecodeUtf8(std::string_view s);
std::string VbsEncodeUtf8(std::u32string_view s);
void VbsAppendUtf8(std::string& out, char32_t c);

}  // namespace zb::vbs
