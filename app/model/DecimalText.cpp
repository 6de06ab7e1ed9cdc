/*
 * Converts between decimal text and numbers with std::from_chars and std::to_chars, which ignore
 * the process locale, and with plain digit loops. The three readers first strip blanks and a sign
 * in one shared step, then read an unsigned number and apply the sign last. Text after the number
 * is ignored, so "25abc" reads as 25.
 */
#include "app/model/DecimalText.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

namespace zb {
namespace {

// Skips leading white space and one sign; returns true when the sign was '-'.
bool SkipBlankAndSign(std::string_view& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        bNegative = text[i] == '-';
        ++i;
    }
    text.remove_prefix(i);
    return bNegative;
}

} // namespace

double AtofClassic(std::string_view text)
{
    const bool bNegative = SkipBlankAndSign(text);
    // from_chars would also take "inf", "nan" or a second minus; this test stops them, so "--5"
    // gives 0.0.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.'))
        return 0.0;
    double value = 0.0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (res.ec == std::errc::invalid_argument)
        return 0.0;
    return bNegative ? -value : value;
}

int AtoiClassic(std::string_view text)
{
    const bool bNegative = SkipBlankAndSign(text);
    long long value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        value = value * 10 + (c - '0');
        // Tested after each digit, so the long long itself cannot overflow. "-2147483648" is past
        // INT_MAX too and returns INT_MIN, which is the same value.
        if (value > INT_MAX)
            return bNegative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(bNegative ? -value : value);
}

std::string FormatFixedClassic(double value, int decimals, bool bPlusSign)
{
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string text(buf, res.ec == std::errc() ? res.ptr : buf);
    // signbit rather than a comparison with zero: -0.0 is already written with its minus and must
    // not get a '+' in front.
    if (bPlusSign && !std::signbit(value))
        text.insert(text.begin(), '+');
    return text;
}

int64_t Atoi64Classic(std::string_view text)
{
    const bool bNegative = SkipBlankAndSign(text);
    uint64_t value = 0;
    constexpr uint64_t kLimit = static_cast<uint64_t>(INT64_MAX);
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        const auto digit = static_cast<uint64_t>(c - '0');
        // Tested before the multiplication, so value * 10 + digit stays within INT64_MAX and the
        // cast below keeps its sign.
        if (value > (kLimit - digit) / 10)
            return bNegative ? INT64_MIN : INT64_MAX;
        value = value * 10 + digit;
    }
    return bNegative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

} // namespace zb
