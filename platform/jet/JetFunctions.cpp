/*
 * Supplies SQL functions with Jet's behaviour for choices, text, numbers, dates and Like, and the
 * automation date arithmetic beneath them. RegisterJetFunctions ties each SQL name to an Fn
 * callback, which SQLite then calls with the evaluated arguments. Calendar dates pass through a
 * day count from 1970-01-01, made by DaysFromCivil and undone by CivilFromDays, and kEpochOffset
 * shifts it to the automation date origin. A date value handed to a callback goes through
 * ValueAsDate, whose range check must come before SplitAutomationDate. Text positions count UTF-8
 * characters, not bytes. FnLike keeps its parsed pattern with the statement between calls.
 */
#include "platform/jet/JetFunctions.h"

#include "platform/jet/JetLikePattern.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace zb::jet {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (month may be any integer).
long long DaysFromCivil(long long y, long long m, long long d)
{
    // Brings any month into 1 to 12 and moves the year along. Division truncates toward zero, so a
    // month below 1 may need the extra step: month 0 of 2024 leaves m at 0 and becomes month 12 of
    // 2023, while month 14 becomes February 2025 without it.
    y += (m - 1) / 12;
    m = (m - 1) % 12 + 1;
    if (m <= 0) {
        m += 12;
        --y;
    }
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day falls at the very end, where it shifts no month's offset.
    y -= m <= 2;
    // The - 399 turns truncation into rounding down, so that negative years land in the right
    // 400-year cycle and yoe stays within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // The day is merely added, so day 0 is the last day of the month before and a day past the
    // month's end runs on into the next.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970/1/1 the shifted year is 1969: era 4, yoe 369, doy 306, doe 135080, and 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, for day counts of either sign. Count 0 gives era 4, doe 135080,
// yoe 369, doy 306 and mp 10, hence 1970/1/1.
void CivilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Takes the leap days passed so far out of the day number before dividing by 365; otherwise
    // they would pile up and push late days of the cycle into the next year.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March as 0, so 10 and 11 are January and February, for which the year is raised
    // by one again below.
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// The value is -25569: adding it to an automation date's whole days gives days since 1970-01-01,
// subtracting it goes the other way.
const long long kEpochOffset = DaysFromCivil(1899, 12, 30);

// The dates Jet knows: 100/1/1 to 9999/12/31, as automation dates.
constexpr double kFirstDate = -657434.0;
// Exclusive, so that a time of day on 9999/12/31, such as 2958465.75, is still in range.
constexpr double kEndDate = 2958466.0;

bool InDateRange(double date) { return std::isfinite(date) && date >= kFirstDate && date < kEndDate; }

// "yyyy/m/d[ h:mm[:ss]]" (or with '-'): false for another text or a part out of its range.
bool ParseDateText(const char* t, double& out)
{
    // Parts that the text leaves out stay 0, so a date alone means midnight.
    long parts[6] = {0, 0, 0, 0, 0, 0};
    // The separator expected after part n is seps[n - 1]; the first two entries are placeholders,
    // since the date separator is taken from the text.
    const char seps[] = {'\0', '\0', ' ', ':', ':'};
    char dateSep = 0;
    int n = 0;
    while (*t == ' ')
        ++t;
    while (n < 6) {
        char* end = nullptr;
        errno = 0;
        parts[n] = std::strtol(t, &end, 10);
        // strtol would skip blanks and take a sign, so the part must itself start with a digit.
        // This also keeps the parts from being negative, which is why hour, minute and second have
        // no lower check.
        if (end == t || errno == ERANGE || !std::isdigit(static_cast<unsigned char>(*t)))
            return false;
        ++n;
        t = end;
        if (*t == '\0' || n == 6)
            break;
        char sep = seps[n - 1];
        // The first separator settles the second: "2024/5/6" and "2024-5-6" pass, "2024/5-6" does
        // not. With any other character dateSep stays 0 and the comparison below fails.
        if (n <= 2) {
            if (dateSep == 0 && (*t == '/' || *t == '-'))
                dateSep = *t;
            sep = dateSep;
        }
        if (*t != sep)
            return false;
        ++t;
    }
    // Refuses trailing text, an incomplete date, and an hour without minutes (n == 4).
    if (*t != '\0' || n < 3 || n == 4)
        return false;
    const long y = parts[0], mo = parts[1], d = parts[2], h = parts[3], mi = parts[4], s = parts[5];
    if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return false;
    out = AutomationDate(static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d), static_cast<int>(h),
                         static_cast<int>(mi), static_cast<int>(s));
    return true;
}

