// The date of the latest trading day, from the TOPIX quote: the portal's detail page first,
// the exchange's index table when that fails.
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "core/VornHttpSettings.h"
#include "platform/Text.h"

// Tries two sources in turn and stops at the first that yields a valid date. Both helpers download
// one page, wait for it and write the date only on success, so a failed first try leaves nothing
// behind for the second. The cookie, time-out and read size apply to the portal alone; the
// exchange request sets its own. Falling back is reported even when it succeeds.
bool CExtraWebData2::GetMarketDate0(bool cookie, CDateTime& date, int timeOut, int readSize)
{
    static const char* const kTrace = "CExtraWebData2::GetMarketDate0";
    if (GetMarketDateYahoo(cookie, date, timeOut, readSize)) return true;
    if (GetMarketDateTSE(date)) {
        Report(kTrace, "GetMarketDateYahoo:false, GetMarketDateTSE:OK \n");
        return true;
    }
    Report(kTrace, "GetMarketDateYahoo:false, GetMarketDateTSE:false \n");
    // Clears whatever the caller passed in, so an old date cannot be taken for the result after a
    // failure.
    date = CDateTime(0.0);
    return false;
}

// Reuses the stock detail parser on a private buffer, so the index's values never enter the table
// of stocks.
bool CExtraWebData2::GetMarketDateYahoo(bool cookie, CDateTime& date, int timeOut, int readSize)
{
    static const char* const kTrace = "CExtraWebData2::GetMarketDateYahoo";
    CExtraDataBuf buf(MAX_ARRAY_J, 2, 10, m_pErr);
    buf.SetData(CODE_J, 0, "TOPIX");
    CDownload download(*this, kTrace, 1);
    if (!download.Ok()) return false;
    CParamHttp request;
    request.m_strUrl = CVornHttpSettings::Current().strPortalOrigin + "/stocks/detail/?code=998405.T";
    request.m_strFile = m_strWorkFolder + "_YahooTopix";
    request.workKind = 1;
    // Row 0 is the one given its code above and read back below; all three must agree.
    request.workNum = 0;
    request.m_pDataBuf = &buf;
    request.m_fCookie = cookie;
    request.m_nTimeOut = timeOut;
    // Must not be negative: the cast would turn -1 into 4294967295.
    request.m_nReadSize = static_cast<uint32_t>(readSize);
    if (!download.Wait(download.Request(request))) return false;
    CParamHttp& page = download.Slot();
    // The parser gets the slot, not the local request, so the slot must point to this buffer
    // before the call.
    page.m_pDataBuf = &buf;
    // The status is tested first, so an error page is never parsed.
    if (page.m_nStatusCode != 200 || ExtraStockYahooJDETAIL(&page) != 0) return false;
    // The parser has already put the year in front, the January rule included.
    const std::string text = buf.GetData(1, 0);
    if (text.empty()) {
        Report(kTrace, "strDate == \"\"");
        return false;
    }
    const CDateTime parsed = CDateTime::Parse(text);
    if (!parsed.IsValid()) {
        Report(kTrace, "false ParseDateTime:" + ReportQuote(text));
        return false;
    }
    date = parsed.DatePart();
    return true;
}

// Needs no data buffer, as the date is taken straight from the page text.
bool CExtraWebData2::GetMarketDateTSE(CDateTime& date)
{
    static const char* const kTrace = "CExtraWebData2::GetMarketDateTSE";
    CDownload download(*this, kTrace, 1);
    if (!download.Ok()) return false;
    CParamHttp request;
    request.m_strUrl = CVornHttpSettings::Current().strExchangeOrigin + "/jpx/template/quote.cgi?F=tmp/real_index&QCODE=151";
    request.m_strFile = m_strWorkFolder + "TSETopix";
    request.workKind = 1;
    request.workNum = 0;
    request.m_nTimeOut = 15;
    request.m_nReadSize = 1024;
    if (!download.Wait(download.Request(request))) return false;
    const CParamHttp& page = download.Slot();
    std::string text;
    if (page.m_nStatusCode != 200 || !ToCharSet(page, text)) return false;
    std::string value;
    int pos = 0;
    // Only the position matters here; the text found is overwritten by the next search, which goes
    // on from pos to the first cell after the heading.
    if (FindToken(text, "取引日", "</th>", value, pos) != 1) {
        Report(kTrace, zb::Sprintf("取引日取得エラー workNum:%d", page.workNum));
        return false;
    }
    if (FindToken(text, "<td", "</td>", value, pos) != 1) {
        Report(kTrace, zb::Sprintf("日付取得エラー workNum:%d", page.workNum));
        return false;
    }
    StripTags(value);
    std::string blankless;
    // Drops blanks inside the text as well as around it, so "2024/ 12/13" becomes "2024/12/13"
    // before parsing.
    for (const char c : value)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') blankless += c;
    const CDateTime parsed = CDateTime::Parse(blankless);
    if (!parsed.IsValid()) {
        Report(kTrace, "false ParseDateTime:" + ReportQuote(blankless));
        return false;
    }
    date = parsed.DatePart();
    return true;
}
