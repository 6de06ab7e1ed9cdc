/*
 * Checks a date value that is a double: days counted from 1899-12-30, with the time of day as the
 * fraction. The tests build values from parts, a raw number, text or a time_t and read them back
 * through the getters, Format, GetDate or comparison, so building and splitting check one another.
 * Impossible input gives a value that is not valid instead of an exception. The tests share no
 * state and can run in any order.
 */
#include "platform/DateTime.h"

#include <gtest/gtest.h>

TEST(DateTime, ConstructsAndSplitsDates)
{
    EXPECT_DOUBLE_EQ(CDateTime(1899, 12, 30).GetDate(), 0.0);
    EXPECT_DOUBLE_EQ(CDateTime(1900, 1, 1).GetDate(), 2.0);
    // The day number is whole at midnight, so noon of the same day below adds exactly .5.
    EXPECT_DOUBLE_EQ(CDateTime(2024, 2, 29).GetDate(), 45351.0);
    EXPECT_DOUBLE_EQ(CDateTime(2024, 2, 29, 12).GetDate(), 45351.5);

    const CDateTime dt(2024, 2, 29, 13, 45, 30);
    EXPECT_EQ(dt.GetYear(), 2024);
    EXPECT_EQ(dt.GetMonth(), 2);
    EXPECT_EQ(dt.GetDay(), 29);
    EXPECT_EQ(dt.GetHour(), 13);
    EXPECT_EQ(dt.GetMinute(), 45);
    EXPECT_EQ(dt.GetSecond(), 30);
    // Days of the week run from Sunday as 1 to Saturday as 7.
    EXPECT_EQ(dt.GetDayOfWeek(), 5); // Thursday
    // 31 days of January and 29 of February make 60.
    EXPECT_EQ(dt.GetDayOfYear(), 60);
    EXPECT_EQ(CDateTime().GetDayOfWeek(), 7); // 1899-12-30 was a Saturday
}

TEST(DateTime, OutOfRangePartsAreInvalid)
{
    EXPECT_FALSE(CDateTime(2023, 2, 29).IsValid());
    EXPECT_FALSE(CDateTime(2024, 13, 1).IsValid());
    EXPECT_FALSE(CDateTime(2024, 1, 1, 24).IsValid());
    // A two-digit year is refused, not taken for one in the 1900s.
    EXPECT_FALSE(CDateTime(99, 1, 1).IsValid());
    EXPECT_TRUE(CDateTime(2000, 2, 29).IsValid());
    // On an invalid value a getter answers -1 and Format an empty text.
    EXPECT_EQ(CDateTime(2023, 2, 29).GetYear(), -1);
    EXPECT_EQ(CDateTime(2023, 2, 29).Format("%Y"), "");
}

TEST(DateTime, NegativeDatesRunTheirTimeForward)
{
    // The whole part is the day and the fraction still counts forward from its midnight: -1.25 is
    // day -1, 12/29, plus a quarter of a day, 06:00.
    const CDateTime dt(-1.25);
    EXPECT_EQ(dt.Format("%Y/%m/%d %H:%M"), "1899/12/29 06:00");
    EXPECT_DOUBLE_EQ(CDateTime(1899, 12, 29, 6).GetDate(), -1.25);
    // One day after 12/29 06:00 is 12/30 06:00, which is 0.25; adding to the raw double would give
    // -0.25. The difference below is 1.0 for the same reason, not 1.5.
    EXPECT_DOUBLE_EQ((CDateTime(-1.25) + 1.0).GetDate(), 0.25);
    EXPECT_DOUBLE_EQ(CDateTime(0.25) - CDateTime(-1.25), 1.0);
}