// A value as an automation date: numbers as they are, texts "yyyy/m/d[ h:mm[:ss]]"; false for
// anything else and for dates outside Jet's range.
bool ValueAsDate(sqlite3_value* v, double& out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: out = sqlite3_value_double(v); break;
    case SQLITE_TEXT:
        if (!ParseDateText(reinterpret_cast<const char*>(sqlite3_value_text(v)), out))
            return false;
        break;
    default: return false;
    }
    return InDateRange(out);
}

// A copy of the value's text, empty for Null. The text must be fetched before its byte count,
// because fetching may convert the value, for example from a number.
std::string Text(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string();
}

// Byte offset of character `index` (0-based) of UTF-8 text, or its size.
size_t CharOffset(const std::string& s, long long index)
{
    // Steps over a lead byte and its continuation bytes together, so a cut never splits a
    // character. In "aéb" index 2 gives byte 3; an index past the end gives the size, which substr
    // accepts.
    size_t pos = 0;
    for (long long i = 0; i < index && pos < s.size(); ++i) {
        ++pos;
        while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80)
            ++pos;
    }
    return pos;
}

long long CharCount(const std::string& s)
{
    long long n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once; callers pass temporaries that are gone
// after the call.
void ResultText(sqlite3_context* ctx, const std::string& s)
{
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

bool AnyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

// A Null condition counts as false. SQLite has evaluated both branches before the call, so an
// error in the branch not chosen still fails the statement.
void FnIIf(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const bool cond = sqlite3_value_type(argv[0]) != SQLITE_NULL && sqlite3_value_double(argv[0]) != 0.0;
    sqlite3_result_value(ctx, argv[cond ? 1 : 2]);
}

// Blanks are dropped before reading, even between digits, and reading stops at the first character
// that fits no number: "12 34 kg" gives 1234, and "kg" gives 0.
void FnVal(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    std::string digits;
    for (char c : Text(argv[0])) {
        if (c != ' ' && c != '\t')
            digits += c;
    }
    sqlite3_result_double(ctx, std::strtod(digits.c_str(), nullptr));
}

void FnInt(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // Rounds toward minus infinity, so -2.5 gives -3; the result is REAL even for an integer
    // argument.
    sqlite3_result_double(ctx, std::floor(sqlite3_value_double(argv[0])));
}

void FnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::string s = Text(argv[0]);
    const long long n = sqlite3_value_int64(argv[1]);
    ResultText(ctx, n <= 0 ? std::string() : s.substr(0, CharOffset(s, n)));
}

void FnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::string s = Text(argv[0]);
    const long long n = sqlite3_value_int64(argv[1]);
    const long long total = CharCount(s);
    // The last n characters start at character total - n: for "abcde" and 2 that is character 3,
    // giving "de".
    ResultText(ctx, n <= 0 ? std::string() : n >= total ? s : s.substr(CharOffset(s, total - n)));
}

void FnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::string s = Text(argv[0]);
    const long long start = sqlite3_value_int64(argv[1]);
    if (start < 1)
        return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    // Jet counts from 1. A start past the end yields the text's size as offset, so the result is
    // empty rather than an exception from substr.
    const size_t from = CharOffset(s, start - 1);
    if (argc < 3)
        return ResultText(ctx, s.substr(from));
    const long long len = sqlite3_value_int64(argv[2]);
    if (len <= 0)
        return ResultText(ctx, std::string());
    // The length is counted within the remainder, so start and length are never added and a huge
    // length cannot overflow.
    const std::string rest = s.substr(from);
    ResultText(ctx, rest.substr(0, CharOffset(rest, len)));
}

