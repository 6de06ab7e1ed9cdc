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

bool CQuoteRec::SplitLine(std::string& line) {
    RemoveQuotes(line);
    // date, code, open, high, low, close, volume: a short line would shift the fields.
    std::vector<size_t> commas;
    for (size_t i = 0; i < line.size() && commas.size() < 6; ++i)
        if (line[i] == ',') commas.push_back(i);
    if (commas.size() < 6) return false;
    const std::string_view text(line);
    auto field = [&](size_t k) { return text.substr(commas[k] + 1, commas[k + 1] - commas[k] - 1); };

    CDateTime parsed;
    if (ParseDateField(text.substr(0, commas[0]), parsed) != DateFieldError::None) return false;
    double prices[4];
    for (size_t k = 0; k < 4; ++k) {
        prices[k] = LenientDouble(field(k + 1));
        if (prices[k] < 0) return false;
    }
    const int64_t vol = LenientInt64(text.substr(commas[5] + 1));
    if (vol < 0) return false;
    date = parsed;
    code = std::string(field(0));
    open = prices[0];
    high = prices[1];
    low = prices[2];
    close = prices[3];
    volume = vol;
    return true;
}
