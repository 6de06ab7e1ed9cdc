/*
 * Carries a quote parser from the request to the stored row: the target row is copied into working
 * cells, the page is converted to text, and searches move one running position forward through it.
 * Parsers change only the working cells until WriteCells or Update hands them to the buffer, so
 * giving up early leaves the row alone. Start must succeed before the row is used, and Convert
 * before searching. The static helpers hold no state; they clean cell text and turn figures into
 * numbers and back, mostly answering 0 or "0" for what they cannot use.
 */
#include "web/QuotePageParse.h"

#include "core/ErrorReporter.h"
#include "platform/Text.h"
#include "web/ExtraWebData2.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

// The cells exist, empty, from construction on, so Cell works without Start for column numbers
// below `columns`. Owner and request are held by reference and must outlive this object.
CQuotePageParse::CQuotePageParse(CExtraWebData2& owner, CParamHttp& param, const char* trace, uint32_t columns)
    : m_owner(owner), m_param(param), m_trace(trace), m_columns(columns), m_row(columns)
{
}

bool CQuotePageParse::Start()
{
    // This has to come first: the lines below use the buffer and the row number without testing
    // them again.
    if (!m_owner.TargetRow(&m_param, m_trace)) return false;
    CExtraDataBuf& buf = *m_param.m_pDataBuf;
    // A buffer of another row shape would be written out of its columns.
    if (buf.GetMaxStrArray() < m_columns) {
        Report(zb::Sprintf("columns:%u < %u", buf.GetMaxStrArray(), m_columns));
        return false;
    }
    for (uint32_t col = 0; col < m_columns; ++col) m_row[col] = buf.GetData(col, Row());
    m_header = zb::Sprintf("workNum:%d, code:", m_param.workNum) + CExtraWebData2::ReportQuote(m_row[0]);
    return true;
}

bool CQuotePageParse::ConvertQuietly() { return m_owner.ToCharSet(m_param, m_text); }

bool CQuotePageParse::Convert()
{
    if (ConvertQuietly()) return true;
    ReportWithHeader("err:ToCharSet ");
    return false;
}

bool CQuotePageParse::FindIn(std::string_view text, std::string_view start, std::string_view end, std::string& value,
                             int& pos)
{
    // Only an answer of 1 counts as found; any other result is treated as a miss.
    return CExtraWebData2::FindToken(text, start, end, value, pos) == 1;
}

bool CQuotePageParse::Find(std::string_view start, std::string_view end, std::string& value)
{
    return FindIn(m_text, start, end, value, m_pos);
}

bool CQuotePageParse::Skip(std::string_view key)
{
    // A negative position is searched from the start of the text. On success the position lands
    // just behind the key, so the same occurrence is not found again.
    const size_t at = m_text.find(key, static_cast<size_t>(std::max(m_pos, 0)));
    if (at == std::string::npos) return false;
    m_pos = static_cast<int>(at + key.size());
    return true;
}

bool CQuotePageParse::Need(std::string_view start, std::string_view end, std::string& value,
                           const std::string& message, std::source_location where)
{
    if (Find(start, end, value)) return true;
    // `where` is handed on so that the report names the line that called Need and not this one.
    ReportWithHeader(message, where);
    return false;
}

void CQuotePageParse::Report(const std::string& message, bool box, std::source_location where)
{
    m_owner.GetReporter()->Report(where.file_name(), static_cast<int>(where.line()), m_trace, message, box);
}

void CQuotePageParse::WriteCells(uint32_t from, uint32_t to)
{
    // `to` is inclusive, and columns beyond the working row are ignored.
    for (uint32_t col = from; col <= to && col < m_columns; ++col) m_param.m_pDataBuf->SetData(col, Row(), m_row[col]);
}

int CQuotePageParse::Update(const char* source)
{
    JStockRow values;
    // Copies MAX_ARRAY_J cells, so this may be called only on a parse built with at least that
    // many columns.
    for (uint32_t col = 0; col < MAX_ARRAY_J; ++col) values[col] = m_row[col];
    std::string text = source;
    if (!m_owner.UpDataJStock(m_param.m_pDataBuf, m_param.workNum, values, m_param.m_nMode, text)) Report(text);
    return BROWSE_RESULT_DONE;
}

void CQuotePageParse::Clean(std::string& text)
{
    CExtraWebData2::StripTags(text);
    CExtraWebData2::CleanField(text);
}

void CQuotePageParse::Drop(std::string& text, std::string_view what) { Replace(text, what, ""); }

void CQuotePageParse::DropBlanks(std::string& text) { Drop(text, " "); }

