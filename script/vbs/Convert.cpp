/*
 * Converts variant values to numbers, Booleans, dates and text, and raises a VBScript error when a
 * value does not fit. Integer and currency conversions fall back on VbsToDouble, then round half
 * to even and check the range. A date is a double whose whole part counts days from 1899-12-30 and
 * whose fraction, taken without sign, is the time of day; parsing, building and splitting all
 * depend on that form. The text parsers return false on bad input and leave throwing to their
 * callers. Strings are UTF-8, while character counts and offsets are in UTF-16 units.
 */
#include "script/vbs/Convert.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "script/vbs/Error.h"

namespace zb::vbs {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is taken to start in March, which puts the leap day at its end and keeps it out of
  // the month formula.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to get the floor; yoe then
  // stays within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil, with the same March-based year and 400-year eras of 146097 days. Both
// must use the same offset 719468.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365; otherwise the last days of a leap cycle would
  // fall into the next year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

// Comes to -25569. Adding it to a date's day number gives days from 1970, and subtracting it goes
// back.
const int64_t kEpoch = DaysFromCivil(1899, 12, 30);

// Picks the error for a value without a plain conversion. Nothing is tested ahead of objects in
// general so that it keeps its own error.
[[noreturn]] void ThrowForValue(const CVbsVariant& v) {
  if (v.IsNull()) VbsThrow(VBSERR_INVALID_NULL);
  if (v.IsNothing()) VbsThrow(VBSERR_OBJECT_NOT_SET);
  if (v.IsObject()) VbsThrow(VBSERR_NO_MEMBER);
  VbsThrow(VBSERR_TYPE_MISMATCH);
}

// Takes digits off the front of s, at most maxDigits of them; nine still fit an int. Without a
// digit it returns false but still sets out to 0, which ParseTimePart relies on for missing
// seconds.
bool ParseDigits(std::string_view& s, int& out, int maxDigits = 9) {
  int n = 0, v = 0;
  while (!s.empty() && s.front() >= '0' && s.front() <= '9' && n < maxDigits) {
    v = v * 10 + (s.front() - '0');
    s.remove_prefix(1);
    ++n;
  }
  out = v;
  return n > 0;
}

// Removes tok only on a full match; on a mismatch s stays as it was, so alternatives can be tried
// in turn.
bool Eat(std::string_view& s, std::string_view tok) {
  if (s.substr(0, tok.size()) != tok) return false;
  s.remove_prefix(tok.size());
  return true;
}

// "h:mm[:ss]" with an optional AM/PM or 午前/午後.
bool ParseTimePart(std::string_view& s, double& out) {
  bool pm = false, am = false;
  s = Trim(s);
  if (Eat(s, "午後")) pm = true;
  else if (Eat(s, "午前")) am = true;
  int h, mi = 0, sec = 0;
  if (!ParseDigits(s, h, 2)) return false;
  if (!Eat(s, ":")) {
    if (!Eat(s, "時")) return false;
    if (!ParseDigits(s, mi, 2) || !Eat(s, "分")) return false;
    // Seconds may be left out after the minutes, but once digits are there 秒 must follow.
    if (ParseDigits(s, sec, 2) && !Eat(s, "秒")) return false;
  } else {
    if (!ParseDigits(s, mi, 2)) return false;
    if (Eat(s, ":") && !ParseDigits(s, sec, 2)) return false;
  }
  s = Trim(s);
  if (Eat(s, "PM") || Eat(s, "pm")) pm = true;
  else if (Eat(s, "AM") || Eat(s, "am")) am = true;
  // With a morning or afternoon mark the hour must be 1 to 12, except that 0 is allowed in the
  // morning: 0:30 AM passes, 13:00 PM does not.
  if ((am || pm) && (h < 1 || h > 12)) { if (!(h == 0 && am)) return false; }
  // 1 PM becomes 13 and 12 PM stays 12; below, 12 AM becomes 0.
  if (pm && h < 12) h += 12;
  if (am && h == 12) h = 0;
  if (h > 23 || mi > 59 || sec > 59) return false;
  out = VbsTimeFromParts(h, mi, sec);
  return true;
}

// Works on the copy t and moves s past the date only on success.
bool ParseDatePart(std::string_view& s, double& out) {
  std::string_view t = s;
  int a, b, c;
  if (!ParseDigits(t, a, 4)) return false;
  if (Eat(t, "年")) {
    if (!ParseDigits(t, b, 2) || !Eat(t, "月") || !ParseDigits(t, c, 2) || !Eat(t, "日")) return false;
  } else {
    char sep = t.empty() ? 0 : t.front();
    if (sep != '/' && sep != '-' && sep != '.') return false;
    t.remove_prefix(1);
    if (!ParseDigits(t, b, 4)) return false;
    if (!t.empty() && t.front() == sep) {
      t.remove_prefix(1);
      if (!ParseDigits(t, c, 4)) return false;
    } else {
      // Year and month only, or month and day of the current year: take y/m as the first day.
      if (a > 31) {
        // A first number above 31 can only be a year, so 2024/5 means 2024/5/1.
        c = 1;
      } else {
        // Two numbers without a recognisable year, such as 5/6, are no date here.
        return false;
      }
    }
    // For 12/31/1999, a=12, b=31 and c=1999 turn into a=1999, b=12 and c=31. A short last number
    // keeps year-first order: 1/2/03 is 3 February 2001.
    if (a <= 31 && c > 31) {  // m/d/yyyy
      int y = c;
      c = b;
      b = a;
      a = y;
    }
  }
  if (b < 1 || b > 12 || c < 1 || c > 31) return false;
  a = VbsFixYear(a);
  double d;
  if (!VbsDateFromParts(a, b, 1, d)) return false;
  // Counts on from the first of the month and checks that the month is unchanged. 2023/2/30 lands
  // on 2 March and is refused.
  SVbsDateParts p = VbsSplitDate(d + c - 1);
  if (p.nMonth != b) return false;
  out = d + c - 1;
  s = t;
  return true;
}

}  // namespace

