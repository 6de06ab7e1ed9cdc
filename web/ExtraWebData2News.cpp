// The latest-news lists of six news sites for the headline window: each page is fetched,
// up to a fixed number of items (time, address, headline) are cut out of it by the site's
// landmarks, and the fresh items replace the caller's list, each marked when its headline
// was already listed before.
#include "web/ExtraWebData2.h"

#include "core/VornHttpSettings.h"
#include "web/QuotePageParse.h"

#include <vector>

namespace {

using P = CQuotePageParse;

// Time, address, headline and the mark that MergeNews sets for a headline listed before.
constexpr uint32_t kNewsColumns = 4;

void DropLineFeeds(std::string& text) { P::Drop(text, "\n"); }

void DropLineFeedsAndBrackets(std::string& text)
{
    for (const char* gone : {"\n", "(", ")"}) P::Drop(text, gone);
}

std::string Stripped(std::string text)
{
    CExtraWebData2::StripTags(text);
    return text;
}

// One item of a list.
struct CNewsRec {
    std::string time, url, headline;
};

}  // namespace

// The items of one fetched page, cut by the rules of its site; each rule reports under the
// fetch's trace and tells whether the fetch succeeded.
class CExtraWebData2::CNewsPage {
public:
    // Text and origin are held by reference, so both must outlive the page object; BrowseNews
    // declares them before it.
    CNewsPage(CExtraWebData2& owner, const char* trace, const std::string& text, const std::string& origin, int limit)
        : m_owner(owner), m_trace(trace), m_text(text), m_origin(origin), m_limit(limit)
    {
    }

    bool Asahi() { return Listed("<ul class=\"List\">", "</ul", "not found List Guest", &CNewsPage::AsahiItem); }
    bool Yahoo() { return Listed("<ul class=\"listFeed\">", "</ul>", "not found flashList", &CNewsPage::YahooItem); }
    bool Mainichi();
    bool Nikkei();
    bool Sankei();
    bool Yomiuri();

    const std::vector<CNewsRec>& Items() const { return m_items; }

private:
    using ItemRule = bool (CNewsPage::*)(const std::string& item, CNewsRec& rec);

    void Report(const std::string& message) { m_owner.Report(m_trace, message); }
    // Returns false so that a rule can report and give up in one statement.
    bool Fail(const std::string& message)
    {
        Report(message);
        return false;
    }
    // A list whose items are "<li" elements; an incomplete item keeps its place as an empty row.
    bool Listed(std::string_view start, std::string_view end, const char* missing, ItemRule rule);
    bool AsahiItem(const std::string& item, CNewsRec& rec);
    bool YahooItem(const std::string& item, CNewsRec& rec);
    // A list read through its block with one position; `next` moves to the next "<li".
    bool Running(const std::string& block, bool yomiuri);

    CExtraWebData2& m_owner;
    const char* m_trace;
    const std::string& m_text;
    const std::string& m_origin;
    int m_limit;
    std::vector<CNewsRec> m_items;
};

// Cuts the list block out of the page, then hands its elements one by one to the site's item rule,
// up to the limit.
bool CExtraWebData2::CNewsPage::Listed(std::string_view start, std::string_view end, const char* missing, ItemRule rule)
{
    std::string block, item;
    int pos = 0;
    if (!P::FindIn(m_text, start, end, block, pos)) return Fail(missing);
    // The position so far counted in the page text; the block is a string of its own and is read
    // from its start.
    pos = 0;
    for (int i = 0; i < m_limit; ++i) {
        if (!P::FindIn(block, "<li", "</li>", item, pos)) {
            // A list without a first element is a failure, but running out of elements later is
            // simply the end of a short list.
            if (i == 0) return Fail("not found strLink");
            break;
        }
        CNewsRec rec;
        // A failing rule may have filled part of the record, so a blank one is stored instead.
        // With items good, bad, good, bad the list ends up as three rows, the second blank.
        m_items.push_back((this->*rule)(item, rec) ? rec : CNewsRec{});
    }
    // Rows after the last complete item are not part of the list.
    while (!m_items.empty() && m_items.back().headline.empty() && m_items.back().url.empty()) m_items.pop_back();
    return true;
}

