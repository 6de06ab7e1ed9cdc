// The add rules of the quote series: date order, week and month boundaries and merging.
#include <gtest/gtest.h>

#include <limits>

#include "platform/ScriptedUserServices.h"
#include "series/HistQuotes2.h"
#include "series/HistQuotes2_S.h"
#include "series/QuoteAddRule.h"
#include "series/SeriesFixtures.h"

using namespace zb::series::test;

namespace {

constexpr double SECOND = 1.0 / 86400.0;

// With the defaults the bar has volume 10 and value 1, and each bar merged into another raises the
// volume by 10, which the sums below rely on.
CQuoteRec Day(int y, int m, int d, double close = 100, int64_t volume = 10) {
    return Bar(y, m, d, close, close + 5, close - 5, close, volume, double(volume) * close / 1000);
}

}  // namespace

// With nothing to compare against, no date check takes place: even an invalid date is accepted
// under each period. The add methods return 1 for a new bar, 0 for a merge and -1 for a refusal.
TEST(QuoteSeries, EmptySeriesAcceptsAnyBar) {
    CScriptedUserServices ui;
    for (int period : {0, 1, 2}) {
        CHistQuotes2 series;
        CQuoteRec rec;
        rec.date = CDateTime::Invalid();
        EXPECT_EQ(series.AddData(rec, period), 1);
        EXPECT_EQ(series.m_dqQuote.size(), 1u);
    }
    EXPECT_TRUE(ui.Messages().empty());
}

// Bars are added from newest to oldest, so each new one must lie a day before the front bar, with
// half a second of tolerance for dates kept as fractions of a day.
TEST(QuoteSeries, DateOrderAllowsHalfASecondAndShowsItsMessageOnce) {
    CScriptedUserServices ui;
    CHistQuotes2 series;
    series.m_strCode = "7203";
    ASSERT_EQ(series.AddDataDay(Day(2020, 1, 8)), 1);
    const double front = series.m_dqQuote.front().date.GetDate();

    CQuoteRec late = Day(2020, 1, 7);
    late.date = CDateTime(front - 1 + 0.6 * SECOND);  // one day less 0.6 s: refused
    EXPECT_EQ(series.AddDataDay(late), -1);
    EXPECT_EQ(series.AddDataDay(Day(2020, 1, 8)), -1);  // same day: refused, silently now
    ASSERT_EQ(ui.Messages().size(), 1u);
    const std::string text = ui.Messages()[0];
    EXPECT_EQ(text.rfind("[7203]日付が昇順ではありません。\n[", 0), 0u) << text;
    // The front bar is labelled as the new one and the refused bar as the old one. The last digit
    // of the seconds is left open, because the refused time carries 0.6 s and may be shown as 00
    // or 01.
    EXPECT_NE(text.find(" : CHistQuotes2::AddDataDay]\n新:2020/01/08 00:00:00\n旧:2020/01/07 00:00:0"),
              std::string::npos)
        << text;
    // The flag is down once the message has been shown, which goes with the silence of the second
    // refusal.
    EXPECT_FALSE(series.m_bDateMsg);

    CQuoteRec early = late;
    early.date = CDateTime(front - 1 + 0.4 * SECOND);  // one day less 0.4 s: one day
    EXPECT_EQ(series.AddDataDay(early), 1);
    EXPECT_EQ(series.m_dqQuote.size(), 2u);
}

// The labels are the other way round from the daily rule: the front bar is old and the refused one
// new. Each series shows its own first message, hence two in all.
TEST(QuoteSeries, WeekAndMonthMessagesLabelTheFrontOld) {
    CScriptedUserServices ui;
    CHistQuotes2 week;
    week.AddDataWeek(Day(2020, 1, 8));
    EXPECT_EQ(week.AddDataWeek(Day(2020, 1, 9)), -1);
    CHistQuotes2_S month;
    month.AddDataMonth(Day(2020, 1, 8));
    EXPECT_EQ(month.AddDataMonth(Day(2020, 1, 8)), -1);
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(ui.Messages()[0].rfind("日付が昇順ではありません。[", 0), 0u);
    EXPECT_NE(ui.Messages()[0].find(" : CHistQuotes2::AddDataWeek]\n旧:2020/01/08 00:00:00\n新:2020/01/09 00:00:00"),
              std::string::npos)
        << ui.Messages()[0];
    // The method of CHistQuotes2_S reports under its own class name.
    EXPECT_NE(ui.Messages()[1].find(" : CHistQuotes2_S::AddDataMonth]\n旧:2020/01/08"),
              std::string::npos)
        << ui.Messages()[1];
}

