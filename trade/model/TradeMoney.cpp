/*
 * Works out the fee and taxes of a trade in integers and converts between stored doubles, typed
 * text and display text. ToDecimal comes first: it turns a double into mantissa and scale, and
 * FromStored then derives the amount, the fee from the amount, and the consumption tax from the
 * fee, giving up at the first step that does not fit. ParseUnits and FormatUnits are the two
 * directions between text and scaled integers.
 */
#include "trade/model/TradeMoney.h"

#include "app/model/ZembraxAppCore.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using Int128 = __int128;

int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

// A stored double as the decimal it was written as: m x 10^-scale.
struct SDecimal {
    Int128 m = 0;
    int scale = 0;
};

constexpr int kMaxScale = 18;             // more decimals than any stored money value has
// A mantissa below this limit also fits int64_t, which FormatStored relies on.
constexpr Int128 kMaxMantissa = Int128(1000000000000000000LL);   // 10^18

Int128 Pow10(int n)
{
    Int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// False for values without such a form: not finite, 10^18 or more, or finer than 10^-18.
bool ToDecimal(double value, SDecimal& d)
{
    if (!std::isfinite(value))
        return false;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string text(buf, res.ptr);   // "-1.0005e+02": the shortest digits that read back
    const size_t ePos = text.find('e');
    const int exponent = std::atoi(text.c_str() + ePos + 1);
    std::string digits;
    for (size_t i = 0; i < ePos; ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits += text[i];
    }
    // digits d0.d1d2... x 10^exponent = (all digits) x 10^(exponent - (count - 1))
    int scale = static_cast<int>(digits.size()) - 1 - exponent;
    Int128 m = 0;
    // -100.05 arrives as -1.0005e+02: digits 10005 and exponent 2, so scale is 5 - 1 - 2 = 2 and m
    // becomes 10005.
    for (char c : digits)
        m = m * 10 + (c - '0');
    while (scale > 0 && m % 10 == 0) {
        m /= 10;
        --scale;
    }
    // A negative scale means missing zeros: 500 is 5e+02 with scale -2 and becomes m 500, scale 0.
    // The limit is tested before each step so that huge values stop early instead of overflowing
    // m.
    for (; scale < 0; ++scale) {
        if (m >= kMaxMantissa)
            return false;
        m *= 10;
    }
    if (scale > kMaxScale || m >= kMaxMantissa)
        return false;
    d.m = value < 0 ? -m : m;
    d.scale = scale;
    return true;
}

bool Mul(Int128 a, Int128 b, Int128& r) { return !__builtin_mul_overflow(a, b, &r); }
bool Add(Int128 a, Int128 b, Int128& r) { return !__builtin_add_overflow(a, b, &r); }
Int128 Abs128(Int128 v) { return v < 0 ? -v : v; }
bool Fits64(Int128 v)
{
    return v >= std::numeric_limits<int64_t>::min() && v <= std::numeric_limits<int64_t>::max();
}

} // namespace

STradeMoney::SColumns STradeMoney::Columns(bool bOldFormat) const
{
    // An amount of 100,000 with fee 290 and consumption tax 29 gives 99,681, 290, 29 here and
    // 100,000, -290, -29 below.
    if (bOldFormat)
        return {amount - incomeTax - ctax - fee, fee, ctax, incomeTax};
    return {amount, -fee, -ctax, -incomeTax};
}

STradeMoney CTradeMoney::FromStored(double price, int64_t shares, double coefficient1, double coefficient2,
                                    double ctaxratio, const std::string& taxMode)
{
    STradeMoney m;
    m.bIncomeTax = taxMode == "源泉";
    // An early return leaves the amounts at 0 with this flag set, so callers must look at it
    // before using them.
    m.bOverflow = true;   // until every step has fitted
    // Coefficient 2 is whole yen; a stored fraction is cut off as the list always showed it.
    SDecimal p, c1, c2, r;
    if (!ToDecimal(price, p) || !ToDecimal(coefficient1, c1) || !ToDecimal(std::trunc(coefficient2), c2) ||
        !ToDecimal(ctaxratio, r))
        return m;
    // A = trunc(-p x u)
    Int128 a = 0;
    // A sell of 1,000 at 523.3 has -1000 shares and p as 5233 with scale 1: 5,233,000 / 10 =
    // 523,300. The division is done in place, so a holds whole yen from here on.
    if (!Mul(-p.m, shares, a) || !Fits64(a /= Pow10(p.scale)))
        return m;
    // F = trunc(|A| x c1 / 100 + c2), over the common divisor 100 x 10^scale of c1
    const Int128 feeDiv = 100 * Pow10(c1.scale);
    Int128 feeNum = 0, fixed = 0;
    // For 100,000 at 0.29 % the divisor is 100 x 100, and 100,000 x 29 / 10,000 = 290. The fixed
    // fee is scaled up first so that only the whole sum is truncated.
    if (!Mul(Abs128(a), c1.m, feeNum) || !Mul(c2.m, feeDiv, fixed) || !Add(feeNum, fixed, feeNum) ||
        !Fits64(feeNum / feeDiv))
        return m;
    const Int128 fee = feeNum / feeDiv;
    // C = |trunc(F x r / 100)|
    Int128 ctax = 0;
    if (!Mul(Abs128(fee), r.m, ctax) || !Fits64(ctax /= 100 * Pow10(r.scale)))
        return m;
    // I = |trunc(A x 0.0105)|; |A| x 105 always fits in 128 bits.
    m.bOverflow = false;
    m.amount = static_cast<int64_t>(a);
    m.fee = static_cast<int64_t>(fee);
    m.ctax = static_cast<int64_t>(Abs128(ctax));
    // In integers, 523,300 x 105 / 10000 gives 5,494.
    if (m.bIncomeTax)
        m.incomeTax = static_cast<int64_t>(Abs128(a) * 105 / 10000);
    return m;
}

