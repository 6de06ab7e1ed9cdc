/*
 * Turns the text of daily-bar lines into fields, figures and dates. Lenient readers take the
 * number at the start of a text and let the rest go, and the y/m/d parser built on them reports
 * which part failed. Strict readers accept a field only when all of it fits. CCsvFieldReader cuts
 * a line into views that can be handed to the strict readers. ReadPlainNumber first tries the
 * quick digit loop of ReadSimpleFigure and falls back to a full scan checked by from_chars.
 */
#include "series/QuoteFields.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace zb::series {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipBlanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    return i;
}

// Returns i itself when no digit stands there; callers compare the two positions to learn whether
// there were digits.
size_t SkipDigits(std::string_view text, size_t i) {
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i;
}

}  // namespace

double LenientDouble(std::string_view text) {
    size_t i = SkipBlanks(text);
    bool negative = false;
    // from_chars takes no leading plus, so the sign is consumed here and applied to the finished
    // result.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t start = i;
    i = SkipDigits(text, i);
    bool digits = i > start;
    if (i < text.size() && text[i] == '.') {
        const size_t frac = i + 1;
        const size_t end = SkipDigits(text, frac);
        // A point counts only with a digit on at least one side: "5." and ".5" are numbers, a lone
        // "." reads as 0.
        if (digits || end > frac) {
            digits = true;
            i = end;
        }
    }
    if (!digits) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        const size_t end = SkipDigits(text, e);
        // An exponent mark without digits stays outside the number, so "12e+" reads as 12.
        if (end > e) i = end;
    }
    double result = 0.0;
    std::from_chars(text.data() + start, text.data() + i, result);
    return negative ? -result : result;
}

int64_t LenientInt64(std::string_view text) {
    size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t end = SkipDigits(text, i);
    uint64_t magnitude = 0;
    // With no digits the range is empty: from_chars reports an error and magnitude keeps its 0.
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + end, magnitude);
    // The negative side reaches one further, to 2^63. Larger magnitudes are clamped to the limit
    // of their sign.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    if (ec == std::errc::result_out_of_range || magnitude > limit) magnitude = limit;
    if (!negative) return int64_t(magnitude);
    // 2^63 has no positive int64_t to negate, so the smallest value is returned directly.
    return magnitude == limit ? std::numeric_limits<int64_t>::min() : -int64_t(magnitude);
}

DateFieldError ParseDateField(std::string_view field, CDateTime& date) {
    const size_t slash1 = field.find('/');
    if (slash1 == std::string_view::npos) return DateFieldError::NoSlash;
    const std::string_view yearText = field.substr(0, slash1);
    int year = 0;
    if (yearText.size() == 2) {
        const int64_t y = LenientInt64(yearText);
        // Two characters can still hold a sign: "-5" reads as -5 and is refused here.
        if (y < 0) return DateFieldError::Year;
        year = int(y < 50 ? 2000 + y : 1900 + y);
    } else if (yearText.size() == 4) {
        year = int(LenientInt64(yearText));
    } else {
        return DateFieldError::Year;
    }
    const size_t slash2 = field.find('/', slash1 + 1);
    // Without a second slash the month text is empty, reads as 0 and fails the month check, so
    // slash2 + 1 below is only reached with a real position.
    const std::string_view monthText = slash2 == std::string_view::npos
                                           ? std::string_view()
                                           : field.substr(slash1 + 1, slash2 - slash1 - 1);
    const int64_t month = LenientInt64(monthText);
    if (month < 1 || month > 12) return DateFieldError::Month;
    // The lenient read ends at the first non-digit, so in "2024/3/15 10:30" the day is 15 and the
    // time is ignored.
    const int64_t day = LenientInt64(field.substr(slash2 + 1));
    if (day < 1 || day > 31) return DateFieldError::Day;
    date = CDateTime(year, int(month), int(day), 0, 0, 0);
    return date.IsValid() ? DateFieldError::None : DateFieldError::Date;
}

namespace {

// Reads the digits at p, up to end; their value is kept below 10^6 (more is out of every range
// read here). Returns how many there were.
size_t ReadDigits(const char*& p, const char* end, int& value)
{
    const char* const start = p;
    value = 0;
    // p passes every digit even after the value stops growing, so the count returned is the true
    // one. Growth ends once the value reaches 1000000, which keeps it within an int.
    for (; p < end && IsDigit(*p); ++p)
        if (value < 1000000) value = value * 10 + (*p - '0');
    return size_t(p - start);
}

// " h:mm" or " h:mm:ss", the whole of [p, end).
bool IsTimeOfDay(const char* p, const char* end)
{
    int hour = 0, minute = 0, second = 0;
    if (p == end || *p++ != ' ') return false;
    const size_t hourDigits = ReadDigits(p, end, hour);
    if (hourDigits < 1 || hourDigits > 2 || hour > 23) return false;
    if (p == end || *p++ != ':' || ReadDigits(p, end, minute) != 2 || minute > 59) return false;
    if (p == end) return true;
    return *p++ == ':' && ReadDigits(p, end, second) == 2 && second <= 59 && p == end;
}

}  // namespace

