#include "app/HelpLineBreaks.h"

#include <wx/html/m_templ.h>

#include <algorithm>
#include <cwctype>
#include <string>

namespace {

// Kana, kanji, the CJK marks and the full- and half-width forms: text that breaks between any
// two characters.
bool IsJapanese(wchar_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// Characters a line does not start with: closing brackets and punctuation, small kana, the
// long vowel mark and the iteration marks.
bool NoLineStart(wchar_t c)
{
    static const std::wstring kMarks = wxString::FromUTF8(
        "、。，．・：；？！゛゜ヽヾゝゞ々〻ー‐゠〜～）］｝〕〉》」』】〙〗〟’”｠»ぁぃぅぇぉっゃゅょゎゕゖ"
        "ァィゥェォッャュョヮヵヶ｡｣､･ｧｨｩｪｫｬｭｮｯｰﾞﾟ)]},.:;!?%").ToStdWstring();
    return kMarks.find(c) != std::wstring::npos;
}

// Characters a line does not end with: opening brackets and quotes.
bool NoLineEnd(wchar_t c)
{
    static const std::wstring kMarks = wxString::FromUTF8("（［｛〔〈《「『【〘〖〝‘“｟«([{").ToStdWstring();
    return kMarks.find(c) != std::wstring::npos;
}

// Spaces (where the window breaks anyway) and the no-break space (where it must not).
bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == 0xA0;
}

bool MayBreak(wchar_t prev, wchar_t c)
{
    return prev != 0 && (IsJapanese(prev) || IsJapanese(c)) && !IsSpace(prev) && !IsSpace(c) && !NoLineStart(c) &&
           !NoLineEnd(prev);
}

// Past the end of the tag or comment that starts at `pos` (a '>' inside quotes does not end it).
size_t TagEnd(const std::wstring& html, size_t pos)
{
    if (html.compare(pos, 4, L"<!--") == 0) {
        const size_t end = html.find(L"-->", pos + 4);
        return end == std::wstring::npos ? html.size() : end + 3;
    }
    wchar_t quote = 0;
    for (size_t i = pos + 1; i < html.size(); ++i) {
        const wchar_t c = html[i];
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (c == L'"' || c == L'\'')
            quote = c;
        else if (c == L'>')
            return i + 1;
    }
    return html.size();
}

// The tag's name in lower case, "/b" for an end tag.
std::wstring TagName(const std::wstring& html, size_t pos)
{
    std::wstring name;
    for (size_t i = pos + 1; i < html.size() && (std::iswalnum(html[i]) || (i == pos + 1 && html[i] == L'/')); ++i)
        name += static_cast<wchar_t>(std::towlower(html[i]));
    return name;
}

// Elements whose text is kept as written: a title, preformatted text, scripts and styles.
bool IsRaw(const std::wstring& name)
{
    return name == L"title" || name == L"pre" || name == L"script" || name == L"style" || name == L"textarea";
}

// Tags inside a line of text; any other tag starts a new block or line.
bool IsInline(std::wstring name)
{
    if (!name.empty() && name[0] == L'/')
        name.erase(0, 1);
    static const wchar_t* const kInline[] = {L"a",   L"b",   L"i",     L"u",    L"em",     L"strong", L"font",
                                             L"span", L"code", L"tt",   L"small", L"big",   L"sub",    L"sup",
                                             L"kbd", L"var", L"samp", L"s",    L"strike", L"cite",   L"wbr"};
    return std::any_of(std::begin(kInline), std::end(kInline), [&name](const wchar_t* p) { return name == p; });
}

// Past the end tag of a raw element whose text starts at `pos`.
size_t RawEnd(const std::wstring& html, size_t pos, const std::wstring& name)
{
    const std::wstring close = L"</" + name;
    for (size_t i = html.find(L"</", pos); i != std::wstring::npos; i = html.find(L"</", i + 2)) {
        std::wstring tag = html.substr(i, close.size());
        std::transform(tag.begin(), tag.end(), tag.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
        if (tag == close)
            return i;
    }
    return html.size();
}

// Past the end of the character reference at `pos` ("&amp;", "&#12354;"), or pos when '&' starts none.
size_t EntityEnd(const std::wstring& html, size_t pos)
{
    size_t i = pos + 1;
    while (i < html.size() && i - pos <= 10 && (std::iswalnum(html[i]) || (i == pos + 1 && html[i] == L'#')))
        ++i;
    return i < html.size() && html[i] == L';' && i > pos + 1 ? i + 1 : pos;
}

// The break mark's cell: nothing to draw, and a line may break before it (an empty cell
// otherwise counts as formatting, which keeps the words around it together).
class CBreakCell : public wxHtmlCell {
public:
    CBreakCell()
    {
        m_Width = 0;
        m_Height = 0;
        m_Descent = 0;
    }
    bool IsLinebreakAllowed() const override { return true; }
};

} // namespace

TAG_HANDLER_BEGIN(ZB_WBR, "WBR")
    TAG_HANDLER_CONSTR(ZB_WBR) {}

    TAG_HANDLER_PROC(tag)
    {
        wxUnusedVar(tag);
        m_WParser->GetContainer()->InsertCell(new CBreakCell);
        return false;
    }
TAG_HANDLER_END(ZB_WBR)

TAGS_MODULE_BEGIN(ZbLineBreaks)
    TAGS_MODULE_ADD(ZB_WBR)
TAGS_MODULE_END(ZbLineBreaks)

wxString CHelpLineBreaks::Mark(const wxString& strHtml)
{
    const std::wstring html = strHtml.ToStdWstring();
    std::wstring marked;
    marked.reserve(html.size() * 2);
    wchar_t prev = 0;   // the text's last character; 0 at a block's start and after a reference
    for (size_t i = 0; i < html.size();) {
        const wchar_t c = html[i];
        if (c == L'<') {
            const std::wstring name = TagName(html, i);
            size_t end = TagEnd(html, i);
            if (IsRaw(name))
                end = RawEnd(html, end, name);
            marked.append(html, i, end - i);
            i = end;
            prev = IsInline(name) ? prev : 0;
            continue;
        }
        if (const size_t end = c == L'&' ? EntityEnd(html, i) : i; end != i) {
            marked.append(html, i, end - i);
            i = end;
            prev = 0;
            continue;
        }
        if (MayBreak(prev, c))
            marked += L"<wbr>";
        marked += c;
        prev = c;
        ++i;
    }
    return wxString(marked);
}
