// A Jet Like pattern, read once and matched against many texts: * any run of characters, ? one
// character, # one digit, [list] and [!list] one character of or not of the list (with ranges
// a-z); every other character stands for itself, and so does a [ without its ]; [] stands for
// nothing. ASCII letters match without case, as Jet compares text.
//
// A text is read once, character by character, with every place the pattern may have reached
// kept at once (one bit each): the time is the text's length times the pattern's length / 64,
// whatever the stars and lists of the pattern, and no text is copied or lower-cased.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zb::jet {

class CJetLikePattern {
public:
    explicit CJetLikePattern(std::string_view pattern);
    // Whether the whole text matches. Not const: the places of characters the pattern names
    // outside ASCII are kept as they are met.
    bool Matches(std::string_view text);

private:
    // One character of the pattern.
    struct SElement {
        enum EKind { Any, Digit, Char, List } kind = Any;
        char32_t ch = 0;
        bool bNegated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;   // the list's members, as ranges
        bool Accepts(char32_t c) const;
    };

    void ReadList(std::string_view list);
    void Prepare();
    void PrepareNeedle();
    bool HoldsNeedle(std::string_view text) const;
    // The places a character leads on to: bit j + 1 for each element j that takes it.
    const uint64_t* Mask(char32_t c);
    void ComputeMask(char32_t c, uint64_t* mask) const;
    bool Named(char32_t c) const;

    std::vector<SElement> m_elements;
    std::vector<uint64_t> m_loops;      // places a star keeps (bit j: after j elements)
    size_t m_nWords = 1;
    std::vector<uint64_t> m_asciiMasks;  // 128 masks
    std::vector<uint64_t> m_otherMask;   // any character outside ASCII that no element names
    std::vector<std::pair<char32_t, char32_t>> m_named;   // sorted, those the elements name
    std::unordered_map<char32_t, std::vector<uint64_t>> m_namedMasks;
    std::string m_strNeedle;        // plain characters every match holds (UTF-8, lower-case)
    bool m_bNeedleFolds = false;     // they hold ASCII letters, to be compared without case
    bool m_bNeedleDecides = false;   // the pattern is they between two stars
    std::vector<uint64_t> m_state;
    std::vector<uint64_t> m_scratch;    // a mask worked out but not kept
};

} // namespace zb::jet