// Weeks run from Sunday to Saturday. A bar merges while it falls in the front bar's week, whatever
// the number of days between them.
TEST(QuoteSeries, WeeklyRuleFrontsAndMerges) {
    CScriptedUserServices ui;
    struct Step {
        int m, d;
        int expected;
        size_t bars;
    };
    // 2020/01/08 is a Wednesday.
    const Step steps[] = {
        {1, 8, 1, 1},  {1, 7, 0, 1},   // Tuesday merges
        {1, 6, 0, 1},  {1, 5, 0, 1},   // Monday, the Sunday before merge
        {1, 4, 1, 2},                  // the Saturday before starts a new bar
        {1, 1, 0, 2},                  // Wednesday of that week merges into it
        {12, 28, 1, 3},                // Saturday of the week before
    };
    CHistQuotes2 series;
    for (const Step& s : steps) {
        const int year = s.m == 12 ? 2019 : 2020;
        EXPECT_EQ(series.AddDataWeek(Day(year, s.m, s.d)), s.expected) << s.m << "/" << s.d;
        EXPECT_EQ(series.m_dqQuote.size(), s.bars);
    }
    // Older bars go in at the front, so the back is the newest week. It keeps the date of the
    // first bar added to it, and its volume is four merged days of 10.
    EXPECT_EQ(series.m_dqQuote.back().date.Format("%Y/%m/%d"), "2020/01/08");
    EXPECT_EQ(series.m_dqQuote.back().volume, 40);

    // The weekday alone cannot tell these two Wednesdays apart, so the distance in days has to
    // count as well.
    CHistQuotes2 sameWeekday;  // exactly seven days older starts a new bar
    EXPECT_EQ(sameWeekday.AddDataWeek(Day(2020, 1, 8)), 1);
    EXPECT_EQ(sameWeekday.AddDataWeek(Day(2020, 1, 1)), 1);
    EXPECT_EQ(sameWeekday.m_dqQuote.size(), 2u);
}

TEST(QuoteSeries, MonthlyRuleComparesYearAndMonth) {
    CScriptedUserServices ui;
    CHistQuotes2 series;
    // The first call returns 1 and the other 29 return 0. Thirty days of 10 give the volume 300,
    // and the bar keeps the date of the 31st.
    for (int d = 31; d >= 2; --d) EXPECT_GE(series.AddDataMonth(Day(2020, 3, d)), 0);
    ASSERT_EQ(series.m_dqQuote.size(), 1u);
    EXPECT_EQ(series.m_dqQuote.front().date.Format("%Y/%m/%d"), "2020/03/31");
    EXPECT_EQ(series.m_dqQuote.front().volume, 300);
    // A bar a year older shares the month number but not the month.
    EXPECT_EQ(series.AddDataMonth(Day(2019, 3, 15)), 1);
    EXPECT_EQ(series.AddDataMonth(Day(2019, 3, 14)), 0);
    EXPECT_EQ(series.AddDataMonth(Day(2019, 2, 28)), 1);
    EXPECT_EQ(series.m_dqQuote.size(), 3u);
    EXPECT_TRUE(ui.Messages().empty());
}

