/*
 * Converts the snapshot screening's terms to a saved row and back. Both directions use the same
 * column constants and kLowerColumns, so a column changed there moves for writing and reading
 * alike. FromRow restores the industries and markets as stored pieces of text; MatchPrefix is the
 * separate step that finds them in a list as it is now.
 */
#include "screen/model/ScrCndSarch.h"

#include <algorithm>
#include <cctype>

using namespace zb::scrcnd;

// Indexed like CSarchQuery::kRangeRows. The order is not simply ascending: EPS is kept in cnd18
// and BPS in cnd16, and the jump from 26 to 30 leaves cnd28 and cnd29 to the rate pair.
const std::array<int, CSarchQuery::kRanges> CScrCndSarch::kLowerColumns = {4,  6,  8,  10, 12, 14, 18, 16,
                                                                             20, 22, 24, 26, 30, 32, 34};

namespace {

constexpr int kSerLower = 39;
constexpr int kRateBase = 28, kRateTarget = 29, kDiffBase = 36, kDiffTarget = 37, kVolUnit = 38;

std::vector<std::string> Pieces(const std::string& text)
{
    // A text that begins with a line feed selects nothing.
    if (!text.empty() && text.front() == '\n')
        return {};
    return SplitLines(text);
}

// Judges each name by itself, unlike CSarchQuery::CheckPair, so a valid partner of an unknown name
// survives loading.
std::string PricePointOr(const std::string& text, const std::string& strDefault)
{
    return CSarchQuery::PricePointNo(text) >= 0 ? text : strDefault;
}

std::string VolUnitOr(const std::string& text)
{
    return text == CSarchQuery::kVolUnitShares ? text : std::string(CSarchQuery::kVolUnitDef);
}

bool StartsWithNoCase(const std::string& item, const std::string& piece)
{
    // Must come first, since std::equal reads as many characters from the item as the piece has.
    if (piece.size() > item.size())
        return false;
    return std::equal(piece.begin(), piece.end(), item.begin(), [](char a, char b) {
        // The casts are needed because std::tolower is undefined for negative values, which bytes
        // of Japanese text can be where char is signed.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

// Fills cnd1 to cnd40 and leaves cnd41 to cnd45 unset. Texts are stored as they stand in the
// terms; FromRow does the checking.
CScrCndRow CScrCndSarch::ToRow(const SSarchTerms& terms, const std::string& strName)
{
    CScrCndRow row(kType, strName, terms.nSource == 0 ? 0 : 1);
    row.Set(1, JoinLines(terms.fields));
    row.Set(2, JoinLines(terms.markets));
    row.Set(3, terms.strKeyword);
    for (int i = 0; i < CSarchQuery::kRanges; ++i)
        row.SetBounds(kLowerColumns[i], terms.ranges[i]);
    row.Set(kRateBase, terms.strRateBase);
    row.Set(kRateTarget, terms.strRateTarget);
    row.Set(kDiffBase, terms.strDiffBase);
    row.Set(kDiffTarget, terms.strDiffTarget);
    row.Set(kVolUnit, terms.strVolUnit);
    row.SetBounds(kSerLower, terms.ser);
    return row;
}

void CScrCndSarch::FromRow(const CScrCndRow& row, bool bBoardEnabled, SSarchTerms& terms)
{
    // Any code other than 1 is taken as the board.
    if (bBoardEnabled)
        terms.nSource = row.m_nSorce == 1 ? 1 : 0;
    terms.fields = Pieces(row.Get(1));
    terms.markets = Pieces(row.Get(2));
    terms.strKeyword = row.Get(3);
    for (int i = 0; i < CSarchQuery::kRanges; ++i)
        terms.ranges[i] = row.GetBounds(kLowerColumns[i]);
    // Default-constructed terms supply the fallback names, so they are defined only in
    // SSarchTerms.
    const SSarchTerms defaults;
    terms.strRateBase = PricePointOr(row.Get(kRateBase), defaults.strRateBase);
    terms.strRateTarget = PricePointOr(row.Get(kRateTarget), defaults.strRateTarget);
    terms.strDiffBase = PricePointOr(row.Get(kDiffBase), defaults.strDiffBase);
    terms.strDiffTarget = PricePointOr(row.Get(kDiffTarget), defaults.strDiffTarget);
    terms.strVolUnit = VolUnitOr(row.Get(kVolUnit));
    terms.ser = row.GetBounds(kSerLower);
}

std::vector<int> CScrCndSarch::MatchPrefix(const std::vector<std::string>& items, const std::vector<std::string>& pieces)
{
    std::vector<int> chosen;
    for (const std::string& piece : pieces) {
        // An empty piece is a prefix of everything and would always choose the first item.
        if (piece.empty())
            continue;
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const std::string& item) { return StartsWithNoCase(item, piece); });
        if (it != items.end())
            chosen.push_back(static_cast<int>(it - items.begin()));
    }
    // std::unique removes only neighbouring repeats, so sorting has to come first. With the items
    // "Steel" and "Stone", the pieces "st" and "STE" both find index 0, and the result holds it
    // once.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    return chosen;
}
