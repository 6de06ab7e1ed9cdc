/*
 * Converts between calendar parts and the day number with its fraction that a date stores.
 * Building from parts checks them and goes through DaysFromCivil; reading them back goes through
 * Split, which the getters, Format, WeekEnd and MonthEnd use. Arithmetic moves to the linear scale
 * and returns through FromLinear, because stored values before day 0 do not run evenly. Failures
 * travel as an invalid date, not as an exception.
 */
#include "platform/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

// Days from 1899-12-30 to the given civil date (proleptic Gregorian).
long DaysFromCivil(int y, int m, int d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe within 0 to 399.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // The day within the March-based year: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5
    // = 306.
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25569; // 719468: 0000-03-01 to 1970-01-01
}

// The inverse of DaysFromCivil, with the same 400-year eras of 146097 days.
void CivilFromDays(long days, int& y, int& m, int& d)
{
    long z = days - 25569 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On an era's last day, 146096, this gives
    // 145999 / 365 = 399; a plain division would give 400.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month indexes the table, so it must already be known to lie within 1 to 12.
int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Reads an unsigned number of 1 to maxDigits digits.
bool ReadNumber(std::string_view& s, int maxDigits, int& value)
{
    int n = 0;
    value = 0;
    while (n < static_cast<int>(s.size()) && s[n] >= '0' && s[n] <= '9') {
        // One digit too many fails the whole number instead of leaving the rest for the next read,
        // and keeps the value far from overflow.
        if (++n > maxDigits)
            return false;
        value = value * 10 + (s[n - 1] - '0');
    }
    s.remove_prefix(n);
    return n > 0;
}

bool ReadChar(std::string_view& s, char c)
{
    if (s.empty() || s.front() != c)
        return false;
    s.remove_prefix(1);
    return true;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

} // namespace

CDateTime::CDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // The order matters: year and month are checked before DaysInMonth uses the month as an index.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)
        || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        *this = Invalid();
        return;
    }
    const double days = static_cast<double>(DaysFromCivil(year, month, day));
    const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before day 0 the time is taken away, as the fraction's size alone holds it: 1899-12-29 18:00
    // is -1 - 0.75 = -1.75.
    m_dt = days >= 0 ? days + time : days - time;
}

CDateTime CDateTime::Invalid()
{
    CDateTime dt;
    dt.m_bValid = false;
    return dt;
}

CDateTime CDateTime::Now() { return FromTimeT(std::time(nullptr)); }

CDateTime CDateTime::FromTimeT(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return CDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

CDateTime CDateTime::Today() { return Now().DatePart(); }

CDateTime CDateTime::Parse(std::string_view text)
{
    std::string_view s = Trim(text);
    int y, mo, d, h = 0, mi = 0, sec = 0;
    if (!ReadNumber(s, 4, y) || !ReadChar(s, '/') || !ReadNumber(s, 2, mo) || !ReadChar(s, '/')
        || !ReadNumber(s, 2, d))
        return Invalid();
    // The time is optional, but once begun it needs hour and minute: "2024/3/5 9" is invalid.
    // Ranges are left to the constructor.
    if (!s.empty()) {
        if (!ReadChar(s, ' '))
            return Invalid();
        while (ReadChar(s, ' ')) {
        }
        if (!ReadNumber(s, 2, h) || !ReadChar(s, ':') || !ReadNumber(s, 2, mi))
            return Invalid();
        if (ReadChar(s, ':') && !ReadNumber(s, 2, sec))
            return Invalid();
        if (!s.empty())
            return Invalid();
    }
    return CDateTime(y, mo, d, h, mi, sec);
}

// Undoes Linear: -0.25 has floor -1 and fraction 0.75, and is stored as -1.75.
CDateTime CDateTime::FromLinear(double linear)
{
    const double day = std::floor(linear);
    const double frac = linear - day;
    return CDateTime(day >= 0 ? linear : day - frac);
}

bool CDateTime::Split(Parts& p) const
{
    // An invalid date may hold NaN or a huge number, which must not reach the casts to integers
    // below.
    if (!m_bValid)
        return false;
    const double lin = Linear();
    long day = static_cast<long>(std::floor(lin));
    long secs = std::lround((lin - std::floor(lin)) * 86400.0);
    // Rounding can fill the day: 23:59:59.6 gives 86400 seconds and becomes 00:00:00 of the next
    // day. The largest valid date rounds to 86399, so the carry never passes the year 9999.
    if (secs >= 86400) {
        ++day;
        secs -= 86400;
    }
    CivilFromDays(day, p.year, p.month, p.day);
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs / 60 % 60);
    p.second = static_cast<int>(secs % 60);
    // 1899-12-30 was a Saturday (7).
    p.dayOfWeek = static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
    p.dayOfYear = static_cast<int>(day - DaysFromCivil(p.year, 1, 1)) + 1;
    return true;
}