// NaN fails both comparisons and is refused.
bool CTradeMoney::IsEntryPrice(double price) { return price >= 0 && price <= kMaxPriceYen; }

bool CTradeMoney::IsEntryRate(double percent) { return percent >= 0 && percent <= 100; }

bool CTradeMoney::IsEntryFixedFee(double fee)
{
    SDecimal d;
    // ToDecimal removes trailing decimal zeros, so scale 0 means a whole number.
    return ToDecimal(fee, d) && d.scale == 0 && d.m >= 0 && d.m <= kMaxFixedFee;
}

bool CTradeMoney::IsEntryShares(int64_t shares) { return shares != 0 && Abs(shares) <= kMaxShares; }

std::string CTradeMoney::FormatStored(double value, bool bGroup)
{
    SDecimal d;
    if (!ToDecimal(value, d)) {
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, value);
        return std::string(buf, res.ptr);
    }
    return FormatUnits(static_cast<int64_t>(d.m), d.scale, bGroup);
}

std::string CTradeMoney::FormatGross(double price, int64_t shares)
{
    SDecimal p;
    Int128 gross = 0;
    // When the exact product does not fit, the text falls back to double arithmetic and may be
    // rounded.
    if (!ToDecimal(price, p) || !Mul(p.m, shares, gross) || !Fits64(gross))
        return CZembraxAppCore::AddCommaDbl(price * static_cast<double>(shares));
    return FormatUnits(static_cast<int64_t>(gross), p.scale, true);
}

bool CTradeMoney::ParseNumber(const std::string& text, double& value)
{
    // The integer part's separators are checked by ParseUnits' rules on the text without its
    // decimals; the digits themselves go to from_chars without the separators.
    const size_t point = text.find('.');
    int64_t whole = 0;
    if (!ParseUnits(text.substr(0, point), 0, whole))
        return false;
    std::string digits;
    for (char c : text)
        if (c != ',')
            digits += c;
    if (point != std::string::npos) {
        const std::string fraction = text.substr(point + 1);
        // Keeps out forms from_chars would accept, such as 1.5e3.
        if (fraction.empty() || fraction.find_first_not_of("0123456789") != std::string::npos)
            return false;
    }
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return ec == std::errc() && end == digits.data() + digits.size() && std::isfinite(value);
}

bool CTradeMoney::ParseUnits(const std::string& text, int maxDecimals, int64_t& units)
{
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    i += negative ? 1 : 0;
    int64_t whole = 0, fraction = 0;
    int digits = 0, decimals = 0;
    bool point = false, lastComma = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // A comma must directly follow a digit of the integer part; the group length is not
        // checked, so 1,23 reads as 123.
        if (c == ',' && !point && digits > 0 && !lastComma) {
            lastComma = true;
            continue;
        }
        lastComma = false;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        if (point) {
            if (++decimals > maxDecimals)
                return false;
            fraction = fraction * 10 + (c - '0');
        } else {
            if (++digits > 15)
                return false;
            whole = whole * 10 + (c - '0');
        }
    }
    if (digits == 0 || lastComma || (point && decimals == 0))
        return false;
    int64_t scale = 1;
    for (int d = 0; d < maxDecimals; ++d)
        scale *= 10;
    // Pads the typed decimals to full width: 1,234.5 with two decimals has fraction 5, made 50,
    // and gives 123,450 units.
    for (int d = decimals; d < maxDecimals; ++d)
        fraction *= 10;
    const Int128 value = static_cast<Int128>(whole) * scale + fraction;
    if (value > static_cast<Int128>(1000000000000000LL))
        return false;
    units = static_cast<int64_t>(negative ? -value : value);
    return true;
}

std::string CTradeMoney::FormatUnits(int64_t units, int decimals, bool bGroup)
{
    int64_t scale = 1;
    // decimals may be at most 18, or scale leaves 64 bits.
    for (int d = 0; d < decimals; ++d)
        scale *= 10;
    const int64_t whole = units / scale;
    int64_t fraction = Abs(units % scale);
    std::string text = bGroup ? CZembraxAppCore::AddComma64(whole) : std::to_string(whole);
    // Division drops the sign when the integer part is 0: -29 with two decimals would otherwise
    // read 0.29.
    if (units < 0 && whole == 0)
        text = "-" + text;
    if (fraction == 0)
        return text;
    std::string digits = std::to_string(fraction);
    // Restores leading zeros: 10005 with two decimals leaves 5, which must read 05.
    digits.insert(0, static_cast<size_t>(decimals) - digits.size(), '0');
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    return text + "." + digits;
}
