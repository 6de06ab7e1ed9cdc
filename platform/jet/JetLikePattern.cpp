/*
 * Matches text against a Jet Like pattern without backtracking, by following every possible
 * position in the pattern at once as bits of m_state. The constructor turns the pattern into
 * elements, one per character consumed, and records stars as bits in m_loops; Prepare then builds
 * the character masks and the needle. Matches first looks for the needle, a piece of plain text
 * the pattern requires, and then advances the bits once per character. Since Matches writes
 * m_state and may add masks, one object must not serve two threads at the same time.
 */
#include "platform/jet/JetLikePattern.h"

#include "platform/Text.h"

#include <algorithm>
#include <limits>

namespace zb::jet {

namespace {

// The most characters outside ASCII whose places are kept; others are worked out each time.
constexpr size_t kMaxKeptMasks = 4096;
// The most bytes of plain characters looked for before the match: the search for them stays
// within that many steps for each byte of the text.
constexpr size_t kMaxNeedle = 16;

// The next character of UTF-8 text; a byte that starts no sequence stands for itself.
char32_t NextChar(std::string_view s, size_t& i)
{
    // Advances by at least one byte, so loops over damaged text still end; a sequence cut short
    // gives the bits read so far. Bytes C3 A9 give 3 << 6 | 0x29 = 0xE9. The caller ensures that i
    // is inside the text.
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0xC0)
        return lead;
    int nMore = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char32_t c = lead & (0x3F >> nMore);
    for (; nMore > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; --nMore)
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return c;
}

// Folds ASCII letters only: "A" equals "a", but "É" and "é" stay different.
char32_t Fold(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

size_t Utf8Length(std::string_view s)
{
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

bool Bit(const std::vector<uint64_t>& bits, size_t n) { return (bits[n / 64] >> (n % 64)) & 1; }

// Grows the vector as needed, because stars are recorded before the number of elements is known.
// Bit has no such check and needs a vector long enough.
void SetBit(std::vector<uint64_t>& bits, size_t n)
{
    if (bits.size() <= n / 64)
        bits.resize(n / 64 + 1);
    bits[n / 64] |= uint64_t(1) << (n % 64);
}

} // namespace

// Expects c already folded, as the pattern's characters are. A range whose end lies before its
// start holds nothing, so [z-a] accepts no character and [!z-a] accepts any.
bool CJetLikePattern::SElement::Accepts(char32_t c) const
{
    switch (kind) {
    case Any: return true;
    case Digit: return c >= '0' && c <= '9';
    case Char: return c == ch;
    case List: break;
    }
    const bool bIn = std::any_of(ranges.begin(), ranges.end(), [c](const auto& r) { return c >= r.first && c <= r.second; });
    return bIn != bNegated;
}

CJetLikePattern::CJetLikePattern(std::string_view pattern)
{
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        // A [ without a later ] is an ordinary character. The first ] closes the list, so it
        // cannot be a member.
        const size_t close = c == '[' ? pattern.find(']', i + 1) : std::string_view::npos;
        if (c == '*') {
            // A star is no element but a mark on the position reached so far, which may then stay
            // put on any character. "a*b" has two elements and loop bit 1; repeated stars set the
            // same bit.
            SetBit(m_loops, m_elements.size());
            ++i;
        } else if (close != std::string_view::npos) {
            ReadList(pattern.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == '?' || c == '#') {
            SElement e;
            e.kind = c == '?' ? SElement::Any : SElement::Digit;
            m_elements.push_back(std::move(e));
            ++i;
        } else {
            SElement e;
            e.kind = SElement::Char;
            e.ch = Fold(NextChar(pattern, i));
            m_elements.push_back(std::move(e));
        }
    }
    Prepare();
}

// The inside of a [list]: empty, it stands for nothing; "!" or "^" alone is that character; a
// leading ! makes the list a negation, a leading ^ is a member; a - between two members makes a
// range of them, elsewhere it is a member.
void CJetLikePattern::ReadList(std::string_view list)
{
    if (list.empty())
        return;
    SElement e;
    if (list == "!" || list == "^") {
        e.kind = SElement::Char;
        e.ch = static_cast<char32_t>(list[0]);
        m_elements.push_back(std::move(e));
        return;
    }
    e.kind = SElement::List;
    if (list[0] == '!' || list[0] == '^') {
        e.bNegated = list[0] == '!';
        if (!e.bNegated)
            e.ranges.emplace_back(U'^', U'^');
        list.remove_prefix(1);
    }
    // Tells whether the last member can still start a range. In "a-c-e" the first - makes a to c
    // and clears it, so the second - is a member, and so is e. It starts false, so a leading ^
    // starts no range either.
    bool bPrior = false;
    for (size_t i = 0; i < list.size();) {
        const char32_t c = Fold(NextChar(list, i));
        if (c == '-' && bPrior && i < list.size()) {
            e.ranges.back().second = Fold(NextChar(list, i));
            bPrior = false;
        } else {
            e.ranges.emplace_back(c, c);
            bPrior = true;
        }
    }
    m_elements.push_back(std::move(e));
}

void CJetLikePattern::Prepare()
{
    // One bit more than there are elements, for the position before the first: 63 elements fit one
    // word, 64 need two.
    m_nWords = (m_elements.size() + 1 + 63) / 64;
    m_loops.resize(m_nWords);
    m_state.assign(m_nWords, 0);
    m_scratch.assign(m_nWords, 0);
    m_asciiMasks.assign(128 * m_nWords, 0);
    // An upper-case letter gets the mask of its lower-case form, so Matches need not fold the
    // text.
    for (char32_t c = 0; c < 128; ++c)
        ComputeMask(Fold(c), &m_asciiMasks[c * m_nWords]);
    // Serves all characters outside ASCII that the pattern does not name: only ? and negated lists
    // accept them.
    m_otherMask.assign(m_nWords, 0);
    for (size_t j = 0; j < m_elements.size(); ++j) {
        const SElement& e = m_elements[j];
        if (e.kind == SElement::Any || (e.kind == SElement::List && e.bNegated))
            SetBit(m_otherMask, j + 1);
        if (e.kind == SElement::Char && e.ch >= 0x80)
            m_named.emplace_back(e.ch, e.ch);
        if (e.kind == SElement::List)
            for (const auto& r : e.ranges)
                if (r.second >= 0x80 && r.first <= r.second)
                    m_named.emplace_back(std::max<char32_t>(r.first, 0x80), r.second);
    }
    std::sort(m_named.begin(), m_named.end());
    PrepareNeedle();
}

// The longest run of plain characters between two stars (its first kMaxNeedle bytes): a text
// without it cannot match, and a pattern that is that run between two stars matches every text
// that holds it.
void CJetLikePattern::PrepareNeedle()
{
    size_t nBest = 0;
    size_t nBestFrom = 0;
    // A run ends at the pattern's end, at an element that is not plain, or at a star inside it; in
    // the last case the current element starts the next run. For "ab*cde" the runs are 2 and 3
    // long, and "cde" wins.
    for (size_t j = 0, nFrom = 0; j <= m_elements.size(); ++j) {
        if (j == m_elements.size() || m_elements[j].kind != SElement::Char || (j > nFrom && Bit(m_loops, j))) {
            if (j - nFrom > nBest) {
                nBest = j - nFrom;
                nBestFrom = nFrom;
            }
            nFrom = j < m_elements.size() && m_elements[j].kind == SElement::Char ? j : j + 1;
        }
    }
    for (size_t j = nBestFrom; j < nBestFrom + nBest; ++j) {
        std::string bytes;
        zb::AppendUtf8(bytes, m_elements[j].ch);
        // Stops at a whole character. The shortened run must still occur in every matching text,
        // so it remains a valid first test.
        if (m_strNeedle.size() + bytes.size() > kMaxNeedle)
            break;
        m_strNeedle += bytes;
        m_bNeedleFolds |= m_elements[j].ch >= 'a' && m_elements[j].ch <= 'z';
    }
    // The search alone settles the match only if the run is the whole pattern, was not shortened,
    // and has a star on both sides, as in "*abc*".
    m_bNeedleDecides = nBest == m_elements.size() && nBest > 0 && Utf8Length(m_strNeedle) == nBest && Bit(m_loops, 0) &&
                       Bit(m_loops, nBest);
}

// Bit j + 1 stands for having passed element j, so the mask lines up with the shifted state in
// Matches.
void CJetLikePattern::ComputeMask(char32_t c, uint64_t* mask) const
{
    std::fill(mask, mask + m_nWords, 0);
    for (size_t j = 0; j < m_elements.size(); ++j)
        if (m_elements[j].Accepts(c))
            mask[(j + 1) / 64] |= uint64_t(1) << ((j + 1) % 64);
}

bool CJetLikePattern::Named(char32_t c) const
{
    // The ranges are sorted by their starts: any that holds c starts at or before it.
    const auto end = std::upper_bound(m_named.begin(), m_named.end(), std::make_pair(c, std::numeric_limits<char32_t>::max()));
    return std::any_of(m_named.begin(), end, [c](const auto& r) { return c <= r.second; });
}

// Use the result before the next call, which may overwrite m_scratch.
const uint64_t* CJetLikePattern::Mask(char32_t c)
{
    if (c < 128)
        return &m_asciiMasks[c * m_nWords];
    if (!Named(c))
        return m_otherMask.data();
    if (const auto it = m_namedMasks.find(c); it != m_namedMasks.end())
        return it->second.data();
    // Bounds the memory of a pattern that is kept for many rows; characters beyond the limit are
    // computed on each use.
    if (m_namedMasks.size() >= kMaxKeptMasks) {
        ComputeMask(c, m_scratch.data());
        return m_scratch.data();
    }
    std::vector<uint64_t>& kept = m_namedMasks[c];
    kept.resize(m_nWords);
    ComputeMask(c, kept.data());
    return kept.data();
}

bool CJetLikePattern::HoldsNeedle(std::string_view text) const
{
    if (!m_bNeedleFolds)
        return text.find(m_strNeedle) != std::string_view::npos;
    // Only the text's byte is folded, as the needle already is; bytes of longer UTF-8 sequences
    // pass unchanged.
    const auto same = [](char a, char b) { return Fold(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b); };
    return std::search(text.begin(), text.end(), m_strNeedle.begin(), m_strNeedle.end(), same) != text.end();
}

bool CJetLikePattern::Matches(std::string_view text)
{
    if (!m_strNeedle.empty() && !HoldsNeedle(text))
        return false;
    if (m_bNeedleDecides)
        return true;
    const size_t nEnd = m_elements.size();
    const bool bOpenEnd = Bit(m_loops, nEnd);
    std::fill(m_state.begin(), m_state.end(), 0);
    // Bit 0 means that nothing has been matched yet.
    m_state[0] = 1;
    for (size_t i = 0; i < text.size();) {
        // With a star at the end, a reached end position can no longer be lost, so the rest of the
        // text does not matter.
        if (bOpenEnd && Bit(m_state, nEnd))
            return true;
        const auto byte = static_cast<unsigned char>(text[i]);
        const uint64_t* mask = byte < 0x80 ? &m_asciiMasks[byte * m_nWords] : Mask(NextChar(text, i));
        // NextChar has already moved i past a longer character.
        i += byte < 0x80;
        uint64_t carry = 0;
        uint64_t any = 0;
        for (size_t w = 0; w < m_nWords; ++w) {
            const uint64_t d = m_state[w];
            // Each position moves on if the next element accepts the character, and also stays if
            // it has a star. For "a*b" and "axb" the state goes from bit 0 to bit 1, stays there
            // on x by the loop, and reaches bit 2 on b. The carry takes the top bit into the next
            // word.
            m_state[w] = (((d << 1) | carry) & mask[w]) | (d & m_loops[w]);
            carry = d >> 63;
            any |= m_state[w];
        }
        if (!any)
            return false;
    }
    // Empty text leaves just bit 0 set, so it matches only a pattern without elements, such as
    // "*".
    return Bit(m_state, nEnd);
}

} // namespace zb::jet
