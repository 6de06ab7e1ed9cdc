// Page text helpers of the extractor: charset conversion to UTF-8, the landmark search, tag
// strippers and field cleaners. The strippers and cleaners work on bytes; that is safe on
// UTF-8 text because the ASCII bytes they look for never occur inside a multi-byte character.
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

// kNone means that a source names no charset known here, which sends ToCharSet on to its next
// source. kRaw marks JSON: it is decoded as UTF-8 like kUtf8, but its language is checked as well.
enum ECharset { kNone, kUtf8, kEuc, kCp932, kBig5, kGb2312, kRaw };

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Case-sensitive, so the charset tables below expect text that has gone through Lower.
bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The charset that a lower-cased content type names.
ECharset CharsetOfContentType(const std::string& type)
{
    if (Has(type, "utf-8")) return kUtf8;
    if (Has(type, "euc")) return kEuc;
    // A type that names iso-8859-1 is decoded as CP932 too. As a match here ends the search in
    // ToCharSet, the page's own declaration is then not read.
    if (Has(type, "shift_jis") || Has(type, "iso-8859-1")) return kCp932;
    // Tested last: "application/json; charset=utf-8" has already matched as kUtf8 and so skips the
    // language check.
    if (Has(type, "application/json")) return kRaw;
    return kNone;
}

// The charset that a lower-cased declaration value names ("=\"EUC-JP\"?" and the like).
ECharset CharsetOfDeclaration(const std::string& value)
{
    if (Has(value, "utf-8") || Has(value, "utf8")) return kUtf8;
    if (Has(value, "euc")) return kEuc;
    if (Has(value, "shift_jis") || Has(value, "x-sjis")) return kCp932;
    if (Has(value, "big5")) return kBig5;
    if (Has(value, "gb2312")) return kGb2312;
    return kNone;
}