// Part selects the year (0), the month (1) or the day. A value that is no date gives Null, not an
// error.
template <int Part>
void FnDatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    double d = 0;
    if (AnyNull(argc, argv) || !ValueAsDate(argv[0], d))
        return sqlite3_result_null(ctx);
    int y, m, day, h, mi, s;
    SplitAutomationDate(d, y, m, day, h, mi, s);
    sqlite3_result_int(ctx, Part == 0 ? y : Part == 1 ? m : day);
}

double LocalNow(bool dateOnly)
{
    const std::time_t t = std::time(nullptr);
    std::tm tm {};
    localtime_r(&t, &tm);
    if (dateOnly)
        return AutomationDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return AutomationDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void FnDate(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_double(ctx, LocalNow(true)); }

void FnNow(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_double(ctx, LocalNow(false)); }

void FnDateSerial(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const long long y = sqlite3_value_int64(argv[0]);
    const long long m = sqlite3_value_int64(argv[1]);
    const long long d = sqlite3_value_int64(argv[2]);
    // Far outside Jet's dates (and far from any overflow of the day count): Null.
    constexpr long long kLimit = 100000000;
    if (y < -kLimit || y > kLimit || m < -kLimit || m > kLimit || d < -kLimit || d > kLimit)
        return sqlite3_result_null(ctx);
    // Month and day may lie outside their usual ranges and roll over: 2024, 3, 0 gives 2024/2/29,
    // and month 13 gives the next January. The range is checked on the finished date, not on the
    // parts.
    const double date = static_cast<double>(DaysFromCivil(y, m, 1) + d - 1 - kEpochOffset);
    if (!InDateRange(date))
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, date);
}

// Replaces each run of one letter, in either case, by a part of the date. Minutes are n, as m is
// the month: 2024/3/5 with "yy-m-dd" gives "24-3-05".
std::string FormatDate(double date, const std::string& fmt)
{
    int y, m, d, h, mi, s;
    SplitAutomationDate(date, y, m, d, h, mi, s);
    std::string out;
    char buf[16];
    for (size_t i = 0; i < fmt.size();) {
        size_t run = 1;
        while (i + run < fmt.size() && std::tolower(fmt[i + run]) == std::tolower(fmt[i]))
            ++run;
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
        // A negative value marks a run that is no date part and is copied as it stands.
        int value = -1;
        if (c == 'y')
            value = run >= 4 ? y : y % 100;
        else if (c == 'm')
            value = m;
        else if (c == 'd')
            value = d;
        else if (c == 'h')
            value = h;
        else if (c == 'n')
            value = mi;
        else if (c == 's')
            value = s;
        if (value < 0) {
            out.append(fmt, i, run);
        } else {
            std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", value);
            out += buf;
        }
        i += run;
    }
    return out;
}

// The format decides just two things: the number of decimals, from the 0 and # places after its
// first dot, and whether thousands are grouped, from a comma anywhere in it.
std::string FormatNumber(double value, const std::string& fmt)
{
    const size_t dot = fmt.find('.');
    int decimals = 0;
    if (dot != std::string::npos) {
        for (size_t i = dot + 1; i < fmt.size() && (fmt[i] == '0' || fmt[i] == '#'); ++i)
            ++decimals;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string text = buf;
    if (fmt.find(',') == std::string::npos)
        return text;
    const size_t start = text[0] == '-' ? 1 : 0;
    size_t end = text.find('.');
    if (end == std::string::npos)
        end = text.size();
    std::string grouped = text.substr(0, start);
    // A comma goes where a multiple of three digits remains before the decimal point, but not
    // before the first digit or after a minus: "1234567.89" has end 7 and gets commas at 1 and 4,
    // giving "1,234,567.89".
    for (size_t i = start; i < end; ++i) {
        if (i > start && (end - i) % 3 == 0)
            grouped += ',';
        grouped += text[i];
    }
    return grouped + text.substr(end);
}

void FnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Only the value is tested for Null; a Null format reads as empty text and returns the value's
    // plain text.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const std::string fmt = argc > 1 ? Text(argv[1]) : std::string();
    if (fmt.empty())
        return ResultText(ctx, Text(argv[0]));
    // One of these letters anywhere makes it a date format; a value that is no date then comes
    // back as its own text.
    const bool dateFormat = fmt.find_first_of("yYmMdDhHnNsS") != std::string::npos;
    if (dateFormat) {
        double d = 0;
        if (!ValueAsDate(argv[0], d))
            return ResultText(ctx, Text(argv[0]));
        return ResultText(ctx, FormatDate(d, fmt));
    }
    ResultText(ctx, FormatNumber(sqlite3_value_double(argv[0]), fmt));
}

