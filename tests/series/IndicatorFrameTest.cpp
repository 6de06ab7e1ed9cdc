// The shared range checks with their message table, the index message and BuildSeries.
#include <gtest/gtest.h>

#include <regex>

#include "series/HistQuotes2.h"
#include "series/SeriesFixtures.h"

using namespace zb::series::test;

namespace {

// "file(line) : name" followed by `rest`.
void ExpectMessage(const std::string& err, const std::string& name, const std::string& rest) {
    const std::string head = " : " + name;
    const size_t at = err.find(head);
    // A missing head ends the helper here, since the substr calls below need a real position.
    ASSERT_NE(at, std::string::npos) << err;
    // The line number may be any digits, so edits to the calculators do not break the test; the
    // file name must begin with HistQuotes2.
    EXPECT_TRUE(std::regex_match(err.substr(0, at), std::regex(R"(.+HistQuotes2\w*\.cpp\(\d+\))")))
        << err;
    EXPECT_EQ(err.substr(at + head.size()), rest);
}

}  // namespace

// Each row isolates one outcome. In {2, 12, 3, 10} the term lifts first from 2 to 3 and size 10
// cuts last from 12 to 9, and the call still succeeds with a note. In {11, 12, 0, 10} last is cut
// to 9 before first is compared with it, so only the failure text remains.
TEST(IndicatorFrame, SignedRangeCheckTable) {
    struct Case {
        int first, last, term;
        unsigned size;
        bool ok;
        const char* message;  // "" when the text stays empty
        // Expected range after the call. The check adjusts its arguments in place even when it
        // fails: {0, 5, 9, 10} leaves first at 9.
        int first2, last2;
    };
    const Case cases[] = {
        {0, 5, 0, 0, false, " size:0\n", 0, 5},
        {0, 5, -1, 10, false, " term(-1) < 0\n", 0, 5},
        {-1, 5, 0, 10, false, " iMin(-1) < 0\n", -1, 5},
        {6, 5, 0, 10, false, " iMin(6) > iMax(5)\n", 6, 5},
        {0, 5, 9, 10, false, " term(9) > iMax(5)\n", 9, 5},
        {2, 12, 3, 10, true, " iMax(12) < size-1(9)\n", 3, 9},
        {11, 12, 0, 10, false, " iMin(11) > iMax(9)\n", 11, 9},
        {4, 8, 3, 10, true, "", 4, 8},
    };
    for (const Case& c : cases) {
        // A fresh series for each row keeps a message from an earlier row from satisfying this
        // one.
        CHistQuotes2 series;
        int first = c.first, last = c.last;
        EXPECT_EQ(series.CheckRange(first, last, c.term, c.size, "CHistQuotes2::CalBB"), c.ok)
            << c.message;
        if (*c.message)
            ExpectMessage(series.m_strErr, "CHistQuotes2::CalBB", c.message);
        else
            EXPECT_EQ(series.m_strErr, "");
        EXPECT_EQ(first, c.first2) << c.message;
        EXPECT_EQ(last, c.last2) << c.message;
    }
}

// The unsigned form has no negative cases. A last of -1 arrives as 4294967295, is printed as -1
// and is cut to size-1 like any other index that is too large.
TEST(IndicatorFrame, UnsignedRangeCheckTable) {
    struct Case {
        unsigned first, last, term, size;
        bool ok;
        const char* message;
        unsigned first2, last2;
    };
    const Case cases[] = {
        {0, 5, 0, 0, false, " size:0\n", 0, 5},
        {6, 5, 0, 10, false, " sMin(6) > sMax(5)\n", 6, 5},
        {0, 5, 9, 10, false, " term(9) > sMax(5)\n", 9, 5},
        {2, 12, 3, 10, true, " sMax(12) < size-1(9)\n", 3, 9},
        {11, 12, 0, 10, false, " sMin(11) > sMax(9)\n", 11, 9},
        {0, 4294967295u, 0, 10, true, " sMax(-1) < size-1(9)\n", 0, 9},
        {4, 8, 3, 10, true, "", 4, 8},
    };
    for (const Case& c : cases) {
        CHistQuotes2 series;
        unsigned first = c.first, last = c.last;
        EXPECT_EQ(series.CheckRangeS(first, last, c.term, c.size, "CHistQuotes2::CalRSI"), c.ok)
            << c.message;
        if (*c.message)
            ExpectMessage(series.m_strErr, "CHistQuotes2::CalRSI", c.message);
        else
            EXPECT_EQ(series.m_strErr, "");
        EXPECT_EQ(first, c.first2) << c.message;
        EXPECT_EQ(last, c.last2) << c.message;
    }
}

