/*
 * Builds the WHERE text of a screening query together with the values for its markers. Range
 * bounds are trimmed and parsed by ParseBound, and MakeRangeCondition picks the form of the term
 * by comparing them. The adders hand their terms to Add, which appends text and values in one
 * step, so the nth marker belongs to the nth value. Column names enter the text through Quote,
 * whereas the user's values go only into the list.
 */
#include "screen/model/ScreenCondition.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    // isspace is undefined for a negative char, so the bytes of Japanese text are cast first.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// Returns the index after the run of digits, or i itself when there is none, which the caller
// takes as no digits.
size_t Digits(const std::string& s, size_t i)
{
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

// [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?
bool IsDecimalText(const std::string& s, bool& bWhole)
{
    size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    const size_t intEnd = Digits(s, i);
    size_t fracDigits = 0;
    size_t j = intEnd;
    bWhole = true;
    if (j < s.size() && s[j] == '.') {
        bWhole = false;
        const size_t fracEnd = Digits(s, j + 1);
        fracDigits = fracEnd - (j + 1);
        j = fracEnd;
    }
    // A lone sign or point ends here; "5." and ".5" both pass.
    if (intEnd == i && fracDigits == 0)
        return false;
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        bWhole = false;
        size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-'))
            ++k;
        const size_t expEnd = Digits(s, k);
        if (expEnd == k)
            return false;
        j = expEnd;
    }
    // Leftover characters refuse the text, as in "12abc" or "1,000".
    return j == s.size();
}

// The number that decides the term's form: whole numbers read like strtol, others like strtod.
double ReadForComparison(int nKind, const std::string& s)
{
    if (nKind == kRangeInteger)
        return static_cast<double>(std::strtoll(s.c_str(), nullptr, 10));
    return std::strtod(s.c_str(), nullptr);
}

} // namespace

bool ParseBound(const std::string& strText, CJetValue& value)
{
    const std::string s = Trim(strText);
    bool bWhole = false;
    if (!IsDecimalText(s, bWhole))
        return false;
    if (bWhole) {
        // strtoll sets errno only on failure, so an old error has to be cleared first. A number
        // beyond 64 bits, such as 9223372036854775808, falls through and is bound as a double.
        errno = 0;
        const long long n = std::strtoll(s.c_str(), nullptr, 10);
        if (errno == 0) {
            value = CJetValue(n);
            return true;
        }
    }
    errno = 0;
    const double d = std::strtod(s.c_str(), nullptr);
    // 1e999 is well formed yet too large for a double, and is refused with value untouched.
    if (errno == ERANGE)
        return false;
    value = CJetValue(d);
    return true;
}

std::string EscapeLike(const std::string& strText)
{
    std::string out;
    out.reserve(strText.size());
    for (char c : strText) {
        // The backslash is escaped too, or a typed one would act on the character after it.
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

bool MakeRangeCondition(int nKind, const std::string& strColumn, const std::string& strLower,
                        const std::string& strUpper, const std::string& strLabel, SConditionTerm& term,
                        std::string& strError)
{
    // Cleared first, so two empty bounds succeed with an empty term, which Add skips.
    term = {};
    const std::string lower = Trim(strLower), upper = Trim(strUpper);
    if (lower.empty() && upper.empty())
        return true;
    CJetValue lowValue, highValue;
    if (!lower.empty() && !ParseBound(lower, lowValue)) {
        strError = strLabel + "の下限「" + strLower + "」は数値ではありません。";
        return false;
    }
    if (!upper.empty() && !ParseBound(upper, highValue)) {
        strError = strLabel + "の上限「" + strUpper + "」は数値ではありません。";
        return false;
    }
    const std::string c = CScreenCondition::Quote(strColumn);
    if (upper.empty()) {
        term = {"(" + c + " >= ?)", {lowValue}};
    } else if (lower.empty()) {
        term = {"(" + c + " <= ?)", {highValue}};
    } else {
        // 5 and 10 give a span; 10 and 5 give at least 10 or at most 5. The brackets keep that OR
        // whole when Add joins terms with AND, which binds tighter.
        const double lo = ReadForComparison(nKind, lower), hi = ReadForComparison(nKind, upper);
        if (lo < hi)
            term = {"(" + c + " >= ? AND " + c + " <= ?)", {lowValue, highValue}};
        else if (lo == hi)
            term = {"(" + c + " = ?)", {lowValue}};
        else
            term = {"(" + c + " >= ? OR " + c + " <= ?)", {lowValue, highValue}};
    }
    return true;
}

void CScreenCondition::Add(const SConditionTerm& term)
{
    if (term.strText.empty())
        return;
    if (!m_strText.empty())
        m_strText += " AND ";
    m_strText += term.strText;
    m_params.insert(m_params.end(), term.params.begin(), term.params.end());
}

bool CScreenCondition::AddRange(int nKind, const std::string& strColumn, const std::string& strLower,
                                const std::string& strUpper, const std::string& strLabel)
{
    // Built apart from the members, so a refused bound changes only the error message.
    SConditionTerm term;
    if (!MakeRangeCondition(nKind, strColumn, strLower, strUpper, strLabel, term, m_strError))
        return false;
    Add(term);
    return true;
}

void CScreenCondition::AddAnyOf(const std::string& strColumn, const std::vector<std::string>& values)
{
    SConditionTerm term;
    for (const std::string& v : values) {
        term.strText += (term.strText.empty() ? "(" : " OR ") + Quote(strColumn) + " = ?";
        term.params.emplace_back(v);
    }
    if (!term.strText.empty())
        term.strText += ")";
    Add(term);
}

void CScreenCondition::AddContains(const std::string& strColumn, const std::string& strText)
{
    if (strText.empty())
        return;
    // 50% is bound as %50\%%: the outer signs match any text, the escaped one only itself.
    Add({"(" + Quote(strColumn) + " LIKE ? ESCAPE '\\')", {"%" + EscapeLike(strText) + "%"}});
}
