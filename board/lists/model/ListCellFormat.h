// Cell texts of the result and recordset lists: numbers with a comma every three digits, an
// owner's number format, dates as "%Y/%m/%d", and the sign that colours a cell.
#pragma once

#include "platform/jet/JetValue.h"

#include <string>

class CListCellFormat {
public:
    // Longest cell text in CP932 bytes; a longer text is cut at a character boundary.
    static constexpr size_t kMaxCellBytes = 255;

    // The text of one value: "N/A" for Null; integers and reals grouped, through strFormat when
    // it is set; dates "%Y/%m/%d"; texts as they are; any other kind (booleans, currency, blobs)
    // "unkown". Not cut.
    static std::string FormatCell(const std::string& strFormat, const CJetValue& value);
    // FormatCell cut to kMaxCellBytes.
    static std::string CellText(const std::string& strFormat, const CJetValue& value);

    // A formatted number with its integer part grouped: the signs are taken off and put back in
    // front, the digits before the first "." get a comma every three, the rest stays. Texts in
    // exponent form, and texts whose integer part is not a plain number, stay as they are.
    static std::string GroupFormatted(const std::string& strText);

    // The value through a printf format of one number conversion (flags, width, precision;
    // d, i, u, f, e, g), with literal text around it; a format of another shape prints the value
    // as "%g" does. The format text itself is never handed to printf.
    static std::string ApplyFormat(const std::string& strFormat, double value, bool bInteger);

    // The sign of the number a shown cell starts with (the text is read up to its first comma):
    // as an integer when bInteger, else as a decimal number. 0 for a text without a number.
    static int CellSign(const std::string& strText, bool bInteger);
};
