#include "series/QuoteRec.h"

#include <vector>

#include "series/QuoteFields.h"

using namespace zb::series;

void CQuoteRec::Init() {
    code.clear();
    date = CDateTime();
    close = 0.0;
    volume = 0;
    value = 0.0;
    open = 0.0;
    high = 0.0;
    low = 0.0;
}

bool CQuoteRec::SplitLine(const std::string& line) {
    // date, code, open, high, low, close, volume; fields after the volume are not read.
    const std::vector<std::string> fields = SplitCsvFields(line);
    if (fields.size() < 7) return false;
    CDateTime parsed;
    if (ParseDateField(fields[0], parsed) != DateFieldError::None) return false;
    if (parsed.GetYear() < kFirstYear || parsed.GetYear() > kLastYear) return false;
    // Every figure must be a number: text in a price column is a broken line, never a 0.
    double numbers[5];
    for (size_t k = 0; k < 5; ++k)
        if (!ReadPlainNumber(fields[k + 2], numbers[k]) || numbers[k] < 0) return false;
    if (numbers[4] >= 9223372036854775808.0) return false;
    date = parsed;
    code = fields[1];
    open = numbers[0];
    high = numbers[1];
    low = numbers[2];
    close = numbers[3];
    volume = static_cast<int64_t>(numbers[4]);
    return true;
}
