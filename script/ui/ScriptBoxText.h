// Script texts keep CR LF line ends; the toolkit's text boxes show and give "\n" alone.
#pragma once

#include <wx/string.h>

#include <string>

namespace zb {

inline wxString ToBoxText(const std::string& strText)
{
    std::string text;
    text.reserve(strText.size());
    for (size_t i = 0; i < strText.size(); ++i)
        if (!(strText[i] == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n'))
            text += strText[i];
    return wxString::FromUTF8(text);
}

inline std::string FromBoxText(const wxString& box)
{
    const std::string text = box.utf8_string();
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

} // namespace zb