void CQuotePageParse::Replace(std::string& text, std::string_view from, std::string_view to)
{
    // An empty `from` would match at each position and the loop below would never end.
    if (from.empty()) return;
    // The search goes on behind the inserted text, so a replacement that contains `from` is not
    // replaced again. It is one pass: dropping "ab" from "aabb" leaves "ab", because the new pair
    // begins before the current position.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

void CQuotePageParse::AsciiMinus(std::string& text)
{
    static const std::string_view kMinus[] = {
        "\xef\xbc\x8d",   // U+FF0D fullwidth hyphen-minus
        "\xe2\x88\x92",   // U+2212 minus sign
        "\xef\xb9\xa3",   // U+FE63 small hyphen-minus
        "\xe2\x80\x90", "\xe2\x80\x91", "\xe2\x80\x92",
        "\xe2\x80\x93", "\xe2\x80\x94", "\xe2\x80\x95",   // U+2010..U+2015 hyphens and dashes
    };
    for (const std::string_view minus : kMinus) Replace(text, minus, "-");
}

void CQuotePageParse::MissingToZero(std::string& text)
{
    if (Contains(text, "--")) text = "0";
}

// Reading stops at the first character that does not fit, so "12.5%" gives 12.5 but "1,234" gives
// 1 and a leading blank gives 0; commas and blanks must be removed beforehand.
double CQuotePageParse::Number(std::string_view text)
{
    // Only a plain decimal number counts: no hexadecimal, infinity or NaN forms.
    size_t end = 0;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    const size_t digitsFrom = end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    // Digits on both sides of the point are counted together, so ".5" and "5." are numbers while
    // "." and "-" are not.
    size_t digits = end - digitsFrom;
    if (end < text.size() && text[end] == '.') {
        const size_t fraction = ++end;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        digits += end - fraction;
        if (end == fraction && digits == 0) return 0;
    }
    if (digits == 0) return 0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t exp = end + 1;
        if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) ++exp;
        const size_t expDigits = exp;
        while (exp < text.size() && std::isdigit(static_cast<unsigned char>(text[exp]))) ++exp;
        // The exponent is taken only if it has digits: "12e" reads as 12 and "1.5e3" as 1500.
        if (exp > expDigits) end = exp;
    }
    // from_chars accepts a leading minus but not a plus, so a plus is stepped over. The text
    // cannot be empty here, as at least one digit was found.
    const size_t from = text[0] == '+' ? 1 : 0;
    double value = 0;
    const std::from_chars_result read = std::from_chars(text.data() + from, text.data() + end, value);
    return read.ec == std::errc() && std::isfinite(value) ? value : 0;
}

std::string CQuotePageParse::Format8g(double value) { return zb::Sprintf("%.8g", value); }

std::string CQuotePageParse::Format2f(double value) { return zb::Sprintf("%.2f", value); }

std::string CQuotePageParse::FormatG(double value) { return zb::Sprintf("%g", value); }

std::string CQuotePageParse::Quotient(double a, double b) { return b == 0 ? "0" : Format2f(a / b); }

std::string CQuotePageParse::DividendFromYield(double price, double yield)
{
    // Adding 0.5 before cutting rounds a positive figure: 1030 at 2.5 per cent is 25.75, giving
    // 26. The range is tested before the cast, which would be undefined for a value outside int.
    const double yen = std::trunc(price * yield / 100 + 0.5);
    if (!std::isfinite(yen) || yen < -2147483648.0 || yen > 2147483647.0) return "0";
    return std::to_string(static_cast<int>(yen));
}

std::string CQuotePageParse::Millions(const std::string& text, bool anyCase)
{
    // The empty text must be answered here, since the last character is read next.
    if (Contains(text, "N/A") || Contains(text, "n/a") || text.empty() || text == "0.00" || text == "0.0" || text == "0")
        return "0";
    const unsigned char last = static_cast<unsigned char>(text.back());
    const char unit = anyCase ? static_cast<char>(std::toupper(last)) : static_cast<char>(last);
    const double value = Number(text);
    switch (unit) {
    case 'K': return FormatG(value / 1000);
    // Already in millions, so the digits stay as written: "250.3M" gives "250.3". The other units
    // go through "%g" with six significant digits: "980K" gives "0.98" and "2.1T" gives "2.1e+06",
    // a form Number can read back.
    case 'M': return text.substr(0, text.size() - 1);
    case 'B': return FormatG(value * 1000);
    case 'T': return FormatG(value * 1000000);
    default: break;
    }
    // A last character that is a digit means plain dollars: "250000000" gives "250". Otherwise the
    // empty answer lets the caller tell an unknown unit from a real zero.
    return std::isdigit(last) ? FormatG(value / 1000000) : std::string();
}

std::string CQuotePageParse::Integer64(double value)
{
    const double whole = std::trunc(value);
    // The limits lie just inside the 64-bit range, so the cast below is defined; NaN and infinity
    // are caught first.
    if (!std::isfinite(whole) || whole < -9.2e18 || whole > 9.2e18) return "0";
    return std::to_string(static_cast<long long>(whole));
}
