#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

// Field readers shared by the daily-bar line parsers. Numbers are read leniently, the way the
// C library's ato* functions read them: leading blanks, a sign and the leading digits (for
// doubles also a fraction and an exponent); anything after the number is ignored and text
// without a number reads as 0.
namespace zb::series {

double LenientDouble(std::string_view text);
int64_t LenientInt64(std::string_view text);

// Why a date field "y/m/d" could not be read.
enum class DateFieldError { None, NoSlash, Year, Month, Day, Date };

// Reads "yyyy/m/d" or "yy/m/d" (a two-character year below 50 is 20yy, else 19yy) into a date
// at 00:00:00. On DateFieldError::Date the date holds the invalid result.
DateFieldError ParseDateField(std::string_view field, CDateTime& date);

// Reads a field that must be a day and nothing else: digits, "/", digits, "/", digits (a year of
// two digits as ParseDateField reads it, else of four), optionally followed by one blank and a
// time of day "h:mm" or "h:mm:ss" as spreadsheets write a date; the time is checked, not kept.
// False for anything else (a sign, a letter, a NUL), a month outside 1..12 or a day outside
// 1..31; whether the day is on the calendar is left to the caller.
bool ReadDayField(std::string_view field, int& year, int& month, int& day);

// Whether the prices make a day's bar: no price above the high or below the low. A price of 0 is
// one the source did not have (a day without trades keeps only its close) and takes no part.
bool IsBar(double open, double high, double low, double close);

// Removes every double quote from the line in place.
void RemoveQuotes(std::string& line);

// The fields of one comma-separated line as spreadsheets write them: a field in double quotes
// keeps its commas ("" inside it is one quote); a quote anywhere else is dropped. The fields are
// views into the line, which is rewritten in place as its quotes are taken out: nothing is
// allocated, and the views stay valid while the line is not changed otherwise.
class CCsvFieldReader {
public:
    explicit CCsvFieldReader(std::span<char> line);
    // The next field; false after the last one (a line has at least one field, maybe empty).
    bool Next(std::string_view& field);

private:
    std::span<char> m_line;
    size_t m_read = 0;    // where the next field starts in the line
    bool m_bDone = false;
    bool m_bQuotes;       // whether the line holds a quote at all
};

// Reads the common figure from p up to the next comma or the end, where it leaves p: digits
// with at most one point, 15 digits at most. False for anything else, which ReadPlainNumber
// may still read; where both read a figure, they read the same value.
bool ReadSimpleFigure(const char*& p, const char* end, double& value);

// Reads a field that must be one plain decimal number and nothing else: blanks around it, a
// sign, digits with one decimal point, an exponent; thousands separators (commas) are dropped.
// False for an empty field, text, a NUL, a number beyond a double, or more than 64 characters.
bool ReadPlainNumber(std::string_view field, double& value);

}  // namespace zb::series
