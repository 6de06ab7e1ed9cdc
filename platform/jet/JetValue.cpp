/*
 * Maps declared column types to Jet types and converts and compares field values. The stored kind
 * alone decides how a value converts or compares; the Jet type travels beside it as a label.
 * Conversions do not throw on unsuitable content: they fall back to zero or an empty string.
 */
#include "platform/jet/JetValue.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cmath>

namespace {

std::string Upper(std::string_view s)
{
    std::string out(s);
    // The cast matters: toupper is undefined for negative char values.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

double LeadingNumber(const std::string& text)
{
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    // Text after the number is ignored: "12.5 abc" gives 12.5, and "abc" gives 0.
    return std::strtod(p, nullptr);
}

} // namespace

JetType JetTypeFromDeclared(std::string_view declared, long* size)
{
    const std::string d = Upper(declared);
    auto setSize = [&](long n) {
        if (size)
            *size = n;
    };
    // For "varchar(12)", atol reads "12)" and stops at the bracket, giving 12; without a bracket
    // the size is 255.
    if (d.rfind("VARCHAR", 0) == 0) {
        auto open = d.find('(');
        setSize(open == std::string::npos ? 255 : std::atol(d.c_str() + open + 1));
        return JetType::Text;
    }
    struct Entry { const char* name; JetType type; long size; };
    static const Entry entries[] = {
        {"LONGTEXT", JetType::Memo, 0},  {"TEXT", JetType::Memo, 0},       {"TINYINT", JetType::Byte, 1},
        {"SMALLINT", JetType::Integer, 2}, {"INT", JetType::Long, 4},       {"INTEGER", JetType::Long, 4},
        {"BIGINT", JetType::BigInt, 8},  {"DOUBLE", JetType::Double, 8},   {"REAL", JetType::Double, 8},
        {"DATETIME", JetType::Date, 8},  {"BIT", JetType::Boolean, 1},     {"CURRENCY", JetType::Currency, 8},
        {"SINGLE", JetType::Single, 4},  {"BLOB", JetType::LongBinary, 0},
    };
    for (const auto& e : entries) {
        // Whole names must match, so INT does not catch INTEGER, and a name with a suffix ends as
        // Unknown with size 0.
        if (d == e.name) {
            setSize(e.size);
            return e.type;
        }
    }
    setSize(0);
    return JetType::Unknown;
}

CJetValue CJetValue::Date(double automationDate)
{
    // The kind stays Real, so a date compares as a number: 2.5 is noon on 1900-01-01.
    CJetValue v(automationDate);
    v.m_type = JetType::Date;
    return v;
}

CJetValue CJetValue::Blob(std::string bytes)
{
    CJetValue v;
    v.m_kind = Kind::Blob;
    v.m_text = std::move(bytes);
    return v;
}

CJetValue CJetValue::Null(JetType type)
{
    CJetValue v;
    v.m_type = type;
    return v;
}

int64_t CJetValue::ConvertToInt64() const
{
    switch (m_kind) {
    case Kind::Integer: return m_int;
    // The cast cuts toward zero: -2.7 becomes -2.
    case Kind::Real: return static_cast<int64_t>(m_real);
    case Kind::Text: return static_cast<int64_t>(LeadingNumber(m_text));
    default: return 0;
    }
}

double CJetValue::ConvertToDouble() const
{
    switch (m_kind) {
    case Kind::Integer: return static_cast<double>(m_int);
    case Kind::Real: return m_real;
    case Kind::Text: return LeadingNumber(m_text);
    default: return 0.0;
    }
}

std::string CJetValue::AsString() const
{
    switch (m_kind) {
    case Kind::Integer: return std::to_string(m_int);
    case Kind::Real: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", m_real);
        return buf;
    }
    case Kind::Text:
    case Kind::Blob: return m_text;
    default: return std::string();
    }
}

bool CJetValue::operator==(const CJetValue& other) const
{
    if (IsNumber() && other.IsNumber()) {
        // Integers are compared as integers because doubles would merge large neighbours such as
        // 9007199254740992 and 9007199254740993.
        if (m_kind == Kind::Integer && other.m_kind == Kind::Integer)
            return m_int == other.m_int;
        return AsDouble() == other.AsDouble();
    }
    if (m_kind != other.m_kind)
        return false;
    // Two Nulls are equal here, unlike in SQL; a text and a blob with the same bytes already
    // differed by kind.
    return m_kind == Kind::Null || m_text == other.m_text;
}