bool CExtraWebData2::CNewsPage::AsahiItem(const std::string& item, CNewsRec& rec)
{
    // One position runs through all three cuts, so address, headline and time must follow each
    // other in this order.
    int at = 0;
    if (!P::FindIn(item, "<a href=\"", "\"", rec.url, at) || !P::FindIn(item, ">", "<", rec.headline, at) ||
        !P::FindIn(item, "span class=\"Time\">", "<", rec.time, at))
        return false;
    // The site's links are relative to its origin, which is put in front here; YahooItem keeps the
    // address as it finds it.
    rec.url = m_origin + rec.url;
    DropLineFeeds(rec.headline);
    DropLineFeedsAndBrackets(rec.time);
    return true;
}

bool CExtraWebData2::CNewsPage::YahooItem(const std::string& item, CNewsRec& rec)
{
    int at = 0;
    std::string skip;
    // The separator span is cut out just to move the position past it, so that the following plain
    // span is the time.
    if (!P::FindIn(item, "<a href=\"", "\"", rec.url, at) || !P::FindIn(item, "<dt class=\"titl\">", "<", rec.headline, at) ||
        !P::FindIn(item, "<span class=\"separate\">", "</span>", skip, at) ||
        !P::FindIn(item, "<span>", "</span>", rec.time, at))
        return false;
    DropLineFeeds(rec.headline);
    return true;
}

bool CExtraWebData2::CNewsPage::Mainichi()
{
    std::string block;
    int pos = 0;
    // Unlike at the other sites, a missing list is not a failure here: the result is true with no
    // items, and BrowseNews goes on to replace the caller's list.
    if (!P::FindIn(m_text, "<ul class=\"list-typeA typeA-date\">", "</ul>", block, pos)) return true;
    pos = 0;
    for (int i = 0; i < m_limit; ++i) {
        CNewsRec rec;
        // The first incomplete item ends the list; the items before it are kept. The position runs
        // on from item to item, so date, link and headline must come in this order.
        if (!P::FindIn(block, "<span class=\"date\">", "<", rec.time, pos) ||
            !P::FindIn(block, "<a href=\"", "\"", rec.url, pos) || !P::FindIn(block, "</span>", "<", rec.headline, pos))
            break;
        DropLineFeedsAndBrackets(rec.time);
        DropLineFeeds(rec.headline);
        rec.url = m_origin + rec.url;
        m_items.push_back(rec);
    }
    return true;
}

// There is no enclosing list on this page: each title heading up to the next closing div is one
// item, and the search goes through the whole text.
bool CExtraWebData2::CNewsPage::Nikkei()
{
    std::string block;
    bool any = false;
    for (int pos = 0; P::FindIn(m_text, "<h3 class=\"m-miM09_title\">", "</div>", block, pos);) {
        any = true;
        CNewsRec rec;
        int at = 0;
        const char* missing = nullptr;
        // The chain stops at the first landmark that is missing and remembers its message. The
        // headline cut starts inside the span's opening tag, so the tag's attributes come along
        // and the text goes through Stripped below.
        if (!P::FindIn(block, "<a href=\"", "\">", rec.url, at)) missing = "not found <a href";
        else if (!P::FindIn(block, "<span", "<", rec.headline, at)) missing = "not found strHeadline";
        else if (!P::FindIn(block, "<span class=\"m-miM09_date\">", "<", rec.time, at)) missing = "not found m-miM09_date";
        if (missing) {
            // An incomplete block is a failure while nothing has been collected yet; after the
            // first good item it is passed over.
            if (m_items.empty()) return Fail(missing);
            continue;
        }
        rec.url = m_origin + rec.url;
        rec.headline = Stripped(rec.headline);
        rec.time = Stripped(rec.time);
        bool seen = false;
        // A story shown twice on the page is taken once. Time and headline decide, compared after
        // stripping; the address is not looked at.
        for (const CNewsRec& earlier : m_items) seen = seen || (earlier.time == rec.time && earlier.headline == rec.headline);
        if (!seen) m_items.push_back(rec);
    }
    if (!any) return Fail("not found m-miM09_title");
    // The loop itself has no limit, so the surplus is cut here. The test keeps resize from padding
    // a shorter list with blank records.
    if (m_items.size() > static_cast<size_t>(m_limit)) m_items.resize(static_cast<size_t>(m_limit));
    return true;
}

bool CExtraWebData2::CNewsPage::Sankei()
{
    const size_t section = m_text.find("<section class=\"indexText clearfix\">");
    if (section == std::string::npos) return Fail("indexText clearfix");
    std::string block;
    // The landmark "<ul" is too general to search from the top of the page, so the search starts
    // at the section found above.
    int pos = static_cast<int>(section);
    if (!P::FindIn(m_text, "<ul", "<div class=\"pagenator\">", block, pos)) return Fail("not found arrowList");
    return Running(block, false);
}

