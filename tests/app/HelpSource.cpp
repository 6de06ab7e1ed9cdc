/*
 * Supplies help-book text to tests from the source tree. BookPages gives the page names, which
 * ReadPage turns into raw markup, PageText into text stripped of tags, and LaidOutLines into the
 * lines of a real wxHtmlWindow.
 */
#include "tests/app/HelpSource.h"

#include "app/HelpLineBreaks.h"

#include <wx/frame.h>
#include <wx/html/htmlwin.h>

#include <fstream>
#include <sstream>

namespace zbtest {

std::vector<std::string> BookPages()
{
    std::ifstream in(ZB_SOURCE_DIR "/res/help/zembrax.hhp");
    std::vector<std::string> pages;
    bool bFiles = false;
    for (std::string line; std::getline(in, line);) {
        if (bFiles && !line.empty())
            pages.push_back(line);
        // Set after the push, so the [FILES] line itself never becomes a page.
        bFiles = bFiles || line == "[FILES]";
    }
    return pages;
}

std::string ReadPage(const std::string& page)
{
    std::ifstream in(ZB_SOURCE_DIR "/res/help/" + page);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string PageText(const std::string& page)
{
    std::string text;
    bool bInTag = false;
    for (char c : ReadPage(page)) {
        if (c == '<' || c == '>')
            bInTag = c == '<';
        else if (!bInTag)
            text += c;
    }
    return text;
}

std::vector<std::string> LaidOutLines(const std::string& page)
{
    auto* pFrame = new wxFrame(nullptr, wxID_ANY, "", wxDefaultPosition, wxSize(3000, 600));
    auto* pHtml = new wxHtmlWindow(pFrame, wxID_ANY, wxDefaultPosition, wxSize(3000, 600));
    // Must precede LoadPage, since processors act on the source as it loads.
    pHtml->AddProcessor(new CHelpLineBreaks);
    pHtml->LoadPage(ZB_SOURCE_DIR "/res/help/" + page);
    // The '\0' turns off wxSplit's escape character, so backslashes in the text survive.
    const wxArrayString lines = wxSplit(pHtml->ToText(), '\n', '\0');
    pFrame->Destroy();
    std::vector<std::string> result;
    for (const wxString& line : lines)
        result.push_back(line.utf8_string());
    return result;
}

} // namespace zbtest
