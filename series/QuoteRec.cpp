#include "series/QuoteRec.h"

#include "series/QuoteFields.h"

#include <array>
#include <string_view>
#include <vector>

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

namespace {

// Open, high, low, close and volume of a line.
using SFigures = std::array<double, 5>;

constexpr double kVolumeLimit = 9223372036854775808.0;   // 2^63

// No day trades above its high or below its low. A price of 0 is one the source did not have
// (a day without trades keeps only its close) and takes no part.
bool IsBar(const SFigures& f)
{
    const double o = f[0], h = f[1], l = f[2], c = f[3];
    if (h != 0 && ((o != 0 && h < o) || (l != 0 && h < l) || (c != 0 && h < c))) return false;
    return l == 0 || ((o == 0 || l <= o) && (c == 0 || l <= c));
}

bool IsDigits(std::string_view text, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return to > from;
}

// Pieces of a number split at its thousands separators: one to three digits not led by a 0
// before the first separator, three after every other; the last may carry a fraction.
bool IsLeadGroup(std::string_view piece) { return piece.size() <= 3 && IsDigits(piece, 0, piece.size()) && piece[0] != '0'; }
bool IsInnerGroup(std::string_view piece) { return piece.size() == 3 && IsDigits(piece, 0, 3); }
bool IsLastGroup(std::string_view piece)
{
    return piece.size() >= 3 && IsDigits(piece, 0, 3) && (piece.size() == 3 || (piece[3] == '.' && IsDigits(piece, 4, piece.size())));
}

// More groups than this make a figure beyond any price or volume a bar holds.
constexpr size_t kMaxGroups = 7;

// Whether pieces[at..] read as figures number.. of a bar when commas inside figures are taken
// for thousands separators.
bool ReadsAsSeparated(const std::vector<std::string_view>& pieces, size_t at, size_t number, SFigures& figures)
{
    if (number == figures.size()) return at == pieces.size() && IsBar(figures) && figures[4] < kVolumeLimit;
    if (pieces.size() - at < figures.size() - number || pieces.size() - at > (figures.size() - number) * kMaxGroups)
        return false;
    double& figure = figures[number];
    if (zb::series::ReadPlainNumber(pieces[at], figure) && figure >= 0 &&
        ReadsAsSeparated(pieces, at + 1, number + 1, figures))
        return true;
    if (!IsLeadGroup(pieces[at])) return false;
    std::string joined(pieces[at]);
    for (size_t k = at + 1; k < pieces.size() && k - at < kMaxGroups; ++k) {
        joined += pieces[k];
        if (IsLastGroup(pieces[k]) && zb::series::ReadPlainNumber(joined, figure) &&
            ReadsAsSeparated(pieces, k + 1, number + 1, figures))
            return true;
        if (!IsInnerGroup(pieces[k])) return false;
    }
    return false;
}

}  // namespace

bool CQuoteRec::SplitLine(std::span<char> line) {
    // date, code, open, high, low, close, volume (may be empty), then figures or empty fields.
    std::string_view fields[7];
    CCsvFieldReader reader(line);
    for (std::string_view& field : fields)
        if (!reader.Next(field)) return false;
    int year = 0, month = 0, day = 0;
    if (!ReadDayField(fields[0], year, month, day) || year < kFirstYear || year > kLastYear) return false;
    // Every figure must be a number: text in a price column is a broken line, never a 0.
    SFigures figures;
    for (size_t k = 0; k < 4; ++k)
        if (!ReadPlainNumber(fields[k + 2], figures[k]) || figures[k] < 0) return false;
    figures[4] = 0;
    if (!fields[6].empty() && (!ReadPlainNumber(fields[6], figures[4]) || figures[4] < 0 || figures[4] >= kVolumeLimit))
        return false;
    if (!IsBar(figures)) return false;
    // Figures after the volume (a traded value) are left alone; but when commas inside figures
    // read as thousands separators give a bar as well, no one can tell which figure is which.
    std::vector<std::string_view> pieces;
    size_t used = 0;   // pieces up to the last figure; empty fields after it do not count
    for (std::string_view rest; reader.Next(rest);) {
        double figure = 0;
        if (!rest.empty() && !ReadPlainNumber(rest, figure)) return false;
        if (pieces.empty()) pieces.assign(fields + 2, fields + 7);
        pieces.push_back(rest);
        if (!rest.empty()) used = pieces.size();
    }
    pieces.resize(used);
    SFigures separated;
    if (!pieces.empty() && ReadsAsSeparated(pieces, 0, 0, separated)) return false;
    const CDateTime parsed(year, month, day, 0, 0, 0);
    if (!parsed.IsValid()) return false;
    date = parsed;
    code = fields[1];
    open = figures[0];
    high = figures[1];
    low = figures[2];
    close = figures[3];
    volume = static_cast<int64_t>(figures[4]);
    return true;
}