bool CExtraWebData2::CNewsPage::Yomiuri()
{
    std::string block;
    int pos = 0;
    if (!P::FindIn(m_text, "<ul class=\"list-common list-common-latest\">", "</ul>", block, pos))
        return Fail("not found arrowList");
    return Running(block, true);
}

// Reads both layouts with one position. A missing headline or time fails the whole page here,
// whereas Listed would leave a blank row.
bool CExtraWebData2::CNewsPage::Running(const std::string& block, bool yomiuri)
{
    int pos = 0;
    for (int i = 0; i < m_limit; ++i) {
        CNewsRec rec;
        if (!P::FindIn(block, "<a href=\"", "\">", rec.url, pos)) {
            if (i == 0) return Fail("not found strLink");
            return true;
        }
        // Yomiuri has the headline in a span inside the link; for Sankei it is the text from the
        // link tag up to its end.
        if (!(yomiuri ? P::FindIn(block, "<span", "<", rec.headline, pos) : P::FindIn(block, "", "</a>", rec.headline, pos)))
            return Fail("not found strHeadlin");
        if (yomiuri) {
            // The time stands between full-width parentheses, not ASCII ones.
            if (!P::FindIn(block, "（", "）", rec.time, pos)) return Fail("not found strTime");
            rec.headline = Stripped(rec.headline);
        } else {
            // Must come before the origin is added: "../../news/a.html" becomes "/news/a.html",
            // which can then follow the origin directly.
            P::Replace(rec.url, "../../", "/");
            rec.url = m_origin + rec.url;
            DropLineFeeds(rec.headline);
            if (!P::FindIn(block, "<time>", "<", rec.time, pos)) return Fail("not found strTime1");
            // Keeps the part before the first blank, so "10:30 x" gives "10:30". A time without a
            // blank is treated as a changed page and fails.
            const size_t blank = rec.time.find(' ');
            if (blank == std::string::npos) return Fail("not found strTime2");
            rec.time.erase(blank);
        }
        m_items.push_back(rec);
        // The item is already stored at this point, so the last one of a list is kept although no
        // further element follows it.
        const size_t li = block.find("<li", static_cast<size_t>(pos));
        if (li == std::string::npos) {
            Report("not found next li");
            return true;
        }
        // Steps over the three characters of "<li", so the next link is searched behind the
        // landmark.
        pos = static_cast<int>(li) + 3;
    }
    return true;
}

// Download, conversion, parsing and merge run in this order, and each failure returns before
// MergeNews, so the caller's list keeps its old rows unless the new page was read.
bool CExtraWebData2::BrowseNews(const SNewsSource& source, CExtraDataBuf* pList, int timeOut, int readSize)
{
    if (!pList || pList->GetMaxStrArray() != kNewsColumns) return false;
    // The source names a member of the settings, not a value, so the origin in force at the time
    // of the call is used.
    const std::string origin = CVornHttpSettings::Current().*source.origin;
    CParamHttp request;
    request.m_strUrl = origin + source.path;
    request.m_strFile = m_strWorkFolder + source.workFile;
    request.m_strTitle = source.label;
    request.workKind = 1;
    request.workNum = 0;
    request.m_nTimeOut = timeOut;
    request.m_nReadSize = static_cast<uint32_t>(readSize);
    CDownload download(*this, source.trace);
    if (!download.Ok() || !download.Wait(download.Request(request))) return false;
    std::string text;
    if (!ToCharSet(download.Slot(), text)) return false;
    CNewsPage page(*this, source.trace, text, origin, source.limit);
    // Calls the site's rule through its member pointer; the items are then read from the page
    // object.
    if (!(page.*source.rule)()) return false;
    // The row count is the same limit that the rules keep to, so the items fit. The mark column is
    // left for MergeNews to fill.
    CExtraDataBuf fresh(kNewsColumns, static_cast<uint32_t>(source.limit), 10, m_pErr);
    for (size_t i = 0; i < page.Items().size(); ++i) {
        const CNewsRec& rec = page.Items()[i];
        const auto row = static_cast<uint32_t>(i);
        fresh.SetData(0, row, rec.time);
        fresh.SetData(1, row, rec.url);
        fresh.SetData(2, row, rec.headline);
    }
    MergeNews(&fresh, pList);
    return true;
}

