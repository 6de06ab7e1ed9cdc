/*
 * Turns database values into cell texts and reads the sign back from a shown text. CellText calls
 * FormatCell, which picks the text by type and kind; numbers with an owner's format pass through
 * ApplyFormat and then GroupFormatted, the others through the application's comma functions.
 * ApplyFormat works with a format that ParseFormat has checked and rebuilt, so that snprintf sees
 * one number conversion whose argument type is known.
 */
#include "board/lists/model/ListCellFormat.h"

#include "app/model/DecimalText.h"
#include "app/model/ZembraxAppCore.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <unordered_map>

namespace {

std::string UnescapePercent(const std::string& literal)
{
    std::string out;
    for (size_t i = 0; i < literal.size(); ++i) {
        out += literal[i];
        if (literal[i] == '%' && i + 1 < literal.size() && literal[i + 1] == '%')
            ++i;
    }
    return out;
}

// Doubled percent signs are skipped as a pair. A single one, even at the end as in "50%", makes
// the format invalid.
bool HasLoneConversion(const std::string& literal)
{
    for (size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] != '%')
            continue;
        if (i + 1 >= literal.size() || literal[i + 1] != '%')
            return true;
        ++i;
    }
    return false;
}

std::string GroupDigits(const std::string& digits)
{
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // The count of digits still to come decides: "1234567" gets commas before indexes 1 and 4,
        // giving "1,234,567". The test on i keeps "123" from starting with one.
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

} // namespace

std::string CListCellFormat::GroupFormatted(const std::string& strText)
{
    // Tested first because the loop below would move the plus sign of "1.5e+10" to the front.
    if (strText.find_first_of("eEnN") != std::string::npos) // exponent forms, inf and nan
        return strText;
    // Signs are kept apart so that they do not count as digits: "-1234567.50" becomes "-" and
    // "1234567.50", then "-1,234,567.50".
    std::string sign;
    std::string body;
    for (char c : strText) {
        if (c == '+' || c == '-') {
            if (sign.empty())
                sign = c;
        } else {
            body += c;
        }
    }
    const size_t nStart = body.find_first_not_of(' ');
    if (nStart == std::string::npos)
        return strText;
    body.erase(0, nStart);
    const size_t nDot = body.find('.');
    const std::string intPart = body.substr(0, nDot);
    // Without a point the whole body counts as integer part, so "12345%" stays ungrouped while
    // "12345.6%" becomes "12,345.6%".
    if (intPart.empty() || intPart.find_first_not_of("0123456789") != std::string::npos)
        return strText;
    const std::string rest = nDot == std::string::npos ? std::string() : body.substr(nDot);
    return sign + GroupDigits(intPart) + rest;
}

namespace {

// An owner's number format taken apart once: the literal texts around one conversion and a
// format of that conversion alone built from its checked parts.
struct SParsedFormat {
    bool bValid = false;
    bool bInteger = false;       // d, i or u
    std::string strPrefix, strSuffix, strConversion;
};

SParsedFormat ParseFormat(const std::string& strFormat)
{
    static const std::regex conversion(R"(%([-+ #0]*)([0-9]{0,2})(?:\.([0-9]{0,2}))?(?:ll|l|h)?([diufFeEgG]))");
    SParsedFormat parsed;
    std::smatch m;
    // The search can match inside an escape: in "%%d" it finds "%d" and leaves a single percent
    // sign as prefix, which this test refuses.
    if (!std::regex_search(strFormat, m, conversion) || HasLoneConversion(m.prefix().str()) ||
        HasLoneConversion(m.suffix().str()))
        return parsed;
    const char kind = m[4].str()[0];
    parsed.bValid = true;
    parsed.bInteger = kind == 'd' || kind == 'i' || kind == 'u';
    parsed.strPrefix = UnescapePercent(m.prefix().str());
    parsed.strSuffix = UnescapePercent(m.suffix().str());
    // The length modifier is replaced by ll, since ApplyFormat passes a long long: "%05ld" becomes
    // "%05lld". A u conversion also turns into a signed print.
    parsed.strConversion = "%" + m[1].str() + m[2].str() + (m[3].matched ? "." + m[3].str() : std::string()) +
                           (parsed.bInteger ? std::string("lld") : std::string(1, kind));
    return parsed;
}

// Lists format the same few texts over and over.
const SParsedFormat& CachedFormat(const std::string& strFormat)
{
    // One map per thread needs no lock, and references to its entries stay valid when later
    // inserts rehash it.
    thread_local std::unordered_map<std::string, SParsedFormat> cache;
    auto it = cache.find(strFormat);
    if (it == cache.end())
        it = cache.emplace(strFormat, ParseFormat(strFormat)).first;
    return it->second;
}

} // namespace

std::string CListCellFormat::ApplyFormat(const std::string& strFormat, double value, bool bInteger)
{
    const SParsedFormat& f = CachedFormat(strFormat);
    if (!f.bValid)
        return zb::Sprintf("%g", value);
    char buf[128];
    if (f.bInteger) {
        // A real shown through an integer conversion is cut toward zero: 2.9 prints as 2.
        const long long n = bInteger ? std::llround(value) : static_cast<long long>(std::trunc(value));
        std::snprintf(buf, sizeof buf, f.strConversion.c_str(), n);
    } else {
        std::snprintf(buf, sizeof buf, f.strConversion.c_str(), value);
    }
    return f.strPrefix + buf + f.strSuffix;
}

std::string CListCellFormat::FormatCell(const std::string& strFormat, const CJetValue& value)
{
    if (value.IsNull())
        return "N/A";
    // The type is tested before the kind, so a date is caught here and does not reach the number
    // branches below.
    switch (value.GetType()) {
    case JetType::Date:
        return CDateTime(value.AsDouble()).Format("%Y/%m/%d");
    case JetType::Boolean:
    case JetType::Byte:
    case JetType::Currency:
    case JetType::Binary:
    case JetType::LongBinary:
        return "unkown";
    default:
        break;
    }
    switch (value.GetKind()) {
    case CJetValue::Kind::Integer:
        if (strFormat.empty())
            return CZembraxAppCore::AddComma64(value.AsInt64());
        return GroupFormatted(ApplyFormat(strFormat, static_cast<double>(value.AsInt64()), true));
    case CJetValue::Kind::Real:
        if (strFormat.empty())
            return CZembraxAppCore::AddCommaDbl(value.AsDouble());
        return GroupFormatted(ApplyFormat(strFormat, value.AsDouble(), false));
    case CJetValue::Kind::Text:
        return value.AsString();
    default:
        return "unkown";
    }
}

std::string CListCellFormat::CellText(const std::string& strFormat, const CJetValue& value)
{
    std::string text = FormatCell(strFormat, value);
    if (text.size() > kMaxCellBytes) // a UTF-8 text never has fewer bytes than its CP932 form
        text = zb::CutCp932(text, kMaxCellBytes);
    return text;
}

int CListCellFormat::CellSign(const std::string& strText, bool bInteger)
{
    // Reading up to the first comma is enough for the sign: "-1,234" is read as -1. Without a
    // comma, find returns npos and min takes the whole text.
    const std::string_view head(strText.data(), std::min(strText.find(','), strText.size()));
    const double v = bInteger ? zb::AtoiClassic(head) : zb::AtofClassic(head);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}