size_t FindNoCase(std::string_view text, std::string_view key)
{
    const auto it = std::search(text.begin(), text.end(), key.begin(), key.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it == text.end() ? std::string_view::npos : static_cast<size_t>(it - text.begin());
}

// Where a page may declare its charset: the XML declaration and the head, i.e. everything
// before the end of the head or the start of the body (the whole page when it has neither).
std::string_view DeclarationPart(std::string_view page)
{
    // npos is the largest size_t, so the minimum picks the landmark that exists, or the earlier of
    // two, and stays npos when both are missing.
    const size_t end = std::min(FindNoCase(page, "</head"), FindNoCase(page, "<body"));
    return end == std::string_view::npos ? page : page.substr(0, end);
}

// Full-width JIS X 0208 codes of the half-width katakana 0xA0..0xDF (0xA0: the full-width space).
const uint16_t kHalfToFull[64] = {
    0x2121, 0x2123, 0x2156, 0x2157, 0x2122, 0x2126, 0x2572, 0x2521, 0x2523, 0x2525, 0x2527, 0x2529, 0x2563,
    0x2565, 0x2567, 0x2543, 0x213C, 0x2522, 0x2524, 0x2526, 0x2528, 0x252A, 0x252B, 0x252D, 0x252F, 0x2531,
    0x2533, 0x2535, 0x2537, 0x2539, 0x253B, 0x253D, 0x253F, 0x2541, 0x2544, 0x2546, 0x2548, 0x254A, 0x254B,
    0x254C, 0x254D, 0x254E, 0x254F, 0x2552, 0x2555, 0x2558, 0x255B, 0x255E, 0x255F, 0x2560, 0x2561, 0x2562,
    0x2564, 0x2566, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x256D, 0x256F, 0x2573, 0x212B, 0x212C,
};

// An EUC-JP byte that starts a two-byte pair: any byte of 0x80 and above, and the control
// bytes other than TAB, LF and CR.
bool StartsPair(unsigned char b) { return b >= 0x80 || (b < 0x20 && b != '\t' && b != '\n' && b != '\r'); }

// The two Shift_JIS bytes of one EUC-JP pair; false when the pair is no EUC-JP character
// (its bytes are then what the JIS arithmetic makes of them).
bool EucPairToSjis(unsigned char b1, unsigned char b2, char* sjis)
{
    int jis;
    bool valid;
    if (b1 == 0x8E) {   // single shift 2: half-width katakana
        // Half-width katakana become full-width ones. 8E B1 takes entry 0x11, JIS 0x2522, which
        // ends as Shift_JIS 83 41.
        valid = b2 >= 0xA0 && b2 <= 0xDF;
        jis = valid ? kHalfToFull[b2 - 0xA0] : 0;
    } else {
        valid = b1 >= 0xA1 && b1 <= 0xFE && b2 >= 0xA1 && b2 <= 0xFE;
        jis = ((b1 & 0x7F) << 8) | (b2 & 0x7F);
    }
    const int j1 = jis >> 8, j2 = jis & 0xFF;
    // An odd JIS row fills the trail bytes from 0x40, an even row those from 0x9F, and 0x7F is
    // stepped over. For A4 A2 the JIS code is 0x2422: the row 0x24 is even, so 0x22 + 0x7E gives
    // 0xA0.
    int s2 = j2 + ((j1 & 1) ? 0x1F : 0x7D);
    if (s2 >= 0x7F) s2 = j2 + ((j1 & 1) ? 0x20 : 0x7E);
    // Two JIS rows share a lead byte: 0x21 and 0x22 both give 0x81, and 0x24 gives 0x82. Past 0x9F
    // the lead jumps to 0xE0, because 0xA0 to 0xDF is kept for single-byte half-width katakana.
    int s1 = (j1 - 0x21) / 2 + 0x81;
    if (s1 > 0x9F) s1 += 0x40;
    sjis[0] = static_cast<char>(s1 & 0xFF);
    sjis[1] = static_cast<char>(s2 & 0xFF);
    return valid;
}

// EUC-JP to UTF-8: a pair that is no character, and a last byte that starts a pair, become
// U+FFFD.
std::string EucToUtf8(std::string_view bytes)
{
    // run gathers Shift_JIS bytes so that whole stretches are converted at once. It must be
    // flushed before U+FFFD is appended, or the output would lose its order.
    std::string out, run;
    auto flush = [&] {
        out += zb::Cp932ToUtf8(run);
        run.clear();
    };
    for (size_t i = 0; i < bytes.size();) {
        const auto b1 = static_cast<unsigned char>(bytes[i]);
        if (!StartsPair(b1)) {
            run += static_cast<char>(b1);
            ++i;
            continue;
        }
        char sjis[2];
        if (i + 1 < bytes.size() && EucPairToSjis(b1, static_cast<unsigned char>(bytes[i + 1]), sjis)) {
            run.append(sjis, 2);
        } else {
            flush();
            out += "\xEF\xBF\xBD";
        }
        // An invalid pair is consumed whole and yields one U+FFFD. For a lone last byte this steps
        // past the end, which also ends the loop.
        i += 2;
    }
    flush();
    return out;
}

// Tells FindToken whether a missing key lies in a page that arrived up to its end tag or in one
// that was cut short.
bool PageEnds(std::string_view text, size_t from)
{
    // substr throws when its start lies beyond the text, so such a start is answered first.
    if (from > text.size()) return false;
    const std::string_view rest = text.substr(from);
    return rest.find("</html>") != std::string_view::npos || rest.find("</HTML>") != std::string_view::npos;
}

// Works in one pass, so a match that forms only through an erasure stays: "<b<br>r>" becomes
// "<br>". part must not be empty, since the search would then hit the same place without end.
void EraseAll(std::string& text, std::string_view part)
{
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0;;) {
        const size_t hit = text.find(part, pos);
        out.append(text, pos, hit == std::string::npos ? std::string::npos : hit - pos);
        if (hit == std::string::npos) break;
        pos = hit + part.size();
    }
    text.swap(out);
}

// chars is a set of single bytes, not a sequence to match.
void EraseChars(std::string& text, std::string_view chars)
{
    text.erase(std::remove_if(text.begin(), text.end(),
                              [&](char c) { return chars.find(c) != std::string_view::npos; }),
               text.end());
}

}  // namespace

std::string CExtraWebData2::ReportQuote(std::string_view text)
{
    if (text.size() <= kReportQuote) return zb::SanitizeUtf8(text);
    // Steps back from a UTF-8 continuation byte so that the quote ends on a whole character. If
    // the limit falls on the last byte of "★" (E2 98 85), cut moves back two bytes and the star is
    // left out.
    size_t cut = kReportQuote;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return zb::SanitizeUtf8(text.substr(0, cut)) + "...";
}

