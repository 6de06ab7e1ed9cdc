// The newspaper's stock search: for a stock whose profile names no single market, the
// search result lists one line per market it trades on, and the market of the most recent
// and then most active line is taken (work kind 9, and the profile parser's own lookup).
#include "web/ExtraWebData2.h"

#include "core/VornHttpSettings.h"
#include "platform/Text.h"
#include "platform/UrlValue.h"
#include "web/QuotePageParse.h"

namespace {

using P = CQuotePageParse;

// A market line's trade date as yyyymmdd: today for a time of day, else the month and day
// at the start and the end of the text, in the year that puts them on or before today.
int LineDate(std::string text, const CDateTime& now)
{
    // A date is held as one number, so 5 March 2024 is 20240305 and later dates compare greater.
    const int today = now.GetYear() * 10000 + now.GetMonth() * 100 + now.GetDay();
    if (P::Contains(text, ":")) return today;
    P::DropBlanks(text);
    // Text too short for a month and a day gives 0, which ranks behind any real date.
    if (text.size() < 2) return 0;
    const int month = static_cast<int>(P::Number(text.substr(0, 2)));
    const int day = static_cast<int>(P::Number(text.substr(text.size() - 2)));
    // On 5 January 2024 the text "12/30" gives 1230, which is greater than 105, so the year is
    // 2023 and the result 20231230.
    const int year = month * 100 + day > today % 10000 ? now.GetYear() - 1 : now.GetYear();
    return year * 10000 + month * 100 + day;
}

std::string MarketOfLine(std::string market)
{
    // These two names replace the whole text; other markets keep theirs apart from the digits, as
    // in "東証一部" becoming "東証1部".
    if (P::Contains(market, "福")) market = "福岡Q";
    else if (P::Contains(market, "マザーズ")) market = "マザーズ";
    for (const char* one : {"一", "１"}) P::Replace(market, one, "1");
    for (const char* two : {"二", "２"}) P::Replace(market, two, "2");
    return market;
}

double VolumeOfLine(std::string volume)
{
    CExtraWebData2::StripTags(volume);
    P::Drop(volume, ",");
    // A dash stands for no volume and gives 0; "1,234,500" gives 1234500 once the commas are gone.
    return P::Contains(volume, "-") ? 0 : P::Number(volume);
}

}  // namespace

// Fetches the search result for the code in the request's row and has ExtraMarketAsahi store the
// market in the given column of that same row.
bool CExtraWebData2::GetMarketAsahi(CParamHttp* pParam, int column)
{
    static const char* const kTrace = "CExtraWebData2::GetMarketAsahi";
    if (!TargetRow(pParam, kTrace)) return false;
    CExtraDataBuf* buf = pParam->m_pDataBuf;
    const int row = pParam->workNum;
    const std::string code = buf->GetData(CODE_J, static_cast<uint32_t>(row));
    CParamHttp request;
    request.m_strUrl = CVornHttpSettings::Current().strNewspaperOrigin +
                       "/keizai/market/result.html?kd_func=stocks_search&kd_response_charset=&query=" +
                       zb::EncodeUrlValue(code);
    // The row number keeps the work files of different stocks apart: row 7 gives "marketA0007".
    request.m_strFile = m_strWorkFolder + zb::Sprintf("marketA%04d", row);
    request.m_strTitle = "(marketA:" + code + ")";
    request.workKind = 1;
    request.workNum = row;
    request.m_pDataBuf = buf;
    CDownload download(*this, kTrace, 1, CDownload::kSecond);
    if (!download.Ok()) return false;
    if (!download.Wait(download.Request(request))) {
        Report(kTrace, "BrowseEndWait false " + ReportQuote(request.m_strTitle));
        return false;
    }
    CParamHttp& page = download.Slot();
    // ExtraMarketAsahi finds its target through the param it is given, so the slot must carry the
    // caller's buffer and row.
    page.m_pDataBuf = buf;
    page.workNum = row;
    return ExtraMarketAsahi(&page, column) == BROWSE_RESULT_DONE;
}

int CExtraWebData2::ExtraMarketAsahiKind9(CParamHttp* pParam) { return ExtraMarketAsahi(pParam, MARKET_J); }

int CExtraWebData2::ExtraMarketAsahi(CParamHttp* pParam, int column)
{
    P parse(*this, *pParam, "CExtraWebData2::ExtraMarketAsahi", 1);
    if (!parse.Start()) return BROWSE_RESULT_STOP;
    // The sign is tested first, because a negative column would turn into a huge number in the
    // cast.
    if (column < 0 || static_cast<uint32_t>(column) >= pParam->m_pDataBuf->GetMaxStrArray()) {
        parse.Report(zb::Sprintf("column:%d", column));
        return BROWSE_RESULT_STOP;
    }
    // Taken once, so that the lines are all dated against the same day even when midnight passes
    // during the parse.
    const CDateTime now = Now();
    if (!parse.ConvertQuietly()) return BROWSE_RESULT_STOP;
    const std::string of = " code:" + ReportQuote(parse.Code());
    std::string table, row, skip;
    if (!parse.Skip("コード･企業名検索")) return parse.Report("not found コード･企業名検索" + of), -1;
    if (!parse.Find("<table", "</table>", table)) return parse.Report("not found <table" + of), -1;
    int pos = 0;
    // The first row holds the headings; cutting it out moves the position to the first market
    // line.
    if (!P::FindIn(table, "<tr", "</tr>", skip, pos)) return parse.Report("not found <tr" + of), -1;
    // Names of the cells in page order, used in the report of a missing one. The choice reads
    // cells 1, 3 and 7: market, date and volume.
    static const char* const kCells[] = {"コード", "市場", "銘柄名", "日付", "現在値", "前日比(差)", "前日比(%)", "出来高"};
    // With a start of date 0 and volume -1, even a first line without a date or volume is taken.
    int bestDate = 0;
    double bestVolume = -1.0;
    std::string bestMarket;
    while (P::FindIn(table, "<tr", "</tr>", row, pos)) {
        std::string cells[8];
        int at = 0;
        for (size_t i = 0; i < 8; ++i)
            if (!P::FindIn(row, "<td", "</td>", cells[i], at)) return parse.Report(std::string("not found ") + kCells[i] + of), -1;
        for (const size_t i : {1u, 3u}) StripTags(cells[i]);
        const int date = LineDate(cells[3], now);
        const double volume = VolumeOfLine(cells[7]);
        // 3000 shares today beat 1000 today, and both beat 9000 yesterday. On a full tie the
        // earlier line stays.
        if (date > bestDate || (date == bestDate && volume > bestVolume)) {
            bestDate = date;
            bestVolume = volume;
            bestMarket = MarketOfLine(cells[1]);
        }
    }
    // Written after the loop, so a line with a missing cell leaves the buffer untouched.
    pParam->m_pDataBuf->SetData(static_cast<uint32_t>(column), parse.Row(), bestMarket);
    return BROWSE_RESULT_DONE;
}