// Only compares the size with what the current meter has left; nothing is charged here. Without a
// current meter there is no limit.
void VbsCheckMemory(size_t bytes) {
  const CVbsMemoryMeter* meter = CVbsMemoryMeter::Current();
  if (meter && bytes > meter->Left()) VbsThrow(VBSERR_OUT_OF_MEMORY);
}

// Strings over 64 MiB fail with the string-space error whatever the meter says; smaller ones must
// still fit the memory budget.
void VbsCheckLongString(size_t bytes) {
  if (bytes > (size_t(1) << 26)) VbsThrow(VBSERR_OUT_OF_STRING_SPACE);
  VbsCheckMemory(bytes);
}

// Halves go to the even neighbour under the default floating-point rounding mode: 2.5 gives 2 and
// 3.5 gives 4.
double VbsRoundEven(double v) { return std::nearbyint(v); }

// Two-digit years split at 30: 29 becomes 2029 and 30 becomes 1930. Other values pass unchanged.
int VbsFixYear(int y) {
  if (y >= 0 && y < 30) return y + 2000;
  if (y >= 30 && y < 100) return y + 1900;
  return y;
}

// Months and days outside their usual range carry over: month 14 of 2023 is February 2024, and day
// 0 is the last day of the month before. On false, out is untouched.
bool VbsDateFromParts(int y, int mo, int d, double& out) {
  int64_t yy = y + (mo - 1) / 12;
  int64_t mm = (mo - 1) % 12;
  // The remainder takes the sign of mo - 1, so month 0 gives -1, which becomes December of the
  // year before.
  if (mm < 0) {
    mm += 12;
    --yy;
  }
  if (yy < 100 || yy > 9999) return false;
  int64_t days = DaysFromCivil(yy, static_cast<unsigned>(mm + 1), 1) - kEpoch + (d - 1);
  double r = static_cast<double>(days);
  // The limits are 100-01-01 and 9999-12-31. The year test above is not enough, because d can
  // carry the date past either end.
  if (r < -657434 || r > 2958465) return false;
  out = r;
  return true;
}

// Gives a fraction of a day, so 6:00:00 is 0.25. The parts are not range-checked.
double VbsTimeFromParts(int h, int mi, int s) {
  return (static_cast<double>(h) * 3600 + mi * 60 + s) / 86400.0;
}

