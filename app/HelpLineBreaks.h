// Japanese text in the help window's pages wraps inside the window. The toolkit's HTML window
// breaks lines only at spaces, and Japanese text has none: a paragraph would run on past the
// right edge as one line. Before a page is shown, a break mark (<wbr>) goes between the
// characters of Japanese text wherever a line may break there; a line never starts with a
// closing mark (。、」） and the like) nor ends with an opening one (「（).
#pragma once

#include <wx/object.h>
#include <wx/html/htmlproc.h>

class CHelpLineBreaks : public wxHtmlProcessor {
public:
    wxString Process(const wxString& strHtml) const override { return Mark(strHtml); }

    // The page with its break marks. Tags, entities and the text of <title>, <pre>, <script>
    // and <style> are left as they are.
    static wxString Mark(const wxString& strHtml);
};
