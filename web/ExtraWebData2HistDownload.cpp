// Downloads of a stock's price history into the buffer's text file: every page of the
// portal's listing for a date range (paced), only its newest page, or every page of the
// second source's table. Listings are bounded: a page that brings no day older than the
// pages before it ends the listing, and a range of `span` days is asked for in at most
// span / 20 + 2 pages, so a server that ignores the page number cannot keep us looping.
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "core/VornHttpSettings.h"
#include "core/VornTool.h"
#include "platform/ReplacingFile.h"
#include "platform/Text.h"
#include "platform/UserServices.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

namespace {

// Must match the columns 0 to 5 that the history parsers fill.
constexpr int kHistColumns = 6;

// Just the first guess of which address to use: the page that arrives decides how it is parsed,
// and ExtraHistYahooJ can clear the flag during a run.
bool IsOlderGeneration(const std::string& industry)
{
    return industry == "その他" || industry == "ETF" || industry == "REIT";
}

int64_t MsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
}

// "%b%20%d%2C%20%Y" with the C locale's month abbreviations.
std::string GoogleDate(const CDateTime& date)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The result is already escaped for a URL: 5 January 2024 becomes "Jan%2005%2C%202024". The
    // date must be valid, since its month indexes the table.
    return zb::Sprintf("%s%%20%02d%%2C%%20%d", kMonths[date.GetMonth() - 1], date.GetDay(), date.GetYear());
}

// A history row's date: year/month/day as the pages give it (not padded).
bool RowDay(const std::string& text, CDateTime& day)
{
    int y = 0, m = 0, d = 0;
    char rest = 0;
    // rest catches anything behind the day: "2024/1/5" converts three fields and passes,
    // "2024/1/5x" converts four and is refused.
    if (std::sscanf(text.c_str(), "%d/%d/%d%c", &y, &m, &d, &rest) != 3 || y < 1900 || m < 1 || m > 12 || d < 1 ||
        d > 31)
        return false;
    day = CDateTime(y, m, d, 0, 0, 0);
    return day.IsValid();
}

int DatePart(const CDateTime& date, int part)
{
    // An invalid date goes into the address as -1 in each field, so BrowseHistYahoo can run
    // without a complete range.
    if (!date.IsValid())
        return -1;
    return part == 0 ? date.GetYear() : part == 1 ? date.GetMonth() : date.GetDay();
}

} // namespace

// The code becomes part of request addresses and of work file names, so path separators, blanks
// and characters with a meaning in a URL are refused, as are a leading dot and more than 16
// characters.
bool CExtraWebData2::IsHistoryCode(const std::string& code)
{
    if (code.empty() || code.size() > 16 || code[0] == '.')
        return false;
    for (const char c : code)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_' ||
              c == '-'))
            return false;
    return true;
}

int CExtraWebData2::MaxHistoryPages(const CDateTime& from, const CDateTime& to)
{
    // Without a usable range there is no span to count, so the smallest bound applies.
    if (!from.IsValid() || !to.IsValid())
        return 2;
    const double span = from < to ? to - from : from - to;
    // The rounded span is divided as an integer: 365 days give 365 / 20 + 2 = 20 pages, and a
    // single day gives 2.
    return int(span + 0.5) / 20 + 2;
}

// Decides whether the page just parsed brought older days; its rows are those from before up to
// the buffer's present size. If it did not, they are cut off again. Example: with lastDay
// 2024/2/1, a page reaching back to 2024/1/4 moves lastDay there and answers true; the same page
// once more is not older than 2024/1/4 and answers false.
bool CExtraWebData2::PageMovedOn(CExtraDataBuf& buf, int before, CDateTime& lastDay)
{
    const int after = buf.GetNowSize();
    bool found = false;
    CDateTime oldest;
    for (int r = before; r < after; ++r) {
        CDateTime day;
        // Rows whose date cannot be read do not take part in the comparison.
        if (RowDay(buf.GetData(0, uint32_t(r)), day) && (!found || day < oldest)) {
            oldest = day;
            found = true;
        }
    }
    // lastDay is 0 (1899/12/30) before the first page.
    if (found && (lastDay.GetDate() == 0.0 || oldest < lastDay)) {
        lastDay = oldest;
        return true;
    }
    // A repeated (or empty) page: its rows are already there.
    if (after > before && before > 0)
        buf.SetNowIndex(uint32_t(before - 1));
    // SetNowIndex takes the index of the last row to keep, so with before at 0 there is none to
    // name and the rows of a first page stay.
    return false;
}

