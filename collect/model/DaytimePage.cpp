/*
 * Builds the headline window's HTML as one string. BuildPage walks the site table, and for each
 * site whose bit is in the mask writes a title bar and then the rows that ListHtml makes from that
 * site's list. ListHtml asks IsWebLink whether a row's address may become a link. Nothing is kept
 * between calls: the lists belong to the caller and the site origins are read from the current
 * settings on every build.
 */
#include "collect/model/DaytimePage.h"

#include "app/model/ListExport.h"
#include "web/ExtraDataBuf.h"

#include <cctype>

// Row order matters: BuildPage uses the same index for this table and for the lists, and the
// poll's fetch table follows it too. The origin is a pointer to a settings member, so a changed
// setting shows in the next page built.
const std::array<CDaytimePage::SSite, CDaytimePage::kSites> CDaytimePage::kSiteTable = {{
    {kNikkei, "◎日経新聞", &CVornHttpSettings::strNewsNikkeiOrigin, "/news/category/"},
    {kMainichi, "◎毎日ｊｐ", &CVornHttpSettings::strNewsMainichiOrigin, "/flash/1"},
    {kAsahi, "◎朝日新聞", &CVornHttpSettings::strNewsAsahiOrigin, "/news/"},
    {kYomiuri, "◎読売新聞", &CVornHttpSettings::strNewsYomiuriOrigin, "/latestnews/"},
    {kSankei, "◎産経ニュース", &CVornHttpSettings::strNewsSankeiOrigin, "/flash/newslist/flash-n1.htm"},
    {kYahoo, "◎YahooNews", &CVornHttpSettings::strNewsYahooOrigin, "/hl?c=flash"},
}};

namespace {

// Leaves the body element open; BuildPage appends the closing tags. The item0 and item1 classes
// are the ones ListHtml picks.
const char* const kHead =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" ><head><title>Head Lines</title><style type=\"text/css\"><!--\n"
    "a {text-decoration:none;}\n"
    "div {margin:0 0 0 0;padding-left:0.3em;border: 1px solid #408080;font-size:small;}\n"
    ".site {background-color:#408080;color:white;}\n"
    ".item0 {background-color:white;color:black;}\n"
    ".item1 {background-color:#ddd;color:black;}\n"
    "a.item0:visited {color:#777;}\n"
    "a.item1:visited {color:#777;}\n"
    "--></style></head><body style=\"margin:0 0 0 0\">\n";

std::string Esc(const std::string& text) { return CListExport::HtmlEscape(text); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool CDaytimePage::IsWebLink(std::string_view address)
{
    // The cast keeps bytes from 0x80 up out of the control range where char is signed, so
    // non-ASCII addresses pass.
    for (const char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == ' ' || c == 0x7F) return false;
    for (const std::string_view scheme : {"http://", "https://"})
        if (StartsWithNoCase(address, scheme) && address.size() > scheme.size()) return true;
    return false;
}

std::string CDaytimePage::ListHtml(CExtraDataBuf& list)
{
    std::string html;
    for (int row = 0; row < list.GetNowSize(); ++row) {
        const auto r = static_cast<uint32_t>(row);
        // Column 3 holds "1" for an item that is drawn grey. Columns 0 and 2 form the visible text
        // and column 1 is the address.
        const char* item = list.GetData(3, r) == "1" ? "item1" : "item0";
        const std::string url = list.GetData(1, r);
        const std::string text = Esc(list.GetData(0, r)) + " - " + Esc(list.GetData(2, r));
        html += std::string("<div class=\"") + item + "\">";
        if (IsWebLink(url))
            html += std::string("<a class=\"") + item + "\" target=\"_top\" href=\"" + Esc(url) + "\"> " + text + "</a>";
        else
            html += std::string("<span class=\"") + item + "\"> " + text + "</span>";
        html += "</div>\n";
    }
    return html;
}

const char* CDaytimePage::StartPage()
{
    return "<html><head><title>Head Lines</title></head><body></body></html>\n";
}

std::string CDaytimePage::BuildPage(uint32_t mask, const Lists& lists)
{
    std::string html = kHead;
    const CVornHttpSettings& settings = CVornHttpSettings::Current();
    for (int site = 0; site < kSites; ++site) {
        const SSite& s = kSiteTable[static_cast<size_t>(site)];
        if (!(mask & s.bit)) continue;
        html += "<div class=\"site\"><a class=\"site\" target=\"_top\" href=\"" +
                Esc(settings.*s.origin + s.listPath) + "\">" + s.title + "</a></div>\n";
        // A null list leaves the site with its title bar and no rows.
        if (CExtraDataBuf* list = lists[static_cast<size_t>(site)]) html += ListHtml(*list);
    }
    return html + "</body></html>\n";
}
