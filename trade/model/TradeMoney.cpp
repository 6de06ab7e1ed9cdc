#include "trade/model/TradeMoney.h"

#include "app/model/ZembraxAppCore.h"

#include <cmath>

namespace {

using Int128 = __int128;

// rate units x 100 % : the divisor that turns "amount x rate units" into yen.
constexpr int64_t kPercentUnits = CTradeMoney::kRateScale * 100;

int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

int64_t Clamp(double value, double scale, int64_t lo, int64_t hi)
{
    if (!std::isfinite(value))
        return 0;
    const double scaled = std::round(value * scale);
    if (scaled <= static_cast<double>(lo))
        return lo;
    if (scaled >= static_cast<double>(hi))
        return hi;
    return static_cast<int64_t>(scaled);
}

} // namespace

STradeMoney::SColumns STradeMoney::Columns(bool bOldFormat) const
{
    if (bOldFormat)
        return {amount - incomeTax - ctax - fee, fee, ctax, incomeTax};
    return {amount, -fee, -ctax, -incomeTax};
}

int64_t CTradeMoney::PriceUnits(double price)
{
    const int64_t limit = kMaxPriceYen * kPriceScale;
    return Clamp(price, static_cast<double>(kPriceScale), -limit, limit);
}

int64_t CTradeMoney::RateUnits(double percent) { return Clamp(percent, static_cast<double>(kRateScale), 0, kPercentUnits); }

int64_t CTradeMoney::GrossUnits(int64_t priceUnits, int64_t shares) { return priceUnits * shares; }

STradeMoney CTradeMoney::Compute(int64_t priceUnits, int64_t shares, int64_t feeRateUnits, int64_t fixedFee,
                                 int64_t ctaxRateUnits, const std::string& taxMode)
{
    STradeMoney m;
    // Prices are clamped to 10^10 units and shares are 32-bit, so A stays below 2.2e18.
    m.amount = static_cast<int64_t>(-(static_cast<Int128>(priceUnits) * shares) / kPriceScale);
    const Int128 fee = static_cast<Int128>(Abs(m.amount)) * feeRateUnits + static_cast<Int128>(fixedFee) * kPercentUnits;
    m.fee = static_cast<int64_t>(fee / kPercentUnits);
    m.ctax = static_cast<int64_t>(static_cast<Int128>(Abs(m.fee)) * ctaxRateUnits / kPercentUnits);
    m.bIncomeTax = taxMode == "源泉";
    if (m.bIncomeTax)
        m.incomeTax = static_cast<int64_t>(static_cast<Int128>(Abs(m.amount)) * 105 / 10000);
    return m;
}

STradeMoney CTradeMoney::FromStored(double price, int64_t shares, double coefficient1, double coefficient2,
                                    double ctaxratio, const std::string& taxMode)
{
    // Coefficient 2 is whole yen; a stored fraction is cut off as the list always showed it.
    const int64_t fixedFee = std::isfinite(coefficient2) ? Clamp(std::trunc(coefficient2), 1.0, -kMaxFixedFee, kMaxFixedFee) : 0;
    return Compute(PriceUnits(price), shares, RateUnits(coefficient1), fixedFee, RateUnits(ctaxratio), taxMode);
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
    for (int d = 0; d < decimals; ++d)
        scale *= 10;
    const int64_t whole = units / scale;
    int64_t fraction = Abs(units % scale);
    std::string text = bGroup ? CZembraxAppCore::AddComma64(whole) : std::to_string(whole);
    if (units < 0 && whole == 0)
        text = "-" + text;
    if (fraction == 0)
        return text;
    std::string digits = std::to_string(fraction);
    digits.insert(0, static_cast<size_t>(decimals) - digits.size(), '0');
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    return text + "." + digits;
}