// The value's text without a copy, valid until the value changes.
std::string_view TextView(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

void DeletePattern(void* p) { delete static_cast<CJetLikePattern*>(p); }

// jet_like(text, pattern): Jet's Like. The pattern is read at the first row of a statement and
// kept with it for the rows after.
void FnLike(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    try {
        // SQLite keeps auxiliary data only while the argument is constant for the statement, so a
        // kept pattern fits argument 1; a pattern that varies by row is read anew.
        if (auto* kept = static_cast<CJetLikePattern*>(sqlite3_get_auxdata(ctx, 1)))
            return sqlite3_result_int(ctx, kept->Matches(TextView(argv[0])));
        auto pattern = std::make_unique<CJetLikePattern>(TextView(argv[1]));
        // Match before handing the pattern over: SQLite owns it afterwards and may delete it
        // within sqlite3_set_auxdata itself.
        sqlite3_result_int(ctx, pattern->Matches(TextView(argv[0])));
        sqlite3_set_auxdata(ctx, 1, pattern.release(), DeletePattern);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

} // namespace

double AutomationDate(int year, int month, int day, int hour, int minute, int second)
{
    // The time is added as a fraction of the day: 1900/1/1 12:00 is 2 + 43200 / 86400 = 2.5.
    return static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset) +
           (hour * 3600 + minute * 60 + second) / 86400.0;
}

double NowAutomationDate() { return LocalNow(false); }

void SplitAutomationDate(double date, int& year, int& month, int& day, int& hour, int& minute, int& second)
{
    // Automation dates before the epoch keep their time as a positive fraction of the day.
    double whole = std::trunc(date);
    double fraction = std::fabs(date - whole);
    // Rounding to whole seconds absorbs the error of the binary fraction, but can reach a full
    // day: 45000.999999 gives 86400 seconds and becomes midnight of 45001 instead of hour 24.
    long long secs = std::llround(fraction * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        whole += date < 0 ? -1 : 1;
    }
    CivilFromDays(static_cast<long long>(whole) + kEpochOffset, year, month, day);
    hour = static_cast<int>(secs / 3600);
    minute = static_cast<int>(secs / 60 % 60);
    second = static_cast<int>(secs % 60);
}

void RegisterJetFunctions(sqlite3* db)
{
    struct Fn { const char* name; int args; void (*fn)(sqlite3_context*, int, sqlite3_value**); bool deterministic; };
    // SQLite tells functions apart by name and argument count, so an optional argument takes a
    // second row.
    static const Fn fns[] = {
        {"jet_iif", 3, FnIIf, true},       {"jet_val", 1, FnVal, true},
        {"jet_int", 1, FnInt, true},       {"jet_left", 2, FnLeft, true},
        {"jet_right", 2, FnRight, true},   {"jet_mid", 2, FnMid, true},
        {"jet_mid", 3, FnMid, true},       {"jet_year", 1, FnDatePart<0>, true},
        {"jet_month", 1, FnDatePart<1>, true}, {"jet_day", 1, FnDatePart<2>, true},
        {"jet_date", 0, FnDate, false},    {"jet_now", 0, FnNow, false},
        {"jet_dateserial", 3, FnDateSerial, true}, {"jet_format", 1, FnFormat, true},
        {"jet_format", 2, FnFormat, true}, {"jet_like", 2, FnLike, true},
    };
    for (const Fn& f : fns) {
        // The deterministic mark lets SQLite reuse a result for equal arguments; jet_date and
        // jet_now go without it because they read the clock.
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
    }
}

} // namespace zb::jet