bool ReadDayField(std::string_view field, int& year, int& month, int& day)
{
    const char* p = field.data();
    const char* const end = p + field.size();
    const size_t yearDigits = ReadDigits(p, end, year);
    if (yearDigits == 2)
        year += year < 50 ? 2000 : 1900;
    else if (yearDigits != 4)
        return false;
    // Each part tests for the end before it reads a character, and p moves on inside the
    // conditions, so their order matters. Month and day may have any number of digits; the range
    // check at the end decides. The outputs may already be written when the result is false.
    if (p == end || *p++ != '/' || ReadDigits(p, end, month) == 0) return false;
    if (p == end || *p++ != '/' || ReadDigits(p, end, day) == 0) return false;
    if (p != end && !IsTimeOfDay(p, end)) return false;
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool IsBar(double open, double high, double low, double close) {
    if (high != 0 && ((open != 0 && high < open) || (low != 0 && high < low) || (close != 0 && high < close)))
        return false;
    // Low against high needs no test here: the check above made it when both are present.
    return low == 0 || ((open == 0 || low <= open) && (close == 0 || low <= close));
}

void RemoveQuotes(std::string& line) {
    line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
}

CCsvFieldReader::CCsvFieldReader(std::span<char> line)
    : m_line(line), m_bQuotes(std::memchr(line.data(), '"', line.size()) != nullptr) {}

bool CCsvFieldReader::Next(std::string_view& field) {
    if (m_bDone) return false;
    if (!m_bQuotes) {
        // Most lines: the fields are the text between the commas. They are a few characters
        // long: a plain loop finds the comma sooner than a call of memchr.
        const char* const from = m_line.data() + m_read;
        const size_t left = m_line.size() - m_read;
        size_t length = 0;
        while (length < left && from[length] != ',') ++length;
        field = std::string_view(from, length);
        // A field that stops at a comma leaves the reader open, so "a," gives "a" and then an
        // empty field.
        m_bDone = length == left;
        m_read += length + 1;
        return true;
    }
    // Quotes only take characters out, so the field's text is written back over the line
    // from its start and never overtakes the reading.
    char* const text = m_line.data();
    const size_t size = m_line.size();
    const size_t start = m_read;
    size_t write = start, i = start;
    bool quoted = false;
    for (; i < size; ++i) {
        const char c = text[i];
        if (c == '"') {
            // Only inside quotes does a pair stand for one quote. A quote that is never closed
            // makes the rest of the line one field, commas included.
            if (quoted && i + 1 < size && text[i + 1] == '"') {
                text[write++] = '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            break;
        } else {
            text[write++] = c;
        }
    }
    field = std::string_view(text + start, write - start);
    m_bDone = i >= size;
    // Reading resumes behind the comma, not behind the written text. For "1,234",5 with its
    // quotes, the field is the first 5 characters, i stops at 7 and the next field starts at 8.
    m_read = i + 1;
    return true;
}

// The digits and the power of ten are both exact doubles, so the one division rounds as
// from_chars does.
bool ReadSimpleFigure(const char*& p, const char* end, double& value) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr size_t kMaxDigits = 15;
    uint64_t digits = 0;
    size_t count = 0, decimals = 0;
    bool point = false;
    for (; p < end && *p != ','; ++p) {
        const char c = *p;
        if (IsDigit(c)) {
            digits = digits * 10 + uint64_t(c - '0');
            ++count;
            // Adds 1 for each digit after the point: "101.25" gives digits 10125 and decimals 2,
            // so 10125 / 100.
            decimals += point;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // This must come before the division: decimals never exceeds count, so at most 15 digits keeps
    // the index inside the table. A longer run may have wrapped digits, which is then discarded.
    if (count == 0 || count > kMaxDigits) return false;
    value = double(digits) / kPow10[decimals];
    return true;
}

namespace {

// The common field: digits with at most one point, 15 digits at most.
bool ReadSimpleNumber(std::string_view field, double& value) {
    const char* p = field.data();
    const char* const end = p + field.size();
    // A comma stops the figure early: "1,234" leaves p at the comma with value already 1, and the
    // full scan then reads 1234. So value can change even when the caller ends up returning false.
    return ReadSimpleFigure(p, end, value) && p == end;
}

}  // namespace

bool ReadPlainNumber(std::string_view field, double& value) {
    if (ReadSimpleNumber(field, value)) return true;
    constexpr size_t kMaxLength = 64;
    // Checked before the copy below, so the buffer can hold every character of the field.
    if (field.size() > kMaxLength) return false;
    char withoutSeparators[kMaxLength];
    std::string_view text = field;
    if (field.find(',') != std::string_view::npos) {
        size_t n = 0;
        // Commas go wherever they stand; their grouping is not checked, so "1,2,3" reads as 123.
        for (const char c : field)
            if (c != ',') withoutSeparators[n++] = c;
        text = std::string_view(withoutSeparators, n);
    }
    size_t i = SkipBlanks(text);
    size_t end = text.size();
    while (end > i && IsBlank(text[end - 1])) --end;
    const size_t signAt = i;
    if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t digitsStart = i;
    i = SkipDigits(text, i);
    size_t digits = i - digitsStart;
    if (i < end && text[i] == '.') {
        const size_t frac = i + 1;
        i = SkipDigits(text, frac);
        digits += i - frac;
    }
    if (digits == 0) return false;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        size_t e = i + 1;
        if (e < end && (text[e] == '+' || text[e] == '-')) ++e;
        const size_t expEnd = SkipDigits(text, e);
        // Unlike LenientDouble, an exponent mark without digits refuses the whole field.
        if (expEnd == e) return false;
        i = expEnd;
    }
    if (i != end) return false;
    double read = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data() + digitsStart, text.data() + end, read);
    if (ec != std::errc() || ptr != text.data() + end || !std::isfinite(read)) return false;
    // signAt is a valid index here, because a blank or empty text has already failed for lack of
    // digits.
    value = text[signAt] == '-' ? -read : read;
    return true;
}

}  // namespace zb::series