TEST(DateTime, ParsesTheFixedFormOnly)
{
    struct Case {
        const char* text;
        // A negative number can stand for invalid because no case expects a date before
        // 1899-12-30.
        double expected; // -1: invalid
    } cases[] = {
        {"2024/2/29", 45351.0},          {"2024/02/29 12:00", 45351.5}, {" 2024/2/29 6:00:00 ", 45351.25},
        {"2024/2/30", -1},               {"2024-02-29", -1},             {"2024/2/29 25:00", -1},
        {"2024/2/29 12", -1},            {"", -1},                        {"2024/2/29x", -1},
        {"12345/1/1", -1},
    };
    // Single digits and blanks around the text pass; an hour without minutes, a trailing letter,
    // dashes or a five-digit year do not.
    for (const Case& c : cases) {
        const CDateTime dt = CDateTime::Parse(c.text);
        if (c.expected < 0)
            EXPECT_FALSE(dt.IsValid()) << c.text;
        else
            EXPECT_DOUBLE_EQ(dt.GetDate(), c.expected) << c.text;
    }
}

TEST(DateTime, FormatsWithStrftimeConversions)
{
    const CDateTime dt(2005, 3, 7, 9, 5, 1);
    EXPECT_EQ(dt.Format("%Y/%m/%d"), "2005/03/07");
    EXPECT_EQ(dt.Format("%H:%M:%S"), "09:05:01");
    // Day 66 of the year, 31 + 28 + 7, is padded to three digits after the two-digit year.
    EXPECT_EQ(dt.Format("%y%j"), "05066");
    EXPECT_EQ(dt.Format("%a"), "Mon");
    EXPECT_EQ(dt.Format(""), "");
}

TEST(DateTime, WeekAndMonthEnds)
{
    // The week ends on Saturday, and the result is that day's midnight: the 15:00 is dropped.
    EXPECT_EQ(CDateTime(2024, 2, 29, 15).WeekEnd(), CDateTime(2024, 3, 2));  // Thursday
    EXPECT_EQ(CDateTime(2024, 3, 2).WeekEnd(), CDateTime(2024, 3, 2));       // Saturday itself
    EXPECT_EQ(CDateTime(2024, 3, 3).WeekEnd(), CDateTime(2024, 3, 9));       // Sunday
    EXPECT_EQ(CDateTime(2024, 2, 10).MonthEnd(), CDateTime(2024, 2, 29));
    EXPECT_EQ(CDateTime(2023, 2, 10).MonthEnd(), CDateTime(2023, 2, 28));
    EXPECT_EQ(CDateTime(2023, 12, 31, 8).MonthEnd(), CDateTime(2023, 12, 31));
}

TEST(DateTime, ArithmeticAndComparison)
{
    const CDateTime a(2024, 1, 31);
    EXPECT_EQ(a + 1.0, CDateTime(2024, 2, 1));
    EXPECT_EQ(a - 31.0, CDateTime(2023, 12, 31));
    // One day to February 1 and 29 more through the leap February.
    EXPECT_DOUBLE_EQ(CDateTime(2024, 3, 1) - a, 30.0);
    EXPECT_LT(a, a + 0.5);
    EXPECT_GE(a, a);
    // Rounding to the nearest second never shows 60 seconds.
    const CDateTime almost(CDateTime(2024, 1, 1).GetDate() + 86399.6 / 86400.0);
    // 86399.6 seconds round to 86400, a whole day, so the carry has to reach the date as well.
    EXPECT_EQ(almost.Format("%Y/%m/%d %H:%M:%S"), "2024/01/02 00:00:00");
}

TEST(DateTime, NowAndToday)
{
    const CDateTime now = CDateTime::Now();
    const CDateTime today = CDateTime::Today();
    EXPECT_TRUE(now.IsValid());
    EXPECT_LE(today, now);
    EXPECT_LT(now - today, 1.0);
    EXPECT_EQ(today.GetHour(), 0);
}

TEST(DateTime, FromTimeTIsLocalTime)
{
    const std::time_t t = 1700000000;
    std::tm tm{};
    // The expected parts come from the C library's local time, so the test holds in whatever time
    // zone it runs. tm_year counts from 1900 and tm_mon from 0, hence the additions.
    localtime_r(&t, &tm);
    const CDateTime dt = CDateTime::FromTimeT(t);
    EXPECT_EQ(dt, CDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec));
}
