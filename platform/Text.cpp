/*
 * Converts text between UTF-8 and CP932 or a named charset, checks and repairs UTF-8, and measures
 * or cuts text by its CP932 size. The conversions run through CIconv, whose loop replaces what
 * iconv rejects and carries on; its callers choose the replacement and how many bytes to skip.
 * Converters are kept per thread because a descriptor carries state between calls. Pure ASCII is
 * the same in both encodings, so the CP932 functions return or measure it without iconv.
 */
#include "platform/Text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>

namespace zb {
namespace {

// One iconv descriptor per thread and direction, opened on first use.
class CIconv {
public:
    CIconv(const char* to, const char* from) : m_cd(iconv_open(to, from))
    {
        // Throwing here means the destructor does not run, so iconv_close is not called on the
        // invalid descriptor.
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~CIconv() { iconv_close(m_cd); }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;

    // Converts the whole input; an unconvertible or broken sequence of `badLen` input bytes
    // (at least one) is replaced by `replacement`.
    std::string Convert(std::string_view in, std::string_view replacement, size_t (*badLen)(std::string_view),
                        size_t* replaced = nullptr)
    {
        // The descriptor is reused, so state left by an earlier conversion is reset first.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.reserve(in.size() * 3 / 2 + 8);
        char buf[4096];
        auto* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, dst - buf);
            // E2BIG only means that buf is full: its bytes are already in out, and iconv has moved
            // src and srcLeft on, so the next pass resumes there.
            if (rc != static_cast<size_t>(-1) || errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (truncated sequence at the end): replace and go on.
            size_t skip = std::min(srcLeft, std::max<size_t>(1, badLen(std::string_view(src, srcLeft))));
            out.append(replacement);
            if (replaced)
                ++*replaced;
            // skip lies between 1 and srcLeft, so each failure shortens the input and the loop
            // ends.
            src += skip;
            srcLeft -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

// Length of the UTF-8 sequence starting at s[0] (1 for a stray byte).
size_t Utf8SeqLen(std::string_view s)
{
    auto c = static_cast<unsigned char>(s[0]);
    // Looser than WellFormedLen: beyond the lead byte only the continuation bits are checked, so
    // E0 80 80 counts as 3 here and 0 there. Used as badLen, it turns a whole character that CP932
    // lacks into one "?" instead of one for each byte.
    size_t n = c < 0xC2 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 1;
    if (n > s.size())
        return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 1;
    return n;
}

// A lead byte of a double-byte set with a trail byte that makes no character: drop the lead
// alone so that the trail byte (often ASCII) survives.
size_t OneBadByte(std::string_view) { return 1; }

CIconv& ToCp932()
{
    thread_local CIconv cv("CP932", "UTF-8");
    return cv;
}

CIconv& FromCp932()
{
    thread_local CIconv cv("UTF-8", "CP932");
    return cv;
}

// Length of the well-formed UTF-8 sequence at s[0]; 0 when none starts there.
size_t WellFormedLen(std::string_view s)
{
    const auto c = static_cast<unsigned char>(s[0]);
    if (c < 0x80)
        return 1;
    size_t n;
    // Four lead bytes narrow this range: E0 and F0 to bar overlong forms, ED to bar surrogates (ED
    // A0 80 would be U+D800), and F4 to stop at U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else
        return 0;
    if (s.size() < n)
        return 0;
    const auto second = static_cast<unsigned char>(s[1]);
    if (second < lo || second > hi)
        return 0;
    for (size_t i = 2; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 0;
    return n;
}

bool IsAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// CP932 bytes of the one UTF-8 character `ch`.
size_t CharCp932Len(std::string_view ch)
{
    if (static_cast<unsigned char>(ch[0]) < 0x80)
        return 1;
    return ToCp932().Convert(ch, "?", Utf8SeqLen).size();
}

} // namespace

std::string Utf8ToCp932(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    return ToCp932().Convert(utf8, "?", Utf8SeqLen);
}

std::string Cp932ToUtf8(std::string_view cp932)
{
    if (IsAscii(cp932))
        return std::string(cp932);
    return FromCp932().Convert(cp932, "\xEF\xBF\xBD", OneBadByte);
}

std::string CharsetToUtf8(std::string_view bytes, const char* charset)
{
    thread_local std::map<std::string, std::unique_ptr<CIconv>> converters;
    std::unique_ptr<CIconv>& cv = converters[charset];
    // If the charset is unknown the constructor throws and the empty pointer stays in the map, so
    // a later call tries again.
    if (!cv)
        cv = std::make_unique<CIconv>("UTF-8", charset);
    return cv->Convert(bytes, "\xEF\xBF\xBD", OneBadByte);
}

bool IsValidUtf8(std::string_view text)
{
    for (size_t pos = 0; pos < text.size();) {
        // Plain ASCII, eight bytes at a time: most text is, and a salvage checks every value.
        uint64_t eight = 0;
        // The mask tests the top bit of all eight bytes at once; if one is set, or fewer than
        // eight remain, a single character is checked instead. memcpy is used because pos may be
        // unaligned.
        if (text.size() - pos >= 8 && (std::memcpy(&eight, text.data() + pos, 8), (eight & 0x8080808080808080ULL) == 0)) {
            pos += 8;
            continue;
        }
        const size_t n = WellFormedLen(text.substr(pos));
        if (n == 0)
            return false;
        pos += n;
    }
    return true;
}

// The range is not checked: c must be at most U+10FFFF and no surrogate for the result to be valid
// UTF-8. U+3042 takes the three-byte branch and gives E3 81 82.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string SanitizeUtf8(std::string_view text)
{
    if (IsValidUtf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t pos = 0; pos < text.size();) {
        const size_t n = WellFormedLen(text.substr(pos));
        if (n == 0) {
            // One U+FFFD stands for each bad byte, not each broken sequence: E3 81 followed by "A"
            // gives two of them and then "A".
            out += "\xEF\xBF\xBD";
            ++pos;
        } else {
            out.append(text.substr(pos, n));
            pos += n;
        }
    }
    return out;
}

std::optional<std::string> Cp932ToUtf8Strict(std::string_view cp932)
{
    if (IsAscii(cp932))
        return std::string(cp932);
    size_t replaced = 0;
    std::string out = FromCp932().Convert(cp932, "", OneBadByte, &replaced);
    // The count tells failure apart from an empty result; empty input has already returned an
    // empty string above.
    if (replaced > 0)
        return std::nullopt;
    return out;
}

// A character that CP932 lacks comes back as "?", and one that maps back to a different character
// differs too, so only text that survives the round trip compares equal.
bool IsCp932Text(std::string_view utf8) { return Cp932ToUtf8(Utf8ToCp932(utf8)) == utf8; }

size_t Cp932Length(std::string_view utf8)
{
    if (IsAscii(utf8))
        return utf8.size();
    return Utf8ToCp932(utf8).size();
}

std::string CutCp932(std::string_view utf8, size_t maxBytes)
{
    size_t used = 0;
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t len = Utf8SeqLen(utf8.substr(pos));
        size_t bytes = CharCp932Len(utf8.substr(pos, len));
        // Stops before the first character that does not fit, so none is split: with maxBytes 2,
        // "aあb" uses 1 byte, あ would make 3, and "a" is returned.
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        pos += len;
    }
    return std::string(utf8.substr(0, pos));
}

std::string PercentEncode(std::string_view bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 0x0F];
    }
    return out;
}

std::string Sprintf(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    // The measuring pass uses up ap, so the writing pass needs its own copy.
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n));
        // The extra byte is for the terminator, which lands on the null the string already keeps
        // after its last character.
        std::vsnprintf(out.data(), out.size() + 1, fmt, ap2);
    }
    va_end(ap2);
    return out;
}

} // namespace zb
