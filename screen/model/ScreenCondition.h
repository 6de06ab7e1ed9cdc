// The condition of a screening query: terms joined by AND, each one bracketed group, with every
// value from the user's controls bound as a parameter in the order of its marker. A range term
// bounds a result column from below and from above; its bounds must be numbers (the text of an
// edit is never spliced into the statement).
#pragma once

#include "platform/jet/JetValue.h"

#include <string>
#include <vector>

// How the two bounds of a range are compared to choose the term's form.
enum RangeValueKind { kRangeDecimal = 0, kRangeInteger = 1 };

struct SConditionTerm {
    std::string strText;             // empty: no term
    std::vector<CJetValue> params;   // in the order of the term's markers
};

// The term on strColumn for the bounds strLower ("以上") and strUpper ("以下"); an empty text
// is no bound. Both given: lower < upper a span, equal the column equals lower, lower > upper
// outside the span (at least lower or at most upper). With kRangeInteger the bounds are
// compared as whole numbers read up to the first non-digit (1.5 and 1.7 are equal); the values
// bound are always the numbers written. False, with strError naming strLabel, when a bound is
// not a plain number.
bool MakeRangeCondition(int nKind, const std::string& strColumn, const std::string& strLower,
                        const std::string& strUpper, const std::string& strLabel, SConditionTerm& term,
                        std::string& strError);

// A bound's number: the whole text (spaces around it allowed) must be a decimal number with
// an optional sign, fraction and exponent. Whole numbers that fit 64 bits are bound as
// integers, so volumes compare exactly.
bool ParseBound(const std::string& strText, CJetValue& value);

// "%", "_" and "\" escaped for LIKE ... ESCAPE '\', so that the text matches only itself.
std::string EscapeLike(const std::string& strText);

class CScreenCondition {
public:
    // Appends a non-empty term, joined with AND.
    void Add(const SConditionTerm& term);
    // A range term; false (the condition unchanged) when a bound is not a number.
    bool AddRange(int nKind, const std::string& strColumn, const std::string& strLower, const std::string& strUpper,
                  const std::string& strLabel);
    // The column equals one of the values (nothing for no value).
    void AddAnyOf(const std::string& strColumn, const std::vector<std::string>& values);
    // The column contains the text literally (nothing for an empty text).
    void AddContains(const std::string& strColumn, const std::string& strText);

    // " WHERE ..." or empty.
    std::string Text() const { return m_strText.empty() ? std::string() : " WHERE " + m_strText; }
    const std::vector<CJetValue>& Params() const { return m_params; }
    const std::string& Error() const { return m_strError; }

    // A column name as a quoted identifier.
    static std::string Quote(const std::string& strColumn) { return "\"" + strColumn + "\""; }

private:
    std::string m_strText;
    std::vector<CJetValue> m_params;
    std::string m_strError;
};