SVbsDateParts VbsSplitDate(double date) {
  double whole = std::trunc(date);
  // The fraction counts forward in the day even for negative dates: -1.25 is 1899-12-29 at 6:00.
  double frac = std::fabs(date - whole);
  int64_t secs = static_cast<int64_t>(std::llround(frac * 86400.0));
  int64_t days = static_cast<int64_t>(whole);
  // Rounding to seconds can reach a full day, which would show as hour 24. 1.999999 therefore
  // becomes day 2 at 0:00:00.
  if (secs >= 86400) {
    secs -= 86400;
    days += date < 0 ? -1 : 1;
  }
  SVbsDateParts p{};
  CivilFromDays(days + kEpoch, p.nYear, p.nMonth, p.nDay);
  p.nHour = static_cast<int>(secs / 3600);
  p.nMinute = static_cast<int>(secs / 60 % 60);
  p.nSecond = static_cast<int>(secs % 60);
  int64_t w = (days + kEpoch + 4) % 7;  // 1970-01-01 was a Thursday
  // The remainder is negative for many days before 1970. Day 0 gives -25565 % 7 = -1, shifted to
  // 6, so nDayOfWeek is 7, Saturday, with Sunday as 1.
  if (w < 0) w += 7;
  p.nDayOfWeek = static_cast<int>(w) + 1;
  return p;
}

// Accepts &H and &O literals and decimal text with blanks around it. The whole text must be used
// up, and out is written only on success.
bool VbsParseNumber(std::string_view text, double& out) {
  std::string_view s = Trim(text);
  if (s.empty()) return false;
  if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
    uint64_t v = 0;
    for (size_t i = 2; i < s.size(); ++i) {
      char c = s[i];
      int dgt;
      if (c >= '0' && c <= '9') dgt = c - '0';
      else if (base == 16 && c >= 'a' && c <= 'f') dgt = c - 'a' + 10;
      else if (base == 16 && c >= 'A' && c <= 'F') dgt = c - 'A' + 10;
      else return false;
      if (dgt >= base) return false;
      v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(dgt);
      // Tested after each digit, so v can't overflow however long the text is.
      if (v > 0xFFFFFFFFull) return false;
    }
    // Values that fit 16 bits are read as signed 16-bit numbers, larger ones as signed 32-bit:
    // &HFFFF is -1, &H10000 is 65536 and &HFFFFFFFF is -1 again.
    out = v <= 0x7FFF || (v > 0xFFFF && v <= 0x7FFFFFFF) ? static_cast<double>(v)
          : v <= 0xFFFF ? static_cast<double>(static_cast<int16_t>(v))
                        : static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
    return true;
  }
  // strtod knows neither grouping commas nor a D exponent, so a cleaned copy is built: 1,234.5D2
  // becomes 1234.5e2.
  std::string buf;
  buf.reserve(s.size());
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') buf += s[i++];
  bool digits = false;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ',')) {
    if (s[i] != ',') {
      buf += s[i];
      digits = true;
    }
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    buf += s[i++];
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      buf += s[i++];
      digits = true;
    }
  }
  // Refuses a lone sign, point or comma, while .5 and 5. pass.
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    buf += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) buf += s[i++];
    bool ed = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      buf += s[i++];
      ed = true;
    }
    if (!ed) return false;
  }
  if (i != s.size()) return false;
  char* end = nullptr;
  double v = std::strtod(buf.c_str(), &end);
  // Text too large for a double, such as 1e999, comes back as infinity and is refused.
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

bool VbsParseDate(std::string_view text, double& out) {
  std::string_view s = Trim(text);
  if (s.empty()) return false;
  double date = 0, time = 0;
  std::string_view t = s;
  bool haveDate = ParseDatePart(t, date);
  if (haveDate) {
    t = Trim(t);
    if (!t.empty() && !ParseTimePart(t, time)) return false;
  } else {
    // Without a date the whole text must be a time, which belongs to day 0.
    t = s;
    if (!ParseTimePart(t, time)) return false;
  }
  if (!Trim(t).empty()) return false;
  // Before day 0 the time is subtracted to match VbsSplitDate: 1899/12/29 6:00 is -1 - 0.25 =
  // -1.25.
  out = date >= 0 ? date + time : date - time;
  return true;
}

double VbsToDouble(const CVbsVariant& v) {
  switch (v.Type()) {
    case EVbsType::Empty: return 0;
    case EVbsType::Integer: return v.GetInteger();
    case EVbsType::Long: return v.GetLong();
    case EVbsType::Byte: return v.GetByte();
    case EVbsType::Boolean: return v.GetBool() ? -1 : 0;
    case EVbsType::Single: return v.GetSingle();
    case EVbsType::Double:
    case EVbsType::Date: return v.GetDouble();
    case EVbsType::Currency: return static_cast<double>(v.GetCurrency()) / 10000.0;
    case EVbsType::String: {
      double d;
      // The number is tried first because a point can also separate date parts: 2024.5 must stay a
      // number here, though VbsParseDate would read it as May 2024.
      if (VbsParseNumber(v.GetString(), d)) return d;
      if (VbsParseDate(v.GetString(), d)) return d;
      VbsThrow(VBSERR_TYPE_MISMATCH);
    }
    default: ThrowForValue(v);
  }
}