bool CExtraWebData2::ToCharSet(const std::string& conType, std::string& out, std::string_view bytes)
{
    return ToCharSet(conType, out, bytes, true, "(none)");
}

bool CExtraWebData2::ToCharSet(const CParamHttp& param, std::string& out)
{
    // The loaded size is capped by the buffer's own size, so the view cannot reach beyond the
    // buffer.
    const size_t size = std::min<size_t>(param.m_loadedSize, param.m_downBuff.size());
    return ToCharSet(param.m_strConType, out, std::string_view(param.m_downBuff.data(), size));
}

// Picks the charset from the content type, then from the page's declaration, then falls back to
// CP932. Empty input counts as success and leaves out as it was, so callers must not take true as
// a sign of text.
bool CExtraWebData2::ToCharSet(const std::string& conType, std::string& out, std::string_view bytes, bool report,
                               const std::string& context)
{
    static const char* const func = "CExtraWebData2::ToCharSet";
    if (bytes.empty()) {
        Report(func, "size:0");
        return true;
    }
    const std::string type = Lower(conType);
    if (const ECharset byType = CharsetOfContentType(type); byType != kNone)
        return DecodeCharset(byType, out, bytes, context);

    // The page names its charset; a declaration that names none we know gives way to the next.
    static const char* const kKeys[] = {"encoding", "ENCODING", "charset", "CHARSET"};
    const std::string_view part = DeclarationPart(bytes);
    std::string unknown;
    // The order of the keys decides, not the place in the page: a known charset after "encoding"
    // wins over an earlier "charset". The value runs to the next ">", so <meta charset="EUC-JP">
    // yields ="EUC-JP", which is matched by its part "euc".
    for (const char* key : kKeys) {
        std::string value;
        for (int pos = 0; FindToken(part, key, ">", value, pos) == 1;) {
            if (const ECharset declared = CharsetOfDeclaration(Lower(value)); declared != kNone)
                return DecodeCharset(declared, out, bytes, context);
            if (unknown.empty()) unknown = value;
        }
    }
    // report = false mutes the plain case of a page that declares nothing. A declared but unknown
    // charset is reported regardless.
    if (report || !unknown.empty())
        Report(func,
               "unknown charset\nmess:" + context + "\nstrType:" + ReportQuote(conType) +
                   (unknown.empty() ? "" : "\ncharset:" + ReportQuote(unknown)));
    return DecodeCharset(kCp932, out, bytes, context);
}

// Of these branches, just Big5 and GB2312 can fail: their conversion error is reported and out
// keeps its former content.
bool CExtraWebData2::DecodeCharset(int charset, std::string& out, std::string_view bytes, const std::string& context)
{
    switch (charset) {
    case kUtf8:
        out = zb::SanitizeUtf8(bytes);
        return true;
    case kRaw:
        out = zb::SanitizeUtf8(bytes);
        CheckJsonLanguage(out, context);
        return true;
    case kEuc:
        out = EucToUtf8(bytes);
        return true;
    case kBig5:
    case kGb2312:
        try {
            out = zb::CharsetToUtf8(bytes, charset == kBig5 ? "CP950" : "CP936");
            return true;
        } catch (const std::runtime_error& e) {
            Report("CExtraWebData2::ToCharSet", std::string(e.what()) + "\nmess:" + context);
            return false;
        }
    default:
        out = zb::Cp932ToUtf8(bytes);
        return true;
    }
}

// Only reports; the text is already decoded and ToCharSet succeeds whatever the language is.
void CExtraWebData2::CheckJsonLanguage(std::string_view text, const std::string& context)
{
    static const char* const func = "CExtraWebData2::ToCharSet";
    std::string language;
    int pos = 0;
    if (FindToken(text, "\"language\":\"", "\",", language, pos) != 1)
        Report(func, "not found  language\nmess:" + context);
    else if (language.find("en-US") == std::string::npos)
        Report(func, "unknown language:" + ReportQuote(language) + "\nmess:" + context);
}