TEST(IndicatorFrame, CalculatorsReportThroughTheChecks) {
    CHistQuotes2 empty;
    std::deque<double> out;
    EXPECT_FALSE(empty.CalMA(out, 0, 5, 3));
    ExpectMessage(empty.m_strErr, "CHistQuotes2::CalMA", " size:0\n");
    // The series is still empty, yet the term is what gets reported: a zero term is checked before
    // the size.
    EXPECT_FALSE(empty.CalMA(out, 0, 5, 0));
    ExpectMessage(empty.m_strErr, "CHistQuotes2::CalMA", " term == 0\n");

    CHistQuotes2 series;
    FillRandom(series, 10, 7);
    // Ten bars hold only nine day-to-day changes, so a term of 10 cannot be met.
    EXPECT_FALSE(series.CalRSI(out, 0, 9, 10));
    ExpectMessage(series.m_strErr, "CHistQuotes2::CalRSI", " term(10) > sMax(9)\n");
    // The volume average hands term - 1 to the signed check, which is why a term of 0 is reported
    // as -1.
    EXPECT_FALSE(series.CalMAVol0(out, 0, 9, 0));
    ExpectMessage(series.m_strErr, "CHistQuotes2::CalMAVol0", " term(-1) < 0\n");
    EXPECT_FALSE(series.CalStochas(0, 9, 3, 0, 3));
    ExpectMessage(series.m_strErr, "CHistQuotes2::CalStochas", " sum_term == 0\n");
    EXPECT_FALSE(series.CalStochas(0, 9, 3, 3, 0));
    ExpectMessage(series.m_strErr, "CHistQuotes2::CalStochas", " slow_term == 0\n");

    // A last index past the end is clamped with a note and the calculation goes on.
    out.assign(20, -1.0);
    // The 20 slots filled with -1 show what was written: slot 1 lacks a full window of 3 and gets
    // the mark, slot 2 is the first value, and slots from 10 on keep their -1.
    EXPECT_TRUE(series.CalMA(out, 0, 15, 3));
    ExpectMessage(series.m_strErr, "CHistQuotes2::CalMA", " sMax(15) < size-1(9)\n");
    EXPECT_EQ(out.size(), 20u);   // never shrunk
    EXPECT_EQ(out[1], NO_VALUE_MARK);
    EXPECT_NE(out[2], NO_VALUE_MARK);
    EXPECT_EQ(out[10], -1.0);     // beyond last: untouched

    // first = last computes exactly one value.
    std::deque<double> one;
    // The output starts empty and has to grow to 10 slots, with the nine before first holding the
    // mark rather than a default 0.
    EXPECT_TRUE(series.CalMA(one, 9, 9, 3));
    ASSERT_EQ(one.size(), 10u);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(one[i], NO_VALUE_MARK);
    EXPECT_NE(one[9], NO_VALUE_MARK);

    // File and line come from the caller here, so the whole text is compared; "hq.cpp" would not
    // fit the file pattern in ExpectMessage.
    series.ErrIndexMsg(2, 3, "hq.cpp", 77, "CHistQuotes2::CalStochas");
    EXPECT_EQ(series.m_strErr, "hq.cpp(77) : CHistQuotes2::CalStochas i(2) - j(3) < 0\n");
}

// Types 1 to 5 select close, open, high, low and volume. An empty series is refused before the
// output is touched, so its one element survives.
TEST(IndicatorFrame, BuildSeriesCopiesOneField) {
    CHistQuotes2 series;
    std::deque<double> out{1.0};
    EXPECT_FALSE(series.BuildSeries(out, 1));
    EXPECT_EQ(out.size(), 1u);
    series.m_dqQuote.push_back(Bar(2020, 1, 6, 10, 12, 9, 11, 5000000000LL));
    series.m_dqQuote.push_back(Bar(2020, 1, 7, 20, 22, 19, 21, 7));
    const double expected[5][2] = {{11, 21}, {10, 20}, {12, 22}, {9, 19}, {5e9, 7}};
    for (int type = 1; type <= 5; ++type) {
        ASSERT_TRUE(series.BuildSeries(out, type));
        EXPECT_EQ(out, (std::deque<double>{expected[type - 1][0], expected[type - 1][1]}));
    }
    // An unknown type is refused only after the output has been resized: the five elements become
    // two, one for each bar.
    out.assign(5, 0.0);
    EXPECT_FALSE(series.BuildSeries(out, 6));
    EXPECT_EQ(out.size(), 2u);
}
