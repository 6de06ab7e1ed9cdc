/*
 * Turns number texts into the values of a bar and refuses what a history file cannot hold. Texts
 * enter through ReadBar, which parses all five and then applies the range check in BadIndex;
 * numbers that are already doubles enter at that check, through CheckBar or BadField. The five
 * values keep one order throughout (open, high, low, close, volume), so a single index picks the
 * value, its text and its label in kFields. ReadBar and CheckBar stop at the first refused field
 * and send one report through ReportRefused, while BadField only names the field.
 */
#include "db/hist/HistGuard.h"

#include "core/ErrorReporter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Scans the number grammar from `i`; the position after it, or npos when it is not one.
size_t ScanNumber(const std::string& text, size_t i)
{
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && IsDigit(text[i]); ++i)
            ++digits;
    // Digits on both sides of the point count together, so "5." and ".5" are numbers, while "."
    // and "-" are not.
    if (digits == 0)
        return std::string::npos;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const size_t start = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        // An exponent sign needs digits after it: "1e" and "1e+" are refused.
        if (i == start)
            return std::string::npos;
    }
    return i;
}

// A value as a report shows it: at most 32 bytes, control characters as "\xNN".
std::string Printable(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size() && i < 32; ++i) {
        // Unsigned, so that the bytes of UTF-8 text (0x80 and up) are kept as they are; as
        // negative chars they would pass for control characters.
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (value.size() > 32)
        out += "...(" + std::to_string(value.size()) + "バイト)";
    return out;
}

const char* const kFields[5] = {"始値", "高値", "安値", "終値", "出来高"};

// The index of the first field the files cannot hold, or -1.
int BadIndex(const double (&values)[5])
{
    // A NaN price fails PriceFits and so counts as a bad field.
    for (int i = 0; i < 4; ++i)
        if (!CHistGuard::PriceFits(values[i]))
            return i;
    return CHistGuard::VolumeFits(values[4]) ? -1 : 4;
}

} // namespace

bool CHistGuard::ParseNumber(const std::string& text, double& value)
{
    // Blanks count towards the limit, as this comes before the trimming.
    if (text.size() > kMaxNumberText)
        return false;
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    // The scan must stop exactly at the trimmed end: "1,234" stops at the comma, and a blank text
    // gives npos. Past this line there is at least one digit, and from_chars never sees "inf" or
    // "nan", which it would accept.
    if (ScanNumber(text, begin) != end)
        return false;
    // from_chars takes no leading '+'.
    if (text[begin] == '+')
        ++begin;
    double parsed = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, parsed);
    // A text such as "1e999" passes the grammar and is refused here; `value` is left unchanged.
    if (ec != std::errc() || ptr != text.data() + end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

const char* CHistGuard::BadField(double open, double high, double low, double close, double volume)
{
    const int bad = BadIndex({open, high, low, close, volume});
    return bad < 0 ? nullptr : kFields[bad];
}

bool CHistGuard::CheckBar(CErrorReporter& reporter, const std::string& code, const CDateTime& date, double open,
                          double high, double low, double close, double volume)
{
    const double values[5] = {open, high, low, close, volume};
    const int bad = BadIndex(values);
    if (bad < 0)
        return true;
    char text[64];
    // Seventeen digits show a price just over the limit as it is, where a plain %g would round it
    // to 9.22337e+14.
    std::snprintf(text, sizeof text, "%.17g", values[bad]);
    ReportRefused(reporter, code, date, kFields[bad], text);
    return false;
}

void CHistGuard::ReportRefused(CErrorReporter& reporter, const std::string& code, const CDateTime& date,
                               const char* field, const std::string& value)
{
    const std::string day = date.IsValid() ? date.Format("%Y/%m/%d") : std::string("(日付なし)");
    reporter.Report(ZB_HERE, "CHistGuard::ReadBar",
                    "株価として保存できない値のため取り込みませんでした。code:" + Printable(code) + " 日付:" + day +
                        " 項目:" + field + " 値:" + Printable(value),
                    false);
}

bool CHistGuard::ReadBar(CErrorReporter& reporter, const std::string& code, const CDateTime& date,
                         const std::string& open, const std::string& high, const std::string& low,
                         const std::string& close, const std::string& volume, CHistBar& bar)
{
    const std::string* texts[5] = {&open, &high, &low, &close, &volume};
    double values[5] = {};
    for (int i = 0; i < 5; ++i) {
        if (!ParseNumber(*texts[i], values[i])) {
            ReportRefused(reporter, code, date, kFields[i], *texts[i]);
            return false;
        }
    }
    // Ranges are checked only after all five texts have parsed, so an unreadable volume is
    // reported before an open price out of range.
    if (const int bad = BadIndex(values); bad >= 0) {
        ReportRefused(reporter, code, date, kFields[bad], *texts[bad]);
        return false;
    }
    // The caller's bar is first touched here, so a refused one leaves it unchanged. The volume is
    // at most 2^53 by now and fits 64 bits; 1234.9 becomes 1234.
    bar.m_dOpen = values[0];
    bar.m_dHigh = values[1];
    bar.m_dLow = values[2];
    bar.m_dClose = values[3];
    // Fractions of a share are cut, as the history files keep whole volumes.
    bar.m_nVolume = static_cast<int64_t>(values[4]);
    bar.m_bHasNull = false;
    return true;
}