// Each getter splits the date afresh; code that needs several parts does better with one Split, as
// Format does.
int CDateTime::GetYear() const { Parts p; return Split(p) ? p.year : -1; }
int CDateTime::GetMonth() const { Parts p; return Split(p) ? p.month : -1; }
int CDateTime::GetDay() const { Parts p; return Split(p) ? p.day : -1; }
int CDateTime::GetHour() const { Parts p; return Split(p) ? p.hour : -1; }
int CDateTime::GetMinute() const { Parts p; return Split(p) ? p.minute : -1; }
int CDateTime::GetSecond() const { Parts p; return Split(p) ? p.second : -1; }
int CDateTime::GetDayOfWeek() const { Parts p; return Split(p) ? p.dayOfWeek : -1; }
int CDateTime::GetDayOfYear() const { Parts p; return Split(p) ? p.dayOfYear : -1; }

std::string CDateTime::Format(std::string_view fmt) const
{
    Parts p;
    if (!Split(p) || fmt.empty())
        return {};
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    tm.tm_wday = p.dayOfWeek - 1;
    tm.tm_yday = p.dayOfYear - 1;
    tm.tm_isdst = -1;
    // A leading blank keeps a legitimately empty expansion apart from a too small buffer.
    const std::string f = " " + std::string(fmt);
    std::string buf(64 + fmt.size() * 8, '\0');
    for (;;) {
        size_t n = std::strftime(buf.data(), buf.size(), f.c_str(), &tm);
        if (n > 0)
            return std::string(buf.data() + 1, n - 1);
        // strftime returns 0 when the text does not fit; the leading blank rules out an empty
        // result, so growing the buffer ends the loop.
        buf.resize(buf.size() * 2);
    }
}

CDateTime CDateTime::DatePart() const
{
    if (!m_bValid)
        return *this;
    // Truncation keeps the day on both sides of day 0: -1.75 becomes -1, where floor would give
    // -2, the day before.
    return CDateTime(std::trunc(m_dt));
}

CDateTime CDateTime::WeekEnd() const
{
    Parts p;
    if (!Split(p))
        return *this;
    // Saturday adds 0 and Sunday 6. For 9999/12/31, a Friday, the sum leaves the valid range and
    // the result is invalid.
    return CDateTime(p.year, p.month, p.day) + (7 - p.dayOfWeek);
}

CDateTime CDateTime::MonthEnd() const
{
    Parts p;
    if (!Split(p))
        return *this;
    return CDateTime(p.year, p.month, DaysInMonth(p.year, p.month));
}

CDateTime CDateTime::operator+(double days) const
{
    if (!m_bValid)
        return *this;
    // Adding to the stored value would go wrong before day 0: half a day after -1.75 (18:00) is
    // 0.25, 06:00 the next day, not -1.25.
    return FromLinear(Linear() + days);
}

CDateTime CDateTime::operator-(double days) const { return *this + -days; }