// Marks first and replaces afterwards: the old headlines are needed for the comparison and are
// gone after RemoveAll.
void CExtraWebData2::MergeNews(CExtraDataBuf* pFresh, CExtraDataBuf* pTarget)
{
    const int n = pFresh->GetNowSize();
    const int m = pTarget->GetNowSize();
    for (int i = 0; i < n; ++i) {
        // Only the headline is compared, so a story whose time or address has changed still counts
        // as listed before.
        const std::string headline = pFresh->GetData(2, uint32_t(i));
        for (int j = 0; j < m; ++j)
            if (pTarget->GetData(2, uint32_t(j)) == headline) {
                pFresh->SetData(3, uint32_t(i), "1");
                break;
            }
    }
    pTarget->RemoveAll();
    // Copies the mark along with the three text columns; the target then holds the fresh rows in
    // page order.
    for (int i = 0; i < n; ++i)
        for (uint32_t col = 0; col < kNewsColumns; ++col) pTarget->SetData(col, uint32_t(i), pFresh->GetData(col, uint32_t(i)));
}

const CExtraWebData2::SNewsSource CExtraWebData2::kNewsAsahi = {
    "CExtraWebData2::BrowseNEWSAsahi", &CVornHttpSettings::strNewsAsahiOrigin, "/news/", "asahi", "(Asahi)", 8,
    &CNewsPage::Asahi};
const CExtraWebData2::SNewsSource CExtraWebData2::kNewsMainichi = {
    "CExtraWebData2::BrowseNEWSMainichi", &CVornHttpSettings::strNewsMainichiOrigin, "/flash/1", "mainuchi",
    "(Mainichi)", 8, &CNewsPage::Mainichi};
const CExtraWebData2::SNewsSource CExtraWebData2::kNewsNikkei = {
    "CExtraWebData2::BrowseNEWSNikkei", &CVornHttpSettings::strNewsNikkeiOrigin, "/news/category/", "_nikkei",
    "(nikkei)", 8, &CNewsPage::Nikkei};
const CExtraWebData2::SNewsSource CExtraWebData2::kNewsSankei = {
    "CExtraWebData2::BrowseNEWSSankei", &CVornHttpSettings::strNewsSankeiOrigin, "/flash/newslist/flash-n1.html",
    "sankei", "(sankei)", 10, &CNewsPage::Sankei};
// The number is the item limit; it bounds the loop in Listed as well as the rows of the fresh
// buffer.
const CExtraWebData2::SNewsSource CExtraWebData2::kNewsYahoo = {
    "CExtraWebData2::BrowseNEWSYahoo", &CVornHttpSettings::strNewsYahooOrigin, "/flash", "YahooNews", "(YahooNews)",
    12, &CNewsPage::Yahoo};
const CExtraWebData2::SNewsSource CExtraWebData2::kNewsYomiuri = {
    "CExtraWebData2::BrowseNEWSYomiuri", &CVornHttpSettings::strNewsYomiuriOrigin, "/latestnews/", "yomiuri",
    "(Yomiuri)", 8, &CNewsPage::Yomiuri};

bool CExtraWebData2::BrowseNEWSAsahi(CExtraDataBuf* pList, int timeOut, int readSize)
{
    return BrowseNews(kNewsAsahi, pList, timeOut, readSize);
}

bool CExtraWebData2::BrowseNEWSMainichi(CExtraDataBuf* pList, int timeOut, int readSize)
{
    return BrowseNews(kNewsMainichi, pList, timeOut, readSize);
}

bool CExtraWebData2::BrowseNEWSNikkei(CExtraDataBuf* pList, int timeOut, int readSize)
{
    return BrowseNews(kNewsNikkei, pList, timeOut, readSize);
}

bool CExtraWebData2::BrowseNEWSSankei(CExtraDataBuf* pList, int timeOut, int readSize)
{
    return BrowseNews(kNewsSankei, pList, timeOut, readSize);
}

bool CExtraWebData2::BrowseNEWSYahoo(CExtraDataBuf* pList, int timeOut, int readSize)
{
    return BrowseNews(kNewsYahoo, pList, timeOut, readSize);
}

bool CExtraWebData2::BrowseNEWSYomiuri(CExtraDataBuf* pList, int timeOut, int readSize)
{
    return BrowseNews(kNewsYomiuri, pList, timeOut, readSize);
}
