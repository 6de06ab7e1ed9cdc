#pragma once

#include <cstdint>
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

// Removes every double quote from the line in place.
void RemoveQuotes(std::string& line);

}  // namespace zb::series
