/*
 * Keeps one stock's bars in m_dqQuote and gives the calculators their common groundwork. The add
 * methods differ only in the period number they pass to AddQuoteBar, which works on the shared
 * bars. Before a calculation, CheckRange or CheckRangeS fits the wanted indexes to the data, and
 * BuildSeries copies one field of the bars into a plain series. Messages go to m_strErr, where
 * each new one replaces the last.
 */
#include "series/HistQuotes2.h"

#include "core/ErrorReporter.h"

#include <cstdarg>
#include <cstdio>
#include <limits>

#include "series/QuoteAddRule.h"
#include "platform/Text.h"

using namespace zb::series;

CHistQuotes2::CHistQuotes2() = default;

int CHistQuotes2::AddData(const CQuoteRec& rec, int period) {
    if (period == 1) return AddDataWeek(rec);
    if (period == 2) return AddDataMonth(rec);
    return AddDataDay(rec);
}

int CHistQuotes2::AddDataDay(const CQuoteRec& rec) {
    return AddQuoteBar(m_dqQuote, rec, 0, m_strCode, m_bDateMsg, "CHistQuotes2");
}

int CHistQuotes2::AddDataWeek(const CQuoteRec& rec) {
    return AddQuoteBar(m_dqQuote, rec, 1, m_strCode, m_bDateMsg, "CHistQuotes2");
}

int CHistQuotes2::AddDataMonth(const CQuoteRec& rec) {
    return AddQuoteBar(m_dqQuote, rec, 2, m_strCode, m_bDateMsg, "CHistQuotes2");
}

// Days must be merged newest first: the close stays with the first day that has one, while each
// older day with an open replaces the open. An aggregate with open 100 and close 105 that takes an
// older day with open 98 and close 101 ends with open 98 and close 105.
void CHistQuotes2::SumQuote(CQuoteRec& agg, const CQuoteRec& day) {
    // Volumes from a damaged file can be anything; the sum stops at the type's limits.
    if (__builtin_add_overflow(agg.volume, day.volume, &agg.volume))
        agg.volume = day.volume > 0 ? std::numeric_limits<int64_t>::max()
                                    : std::numeric_limits<int64_t>::min();
    agg.value += day.value;
    if (agg.close <= 0 && day.close > 0) agg.close = day.close;
    if (day.open > 0) agg.open = day.open;
    if (day.high > agg.high) agg.high = day.high;
    // A low of 0 counts as no price. It never replaces a positive low, and an aggregate still at 0
    // takes whatever the day has.
    if (agg.low > 0 && day.low > 0) {
        if (day.low < agg.low) agg.low = day.low;
    } else if (agg.low == 0) {
        agg.low = day.low;
    }
}

void CHistQuotes2::SetDummyData() {
    m_dqQuote.clear();
    CQuoteRec rec;
    rec.date = CDateTime(1990, 1, 1, 0, 0, 0);
    rec.open = 6.0;
    rec.high = 10.0;
    rec.low = 4.0;
    rec.close = 8.0;
    rec.volume = 8;
    rec.value = 8.0;
    m_dqQuote.push_back(rec);
}

// ---- calculation frame ----------------------------------------------------------------

void CHistQuotes2::SetErr(const char* file, int line, const std::string& name, const char* fmt,
                          ...) {
    // The formatted part is cut at 511 bytes. It is appended after the prefix is built, so a
    // percent sign in it is not read as a format again.
    char rest[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(rest, sizeof rest, fmt, args);
    va_end(args);
    m_strErr = zb::Sprintf("%s(%d) : %s", CErrorReporter::StripDrive(file).c_str(), line, name.c_str()) + rest;
}

// Adjusts first and last in place, and they may already be changed when it returns false. With 100
// bars and a term of 24, a request for 0 to 120 becomes 24 to 99 and succeeds.
bool CHistQuotes2::CheckRange(int& first, int& last, int term, unsigned size,
                              const std::string& name) {
    if (size == 0) {
        SetErr(__FILE__, __LINE__, name, " size:%d\n", int(size));
        return false;
    }
    if (term < 0) {
        SetErr(__FILE__, __LINE__, name, " term(%d) < 0\n", term);
        return false;
    }
    if (first < 0) {
        SetErr(__FILE__, __LINE__, name, " iMin(%d) < 0\n", first);
        return false;
    }
    if (first > last) {
        SetErr(__FILE__, __LINE__, name, " iMin(%d) > iMax(%d)\n", first, last);
        return false;
    }
    // The first term bars have too little history before them, so the range starts at index term;
    // it fails when that lies beyond last.
    if (first < term) {
        first = term;
        if (term > last) {
            SetErr(__FILE__, __LINE__, name, " term(%d) > iMax(%d)\n", term, last);
            return false;
        }
    }
    // A last index past the data is cut back and leaves a message, yet the check can still return
    // true. Judge success by the return value, not by m_strErr.
    if (unsigned(last) + 1 > size) {
        SetErr(__FILE__, __LINE__, name, " iMax(%d) < size-1(%d)\n", last, int(size - 1));
        last = int(size - 1);
        // Cutting last can empty the range: 100 to 120 over 100 bars leaves last at 99.
        if (first > last) {
            SetErr(__FILE__, __LINE__, name, " iMin(%d) > iMax(%d)\n", first, last);
            return false;
        }
    }
    return true;
}

// Follows the same steps as CheckRange for unsigned indexes, which need no tests for negative
// values.
bool CHistQuotes2::CheckRangeS(unsigned& first, unsigned& last, unsigned term, unsigned size,
                               const std::string& name) {
    if (size == 0) {
        SetErr(__FILE__, __LINE__, name, " size:%d\n", int(size));
        return false;
    }
    if (first > last) {
        SetErr(__FILE__, __LINE__, name, " sMin(%d) > sMax(%d)\n", int(first), int(last));
        return false;
    }
    if (first < term) {
        first = term;
        if (term > last) {
            SetErr(__FILE__, __LINE__, name, " term(%d) > sMax(%d)\n", int(term), int(last));
            return false;
        }
    }
    // The sum is made in 64 bits because the largest unsigned last plus one would wrap to 0 and
    // pass as inside the data.
    if (uint64_t(last) + 1 > size) {
        SetErr(__FILE__, __LINE__, name, " sMax(%d) < size-1(%d)\n", int(last), int(size - 1));
        last = size - 1;
        if (first > last) {
            SetErr(__FILE__, __LINE__, name, " sMin(%d) > sMax(%d)\n", int(first), int(last));
            return false;
        }
    }
    return true;
}

void CHistQuotes2::ErrIndexMsg(int i, int j, const std::string& file, int line,
                               const std::string& name) {
    SetErr(file.c_str(), line, name, " i(%d) - j(%d) < 0\n", i, j);
}

bool CHistQuotes2::BuildSeries(std::deque<double>& out, int type) {
    if (m_dqQuote.empty()) return false;
    out.resize(m_dqQuote.size());
    // A type outside 1 to 5 fails after out was resized, whereas an empty history leaves out
    // untouched.
    if (type < 1 || type > 5) return false;
    for (size_t i = 0; i < m_dqQuote.size(); ++i) {
        const CQuoteRec& q = m_dqQuote[i];
        switch (type) {
        case 1: out[i] = q.close; break;
        case 2: out[i] = q.open; break;
        case 3: out[i] = q.high; break;
        case 4: out[i] = q.low; break;
        default: out[i] = double(q.volume); break;
        }
    }
    return true;
}