// Returns early on a cancel, so the caller has to check IsAborted() afterwards. Window events are
// pumped meanwhile to keep the program responsive.
void CExtraWebData2::PaceSince(std::chrono::steady_clock::time_point t0, uint32_t minInterval)
{
    while (MsSince(t0) <= int64_t(minInterval) && !IsAborted()) {
        UserServices().PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool CExtraWebData2::CheckHistoryCode(const char* trace, const std::string& code)
{
    if (IsHistoryCode(code))
        return true;
    Report(trace, "err:ChangeSiteCode code:" + ReportQuote(code));
    return false;
}

// False covers a transfer that did not finish as well as any status other than 200. On true the
// page is in download.Slot(), which the callers read before they send the next request.
bool CExtraWebData2::FetchHistoryPage(const char* trace, CDownload& download, CParamHttp& request)
{
    if (!download.Wait(download.Request(request)))
        return false;
    const CParamHttp& page = download.Slot();
    if (page.m_nStatusCode == 200)
        return true;
    Report(trace, zb::Sprintf("HTTP %d\n", page.m_nStatusCode) + request.m_strUrl);
    return false;
}

bool CExtraWebData2::BrowseHistYahoo(const std::string& savePath, const std::string& code, const std::string& market,
                                     const std::string& industry, CDateTime from, CDateTime to, int stallTimeout,
                                     int readSize, uint32_t minInterval, int* requestCount)
{
    static const char* const kTrace = "CExtraWebData2::BrowseHistYahoo";
    if (!CheckHistoryCode(kTrace, code))
        return false;
    // The range may be given in either order; an incomplete one is left as it is.
    if (from.IsValid() && to.IsValid() && from > to)
        std::swap(from, to);
    // Passed by address to ExtraHistYahooJ below, so the address form can change between two pages
    // of one run.
    uint8_t older = IsOlderGeneration(industry) ? 1 : 0;
    CVornTool tool(m_pErr);
    const std::string site = tool.ChangeSiteCode(code, market, 0);
    const bool isIndex = tool.IsIndex(code);
    CExtraDataBuf buf(kHistColumns, 1000, 200, m_pErr);
    CDownload download(*this, kTrace, 1);
    if (!download.Ok())
        return false;
    const CVornHttpSettings& settings = CVornHttpSettings::Current();
    const int maxPages = MaxHistoryPages(from, to);
    // 0 is the mark PageMovedOn takes for "no page yet".
    CDateTime lastDay(0.0);
    int page = 1, retries = 0, workNum = 0;
    for (;;) {
        // Built anew on each pass, so nothing carries over from the previous page and a changed
        // older flag takes effect at once.
        CParamHttp request;
        if (older)
            request.m_strUrl = settings.strHistoryOrigin + "/history/?code=" + site +
                               zb::Sprintf("&sy=%d&sm=%d&sd=%d&ey=%d&em=%d&ed=%d", DatePart(from, 0), DatePart(from, 1),
                                           DatePart(from, 2), DatePart(to, 0), DatePart(to, 1), DatePart(to, 2)) +
                               zb::Sprintf("&tm=d&p=%d", page);
        else
            request.m_strUrl = settings.strPortalOrigin + "/quote/" + site + "/history?" +
                               zb::Sprintf("from=%d%02d%02d&to=%d%02d%02d&timeFrame=d", DatePart(from, 0),
                                           DatePart(from, 1), DatePart(from, 2), DatePart(to, 0), DatePart(to, 1),
                                           DatePart(to, 2)) +
                               zb::Sprintf("&page=%d", page);
        request.m_strFile = m_strWorkFolder + zb::Sprintf("_YHist%s_%03d", code.c_str(), page);
        request.m_strTitle = ":" + code;
        request.workKind = 1;
        request.workNum = workNum;
        request.m_nTimeOut = stallTimeout;
        request.m_nReadSize = uint32_t(readSize);
        // Counted before the download, so failed requests and repeats of the same page are
        // included.
        if (requestCount)
            ++*requestCount;
        if (!FetchHistoryPage(kTrace, download, request))
            return false;
        // Paced from the page's arrival: the server then sees at least the interval between
        // two requests, however long the connection took to reach it.
        const auto t0 = std::chrono::steady_clock::now();
        // Must be read before the parser appends its rows: PageMovedOn needs it to tell this
        // page's rows from the earlier ones.
        const int before = buf.GetNowSize();
        CParamHttp& slot = download.Slot();
        const int result = older ? ExtraHistYahooJ(&slot, &buf, isIndex, &older) : ExtraHistYahooJ2(&slot, &buf, isIndex);
        PaceSince(t0, minInterval);
        // Rows collected so far are dropped with the buffer: a cancel or an unreadable page must
        // not leave a partial history in the file.
        if (IsAborted() || result == -99)
            return false;
        if (result == -100) {
            // The same page is requested up to four more times; the fifth -100 in a row ends the
            // run. The count starts again with each new page.
            if (retries >= 4)
                return false;
            ++retries;
            continue;
        }
        // PageMovedOn has to come first in this test: it also removes repeated rows, which must
        // happen even when the parser says that no page follows.
        if (!PageMovedOn(buf, before, lastDay) || result != 1)
            break;
        if (page >= maxPages) {
            // Reaching the bound is reported but is no failure; the rows read so far are saved.
            Report(kTrace, zb::Sprintf("page limit %d\n", maxPages) + request.m_strUrl);
            break;
        }
        ++page;
        ++workNum;
        retries = 0;
    }
    // An empty history is a success here and no file is written, unlike in BrowseHistGoogle, which
    // answers false for it.
    return buf.GetNowSize() == 0 || buf.SaveFile(savePath, false, nullptr);
}

bool CExtraWebData2::BrowseHistYahooJNearest(const std::string& savePath, const std::string& code,
                                             const std::string& market, const std::string& industry, int stallTimeout,
                                             int readSize)
{
    static const char* const kTrace = "CExtraWebData2::BrowseHistYahooJNearest";
    if (!CheckHistoryCode(kTrace, code))
        return false;
    CVornTool tool(m_pErr);
    const std::string site = tool.ChangeSiteCode(code, market, 0);
    const bool isIndex = tool.IsIndex(code);
    const CVornHttpSettings& settings = CVornHttpSettings::Current();
    CParamHttp request;
    request.m_strUrl = IsOlderGeneration(industry) ? settings.strStocksOrigin + "/stocks/history/?code=" + site
                                                   : settings.strPortalOrigin + "/quote/" + site + "/history";
    request.m_strFile = m_strWorkFolder + "_YHistN" + code;
    request.m_strTitle = ":" + code;
    request.workKind = 1;
    request.m_nTimeOut = stallTimeout;
    request.m_nReadSize = uint32_t(readSize);
    CExtraDataBuf buf(kHistColumns, 1000, 200, m_pErr);
    CDownload download(*this, kTrace, 1);
    if (!download.Ok() || !FetchHistoryPage(kTrace, download, request))
        return false;
    CParamHttp& slot = download.Slot();
    std::string text;
    // Converted here because the og:url is needed before a parser can be chosen. The view is cut
    // to m_loadedSize so that nothing beyond the received bytes is read.
    if (!ToCharSet("", text, std::string_view(slot.m_downBuff).substr(0, slot.m_loadedSize))) {
        Report(kTrace, "err:ToCharSet\n" + request.m_strUrl);
        return false;
    }
    std::string ogUrl;
    int pos = 0;
    if (FindToken(text, "<meta property=\"og:url\" content=\"", "\"", ogUrl, pos) != 1) {
        Report(kTrace, "og:urlが見つかりませんでした\n" + request.m_strUrl);
        return false;
    }
    int result = 0;
    // The page's own og:url picks the parser, not the industry that chose the address, since the
    // server may answer with the other generation.
    if (CVornHttpSettings::IsUnder(ogUrl, settings.strPortalOrigin)) {
        result = ParseHistYahooJ2(text, request.m_strUrl, &buf, isIndex);
    } else if (CVornHttpSettings::IsUnder(ogUrl, settings.strStocksOrigin)) {
        uint8_t olderFlag = 1;
        result = ExtraHistYahooJ(&slot, &buf, isIndex, &olderFlag);
    } else {
        Report(kTrace, "不明なYahooHistページ仕様\n" + request.m_strUrl);
        return false;
    }
    // 0 and 1 are both fine, as one page is all that is wanted. -99 is not reported again because
    // the parser has already done so.
    if (result != 0 && result != 1) {
        if (result != -99)
            Report(kTrace, zb::Sprintf("unkown retCode:%d\n", result) + request.m_strUrl);
        return false;
    }
    return buf.GetNowSize() == 0 || buf.SaveFile(savePath, false, nullptr);
}

bool CExtraWebData2::BrowseHistGoogle(const std::string& savePath, const std::string& code, const std::string& market,
                                      CDateTime from, CDateTime to, int stallTimeout, int readSize, int rowsPerPage,
                                      uint8_t ownCsv)
{
    static const char* const kTrace = "CExtraWebData2::BrowseHistGoogle";
    // Both dates must be valid because GoogleDate indexes its month table with them, and a page
    // size below 1 would make every page look full.
    if (!CheckHistoryCode(kTrace, code) || rowsPerPage < 1 || !from.IsValid() || !to.IsValid())
        return false;
    if (from > to)
        std::swap(from, to);
    CVornTool tool(m_pErr);
    const bool isIndex = tool.IsIndex(code);
    // The part of the address that is the same for each page; the row offset is added in the loop.
    const std::string fixed = "/historical?q=TYO%3A" + code + "&startdate=" + GoogleDate(from) + "&enddate=" +
                              GoogleDate(to) + zb::Sprintf("&num=%d", rowsPerPage);
    CExtraDataBuf buf(kHistColumns, 1000, 200, m_pErr);
    CDownload download(*this, kTrace, 1);
    if (!download.Ok())
        return false;
    const int maxPages = MaxHistoryPages(from, to);
    CDateTime lastDay(0.0);
    for (int p = 0;; ++p) {
        CParamHttp request;
        // The offset counts rows, not pages: with 30 rows per page the third request (p = 2) asks
        // for start=60, and the first one carries no offset.
        request.m_strUrl = CVornHttpSettings::Current().strGoogleFinanceUrl + fixed +
                           (p == 0 ? std::string() : zb::Sprintf("&start=%d", p * rowsPerPage));
        request.m_strFile = savePath;
        request.m_strTitle = ":" + code;
        request.workKind = 1;
        request.workNum = p;
        request.m_nTimeOut = stallTimeout;
        request.m_nReadSize = uint32_t(readSize);
        if (!FetchHistoryPage(kTrace, download, request))
            return false;
        const int before = buf.GetNowSize();
        const int result = ExtraHistGoogle(&download.Slot(), &buf, isIndex ? 1 : 0, rowsPerPage);
        if (IsAborted() || result == -99)
            return false;
        // As in BrowseHistYahoo, the repeated rows must be cut before the result is looked at.
        if (!PageMovedOn(buf, before, lastDay) || result != 1)
            break;
        // p counts from 0, so p + 1 pages have been read by now.
        if (p + 1 >= maxPages) {
            Report(kTrace, zb::Sprintf("page limit %d\n", maxPages) + request.m_strUrl);
            break;
        }
    }
    if (buf.GetNowSize() == 0)
        return false;
    return ownCsv ? SaveHistCsv(buf, savePath, code) : buf.SaveFile(savePath, false, nullptr);
}

// Writes one line per row with the code as second field and a comma at the end, for example
// "2024/01/05,1234,100,110,99.5,105,12000,".
bool CExtraWebData2::SaveHistCsv(CExtraDataBuf& buf, const std::string& savePath, const std::string& code)
{
    static const char* const kTrace = "CExtraWebData2::BrowseHistGoogle";
    std::string text;
    for (int r = 0; r < buf.GetNowSize(); ++r) {
        const auto cell = [&](uint32_t c) { return buf.GetData(c, uint32_t(r)); };
        text += cell(0) + "," + code + ",";
        // The prices are reformatted through a number, so "1050.0" becomes "1050"; text that is
        // not a number becomes 0.
        for (uint32_t c = 1; c <= 4; ++c)
            text += zb::Sprintf("%.8g,", std::strtod(cell(c).c_str(), nullptr));
        // Reads the leading digits as a whole number, which relies on CellText having removed the
        // thousands separators; an empty cell gives 0.
        text += std::to_string(std::strtoll(cell(5).c_str(), nullptr, 10)) + ",\n";
    }
    // A download in the program's own folder: a link at its name is replaced, not followed.
    CReplacingFile file(savePath, CReplacingFile::ELink::Replace);
    if (!file.IsOpen()) {
        Report(kTrace, "FileCreatError " + savePath);
        return false;
    }
    // The text is complete before the file is opened, so one write is enough. Write and Commit
    // must both succeed for the download to count.
    if (!file.Write(text) || !file.Commit()) {
        Report(kTrace, "FileWriteError " + savePath);
        return false;
    }
    return true;
}