// A pair becomes exactly two bytes, so the conversion runs in place on a copy. Thanks to that
// copy, bytes may be a view of out itself.
bool CExtraWebData2::EucToSjis(std::string& out, std::string_view bytes)
{
    if (bytes.empty()) return false;
    std::string sjis(bytes);
    for (size_t i = 0; i + 1 < sjis.size();) {
        const auto b1 = static_cast<unsigned char>(sjis[i]);
        if (!StartsPair(b1)) {
            ++i;
            continue;
        }
        // The result is ignored: unlike in EucToUtf8, a pair that is no character is overwritten
        // with what the arithmetic gives. A lone last byte stays unchanged.
        EucPairToSjis(b1, static_cast<unsigned char>(sjis[i + 1]), &sjis[i]);
        i += 2;
    }
    out.swap(sjis);
    return true;
}

// Returns 1 when found. Without the start key it returns 0 if the page's end tag follows and -2 if
// not; without the end key, -1 and -3 in the same way. value and pos change on success only. In
// "a<b>x</b>y" the keys "<b>" and "</b>" give "x" and move pos from 0 to 9, just behind the end
// key, so repeated calls walk through the page.
int CExtraWebData2::FindToken(std::string_view text, std::string_view startKey, std::string_view endKey,
                              std::string& value, int& pos)
{
    const size_t size = text.size();
    const size_t from = pos < 0 ? 0 : static_cast<size_t>(pos);
    // A negative pos is a failure, not a search from the start; from is 0 then just for the
    // page-end test.
    if (pos < 0 || from > size) return PageEnds(text, from) ? 0 : -2;
    size_t valueStart = from;
    // An empty start key begins the value at pos itself, and an empty end key extends it to the
    // end of the text.
    if (!startKey.empty()) {
        const size_t hit = text.find(startKey, from);
        if (hit == std::string_view::npos) return PageEnds(text, from) ? 0 : -2;
        valueStart = hit + startKey.size();
    }
    size_t valueEnd = size;
    size_t next = size;
    if (!endKey.empty()) {
        const size_t hit = text.find(endKey, valueStart);
        if (hit == std::string_view::npos) return PageEnds(text, valueStart) ? -1 : -3;
        valueEnd = hit;
        next = hit + endKey.size();
    }
    value.assign(text.substr(valueStart, valueEnd - valueStart));
    pos = static_cast<int>(next);
    return 1;
}

bool CExtraWebData2::StripTags(std::string& text)
{
    std::string kept;
    kept.reserve(text.size());
    bool inTag = false, sawOpen = false, afterClose = false;
    for (const char c : text) {
        if (c == '<') {
            inTag = sawOpen = true;
        } else if (c == '>') {
            if (!sawOpen) kept.clear();   // the text began inside a tag
            inTag = false;
            afterClose = true;
        } else if (inTag || c == '\t' || c == '\n' || c == '\r' || (c == ' ' && afterClose)) {
            continue;
        } else {
            afterClose = false;
            kept += c;
        }
    }
    text.swap(kept);
    return true;
}

// Unlike StripTags, this keeps white space and a ">" that closes no tag: "a > b <i>c</i>" becomes
// "a > b c".
bool CExtraWebData2::StripTagsSimple(std::string& text)
{
    std::string kept;
    kept.reserve(text.size());
    bool inTag = false;
    for (const char c : text) {
        if (c == '<')
            inTag = true;
        else if (c == '>' && inTag)
            inTag = false;
        else if (!inTag)
            kept += c;
    }
    text.swap(kept);
    return true;
}

void CExtraWebData2::CleanField(std::string& text)
{
    // Line breaks go first so that a "<br>" split across lines is still matched. "1,2\r\n34<br>"
    // ends as "1234", while an upper-case "<BR>" stays.
    EraseChars(text, "\r\n");
    EraseAll(text, "<br>");
    EraseChars(text, ",\t");
}

void CExtraWebData2::CleanFieldLower(std::string& text)
{
    EraseChars(text, "\r\n");
    // Lowering before the erasure lets "<BR>" go as well. Just A to Z is touched, so the bytes of
    // multi-byte characters keep their values.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    EraseAll(text, "<br>");
    EraseChars(text, ",\t");
}
