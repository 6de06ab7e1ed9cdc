#include "series/QuoteRec.h"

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

bool CQuoteRec::SplitLine(std::string& line) {
    // date, code, open, high, low, close, volume, then nothing but empty fields.
    std::string_view fields[7];
    CCsvFieldReader reader(line);
    for (std::string_view& field : fields)
        if (!reader.Next(field)) return false;
    // More figures than the seven columns hold are numbers split at unquoted thousands
    // separators (or a format this is not): no way to tell which figure is which.
    for (std::string_view rest; reader.Next(rest);)
        if (!rest.empty()) return false;
    CDateTime parsed;
    if (ParseWholeDateField(fields[0], parsed) != DateFieldError::None) return false;
    if (parsed.GetYear() < kFirstYear || parsed.GetYear() > kLastYear) return false;
    // Every figure must be a number: text in a price column is a broken line, never a 0.
    double numbers[5];
    for (size_t k = 0; k < 5; ++k)
        if (!ReadPlainNumber(fields[k + 2], numbers[k]) || numbers[k] < 0) return false;
    if (numbers[4] >= 9223372036854775808.0) return false;
    const double o = numbers[0], h = numbers[1], l = numbers[2], c = numbers[3];
    // No day trades above its high or below its low.
    if (h < o || h < l || h < c || l > o || l > c) return false;
    date = parsed;
    code = fields[1];
    open = o;
    high = h;
    low = l;
    close = c;
    volume = static_cast<int64_t>(numbers[4]);
    return true;
}
