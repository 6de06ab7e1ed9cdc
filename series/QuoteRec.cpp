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

bool IsBar(const SFigures& f) { return zb::series::IsBar(f[0], f[1], f[2], f[3]); }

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

// What a line gives a bar.
struct SLineFields {
    int year = 0, month = 0, day = 0;
    std::string_view code;
    SFigures figures{};
};

// The common line in one pass: seven fields without quotes, every figure plain digits with at
// most one point. False sends the line to ReadAnyLine, which reads such a line the same way.
bool ReadCommonLine(std::span<const char> line, SLineFields& read) {
    const char* const end = line.data() + line.size();
    const char* p = line.data();
    while (p < end && *p != ',') ++p;
    const std::string_view dayField(line.data(), size_t(p - line.data()));
    if (p == end || !ReadDayField(dayField, read.year, read.month, read.day)) return false;
    const char* const code = ++p;
    for (; p < end && *p != ','; ++p)
        if (*p == '"') return false;
    if (p == end) return false;
    read.code = std::string_view(code, size_t(p - code));
    for (double& figure : read.figures) {
        if (!ReadSimpleFigure(++p, end, figure)) return false;
        if (&figure != &read.figures.back() && p == end) return false;
    }
    return p == end;
}

// Any line: fields as spreadsheets write them (quotes taken out of the line in place), figures as
// ReadPlainNumber reads them, an empty volume 0, figures after the volume passed over unless the
// line then reads two ways. False when the line cannot be read so.
bool ReadAnyLine(std::span<char> line, SLineFields& read) {
    // date, code, open, high, low, close, volume (may be empty), then figures or empty fields.
    std::string_view fields[7];
    CCsvFieldReader reader(line);
    for (std::string_view& field : fields)
        if (!reader.Next(field)) return false;
    if (!ReadDayField(fields[0], read.year, read.month, read.day)) return false;
    read.code = fields[1];
    // Every figure must be a number: text in a price column is a broken line, never a 0.
    SFigures& figures = read.figures;
    for (size_t k = 0; k < 4; ++k)
        if (!ReadPlainNumber(fields[k + 2], figures[k]) || figures[k] < 0) return false;
    figures[4] = 0;
    if (!fields[6].empty() && (!ReadPlainNumber(fields[6], figures[4]) || figures[4] < 0 || figures[4] >= kVolumeLimit))
        return false;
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
    return pieces.empty() || !ReadsAsSeparated(pieces, 0, 0, separated);
}

}  // namespace

bool CQuoteRec::SplitLine(std::span<char> line) {
    SLineFields read;
    if (!ReadCommonLine(line, read) && !ReadAnyLine(line, read)) return false;
    if (read.year < kFirstYear || read.year > kLastYear || !IsBar(read.figures)) return false;
    const CDateTime parsed(read.year, read.month, read.day, 0, 0, 0);
    if (!parsed.IsValid()) return false;
    date = parsed;
    // Lines of one stock follow each other: its code is kept, not written again.
    if (code != read.code) code = read.code;
    open = read.figures[0];
    high = read.figures[1];
    low = read.figures[2];
    close = read.figures[3];
    volume = static_cast<int64_t>(read.figures[4]);
    return true;
}