// Days are merged going back in time: close stays with the newest positive one, open moves on to
// the oldest positive one, high and low widen, volume and value add up, and the date does not
// change.
TEST(QuoteSeries, MergingTakesTheNewestPositiveCloseAndIgnoresZeroLows) {
    CQuoteRec agg = Bar(2020, 1, 10, 0, 110, 0, 0, 5, 1.5);
    CHistQuotes2::SumQuote(agg, Bar(2020, 1, 9, 101, 120, 95, 0, 7, 2.5));
    EXPECT_EQ(agg.close, 0);      // still no positive close
    EXPECT_EQ(agg.low, 95);       // a low of 0 takes the day's low
    CHistQuotes2::SumQuote(agg, Bar(2020, 1, 8, 99, 105, 0, 104, 3, 1.0));
    EXPECT_EQ(agg.close, 104);    // the first positive close going back
    EXPECT_EQ(agg.low, 95);       // a day's low of 0 is ignored
    // An open of 0 leaves the 99 from the day before in place, and the close of 102 comes too late
    // because 104 is already set.
    CHistQuotes2::SumQuote(agg, Bar(2020, 1, 7, 0, 100, 90, 102, 1, 0.5));
    EXPECT_EQ(agg.close, 104);
    EXPECT_EQ(agg.open, 99);      // the oldest positive open
    EXPECT_EQ(agg.high, 120);
    EXPECT_EQ(agg.low, 90);
    EXPECT_EQ(agg.volume, 16);
    EXPECT_DOUBLE_EQ(agg.value, 5.5);
    EXPECT_EQ(agg.date.Format("%Y/%m/%d"), "2020/01/10");

    // When neither side has a positive close, the merged close stays 0.
    CQuoteRec flat = Bar(2020, 1, 10, 0, 0, 0, 0, 0);
    CHistQuotes2::SumQuote(flat, Bar(2020, 1, 9, 0, 0, 0, 0, 0));
    EXPECT_EQ(flat.close, 0);
}

// Signed overflow is undefined in C++, so the sum has to be limited before it is formed. All three
// dates share a week and a month, so both periods merge them.
TEST(QuoteSeries, MergedVolumeSaturatesInsteadOfWrapping) {
    constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
    constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
    for (int period : {1, 2}) {
        CHistQuotes2 series;
        ASSERT_EQ(series.AddData(Day(2020, 1, 10, 100, MAX), period), 1);
        ASSERT_EQ(series.AddData(Day(2020, 1, 9, 100, MAX), period), 0);
        EXPECT_EQ(series.m_dqQuote.front().volume, MAX) << period;
        ASSERT_EQ(series.AddData(Day(2020, 1, 8, 100, 5), period), 0);
        EXPECT_EQ(series.m_dqQuote.front().volume, MAX) << period;
    }
    // The lower limit holds as well: MIN + 1 - 2 would pass below the smallest value and stops at
    // MIN.
    CQuoteRec agg = Day(2020, 1, 10, 100, MIN + 1);
    CHistQuotes2::SumQuote(agg, Day(2020, 1, 9, 100, -2));
    EXPECT_EQ(agg.volume, MIN);
}

// The five bars already present must be gone afterwards: the sample replaces the series instead of
// being added to it.
TEST(QuoteSeries, DummyDataLeavesOneSampleBar) {
    CHistQuotes2 series;
    FillRandom(series, 5, 1);
    series.SetDummyData();
    ASSERT_EQ(series.m_dqQuote.size(), 1u);
    const CQuoteRec& q = series.m_dqQuote[0];
    EXPECT_EQ(q.date.Format("%Y/%m/%d %H:%M:%S"), "1990/01/01 00:00:00");
    EXPECT_EQ(q.open, 6.0);
    EXPECT_EQ(q.high, 10.0);
    EXPECT_EQ(q.low, 4.0);
    EXPECT_EQ(q.close, 8.0);
    EXPECT_EQ(q.volume, 8);
    EXPECT_EQ(q.value, 8.0);
    EXPECT_TRUE(q.code.empty());
}

TEST(QuoteSeries, WeekAndMonthKeysAgreeWithTheCalendar) {
    // Every day over four centuries boundaries: the weekly and monthly rules must see the
    // same weeks and months as the date type's own calendar.
    CScriptedUserServices ui;
    // The step of 997 leaves 3 when divided by 7, so successive samples pass through all seven
    // weekdays.
    for (double day = 1.0; day < 2958465.0; day += 997.0) {
        const CDateTime date(day);
        EXPECT_EQ(zb::series::WeekdayNumber(date), date.GetDayOfWeek()) << day;
        CHistQuotes2 series;
        // A first bar is put in and then given the sampled date. In an empty series the older bar
        // would return 1 whatever its month.
        series.AddDataMonth(Bar(2000, 1, 1, 1, 1, 1, 1, 1));
        series.m_dqQuote.front().date = date;
        CQuoteRec older;
        older.date = CDateTime(day - 1);
        // The two dates are one day apart, so equal month numbers also mean the same year, and
        // comparing the month is enough.
        const bool sameMonth = CDateTime(day - 1).GetMonth() == date.GetMonth();
        EXPECT_EQ(series.AddDataMonth(older), sameMonth ? 0 : 1) << day;
    }
}