int32_t VbsToLong(const CVbsVariant& v) {
  if (v.IsIntegral()) return v.IntegralValue();
  if (v.IsEmpty()) return 0;
  double d = VbsRoundEven(VbsToDouble(v));
  // Written as a negated range test so that NaN fails too. Rounding comes first, so 2147483647.4
  // still fits.
  if (!(d >= -2147483648.0 && d <= 2147483647.0)) VbsThrow(VBSERR_OVERFLOW);
  return static_cast<int32_t>(d);
}

int16_t VbsToInteger(const CVbsVariant& v) {
  double d = v.IsIntegral() ? v.IntegralValue() : VbsRoundEven(VbsToDouble(v));
  if (!(d >= -32768.0 && d <= 32767.0)) VbsThrow(VBSERR_OVERFLOW);
  return static_cast<int16_t>(d);
}

uint8_t VbsToByte(const CVbsVariant& v) {
  // True is -1 in VbsToDouble, which would overflow a byte, so it is mapped to 255 here.
  if (v.Type() == EVbsType::Boolean) return v.GetBool() ? 255 : 0;
  double d = v.IsIntegral() ? v.IntegralValue() : VbsRoundEven(VbsToDouble(v));
  if (!(d >= 0 && d <= 255.0)) VbsThrow(VBSERR_OVERFLOW);
  return static_cast<uint8_t>(d);
}

int64_t VbsToCurrency(const CVbsVariant& v) {
  if (v.Type() == EVbsType::Currency) return v.GetCurrency();
  double d = VbsRoundEven(VbsToDouble(v) * 10000.0);
  // The upper bound is exclusive because this constant is 2^63, one more than an int64_t can hold.
  if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)) VbsThrow(VBSERR_OVERFLOW);
  return static_cast<int64_t>(d);
}

bool VbsToBool(const CVbsVariant& v) {
  switch (v.Type()) {
    case EVbsType::Empty: return false;
    case EVbsType::Boolean: return v.GetBool();
    case EVbsType::String: {
      const std::string& s = v.GetString();
      std::string_view t = Trim(s);
      if (VbsNameEquals(t, "true") || VbsNameEquals(t, "#true#") || t == "真") return true;
      if (VbsNameEquals(t, "false") || VbsNameEquals(t, "#false#") || t == "偽") return false;
      double d;
      // Only numeric text is tried after the words; a date or time string is a type mismatch.
      if (VbsParseNumber(t, d)) return d != 0;
      VbsThrow(VBSERR_TYPE_MISMATCH);
    }
    default:
      return VbsToDouble(v) != 0;
  }
}

double VbsToDate(const CVbsVariant& v) {
  double d;
  switch (v.Type()) {
    case EVbsType::Date: return v.GetDate();
    case EVbsType::String:
      // Opposite order to VbsToDouble: the date reading wins, so 2024.5 is 1 May 2024. Plain
      // numbers are taken as day counts.
      if (VbsParseDate(v.GetString(), d)) return d;
      if (VbsParseNumber(v.GetString(), d) && d >= -657434 && d < 2958466) return d;
      VbsThrow(VBSERR_TYPE_MISMATCH);
    default:
      d = VbsToDouble(v);
      // The upper bound lies one day past the last date so that times on 9999-12-31 still pass.
      if (!(d >= -657434 && d < 2958466)) VbsThrow(VBSERR_OVERFLOW);
      return d;
  }
}

std::string VbsFormatDouble(double v) {
  // Also catches negative zero, which would print as -0.
  if (v == 0) return "0";
  char buf[40];
  // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
  std::snprintf(buf, sizeof buf, "%.15G", v);
  return buf;
}

std::string VbsFormatSingle(float v) {
  if (v == 0) return "0";
  char buf[40];
  // A float holds about seven digits; with fifteen, 0.1 would print as 0.100000001490116.
  std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
  return buf;
}

