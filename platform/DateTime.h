// An automation date: days since 1899-12-30 as a double, the time of day as the fraction.
// Negative values count days backwards while their fraction still runs forward through the
// day (-1.25 is 1899-12-29 06:00), as stored dates have always been read.
#pragma once

#include <cmath>
#include <ctime>
#include <string>
#include <string_view>

class CDateTime {
public:
    CDateTime() = default;
    // Valid from 100/1/1 to 9999/12/31 23:59:59; NaN and the infinities fall outside. Inline:
    // the bar readers make one for every row they read.
    explicit CDateTime(double date) : m_dt(date), m_bValid(date >= kMinDate && date <= kMaxDate) {}
    // Invalid when a part is out of range (year 100 to 9999, month 1 to 12, a real day of the
    // month, hour 0 to 23, minute and second 0 to 59).
    CDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    static CDateTime Now();
    // The local date and time of a system time (file times, ...).
    static CDateTime FromTimeT(std::time_t t);
    static CDateTime Today();
    // "yyyy/m/d", "yyyy/m/d h:mm" or "yyyy/m/d h:mm:ss"; surrounding blanks are ignored.
    // Anything else gives an invalid date.
    static CDateTime Parse(std::string_view text);
    static CDateTime Invalid();

    bool IsValid() const { return m_bValid; }
    double GetDate() const { return m_dt; }

    // Parts of a valid date (rounded to the nearest second); -1 when invalid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday ... 7 = Saturday
    int GetDayOfYear() const; // 1 = 1 January

    // strftime conversions (%Y %m %d %H %M %S %y %j %a ...) in the "C" locale; empty when invalid.
    std::string Format(std::string_view fmt) const;

    CDateTime DatePart() const;  // the same day at 00:00
    CDateTime WeekEnd() const;   // the Saturday on or after this day, 00:00
    CDateTime MonthEnd() const;  // the last day of this month, 00:00

    CDateTime operator+(double days) const;
    CDateTime operator-(double days) const;
    CDateTime& operator+=(double days) { return *this = *this + days; }
    CDateTime& operator-=(double days) { return *this = *this - days; }
    double operator-(const CDateTime& other) const { return Linear() - other.Linear(); } // in days

    bool operator==(const CDateTime& o) const { return m_bValid == o.m_bValid && m_dt == o.m_dt; }
    bool operator!=(const CDateTime& o) const { return !(*this == o); }
    bool operator<(const CDateTime& o) const { return Linear() < o.Linear(); }
    bool operator>(const CDateTime& o) const { return o < *this; }
    bool operator<=(const CDateTime& o) const { return !(o < *this); }
    bool operator>=(const CDateTime& o) const { return !(*this < o); }

private:
    static constexpr double kMinDate = -657434.0;
    static constexpr double kMaxDate = 2958465.99999;

    struct Parts {
        int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
    };
    bool Split(Parts& p) const;
    // Days on a line without the automation date's jump before 1899-12-30: the integer part
    // counts days (signed), the fraction is always the forward time of day. Inline, as screens
    // compare and subtract the dates of millions of bars.
    double Linear() const
    {
        const double day = std::trunc(m_dt);
        return day + std::fabs(m_dt - day);
    }
    static CDateTime FromLinear(double linear);

    double m_dt = 0.0;
    bool m_bValid = true;
};