std::string VbsFormatCurrency(int64_t scaled) {
  bool neg = scaled < 0;
  // Negating as unsigned also works for the smallest int64_t, whose magnitude has no signed form.
  uint64_t a = neg ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string s = std::to_string(a / 10000);
  uint64_t frac = a % 10000;
  if (frac) {
    char buf[8];
    // Padding to four digits keeps leading zeros: 10500 has the fraction 500, written 0500 and
    // trimmed to 05, giving 1.05.
    std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(frac));
    std::string f = buf;
    while (!f.empty() && f.back() == '0') f.pop_back();
    s += "." + f;
  }
  return neg ? "-" + s : s;
}

std::string VbsFormatDate(double date) {
  SVbsDateParts p = VbsSplitDate(date);
  char buf[64];
  bool hasTime = p.nHour || p.nMinute || p.nSecond;
  // Day 0 stands for a time without a date, so 0.25 prints as 6:00:00.
  if (std::trunc(date) == 0 && hasTime) {
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", p.nHour, p.nMinute, p.nSecond);
  } else if (std::trunc(date) == 0 && !hasTime) {
    return "0:00:00";
  } else if (!hasTime) {
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", p.nYear, p.nMonth, p.nDay);
  } else {
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %d:%02d:%02d", p.nYear, p.nMonth, p.nDay, p.nHour,
                  p.nMinute, p.nSecond);
  }
  return buf;
}

std::string VbsToString(const CVbsVariant& v) {
  switch (v.Type()) {
    case EVbsType::Empty: return {};
    case EVbsType::String: return v.GetString();
    case EVbsType::Boolean: return v.GetBool() ? "True" : "False";
    case EVbsType::Integer: return std::to_string(v.GetInteger());
    case EVbsType::Long: return std::to_string(v.GetLong());
    case EVbsType::Byte: return std::to_string(v.GetByte());
    case EVbsType::Single: return VbsFormatSingle(v.GetSingle());
    case EVbsType::Double: return VbsFormatDouble(v.GetDouble());
    case EVbsType::Currency: return VbsFormatCurrency(v.GetCurrency());
    case EVbsType::Date: return VbsFormatDate(v.GetDate());
    case EVbsType::Error: return "エラー " + std::to_string(v.GetLong());
    default: ThrowForValue(v);
  }
}

// Null becomes empty text instead of an error; objects and Nothing still throw.
std::string VbsToText(const CVbsVariant& v) { return v.IsNull() ? std::string() : VbsToString(v); }

size_t VbsCharCount(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) {
    // Continuation bytes are skipped, so each sequence counts once, at its lead byte.
    if ((c & 0xC0) != 0x80) ++n;
    if ((c & 0xF8) == 0xF0) ++n;  // outside the BMP: two UTF-16 units
  }
  return n;
}

// Gives the byte offset after ci UTF-16 units, or the string's size when ci lies past the end.
size_t VbsCharOffset(std::string_view s, size_t ci) {
  size_t i = 0;
  while (i < s.size() && ci > 0) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    size_t units = len == 4 ? 2 : 1;
    // The position falls inside a surrogate pair, so the offset stays before that character
    // instead of splitting its bytes.
    if (units > ci) break;
    ci -= units;
    i = std::min(s.size(), i + len);
  }
  return i;
}

// Gives one element per code point, so indexes differ from VbsCharCount after a character outside
// the BMP.
std::u32string VbsDecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    size_t len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else { out += 0xFFFD; ++i; continue; }
    // A sequence cut off by the end of the text yields a single replacement character and ends
    // decoding.
    if (i + len > s.size()) { out += 0xFFFD; break; }
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += cp;
    i += len;
  }
  return out;
}

void VbsAppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // For example, U+3042 gives the bytes E3 81 82.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string VbsEncodeUtf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) VbsAppendUtf8(out, c);
  return out;
}

// Reads the arguments of a search with an optional leading start position; a must hold at least
// two values. first is the index of the first of the two strings, and false means that one of them
// is Null.
bool VbsInStrStart(const CVbsVariant* a, int n, int32_t& start, int& first) {
  start = 1;
  first = 0;
  if (n >= 3) {
    if (a[0].IsNull()) VbsThrow(VBSERR_INVALID_NULL);
    start = VbsToLong(a[0]);
    first = 1;
  }
  // Checked before the strings, so a start below 1 is an error even when one of them is Null.
  if (start < 1) VbsThrow(VBSERR_INVALID_CALL);
  return !a[first].IsNull() && !a[first + 1].IsNull();
}

}  // namespace zb::vbs
